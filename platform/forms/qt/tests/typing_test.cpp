// Every character a user types reaches KeyPress and the control, sent as an X keyboard sends it:
// the Qt key of the character, Shift where the US layout needs it, and the text.
#include "fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <utility>

namespace forms_qt_tests {
namespace {

using namespace forms;

struct TypingForm : Form {
    TextBox& txt = add<TextBox>("txt", {120, 120, 2400, 315});
    TextBox& txtMulti = add<TextBox>("txtMulti", {120, 600, 2400, 900});
    ComboBox& cmbEdit = add<ComboBox>("cmbEdit", {120, 1700, 2400, 315});
    FlexGrid& grd = add<FlexGrid>("grd", {2700, 120, 3000, 1200});
    TextBox& txtCell = add<TextBox>("txtCell", {0, 0, 1000, 300});
    TypingForm() {
        Move(0, 0, 6000, 2600);
        txtMulti.setMultiLine(true);
        grd.setRows(3);
        grd.setCols(2);
        txtCell.setVisible(false);
        // The floating editor of the grid: laid over the clicked cell and focused.
        grd.Click = [this] {
            txtCell.Move(grd.Left() + grd.CellLeft(), grd.Top() + grd.CellTop());
            txtCell.setVisible(true);
            txtCell.ZOrder(0);
            txtCell.SetFocus();
        };
    }
};

// All printable ASCII, then the letters of cp1252 that Western European keyboards type and the euro.
std::u32string everyCharacter() {
    std::u32string s;
    for (char32_t c = 0x20; c < 0x7F; ++c) s += c;
    return s + U"àáâäçèéêëìíîïñòóôöùúûüýÿßÀÉÖÜ€";
}

// The key event of `c` as the X server delivers it on a US keyboard with the other characters
// mapped to keys of their own: Qt's key is the character (letters in upper case), Shift is held
// for the upper cases and the shifted punctuation.
struct XKey {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};
XKey xKeyOf(char32_t c) {
    static const std::u32string shifted = U"~!@#$%^&*()_+{}|:\"<>?";
    if (c >= 'a' && c <= 'z') return {Qt::Key(Qt::Key_A + (c - 'a')), Qt::NoModifier};
    if (c >= 'A' && c <= 'Z') return {Qt::Key(c), Qt::ShiftModifier};
    if (c < 0x7F) return {Qt::Key(c), shifted.find(c) != std::u32string::npos ? Qt::ShiftModifier : Qt::NoModifier};
    const QString upper = QString::fromUcs4(&c, 1).toUpper();
    const char32_t u = upper.size() == 1 && upper[0].unicode() <= 0xFF ? upper[0].unicode() : c;
    return {Qt::Key(u), (u == c && c >= 0xC0 && c <= 0xDE && c != 0xD7) ? Qt::ShiftModifier : Qt::NoModifier};
}

void typeX(QWidget* w, const std::u32string& typed) {
    for (char32_t c : typed) {
        const XKey k = xKeyOf(c);
        const QString text = QString::fromUcs4(&c, 1);
        QTest::sendKeyEvent(QTest::Press, w, k.key, text, k.mods);
        QTest::sendKeyEvent(QTest::Release, w, k.key, text, k.mods);
    }
}

std::string utf8(const std::u32string& s) { return QString::fromUcs4(s.data(), qsizetype(s.size())).toStdString(); }

class Typing : public Shown {
protected:
    void SetUp() override { show(f); }
    // Focuses the control (the grid's editor through a click on a cell) and answers the widget
    // that has Qt's keyboard focus.
    QWidget* focusOn(Control& c) {
        if (&c == &f.txtCell) {
            auto* grid = widget(f.grd);
            QTest::mouseClick(grid->focusProxy() ? grid->focusProxy() : grid, Qt::LeftButton, {},
                              QPoint(grid->width() * 3 / 4, grid->height() / 2));
            QApplication::processEvents();
            EXPECT_TRUE(f.txtCell.Visible());
        } else {
            c.SetFocus();
        }
        EXPECT_EQ(f.ActiveControl(), &c);
        EXPECT_TRUE(qtFocusIn(c));
        return QApplication::focusWidget();
    }
    TypingForm f;
};

TEST_F(Typing, EveryCharacterReachesKeyPressOnceAndTheControl) {
    const std::u32string typed = everyCharacter();
    struct Case {
        const char* name;
        Control& control;
        std::function<std::string()> text;     // the model's text
        std::function<QString(QWidget*)> shown; // the control's widget's
    };
    const Case cases[] = {
        {"text box", f.txt, [&] { return f.txt.Text(); }, [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }},
        {"multi-line text box", f.txtMulti, [&] { return f.txtMulti.Text(); },
         [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); }},
        {"editable combo box", f.cmbEdit, [&] { return f.cmbEdit.Text(); },
         [](QWidget* w) { return qobject_cast<QComboBox*>(w)->currentText(); }},
        {"grid's floating editor", f.txtCell, [&] { return f.txtCell.Text(); },
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u32string pressed;
        c.control.KeyPress = [&](int& k) { pressed += char32_t(k); };
        QWidget* w = focusOn(c.control);
        ASSERT_NE(w, nullptr);
        typeX(w, typed);
        EXPECT_EQ(utf8(pressed), utf8(typed));
        EXPECT_EQ(c.text(), utf8(typed));
        EXPECT_EQ(c.shown(widget(c.control)).toStdString(), utf8(typed));
        c.control.KeyPress = nullptr;
    }
}

TEST_F(Typing, KeyDownSeesTheUSKeyOfShiftedPunctuationAndCanStillCancel) {
    std::vector<std::pair<int, int>> down;
    f.txt.KeyDown = [&](int& k, int shift) {
        if (k != key::Shift) down.emplace_back(k, shift); // Shift itself goes down first, as on X
    };
    QWidget* w = focusOn(f.txt);
    const std::u32string shifted = U"~!@#$%^&*()_+{}|:\"<>?";
    typeX(w, shifted);
    const std::vector<std::pair<int, int>> want = {
        {192, ShiftMask}, {'1', ShiftMask}, {'2', ShiftMask}, {'3', ShiftMask}, {'4', ShiftMask}, {'5', ShiftMask},
        {'6', ShiftMask}, {'7', ShiftMask}, {'8', ShiftMask}, {'9', ShiftMask}, {'0', ShiftMask}, {189, ShiftMask},
        {187, ShiftMask}, {219, ShiftMask}, {221, ShiftMask}, {220, ShiftMask}, {186, ShiftMask}, {222, ShiftMask},
        {188, ShiftMask}, {190, ShiftMask}, {191, ShiftMask}};
    EXPECT_EQ(down, want);
    // The keys handled today keep their codes; a letter of no US key comes with no code.
    down.clear();
    typeX(w, U";=,-./`[\\]'aZ5é€");
    EXPECT_EQ(down, (std::vector<std::pair<int, int>>{{186, 0}, {187, 0}, {188, 0}, {189, 0}, {190, 0}, {191, 0},
                                                       {192, 0}, {219, 0}, {220, 0}, {221, 0}, {222, 0}, {'A', 0},
                                                       {'Z', ShiftMask}, {'5', 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(f.txt.Text(), utf8(shifted) + ";=,-./`[\\]'aZ5é€");

    // A KeyDown that zeroes the code takes the key: no KeyPress, no character.
    f.txt.setText("");
    std::u32string pressed;
    f.txt.KeyPress = [&](int& k) { pressed += char32_t(k); };
    f.txt.KeyDown = [](int& k, int shift) {
        if (k == 186 && (shift & ShiftMask)) k = 0;
    };
    typeX(w, U"a:b;c");
    EXPECT_EQ(utf8(pressed), "ab;c");
    EXPECT_EQ(f.txt.Text(), "ab;c");
}

TEST_F(Typing, ControlsKeepTheirOwnRules) {
    struct Case {
        const char* name;
        std::function<void(int&)> keyPress;
        int maxLength;
        std::u32string typed;
        const char* text;
    };
    const Case cases[] = {
        {"digits only", [](int& k) { if (k < '0' || k > '9') k = 0; }, 0, U"1:a!2é€_3", "123"},
        {"no carriage return, others kept", [](int& k) { if (k == 13) k = 0; }, 0, U"|~é", "|~é"},
        {"changed key", [](int& k) { if (k == U'é') k = 'e'; }, 0, U"é:É", "e:É"},
        {"maximum length", nullptr, 3, U"€:é!ß", "€:é"},
    };
    QWidget* w = focusOn(f.txt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.txt.KeyPress = c.keyPress;
        f.txt.setText("");
        f.txt.setMaxLength(c.maxLength);
        typeX(w, c.typed);
        EXPECT_EQ(f.txt.Text(), c.text);
        EXPECT_EQ(static_cast<QLineEdit*>(w)->text().toStdString(), c.text);
    }
}

// A key whose text is several characters (a compose sequence) types each through KeyPress.
TEST_F(Typing, AKeyOfSeveralCharactersTypesEach) {
    std::u32string pressed;
    f.txt.KeyPress = [&](int& k) {
        pressed += char32_t(k);
        if (k == '!') k = 0;
    };
    QWidget* w = focusOn(f.txt);
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QStringLiteral("é!€"), Qt::NoModifier);
    EXPECT_EQ(utf8(pressed), "é!€");
    EXPECT_EQ(f.txt.Text(), "é€");
}

} // namespace
} // namespace forms_qt_tests
