// The keyboard wedge dialog shown modally through the scripted runner: what it loads, the number
// boxes and their arrows, and what OK, Cancel and closing store.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "designer/pages/system/dlgwedgeset.h"
#include "designer/pages/tests/page_fixture.h"
#include "designer/project/construction.h"
#include "platform/forms/test.h"

namespace designer {
namespace {

namespace ft = forms::test;
using pagetest::CaptionOf;
using pagetest::EntryOf;
using pagetest::KeyedText;

// Gives each test its own project state and scripted form services. The dialog works through
// State(), and the tests read the results through s. The order of the members matters: s is
// initialized from scoped and so must follow it.
class WedgeDialog : public ::testing::Test {
protected:
    ft::ScriptedServices services;
    ScopedState scoped;
    DesignerState& s = scoped.get();

    void SetUp() override { NewProject(""); }
    // Drops the shared dialog instance so that no form carries over into the next test.
    void TearDown() override { forms::resetInstances(); }
    // Sets up a fresh project with the given language file. PjtModified is cleared last, so a 1
    // found afterwards comes from the dialog and not from the set-up.
    void NewProject(const std::string& lng) {
        s.TerminalType = kTypeR;
        s.LangFile = lng;
        PjtInit(s, nullptr);
        s.PjtModified = 0;
    }
    // Shows the dialog once, modally, while `script` acts as the user.
    void Show(std::function<void(dlgWedgeSet&)> script) {
        // The script has to be registered before the modal Show, which returns only when the
        // dialog is closed; each script therefore ends with OK, Cancel or closing the frame. The
        // cast to a reference throws if another form turns up under this name.
        services.onModal("dlgWedgeSet", [script](forms::Form& f) { script(dynamic_cast<dlgWedgeSet&>(f)); });
        forms::instance<dlgWedgeSet>().Show(forms::Modal);
    }
    // Views the block as raw bytes, so that a test can compare it as a whole, including fields the
    // dialog does not show.
    std::uint8_t* Block() { return reinterpret_cast<std::uint8_t*>(&s.SX.Wedge); }
};

// Pressing OK without touching anything still changes a new project. None of the capital check
// bits is set, so the load shows Auto-detection, and OK stores that choice as bit 7: the option
// byte goes from 0 to 128 and the project counts as modified.
TEST_F(WedgeDialog, NewProjectShowsTheDefaultsAndOkSetsAutoDetection) {
    Show([](dlgWedgeSet& d) {
        EXPECT_EQ(d.Caption(), "Keyboard wedge settings");
        EXPECT_EQ(d.cmbType.ListCount(), 32);
        EXPECT_EQ(d.cmbType.Text(), "PCAT (USA)");
        EXPECT_EQ(d.txtCharDly.Text(), "0");
        EXPECT_EQ(d.txtTransTime.Text(), "0");
        EXPECT_EQ(d.chkAddChar.Value(), 1);
        EXPECT_EQ(d.chkNumTrans.Value(), 0);
        EXPECT_TRUE(d.optLayout(0).Value());
        EXPECT_TRUE(d.optLockType(0).Value());
        EXPECT_TRUE(d.optCapitalChk(0).Value());
        // Cancel is first in the tab order, so the focus is on the list only because Form_Activate
        // puts it there.
        EXPECT_EQ(d.ActiveControl(), &d.cmbType);
        EXPECT_EQ(d.defaultButton(), nullptr);
        EXPECT_EQ(d.cancelButton(), nullptr);
        ft::click(d.btnOK);
    });
    EXPECT_EQ(s.SX.Wedge.WedgeOptionByte, 128);
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_FALSE(forms::instance<dlgWedgeSet>().Visible());
}

TEST_F(WedgeDialog, CancelAndClosingStoreNothing) {
    for (bool byFrame : {false, true}) {
        SCOPED_TRACE(byFrame ? "closed by its frame" : "Cancel");
        // OK would clear bit 5 of this value even without any edit. Finding the byte unchanged
        // afterwards shows that neither loading nor leaving the dialog tidies it up.
        s.SX.Wedge.WedgeOptionByte = 96; // bits 5 and 6
        std::uint8_t before[55];
        std::memcpy(before, Block(), 55);
        s.PjtModified = 0;
        // The script touches one control of each kind: list, check box, option button and number
        // box. Any handler that stored its value before OK would show up in the byte comparison.
        Show([byFrame](dlgWedgeSet& d) {
            ft::choose(d.cmbType, 5);
            ft::click(d.chkNumTrans);
            ft::click(d.optLockType(2));
            ft::focus(d.txtCharDly);
            ft::type(d, "77");
            if (byFrame)
                ft::close(d);
            else
                ft::click(d.btnCancel);
        });
        EXPECT_EQ(std::memcmp(before, Block(), 55), 0);
        EXPECT_EQ(s.PjtModified, 0);
    }
}

TEST_F(WedgeDialog, OptionsPackAndShowAgain) {
    Show([](dlgWedgeSet& d) {
        ft::click(d.optLayout(1));
        ft::click(d.optLockType(2));
        ft::click(d.optCapitalChk(2));
        ft::click(d.chkNumTrans);
        ft::click(d.btnOK);
    });
    // 45 is 1 for the numeric keypad, 2 * 2 for the lock type in bits 1 and 2, 1 * 8 for the
    // layout in bits 3 and 4, and 32 for Ignore case in bit 5.
    EXPECT_EQ(s.SX.Wedge.WedgeOptionByte, 45);
    EXPECT_EQ(s.WedgeOptions, (WedgeOptionsBlock{1, 2, 1, 1, 0, 0}));
    // The second showing loads from the packed byte again, so it checks that packing and unpacking
    // agree on where each option sits.
    Show([](dlgWedgeSet& d) {
        EXPECT_TRUE(d.optLayout(1).Value());
        EXPECT_TRUE(d.optLockType(2).Value());
        EXPECT_TRUE(d.optCapitalChk(2).Value());
        EXPECT_EQ(d.chkNumTrans.Value(), 1);
        ft::click(d.btnCancel);
    });
}

TEST_F(WedgeDialog, CapitalCheckReadsAlwaysLockedFirstAndOkLeavesOneBit) {
    // Each row gives the stored byte, the index of the option shown for it, the byte after a plain
    // OK and whether that OK marks the project modified. Only rows whose byte changes expect the
    // mark.
    struct Case { int stored; int shown; int afterOk; bool modified; };
    const Case cases[] = {
        {0x60, 1, 0x40, true},   // bits 5 and 6: Always locked, bit 5 cleared
        {0xA0, 2, 0x20, true},   // bits 5 and 7: Ignore case, bit 7 not read
        {0x80, 0, 0x80, false},  // Auto-detection already set
        {0x40, 1, 0x40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        s.SX.Wedge.WedgeOptionByte = std::uint8_t(c.stored);
        s.PjtModified = 0;
        // Capturing by reference works here because Show returns only after the script has run,
        // while c is still alive.
        Show([&](dlgWedgeSet& d) {
            EXPECT_TRUE(d.optCapitalChk(c.shown).Value());
            ft::click(d.btnOK);
        });
        EXPECT_EQ(s.SX.Wedge.WedgeOptionByte, c.afterOk);
        EXPECT_EQ(s.PjtModified, c.modified ? 1 : 0);
    }
}

TEST_F(WedgeDialog, NumberBoxesFollowTheirArrows) {
    Show([](dlgWedgeSet& d) {
        ft::focus(d.txtCharDly);
        // Taking the focus selects the "0", so the first digit replaces it. The box passes through
        // 3 and 30, both in range, and only 300 is cut to 255; the text is then selected again, so
        // that the next key would replace the bound.
        ft::type(d, "300");
        EXPECT_EQ(d.txtCharDly.Text(), "255");
        EXPECT_EQ(d.txtCharDly.SelStart(), 0);
        EXPECT_EQ(d.txtCharDly.SelLength(), 3);
        EXPECT_EQ(d.vsCharDly.Value(), 255);
        // The arrows step from 255 to 254, and their Change handler writes the new number into the
        // box.
        ft::clickDown(d.vsCharDly);
        EXPECT_EQ(d.txtCharDly.Text(), "254");

        // Letters and the minus sign are dropped as keys; a paste still brings them in.
        ft::focus(d.txtTransTime);
        ft::type(d, "a-");
        EXPECT_EQ(d.txtTransTime.Text(), "0");
        ft::focus(d.cmbType); // back into the box: its whole text selected
        ft::focus(d.txtTransTime);
        // A paste does not pass the key filter, so NumberChange has to deal with the sign: -5 is
        // below 0 and becomes "0".
        ft::paste(d, "-5");
        EXPECT_EQ(d.txtTransTime.Text(), "0");
        EXPECT_EQ(d.vsTransTime.Value(), 0);
        ft::focus(d.cmbType); // back into the box: its whole text selected
        ft::focus(d.txtTransTime);
        // 1.5 lies halfway between 1 and 2 and rounds to the even 2. That moves the arrows from 0
        // to 2, and their Change handler replaces the pasted text with "2".
        ft::paste(d, "1.5");
        EXPECT_EQ(d.vsTransTime.Value(), 2);
        EXPECT_EQ(d.txtTransTime.Text(), "2");
        ft::focus(d.cmbType); // back into the box: its whole text selected
        ft::focus(d.txtTransTime);
        ft::paste(d, "2.5"); // halves go to the even number
        EXPECT_EQ(d.vsTransTime.Value(), 2);
        ft::click(d.btnOK);
    });
    EXPECT_EQ(s.SX.Wedge.InterCharDelay, 254);
    EXPECT_EQ(s.SX.Wedge.TransmitTimeout, 2);
}

// Stored values that no control can show must survive an OK. Type 40 lies beyond the 32 list
// entries, layout 3 and lock type 3 have no option button, and an AddCRLF of 2 appears as a plain
// tick. Auto-detection is already set in the byte, so the capital check adds no change either.
TEST_F(WedgeDialog, OkComparesNumbersAndKeepsValuesWithoutAControl) {
    s.SX.Wedge.InterCharDelay = 7;
    s.SX.Wedge.KeyboardType = 40;
    s.SX.Wedge.AddCRLF = 2;
    s.SX.Wedge.WedgeOptionByte = 0x80 | 0x18 | 0x06; // layout 3, lock type 3
    Show([](dlgWedgeSet& d) {
        EXPECT_EQ(d.cmbType.ListIndex(), -1);
        EXPECT_EQ(d.chkAddChar.Value(), 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(d.optLayout(i).Value());
            EXPECT_FALSE(d.optLockType(i).Value());
        }
        ft::focus(d.txtCharDly);
        // The text differs from the "7" that was loaded, but the arrows still hold 7. OK compares
        // that number with the stored one, so the project stays unmodified.
        ft::paste(d, "07"); // reads as the stored number
        ft::click(d.btnOK);
    });
    EXPECT_EQ(s.SX.Wedge.InterCharDelay, 7);
    EXPECT_EQ(s.SX.Wedge.KeyboardType, 40);
    EXPECT_EQ(s.SX.Wedge.AddCRLF, 2);
    EXPECT_EQ(s.SX.Wedge.WedgeOptionByte, 0x80 | 0x18 | 0x06);
    EXPECT_EQ(s.PjtModified, 0);
}

// OK is last in the tab order, so Tab wraps from it to Cancel. The next steps skip the labels and
// reach the list and then the first number box.
TEST_F(WedgeDialog, TabOrderStartsAtCancel) {
    Show([](dlgWedgeSet& d) {
        ft::focus(d.btnOK);
        ft::tab(d);
        EXPECT_EQ(d.ActiveControl(), &d.btnCancel);
        ft::tab(d);
        EXPECT_EQ(d.ActiveControl(), &d.cmbType);
        ft::tab(d);
        EXPECT_EQ(d.ActiveControl(), &d.txtCharDly);
        ft::click(d.btnCancel);
    });
}

TEST_F(WedgeDialog, LanguageTexts) {
    // This is a separate copy of the dialog's table, which is local to its source file. An entry
    // changed or moved there makes this test fail until the copy follows.
    const char* const types[32] = {
        "PCAT (USA)",      "PCAT (French)",     "PCAT (German)",       "PCAT (Italian)",
        "PCAT (Swedish)",  "PCAT (Norwegian)",  "PCAT (UK)",           "PCAT (Belgium)",
        "PCAT (Spanish)",  "PCAT (Portuguese)", "PS55 A01-1",          "PS55 A01-2",
        "PS55 A01-3",      "PS55 001-1",        "PS55 001-81",         "PS55 001-2",
        "PS55 001-82",     "PS55 001-3",        "PS55 001-8A",         "PS55 002-1, 003-1",
        "PS55 002-81, 003-81", "PS55 002-2, 003-2", "PS55 002-82, 003-82", "PS55 002-3, 003-3",
        "PS55 002-8A, 003-8A", "IBM 3477 TYPE 4", "PS2-30",            "Memorex Telex 122 Keys",
        "PCXT",            "IBM 5550",          "Macintosh (ADB)",     "PCAT (Swiss)"};
    std::vector<KeyedText> shown;
    // The first callback shows the dialog under a given language file and collects each text with
    // its key and default; the second hands over what was collected.
    pagetest::ExpectKeyedTexts(
        [&](const std::string& lng) {
            // The old instance goes before the new project is made, so the captions come from a
            // form built and loaded under this language file.
            forms::resetInstances();
            NewProject(lng);
            // The vector outlives the callback, so without clearing it a later run would still
            // carry the texts of the one before.
            shown.clear();
            Show([&](dlgWedgeSet& d) {
                auto add = [&](const forms::Control& c, const char* key, const char* def) {
                    shown.push_back({CaptionOf(c), "Settings", key, def});
                };
                add(d.lblType, "Label type", "Keyboard / Terminal type :");
                add(d.lblCharDly, "Label Inter-character delay", "Inter-character delay :");
                add(d.lblCharDlyms, "Label Inter-character time", "( 0 ~ 255 ms)");
                add(d.lblTransTime, "Label Transmission timeout", "Transmission timeout :");
                add(d.lblTransTimesec, "Label Transmission time", "( 0 ~ 255 sec)");
                add(d.chkNumTrans, "Label Use numeric keypad", "Use numeric keypad to transmit digits.");
                add(d.chkAddChar, "Label Add Return Line-Feed characters",
                    "Add Return / Line-Feed characters to each record.");
                add(d.freLayout, "Frame Digits layout", "Digits layout");
                add(d.freCapitalChk, "Frame Capital check", "Capital check");
                add(d.freLockType, "Frame Shift Capital lock type", "Shift / Capital lock type");
                add(d.btnOK, "Button OK", "OK");
                add(d.btnCancel, "Botton Cancel", "Cancel");
                const char* const layouts[3] = {"Normal", "Lower position", "Upper position"};
                const char* const checks[3] = {"Auto-detection", "Always locked", "Ignore case"};
                const char* const locks[3] = {"Normal", "Capital-lock keyboard", "Shift-lock keyboard"};
                for (int i = 0; i < 3; ++i) {
                    const std::string n = std::to_string(i + 1);
                    shown.push_back({CaptionOf(d.optLayout(i)), "Settings", "Digits layout Option" + n, layouts[i]});
                    shown.push_back({CaptionOf(d.optCapitalChk(i)), "Settings", "Capital check Option" + n, checks[i]});
                    shown.push_back({CaptionOf(d.optLockType(i)), "Settings", "lock type Option" + n, locks[i]});
                }
                for (int i = 0; i < 32; ++i)
                    shown.push_back({EntryOf(d.cmbType, i), "Settings", "ComboBox type Item" + std::to_string(i), types[i]});
                ft::click(d.btnCancel);
            });
        },
        [&] { return shown; });
}

} // namespace
} // namespace designer
