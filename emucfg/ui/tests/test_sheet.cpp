// The settings sheet: page slots, the page contract and one snapshot for Cancel.
#include <gtest/gtest.h>

#include "emucfg/core/defaults.h"
#include "emucfg/core/keymap.h"
#include "emucfg/ui/sheet.h"
#include "platform/forms/test.h"

namespace emucfg::ui {
namespace {

using forms::test::ScriptedServices;

// A page that edits the record in place while the user works on it, as the real pages do.
class EditingPage : public SheetPage {
public:
    EditingPage(std::string caption, std::function<void()> edit) : caption_(std::move(caption)), edit_(std::move(edit)) {}
    std::string caption() const override { return caption_; }
    // Runs the edit on each activation. Edits made with ^= would cancel themselves on a second
    // visit, so the test using this page opens each tab just once.
    void activate() override { edit_(); }

private:
    std::string caption_;
    std::function<void()> edit_;
};

forms::TabControl& tabs(forms::Form& f) { return f.get<forms::TabControl>("tab1"); }

TEST(Sheet, StandinsInThePartsOrder) {
    ScopedState state(Tn5250Edition());
    ResetSettingsToDefaults(State(), 1);
    ScriptedServices services;
    std::vector<std::string> captions;
    std::vector<std::vector<std::string>> calls;
    services.onModal("Settings", [&](forms::Form& f) {
        auto& sheet = static_cast<SettingsSheet&>(f);
        for (int i = 0; i < kSheetPages; ++i) captions.push_back(tabs(f).TabCaption(i));
        EXPECT_EQ(sheet.page(SheetPageId::System).Name(), "SYSTEM_DLG");
        EXPECT_EQ(sheet.page(SheetPageId::Barcode).Name(), "BARCODESETTINGDLG");
        EXPECT_EQ(sheet.page(SheetPageId::Screen).Name(), "SCREEN_DLG");
        tabs(f).userChooseTab(3);
        // Going back to the first tab shows that a page is opened once but activated on each
        // visit.
        tabs(f).userChooseTab(0);
        forms::test::click(f.get<forms::CommandButton>("button1"));
        // Read after the click, so the list includes "apply", and while the sheet is still there.
        for (SheetPageId id : kSheetOrder) calls.push_back(static_cast<StandinSheetPage&>(sheet.page(id)).calls);
    });
    EXPECT_EQ(ShowSettingsSheet(), 1);
    EXPECT_EQ(captions, (std::vector<std::string>{"System", "Barcode", "Wireless LAN", "Emulation", "Screen"}));
    using V = std::vector<std::string>;
    // Page 0 is opened on showing the sheet and visited again; page 3 is visited once. The three
    // pages never visited get no call, not even "apply" on OK.
    EXPECT_EQ(calls, (std::vector<V>{{"open", "activate", "activate", "apply"}, {}, {}, {"open", "activate", "apply"}, {}}));
    // Nothing changed: the document stays unchanged.
    EXPECT_FALSE(State().DocumentChanged);
}

// Edits on two pages, visited in either order, all go on Cancel (also the frame's close), and all
// stay on OK, which marks the document changed.
TEST(Sheet, CancelRestoresEveryByteInEitherOrder) {
    for (bool wlanFirst : {false, true}) {
        for (int close : {0, 1, 2}) { // 0 Cancel, 1 frame, 2 OK
            SCOPED_TRACE(std::to_string(wlanFirst) + " " + std::to_string(close));
            // A fresh state for each of the six combinations, so no edit or changed mark carries
            // over.
            ScopedState state(VtEdition());
            ResetSettingsToDefaults(State(), 2);
            // Copies, not references: the pages write into the state itself.
            const auto before = State().Record;
            const auto keys = State().HostKeyCodeTable;
            const auto screens = State().HostScreens;
            // Three pages between them touch all three compared parts: the record (KeyClick,
            // Ssid), the key code table and the host screens. The System page is edited on
            // opening, before any tab is chosen.
            ScopedSheetPage system(SheetPageId::System, [] {
                return std::make_unique<EditingPage>("System", [] { State().byte(Field::KeyClick) ^= 1; });
            });
            ScopedSheetPage wlan(SheetPageId::Wlan, [] {
                return std::make_unique<EditingPage>("Wireless LAN", [] {
                    State().setText(Field::Ssid, "changed");
                    State().HostKeyCodeTable[3][0] ^= 0xFF;
                });
            });
            ScopedSheetPage screen(SheetPageId::Screen, [] {
                return std::make_unique<EditingPage>("Screen", [] { State().hostScreen(7)[5] = 0x41; });
            });
            ScriptedServices services;
            services.onModal("Settings", [&](forms::Form& f) {
                // Tab 2 is the Wireless LAN page and 4 the Screen page. By the second visit the
                // first edit is already in the state, so a snapshot taken per visited page would
                // bring that edit back on Cancel.
                tabs(f).userChooseTab(wlanFirst ? 2 : 4);
                tabs(f).userChooseTab(wlanFirst ? 4 : 2);
                if (close == 1) forms::test::close(f);
                else forms::test::click(f.get<forms::CommandButton>(close == 2 ? "button1" : "button2"));
            });
            const int result = ShowSettingsSheet();
            if (close == 2) {
                EXPECT_EQ(result, 1);
                EXPECT_NE(State().Record, before);
                EXPECT_NE(State().HostKeyCodeTable, keys);
                EXPECT_NE(State().HostScreens, screens);
                EXPECT_TRUE(State().DocumentChanged);
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(State().Record, before);
                EXPECT_EQ(State().HostKeyCodeTable, keys);
                EXPECT_EQ(State().HostScreens, screens);
                EXPECT_FALSE(State().DocumentChanged);
            }
        }
    }
}

TEST(Sheet, FailingFactoryGivesTheStandin) {
    ScopedState state(Tn5250Edition());
    ScopedSheetPage broken(SheetPageId::Barcode, []() -> std::unique_ptr<SheetPage> { throw std::runtime_error("no"); });
    EXPECT_TRUE(HasRegisteredSheetPage(SheetPageId::Barcode));
    auto page = CreateSheetPage(SheetPageId::Barcode);
    // Also fails for a null page, as the cast gives null for null; the caption below is then not
    // reached.
    ASSERT_NE(dynamic_cast<StandinSheetPage*>(page.get()), nullptr);
    EXPECT_EQ(page->caption(), "Barcode");
}

} // namespace
} // namespace emucfg::ui
