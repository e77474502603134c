// One path for every key: characters typed one key each, a key that types several at once and an
// input method's commit all reach the handlers as the same KeyDown, KeyPress, KeyUp sequence, with
// the same use of what KeyPress leaves; every KeyDown gets its KeyUp.
#include "fixture.h"
#include "TypedKeys.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <string>

namespace forms_qt_tests {
namespace {

using namespace forms;

// Sends the same characters to a control by three routes and checks that handlers and results
// cannot tell them apart. KeyPath shows the form and its deliver() turns a string into Qt events
// for one route. The table test logs the handlers' calls for each route, takes the first route's
// log as the reference for the other two, and has keyUpFollowsEachKeyDown() check the pairing
// within each log. A last test covers keys that have no code of their own.
struct KeyPathForm : Form {
    TextBox& txt = add<TextBox>("txt", {120, 120, 2400, 315});
    TextBox& txtMulti = add<TextBox>("txtMulti", {120, 600, 2400, 900});
    CheckBox& chk = add<CheckBox>("chk", {120, 1700, 1800, 255});
    KeyPathForm() {
        Move(0, 0, 3000, 2400);
        // Needed for the case where KeyPress makes Enter, which expects a line break in the text.
        txtMulti.setMultiLine(true);
        chk.setCaption("Check");
    }
};

// How the characters arrive.
enum class Path { OneKeyEach, OneKeyForAll, InputMethod };

class KeyPath : public Shown {
protected:
    void SetUp() override { show(f); }

    void deliver(Path path, QWidget* w, const std::u32string& typed) {
        const QString text = QString::fromUcs4(typed.data(), qsizetype(typed.size()));
        switch (path) {
        case Path::OneKeyEach: corvane::test::typeAsX(w, typed); break;
        case Path::OneKeyForAll:
            // One press carries the whole string as its text and names no key, so the bridge has
            // to split it into characters and find a code for each.
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, text, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, text, Qt::NoModifier);
            break;
        case Path::InputMethod: {
            // This route has no key events at all; the KeyDown and KeyUp the handlers see have to
            // be produced from the committed text.
            QInputMethodEvent composed;
            composed.setCommitString(text);
            QApplication::sendEvent(w, &composed);
            break;
        }
        }
    }

