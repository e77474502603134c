// The show-time dialog opened by the form page's More button on Date and Time lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "designer/pages/forms/show_date_time.h"
#include "designer/pages/forms/tests/form_page_fixture.h"

using namespace designer;
using namespace designer::formpage_tests;

namespace {

// Drives the show-time dialog through the page itself: Run stores a line's type and flag byte,
// binds the form, then clicks More while a modal handler plays the user. The handler runs inside
// that click, so the stored byte and the modified flag can be compared as soon as Run returns. The
// text test goes through the same button, but copies the captions out while the dialog is open and
// compares them afterwards.
class ShowTime : public FormPage {
protected:
    // Line 2 of form 3 as `type` with W_Show_Date_Time `stored`; More runs `act` in the dialog.
    void Run(int type, std::uint8_t stored, const std::function<void(dlgShowDateTime&)>& act) {
        Open(kTypeS, 2);
        F(2).Data_Type[1] = static_cast<std::uint8_t>(type);
        F(2).W_Show_Date_Time[1] = stored;
        // Binding follows the two stores so that the page picks up the new type and byte; the flag
        // is cleared after it, which leaves the dialog's own changes to be counted.
        Bind(2);
        s.PjtModified = 0;
        // Names left from earlier cases of the same test would break the comparison below, which
        // expects exactly one entry.
        services.modalForms.clear();
        services.onModal("dlgShowDateTime", [act](forms::Form& f) { act(static_cast<dlgShowDateTime&>(f)); });
        ft::click(page->btnMore(1));
        // If More opened nothing, the expectations inside act would be skipped silently; this
        // check catches that. A failed ASSERT leaves Run but not the calling test.
        ASSERT_EQ(services.modalForms, std::vector<std::string>{"dlgShowDateTime"});
    }
};

TEST_F(ShowTime, CaptionsFocusAndWhatOkStores) {
    struct Case {
        const char* what;
        int type;
        std::uint8_t stored;
        bool tick, ok;
        std::uint8_t after;
        int modified;
    };
    // The flag follows a change of the byte, not the press of OK: 0 ticked becomes 1 with the flag
    // at 1, while an untouched 0 or 7 leaves the flag at 0.
    const Case cases[] = {
        {"Date line, tick, OK", FdtDate, 0, true, true, 1, 1},
        {"Time line, OK without a change", FdtTime, 0, false, true, 0, 0},
        {"tick then Cancel", FdtTime, 0, true, false, 0, 0},
        {"untick a stored 1", FdtDate, 1, true, true, 0, 1},
        // A damaged byte shows ticked and is kept unless the user changes the box.
        {"a byte of 7 kept by OK", FdtDate, 7, false, true, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.type, c.stored, [&](dlgShowDateTime& d) {
            EXPECT_EQ(d.Caption(), "Show Date & Time Setting");
            EXPECT_EQ(d.chkShowDateTime.Caption(),
                      c.type == FdtDate ? "Show date on display." : "Show time on display.");
            // A stored 7 has to read as 1 here, although OK later leaves the 7 in the form.
            EXPECT_EQ(d.chkShowDateTime.Value(), c.stored != 0 ? 1 : 0);
            EXPECT_EQ(d.ActiveControl(), &d.btnOK);
            if (c.tick) ft::click(d.chkShowDateTime);
            ft::click(c.ok ? d.btnOK : d.btnCancel);
        });
        EXPECT_EQ(F(2).W_Show_Date_Time[1], c.after);
        EXPECT_EQ(s.PjtModified, c.modified);
        Close();
    }
}

TEST_F(ShowTime, EveryTextIsBuiltInOrReadFromItsKey) {
    for (int type : {FdtDate, FdtTime}) {
        SCOPED_TRACE(type);
        std::vector<Shown> shown; // title, check box, OK, Cancel, as the open dialog shows them
        ExpectKeyedTexts(
            [&](const std::string& lng) {
                Open(kTypeS, 0, lng);
                StoreLine(0, type);
                services.onModal("dlgShowDateTime", [&](forms::Form& f) {
                    auto& d = static_cast<dlgShowDateTime&>(f);
                    shown = {Shown{"title", d.Caption()}, CaptionOf(d.chkShowDateTime), CaptionOf(d.btnOK),
                             CaptionOf(d.btnCancel)};
                    // Cancel ends the modal run so that the More click can return; shown already
                    // holds the captions by then.
                    ft::click(d.btnCancel);
                });
                ft::click(page->btnMore(0));
            },
            [&] {
                // With at(), an empty list throws instead of being read past its end if the dialog
                // did not open.
                return std::vector<KeyedText>{
                    {shown.at(0), "Form", "Dialog Show Date and Time Setting", "Show Date & Time Setting"},
                    type == FdtDate ? KeyedText{shown.at(1), "Form", "Check Show Date", "Show date on display."}
                                    : KeyedText{shown.at(1), "Form", "Check Show Time", "Show time on display."},
                    {shown.at(2), "Form", "Button OK", "OK"},
                    {shown.at(3), "Form", "Button Cancel", "Cancel"},
                };
            });
    }
}

} // namespace
