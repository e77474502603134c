// Every character a user types reaches KeyPress and the control, sent as an X keyboard sends it:
// the Qt key of the character, Shift where the US layout needs it, and the text.
#include "fixture.h"
#include "TypedKeys.h"
#include "tests/support/TypedNames.h"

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

using corvane::test::everyTypedCharacter;
using corvane::test::typeAsX;
std::string utf8(const std::u32string& s) { return corvane::test::utf8Of(s); }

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
    const std::u32string typed = everyTypedCharacter();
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
        typeAsX(w, typed);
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
    typeAsX(w, shifted);
    const std::vector<std::pair<int, int>> want = {
        {192, ShiftMask}, {'1', ShiftMask}, {'2', ShiftMask}, {'3', ShiftMask}, {'4', ShiftMask}, {'5', ShiftMask},
        {'6', ShiftMask}, {'7', ShiftMask}, {'8', ShiftMask}, {'9', ShiftMask}, {'0', ShiftMask}, {189, ShiftMask},
        {187, ShiftMask}, {219, ShiftMask}, {221, ShiftMask}, {220, ShiftMask}, {186, ShiftMask}, {222, ShiftMask},
        {188, ShiftMask}, {190, ShiftMask}, {191, ShiftMask}};
    EXPECT_EQ(down, want);
    // The keys handled today keep their codes; a letter of no US key comes with no code.
    down.clear();
    typeAsX(w, U";=,-./`[\\]'aZ5é€");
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
    typeAsX(w, U"a:b;c");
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
        typeAsX(w, c.typed);
        EXPECT_EQ(f.txt.Text(), c.text);
        EXPECT_EQ(static_cast<QLineEdit*>(w)->text().toStdString(), c.text);
    }
}

// A box of a code-page field (cp932, 15 bytes) typed as a user does: the character that would cross
// the end is refused whole, and a key at Home of the full box is refused, never pushing the end out.
TEST_F(Typing, AFullByteCountedBoxRefusesTheKeyAtItsFront) {
    corvane::test::ScopedCodePage pinned("cp932");
    f.txt.setText("");
    f.txt.setMaxBytes(15);
    QWidget* w = focusOn(f.txt);
    auto* line = static_cast<QLineEdit*>(w);
    const std::string full = "表ソ能暴十日本ｱ";
    typeAsX(w, U"表ソ能暴十日本ｱ語");
    EXPECT_EQ(f.txt.Text(), full);
    QTest::keyClick(w, Qt::Key_Home);
    typeAsX(w, U"語A");
    EXPECT_EQ(f.txt.Text(), full);
    EXPECT_EQ(line->text().toStdString(), full);
    EXPECT_EQ(f.txt.SelStart(), 0);
    // A pair deleted at the front leaves room for one there.
    QTest::keyClick(w, Qt::Key_Delete);
    typeAsX(w, U"語");
    EXPECT_EQ(f.txt.Text(), "語ソ能暴十日本ｱ");
    EXPECT_EQ(line->text().toStdString(), "語ソ能暴十日本ｱ");
    f.txt.setMaxBytes(0);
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