    KeyPathForm f;
};

// Every KeyDown is followed by the KeyUp of its code before anything else goes down.
::testing::AssertionResult keyUpFollowsEachKeyDown(const Trace& t) {
    // Holds code and shift of the key that is down, such as "65/0", and is empty when none is.
    // Code 0 is stored as "0/0", so it still counts as down.
    std::string down;
    for (const std::string& e : t) {
        if (e.rfind("KeyDown ", 0) == 0) {
            if (!down.empty()) return ::testing::AssertionFailure() << "KeyDown " << down << " got no KeyUp";
            down = e.substr(8);
        } else if (e.rfind("KeyUp ", 0) == 0) {
            // Also fails for a KeyUp without a KeyDown, since down is empty then. Shift is part of
            // the text compared, so it must match as well. KeyPress entries match neither prefix
            // and are skipped.
            if (e.substr(6) != down) return ::testing::AssertionFailure() << e << " after KeyDown " << down;
            down.clear();
        }
    }
    if (!down.empty()) return ::testing::AssertionFailure() << "KeyDown " << down << " got no KeyUp";
    return ::testing::AssertionSuccess();
}

TEST_F(KeyPath, EveryPathGivesTheSameEventsAndTheSameResult) {
    struct Case {
        const char* name;
        Control& control;
        std::u32string typed;
        std::function<void(int&, int)> keyDown;
        std::function<void(int&)> keyPress;
        std::function<std::string()> result; // what the control holds afterwards
        std::string want;
    };
    auto text = [this] { return f.txt.Text(); };
    auto multi = [this] { return f.txtMulti.Text(); };
    auto checked = [this] { return std::to_string(f.chk.Value()); };
    // Builds a KeyPress rule that replaces one character by a code and leaves the others alone; 0
    // drops the character.
    auto to = [](char32_t from, int into) { return [from, into](int& k) { if (k == int(from)) k = into; }; };
    // In "ab#c" the # becomes 8 and deletes the b, which leaves "ac". In "a#b" it becomes 22 and
    // the box pastes the clipboard's XY between the letters. The check box turns the x into a
    // space and toggles to 1. That case stays last, because the check after the loops reads the
    // box as it leaves it.
    const Case cases[] = {
        {"letters, capitals and digits", f.txt, U"aB1", nullptr, nullptr, text, "aB1"},
        {"characters of no US key: KeyDown 0", f.txt, U"\u00E9\u20AC:", nullptr, nullptr, text, "\u00E9\u20AC:"},
        {"KeyPress drops one", f.txt, U"axb", nullptr, to('x', 0), text, "ab"},
        {"KeyPress changes the character", f.txt, U"a\u00E9", nullptr, to(0xE9, 'E'), text, "aE"},
        {"KeyPress makes Backspace", f.txt, U"ab#c", nullptr, to('#', 8), text, "ac"},
        {"KeyPress makes Enter", f.txtMulti, U"a#b", nullptr, to('#', 13), multi, "a\r\nb"},
        {"KeyPress makes Escape", f.txt, U"a#b", nullptr, to('#', 27), text, "ab"},
        {"KeyPress makes Ctrl+V: the box pastes", f.txt, U"a#b", nullptr, to('#', 22), text, "aXYb"},
        {"KeyDown takes a key", f.txt, U"a:b", [](int& k, int) { if (k == 186) k = 0; }, nullptr, text, "ab"},
        {"a control that uses the character itself", f.chk, U"x", nullptr, to('x', ' '), checked, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trace first;
        // OneKeyEach has to run first, because it fills the trace the other two are compared with.
        for (Path path : {Path::OneKeyEach, Path::OneKeyForAll, Path::InputMethod}) {
            SCOPED_TRACE(path == Path::OneKeyEach ? "one key each" : path == Path::OneKeyForAll ? "one key for all" : "input method");
            f.txt.setText("");
            f.txtMulti.setText("");
            // Reset on each route: the space toggles the box, so a leftover 1 would turn into 0 on
            // the next one.
            f.chk.setValue(0);
            QGuiApplication::clipboard()->setText("XY");
            c.control.SetFocus();
            Trace t;
            c.control.KeyDown = [&t, &c](int& k, int shift) {
                if (k == key::Shift) return; // X sends Shift itself first when one key needs it
                // Logged before the case's rule can zero the code. When the rule takes the colon,
                // the log still says 186, and the KeyUp must carry 186 too.
                t.push_back("KeyDown " + std::to_string(k) + "/" + std::to_string(shift));
                if (c.keyDown) c.keyDown(k, shift);
            };
            c.control.KeyPress = [&t, &c](int& k) {
                t.push_back("KeyPress " + std::to_string(k));
                if (c.keyPress) c.keyPress(k);
            };
            c.control.KeyUp = [&t](int& k, int shift) {
                if (k != key::Shift) t.push_back("KeyUp " + std::to_string(k) + "/" + std::to_string(shift));
            };
            deliver(path, QApplication::focusWidget(), c.typed);
            EXPECT_EQ(c.result(), c.want);
            EXPECT_TRUE(keyUpFollowsEachKeyDown(t));
            if (path == Path::OneKeyEach) first = t;
            else EXPECT_EQ(t, first);
            // The handlers refer to this route's t, which ends with the loop pass.
            c.control.KeyDown = nullptr;
            c.control.KeyPress = nullptr;
            c.control.KeyUp = nullptr;
        }
    }
    // The widgets show what the model holds.
    EXPECT_EQ(static_cast<QCheckBox*>(widget(f.chk))->isChecked(), true);
}

TEST_F(KeyPath, AKeyOfNoCodeGetsItsKeyUp) {
    Trace t;
    // Unlike the table test this logs no KeyPress, so the trace shows only the pairing.
    f.txt.KeyDown = [&t](int& k, int) { t.push_back("KeyDown " + std::to_string(k)); };
    f.txt.KeyUp = [&t](int& k, int) { t.push_back("KeyUp " + std::to_string(k)); };
    f.txt.SetFocus();
    QWidget* w = QApplication::focusWidget();
    // A key Qt cannot name that types one character, pressed and released.
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QStringLiteral("\u00E9"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QStringLiteral("\u00E9"), Qt::NoModifier);
    // A key that types nothing and has no code never went down, so it owes nothing.
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_Meta, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_Meta, QString(), Qt::NoModifier);
    // The two keys differ in what they type. The first has text, so it goes down with code 0 and
    // gets a KeyUp 0; Meta has neither text nor code, so its release must not add a second KeyUp
    // 0.
    EXPECT_EQ(t, (Trace{"KeyDown 0", "KeyUp 0"}));
    EXPECT_EQ(f.txt.Text(), "\u00E9");
}

} // namespace
} // namespace forms_qt_tests
