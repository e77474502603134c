// SelChange: the user's clicks, arrow keys and selections in a text box reach the model as one
// event per move; code that sets the selection raises nothing.
#include "fixture.h"

#include <QPlainTextEdit>
#include <QTextBlock>

namespace forms_qt_tests {
namespace {

using namespace forms;

struct PreviewForm : Form {
    TextBox& txt = add<TextBox>("txt", {120, 120, 6000, 1800});
    PreviewForm() {
        Move(0, 0, 6600, 3000);
        txt.setMultiLine(true);
        txt.setLocked(true);
        txt.setFontName("Monospace");
        txt.setText("abcdefghij\r\nklmnopqrst\r\nuvwxyz0123\r\n");
    }
};

class SelChange : public Shown {
protected:
    void SetUp() override {
        show(f);
        f.txt.SelChange = [this] { seen.push_back({f.txt.SelStart(), f.txt.SelLength()}); };
    }
    QPlainTextEdit* edit() { return static_cast<QPlainTextEdit*>(widget(f.txt)); }
    PreviewForm f;
    std::vector<std::pair<int, int>> seen;
};

TEST_F(SelChange, ClicksArrowsAndSelectionsRaiseItWithModelPositions) {
    // A click on the third line's fifth character: CR LF count as two characters in the model.
    QPlainTextEdit* e = edit();
    QTextCursor c(e->document()->findBlockByNumber(2));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
    const QPoint at = e->cursorRect(c).center() + QPoint(1, 0);
    QTest::mouseClick(e->viewport(), Qt::LeftButton, {}, at);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (std::pair{2 * 12 + 4, 0}));

    const std::size_t before = seen.size();
    QTest::keyClick(e, Qt::Key_Right);
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back(), (std::pair{2 * 12 + 5, 0}));
    QTest::keyClick(e, Qt::Key_Up);
    EXPECT_EQ(seen.back(), (std::pair{12 + 5, 0}));
    QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(seen.back(), (std::pair{12 + 5, 1}));
    EXPECT_EQ(f.txt.SelText(), "p");
}

TEST_F(SelChange, CodeMovesRaiseNothing) {
    f.txt.setSelStart(5);
    f.txt.setSelLength(2);
    f.txt.setText("other\r\ntext");
    f.txt.setSelStart(0);
    QApplication::processEvents();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(edit()->textCursor().position(), 0);
}

} // namespace
} // namespace forms_qt_tests
