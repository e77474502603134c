// Keys: KeyPress filtering, pasting, keys that never reach KeyPress, Default and Cancel buttons,
// text box editing.
#include "fixture.h"

#include <functional>

using namespace forms;
using forms_tests::Trace;

namespace {

// Writes the key events of A into t and counts its Change events. The test helpers send keys to
// the form, which passes them to the focused control, so the constructor ends by focusing A. B
// gives Tab somewhere to go.
struct KeyForm : Form {
    TextBox& A = add<TextBox>("A");
    TextBox& B = add<TextBox>("B");
    Trace t;
    int changes = 0;
    KeyForm() {
        A.KeyPress = [this](int& k) { t.push_back("KeyPress " + std::to_string(k)); };
        A.KeyDown = [this](int& k, int shift) { t.push_back("KeyDown " + std::to_string(k) + "/" + std::to_string(shift)); };
        A.KeyUp = [this](int& k, int) { t.push_back("KeyUp " + std::to_string(k)); };
        A.Change = [this] { ++changes; };
        A.SetFocus();
    }
    // Replaces A's KeyPress with a filter that sets each key other than a digit or backspace (8)
    // to 0, which drops it. The entry is written before the check, so the trace also shows the
    // keys that were refused.
    void digitsOnly() {
        A.KeyPress = [this](int& k) {
            t.push_back("KeyPress " + std::to_string(k));
            if (!(k >= '0' && k <= '9') && k != 8) k = 0;
        };
    }
};

// test::type sends characters without KeyDown or KeyUp, so only KeyPress entries appear. The
// letter a arrives as 97 and is set to 0, which leaves "12" and one Change for each of the two
// digits kept.
TEST(FormsKeys, KeyPressDropsLettersWhileTyping) {
    test::ScriptedServices s;
    KeyForm f;
    f.digitsOnly();
    test::type(f, "1a2");
    EXPECT_EQ(f.t, (Trace{"KeyPress 49", "KeyPress 97", "KeyPress 50"}));
    EXPECT_EQ(f.A.Text(), "12");
    EXPECT_EQ(f.changes, 2);
}

TEST(FormsKeys, PasteIsNotFiltered) {
    test::ScriptedServices s;
    KeyForm f;
    f.digitsOnly();
    // Without these two handlers the trace can only hold KeyPress entries, so an empty trace after
    // the paste means that the filter did not run. The two pasted characters raise a single
    // Change.
    f.A.KeyDown = nullptr;
    f.A.KeyUp = nullptr;
    test::paste(f, "a1");
    EXPECT_TRUE(f.t.empty());
    EXPECT_EQ(f.A.Text(), "a1");
    EXPECT_EQ(f.changes, 1);
    // Ctrl+V is a key: it passes KeyPress (as 22) before the text is pasted unfiltered.
    f.A.KeyPress = [&f](int& k) {
        f.t.push_back("KeyPress " + std::to_string(k));
        if (!(k >= '0' && k <= '9') && k != 8 && k != 22) k = 0;
    };
    // The earlier paste left "a1" on the clipboard, so Ctrl+V adds it a second time. The letter
    // gets in although the handler refuses typed letters: KeyPress sees only the 22, not the
    // pasted text.
    test::pressKey(f, 'V', CtrlMask);
    EXPECT_EQ(f.t, (Trace{"KeyPress 22"}));
    EXPECT_EQ(f.A.Text(), "a1a1");
}

TEST(FormsKeys, KeyPressCanChangeTheKey) {
    KeyForm f;
    // The key is passed by reference, and the box inserts the value the handler leaves in it.
    f.A.KeyPress = [](int& k) {
        if (k == 'a') k = 'A';
    };
    test::type(f, "a");
    EXPECT_EQ(f.A.Text(), "A");
}

TEST(FormsKeys, NonCharacterKeysNeverReachKeyPress) {
    struct Case { int code; int shift; };
    for (Case c : {Case{key::Tab, 0}, Case{key::Left, 0}, Case{key::Up, 0}, Case{key::Delete, 0}, Case{key::Home, 0},
                   Case{key::End, 0}, Case{key::Right, 0}, Case{key::Down, 0}}) {
        // A new form for each key, since a key such as Tab moves the focus away from A and would
        // spoil the next round.
        KeyForm f;
        test::pressKey(f, c.code, c.shift);
        const std::string down = "KeyDown " + std::to_string(c.code) + "/0";
        // Stops the test before front() is called on an empty trace.
        ASSERT_FALSE(f.t.empty()) << c.code;
        EXPECT_EQ(f.t.front(), down) << c.code;
        // rfind with position 0 can only match at the start of the string, so this checks that no
        // entry begins with "KeyPress". What follows KeyDown is otherwise left open, as KeyUp may
        // go to another control after a focus move.
        for (auto& e : f.t) EXPECT_EQ(e.rfind("KeyPress", 0), std::string::npos) << c.code;
    }
}

// Ctrl with a letter arrives as the letter's place in the alphabet: C is 3, V is 22, X is 24.
// Return and Escape reach KeyPress here because this form has no Default or Cancel button to take
// them.
TEST(FormsKeys, ControlAndEditingKeysReachKeyPress) {
    struct Case { int code; int shift; int ascii; };
    for (Case c : {Case{'C', CtrlMask, 3}, Case{'V', CtrlMask, 22}, Case{'X', CtrlMask, 24}, Case{key::Back, 0, 8},
                   Case{key::Return, 0, 13}, Case{key::Escape, 0, 27}}) {
        test::ScriptedServices s;
        KeyForm f;
        test::pressKey(f, c.code, c.shift);
        EXPECT_EQ(f.t, (Trace{"KeyDown " + std::to_string(c.code) + "/" + std::to_string(c.shift),
                              "KeyPress " + std::to_string(c.ascii), "KeyUp " + std::to_string(c.code)}));
    }
}

// KeyDown runs before Tab moves the focus, so a handler that sets the key to 0 also stops the
// move.
TEST(FormsKeys, ZeroKeyCodeInKeyDownDropsTheKey) {
    KeyForm f;
    f.A.KeyDown = [](int& k, int) { k = 0; };
    test::tab(f);
    EXPECT_EQ(f.ActiveControl(), &f.A);
}

TEST(FormsKeys, EditingKeys) {
    test::ScriptedServices s;
    KeyForm f;
    test::type(f, "abcd");
    // Selects "bc", counted from 0. Copying leaves the text as it is; cutting leaves "ad" with the
    // caret between the two letters, so Backspace then removes the a and Delete the d.
    f.A.setSelStart(1);
    f.A.setSelLength(2);
    test::pressKey(f, 'C', CtrlMask);
    EXPECT_EQ(s.clipboard, "bc");
    test::pressKey(f, 'X', CtrlMask);
    EXPECT_EQ(f.A.Text(), "ad");
    test::pressKey(f, key::Back);
    EXPECT_EQ(f.A.Text(), "d");
    test::pressKey(f, key::Delete);
    EXPECT_EQ(f.A.Text(), "");
    test::pressKey(f, key::Back); // nothing left: no change
    // Four typed letters, the cut, the first Backspace and the Delete make seven changes. Copying
    // and the last Backspace add none.
    EXPECT_EQ(f.changes, 7);
}

TEST(FormsKeys, MaxLengthLimitsTypingAndPasting) {
    test::ScriptedServices s;
    KeyForm f;
    f.A.setMaxLength(3);
    test::type(f, "abcdef");
    EXPECT_EQ(f.A.Text(), "abc");
    f.A.setText("a");
    // The caret goes behind the a. With a limit of 3 there is room for two more characters, so the
    // paste is cut short to "xy" and not refused as a whole.
    f.A.setSelStart(1);
    test::paste(f, "xyz");
    EXPECT_EQ(f.A.Text(), "axy");
    f.A.setMaxLength(0); // no limit
    test::type(f, "123456");
    EXPECT_EQ(f.A.Text(), "axy123456");
}

TEST(FormsKeys, NumberBoxRefusesAnythingButDigitsWithABeep) {
    // The box holds "240" with the caret at the end; each edit is the user's.
    struct Case {
        const char* name;
        std::function<void(KeyForm&)> edit;
        const char* text;
        int beeps;
    };
    // Typed characters are judged one at a time, so "1a2" keeps both digits and beeps once, while
    // a blank and an accented letter beep twice. A paste or an edit made by the widget is taken or
    // refused as a whole: "12a" adds nothing and beeps once.
    const Case cases[] = {
        {"digits typed", [](KeyForm& f) { test::type(f, "15"); }, "24015", 0},
        {"a letter typed", [](KeyForm& f) { test::type(f, "x"); }, "240", 1},
        {"a sign typed", [](KeyForm& f) { test::type(f, "-"); }, "240", 1},
        {"a blank and an accented letter", [](KeyForm& f) { test::type(f, " \u00E9"); }, "240", 2},
        {"letters between digits", [](KeyForm& f) { test::type(f, "1a2"); }, "24012", 1},
        {"digits pasted", [](KeyForm& f) { test::paste(f, "12"); }, "24012", 0},
        {"a paste holding a letter", [](KeyForm& f) { test::paste(f, "12a"); }, "240", 1},
        {"Ctrl+V of a letter", [](KeyForm& f) { Clipboard::SetText("7b");
             test::pressKey(f, 'V', CtrlMask); }, "240", 1},
        {"the widget's edit bringing a letter", [](KeyForm& f) { f.A.userSetText("24x0", 3); }, "240", 1},
        {"the widget's edit of digits", [](KeyForm& f) { f.A.userSetText("2450", 3); }, "2450", 0},
        {"the widget's edit that only deletes", [](KeyForm& f) { f.A.userSetText("20", 1); }, "20", 0},
        {"backspace", [](KeyForm& f) { test::type(f, "\b"); }, "24", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New services for each case start the beep count at zero and keep one case's clipboard
        // from reaching the next.
        test::ScriptedServices s;
        KeyForm f;
        f.A.setNumbersOnly(true);
        f.A.setText("240");
        f.A.setSelStart(3);
        // Setting the text from code raises Change too, so the count is reset after the setup and
        // covers only the user's edit.
        f.changes = 0;
        c.edit(f);
        EXPECT_EQ(f.A.Text(), c.text);
        EXPECT_EQ(s.beeps, c.beeps);
        if (std::string(c.text) == "240") EXPECT_EQ(f.changes, 0) << "a refused edit changes nothing";
    }
    // Code may still set any text (a value read from a file); the user can delete from it.
    test::ScriptedServices s;
    KeyForm f;
    f.A.setNumbersOnly(true);
    f.A.setText("1x");
    EXPECT_EQ(f.A.Text(), "1x");
    f.A.setSelStart(2);
    // Deleting brings in no new character, so it is allowed even in a text that breaks the rule:
    // "1x" becomes "1" without a beep.
    test::type(f, "\b");
    EXPECT_EQ(f.A.Text(), "1");
    EXPECT_EQ(s.beeps, 0);
}

// Typing, pasting and cutting must all leave the text alone and raise no Change. Copying still
// works, as it does not alter the box.
TEST(FormsKeys, LockedBoxIgnoresEditsButCopies) {
    test::ScriptedServices s;
    KeyForm f;
    f.A.setText("keep");
    f.A.setLocked(true);
    // Filling the box from code counted as a change, so the count restarts before the user's
    // edits.
    f.changes = 0;
    test::type(f, "x");
    test::paste(f, "y");
    f.A.setSelStart(0);
    f.A.setSelLength(4);
    test::pressKey(f, 'X', CtrlMask);
    EXPECT_EQ(f.A.Text(), "keep");
    EXPECT_EQ(f.changes, 0);
    test::pressKey(f, 'C', CtrlMask);
    EXPECT_EQ(s.clipboard, "keep");
}

// With the whole text selected, neither Ctrl+C nor Ctrl+X may put it on the clipboard, and the cut
// must not delete it either.
TEST(FormsKeys, PasswordBoxDoesNotCopyOut) {
    test::ScriptedServices s;
    KeyForm f;
    f.A.setPasswordChar("*");
    test::type(f, "secret");
    f.A.setSelStart(0);
    f.A.setSelLength(6);
    test::pressKey(f, 'C', CtrlMask);
    test::pressKey(f, 'X', CtrlMask);
    EXPECT_EQ(s.clipboard, "");
    EXPECT_EQ(f.A.Text(), "secret");
}

TEST(FormsKeys, SelectionCountsCharactersNotBytes) {
    KeyForm f;
    // Each accented letter takes two bytes in UTF-8, so the text has 5 bytes but 3 characters.
    // Position 1 is the t, which sits at byte 2; counting bytes would split the first letter.
    f.A.setText("\xC3\xA9t\xC3\xA9"); // "été"
    f.A.setSelStart(1);
    f.A.setSelLength(1);
    EXPECT_EQ(f.A.SelText(), "t");
    f.A.setSelText("T");
    EXPECT_EQ(f.A.Text(), "\xC3\xA9T\xC3\xA9");
    // A start beyond the end is brought back to the text's length, 3 characters.
    f.A.setSelStart(99);
    EXPECT_EQ(f.A.SelStart(), 3);
}

struct ButtonForm : Form {
    TextBox& A = add<TextBox>("A");
    CommandButton& OK = add<CommandButton>("cmdOK");
    CommandButton& Cancel = add<CommandButton>("cmdCancel");
    Trace t;
    ButtonForm() {
        OK.setDefault(true);
        Cancel.setCancel(true);
        OK.Click = [this] { t.push_back("OK"); };
        Cancel.Click = [this] { t.push_back("Cancel"); };
        // Shows whether Enter or Esc got as far as the text box or was taken by a button first.
        A.KeyPress = [this](int& k) { t.push_back("KeyPress " + std::to_string(k)); };
        A.SetFocus();
    }
};

// With the focus in A, both keys click their buttons without a KeyPress in the box and without
// moving the focus.
TEST(FormsKeys, EnterAndEscClickDefaultAndCancelButtons) {
    ButtonForm f;
    test::pressKey(f, key::Return);
    test::pressKey(f, key::Escape);
    EXPECT_EQ(f.t, (Trace{"OK", "Cancel"}));
    EXPECT_EQ(f.ActiveControl(), &f.A);
    // A disabled default button leaves Enter to the text box.
    f.OK.setEnabled(false);
    test::pressKey(f, key::Return);
    EXPECT_EQ(f.t.back(), "KeyPress 13");
    // Enter on a focused button clicks that button.
    f.Cancel.SetFocus();
    test::pressKey(f, key::Return);
    EXPECT_EQ(f.t.back(), "Cancel");
}

// Making one button the default takes the property away from the button that had it, so Enter has
// a single target.
TEST(FormsKeys, OnlyOneDefaultButton) {
    ButtonForm f;
    f.Cancel.setDefault(true);
    EXPECT_FALSE(f.OK.Default());
    EXPECT_EQ(f.defaultButton(), &f.Cancel);
}

// A label cannot take the focus, so its access key goes to the control that follows it, txtName.
// The check box takes the focus itself and is also toggled, so its value becomes 1. A letter that
// no caption marks returns false.
TEST(FormsKeys, AccessKeyFocusesThroughLabel) {
    struct F : Form {
        Label& lbl = add<Label>("lblName");
        TextBox& txt = add<TextBox>("txtName");
        CheckBox& chk = add<CheckBox>("chkBold");
        F() {
            lbl.setCaption("&Name");
            // The single & marks B as the access key; the doubled && stands for a plain ampersand
            // and marks nothing.
            chk.setCaption("&Bold && more");
        }
    } f;
    EXPECT_TRUE(f.userKeyDown('N', AltMask));
    EXPECT_EQ(f.ActiveControl(), &f.txt);
    EXPECT_TRUE(f.userKeyDown('B', AltMask));
    EXPECT_EQ(f.ActiveControl(), &f.chk);
    EXPECT_EQ(f.chk.Value(), 1);
    EXPECT_FALSE(f.userKeyDown('Z', AltMask));
}

TEST(FormsKeys, MenuShortcutRunsEnabledItemOnly) {
    struct F : Form {
        MenuItem& mnuFile = add<MenuItem>("mnuFile");
        MenuItem& mnuFileOpen = add<MenuItem>("mnuFileOpen", {}, mnuFile);
        int opened = 0;
        F() {
            mnuFile.setCaption("&File");
            mnuFileOpen.setCaption("&Open...");
            mnuFileOpen.setShortcut({'O', CtrlMask});
            mnuFileOpen.Click = [this] { ++opened; };
        }
    } f;
    EXPECT_TRUE(f.userKeyDown('O', CtrlMask));
    EXPECT_EQ(f.opened, 1);
    // Disabling the parent menu is enough: its item stays enabled itself, yet the shortcut no
    // longer runs and the key is reported as not handled.
    f.mnuFile.setEnabled(false);
    EXPECT_FALSE(f.userKeyDown('O', CtrlMask));
    EXPECT_EQ(f.opened, 1);
    EXPECT_EQ(f.mnuFileOpen.shortcut().text(), "Ctrl+O");
}

// A shortcut shown in a menu without the form running it, beside one the form runs; the highlight
// of an item (disabled ones too, separators never) for a status bar's help text.
TEST(FormsKeys, ShownOnlyShortcutAndHighlight) {
    struct F : Form {
        MenuItem& mnuTools = add<MenuItem>("mnuTools");
        MenuItem& mnuSend = add<MenuItem>("mnuSend", {}, mnuTools);
        MenuItem& mnuSep = add<MenuItem>("mnuSep", {}, mnuTools);
        MenuItem& mnuLoad = add<MenuItem>("mnuLoad", {}, mnuTools);
        std::vector<std::string> log;
        F() {
            mnuTools.setCaption("&Tools");
            mnuSend.setCaption("&Send");
            mnuSend.setShortcut({'D', CtrlMask});
            // A caption of "-" makes the item a separator.
            mnuSep.setCaption("-");
            mnuLoad.setCaption("&Load");
            // The third value makes the shortcut display only: the menu shows "Ctrl+P", but the
            // form does not act on the key and userKeyDown returns false.
            mnuLoad.setShortcut({'P', CtrlMask, true});
            for (MenuItem* m : {&mnuSend, &mnuSep, &mnuLoad}) {
                // m is captured by value because the loop variable is gone by the time the
                // handlers run.
                m->Click = [this, m] { log.push_back("click " + m->Name()); };
                m->Highlight = [this, m] { log.push_back("highlight " + m->Name()); };
            }
        }
    } f;
    EXPECT_EQ(f.mnuLoad.shortcut().text(), "Ctrl+P");
    EXPECT_FALSE(f.userKeyDown('P', CtrlMask));
    EXPECT_TRUE(f.userKeyDown('D', CtrlMask));
    // Disabled before it is highlighted, to show that a disabled item still reports the highlight.
    // The separator highlighted next adds no entry.
    f.mnuLoad.setEnabled(false);
    f.mnuLoad.userHighlight();
    f.mnuSep.userHighlight();
    f.mnuSend.userHighlight();
    EXPECT_EQ(f.log, (std::vector<std::string>{"click mnuSend", "highlight mnuLoad", "highlight mnuSend"}));
}

} // namespace
