#pragma once
// The contract between the designer's main window and the editor pages it hosts.
//
// Every page is a user control of the forms model that derives from Page. The window owns one
// instance of each of the thirteen pages for its whole life, stacked in its frame `Selframe`, and
// brings one to the front at a time. Pages read and write the project record in the designer
// state (designer/project/state.h) directly; nothing is copied into a page.
//
// A page writes its own members with the names the page has (`Form_Index`, `Bind_Language`, ...)
// and overrides the generic members below so that the window can reach them without knowing the
// page's class:
//
//   class ucForm : public designer::Page {
//   public:
//       std::int16_t Form_Index = 0;
//       std::int16_t* ItemIndex() override { return &Form_Index; }
//       void BindValue() override;
//       void Bind_Language();
//       void BindLanguage() override { Bind_Language(); }
//       void LabelName(const std::string& nLabelName) override;
//       void DropValue() override;
//       bool CommitOpenEdit() override;
//       ...
//   };
//
// A page gives itself its size in its constructor (setGeometry, twips); the window places it in
// `Selframe` with that size and its own name ("ucForm", ...).
//
// How to write a page, with the kit, the floating editors and the test fixtures: docs/pages.md.
//
// Events are synchronous: RaiseUsedChange / RaiseReset run the window's handler before they
// return, and the handler may call back into the page (Reset rebinds it).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/common_controls.h"
#include "platform/forms/form.h"

namespace designer {

class Page;

// The thirteen hosted pages, in the order the window creates and stacks them.
enum class PageId {
    ucStartup,
    ucInitSettings,
    ucXInitSettings,
    ucSecurity,
    ucFunKey,
    ucBarcode,
    ucMenu,
    ucForm,
    ucLookup,
    ucWStartup,
    ucWMenu,
    ucWForm,
    ucWLookup,
};
inline constexpr int kPageCount = 13;

// The control name of a page ("ucForm", ...); "" for a value outside the enum.
const char* PageName(PageId id);

class StartupPage;
class WStartupPage;

// What the main window offers its pages. Only the wireless form and lookup pages call
// TreeView1_NodeClick (from their BeforeWrite); pages reach the hosted start-up pages through
// Startup() and WStartup() (ucLookup calls ucStartup's SetLookupPromt, the system pages its
// SetTransPrompt).
class PageHost {
public:
    virtual ~PageHost() = default;
    // The tree's NodeClick handler: shows the page or list of `Node`. `Node` must belong to the
    // project tree; a null node does nothing.
    virtual void TreeView1_NodeClick(forms::Node* Node) = 0;
    // The hosted instance of a page; never null while the window exists.
    virtual Page& HostedPage(PageId id) = 0;
    // The hosted start-up pages, or null when the page in that slot does not offer the members.
    virtual StartupPage* Startup() = 0;
    virtual WStartupPage* WStartup() = 0;
    // ilListView, the window's pictures for the large icons of its list views (the barcode
    // page's member list shows two of them); null: no pictures.
    virtual const forms::PictureList* ilListView() { return nullptr; }
};

class Page : public forms::UserControl {
public:
    Page() = default;
    ~Page() override = default;

    // The item variable of an item page (Form_Index, Menu_Index, Lookup_Index): the window stores
    // the item number here before it calls BindValue and reads it back in its UsedChange and Reset
    // handlers. Pages without an item variable answer null.
    virtual std::int16_t* ItemIndex() { return nullptr; }

    // Fills every control from the current project record (the item at the item variable on item
    // pages). Never marks the project modified. The four system pages end it with
    // RaiseUsedChange(false).
    virtual void BindValue() = 0;
    // Sets every caption, tooltip and list entry from the current language file. Pages whose
    // own name is Bind_Language forward to it.
    virtual void BindLanguage() = 0;
    // Sets the caption of the page's frame `fra`. Pages without one ignore it.
    virtual void LabelName(const std::string& nLabelName) { (void)nLabelName; }
    // Closes the grid's floating cell editor and stores its value (ucForm, ucWForm).
    virtual void DropValue() {}
    // Tidies the page's part of the wireless project (ucWMenu, ucWLookup, ucWForm). False: the
    // page has told the user why in a message box and the caller stops.
    virtual bool BeforeWrite() { return true; }

    // Commits an edit still open in one of the page's boxes, with the rules the box's own
    // handlers apply when the focus leaves it (its Validate/LostFocus, or DropValue of a floating
    // grid editor). The window calls it on the page in front before any command that reads or
    // replaces the project record (New, Open, Save, Save As, the terminal type switch, the
    // conversion, Exit, the start of the database manager or the program download). False: the
    // value was refused (the page has said why and keeps the focus in the box) and the command
    // does not go on. The default commits nothing.
    virtual bool CommitOpenEdit() { return true; }

    // Events. The window wires these once, when it creates the page.
    std::function<void(std::int16_t Used)> UsedChange; // Used: -1 True, 0 False
    std::function<void()> Reset;                       // ucForm and ucWForm only

    // Raise helpers: run the window's handler, if any, before returning.
    void RaiseUsedChange(bool used);
    void RaiseReset();

    // The window that hosts the page; null for a page built alone (page tests).
    PageHost* Host() const { return host_; }
    void setHost(PageHost* host) { host_ = host; }

private:
    PageHost* host_ = nullptr;
};

// ucStartup's members beyond the common ones.
class StartupPage : public Page {
public:
    // Rebuilds the prompt tree (after a project is opened).
    virtual void Init_tvPrompt() = 0;
    // Adds or removes the lookup-download prompt node (ucLookup, when a field count changes).
    virtual void SetLookupPromt() = 0;
    // Redisplays the transfer-port prompt node (ucInitSettings).
    virtual void SetTransPrompt() = 0;
};

// ucWStartup's members beyond the common ones.
class WStartupPage : public Page {
public:
    // Redisplays the selected prompt node.
    virtual void RefreshtvPrompt() = 0;
    // Loads the default prompts of the current wireless terminal type.
    virtual void Bind_WStartup() = 0;
};

} // namespace designer
