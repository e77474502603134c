#pragma once
// Stand-in pages: they implement the page contract, show a frame with the page's name, and record
// every contract call, so that the window works (and can be tested) before the real pages land.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "designer/pages/page.h"

namespace designer {

// Every contract call on any stand-in, in call order, as "<page>.<member>":
//   "ucForm.BindValue[2]"        BindValue, with the item variable at the time of the call
//   "ucForm.LabelName=Form 3"    LabelName and its text
//   "ucBarcode.BindLanguage", "ucWMenu.BeforeWrite", "ucForm.CommitOpenEdit", "ucStartup.Init_tvPrompt", ...
std::vector<std::string>& StandinCalls();

// Test controls of a stand-in, reached from the page through AsStandin.
class StandinControls {
public:
    virtual ~StandinControls() = default;
    virtual PageId id() const = 0;
    // What a real page's user would cause: the events with the window's handlers.
    virtual void SimulateUsedChange(bool used) = 0;
    virtual void SimulateReset() = 0;
    // The answers of BeforeWrite and CommitOpenEdit (default true).
    bool beforeWriteResult = true;
    bool commitResult = true;
    // Caption of the frame as LabelName left it.
    std::string label;
    // Number of BindValue calls.
    int bindCount = 0;
};

// The stand-in of `id`; null for an id outside the enum.
std::unique_ptr<Page> CreateStandinPage(PageId id);
// The stand-in controls of `page`, or null when it is a real page.
StandinControls* AsStandin(Page& page);

} // namespace designer
