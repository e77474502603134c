// A log in a locked multi-line text box: each append adds only the new lines to the widget (the
// document is never rebuilt), the caret and the view follow the newest line, and a user's scroll
// position stays until the next line comes.
#include "fixture.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

namespace forms_qt_tests {
namespace {

using namespace forms;

struct LogForm : Form {
    TextBox& log = add<TextBox>("log", {120, 120, 4000, 1500});
    LogForm() {
        Move(0, 0, 4600, 2200);
        log.setMultiLine(true);
        log.setLocked(true);
    }
};

std::string line(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "LINE%03d\r\n", n);
    return b;
}

class TextAppend : public Shown {
protected:
    void SetUp() override {
        show(f);
        QObject::connect(edit()->document(), &QTextDocument::contentsChange, edit(),
                         [this](int, int removed, int) { removedChars += removed; });
    }
    QPlainTextEdit* edit() { return static_cast<QPlainTextEdit*>(widget(f.log)); }
    QScrollBar* bar() { return edit()->verticalScrollBar(); }
    // The widget shows the model's text, with its caret at the end and the end in view.
    void expectFollowsTheEnd() {
        QString want = QString::fromStdString(f.log.Text());
        want.replace("\r\n", "\n");
        EXPECT_EQ(edit()->toPlainText(), want);
        EXPECT_TRUE(edit()->textCursor().atEnd());
        EXPECT_EQ(bar()->value(), bar()->maximum());
        EXPECT_EQ(f.log.SelStart(), static_cast<int>(f.log.Text().size()));
        EXPECT_EQ(f.log.SelLength(), 0);
    }
    LogForm f;
    int removedChars = 0;
};

TEST_F(TextAppend, LinesGoAtTheEndAndTheViewFollowsThem) {
    int changes = 0;
    f.log.Change = [&] { ++changes; };
    // One line at a time, then several at once.
    for (int n = 1; n <= 40; ++n) {
        f.log.appendText(line(n));
        QApplication::processEvents();
    }
    std::string more;
    for (int n = 41; n <= 60; ++n) more += line(n);
    f.log.appendText(more);
    QApplication::processEvents();
    EXPECT_GT(bar()->maximum(), 0) << "the box is too tall for the test";
    expectFollowsTheEnd();
    EXPECT_EQ(changes, 41);
    // Nothing of what the widget showed was taken out and put back.
    EXPECT_EQ(removedChars, 0);

    // Emptied by code, then appended to again.
    f.log.setText({});
    f.log.appendText(line(61));
    QApplication::processEvents();
    expectFollowsTheEnd();
    EXPECT_EQ(edit()->toPlainText(), "LINE061\n");
}

TEST_F(TextAppend, AUsersScrollPositionStaysUntilTheNextLine) {
    for (int n = 1; n <= 60; ++n) f.log.appendText(line(n));
    QApplication::processEvents();
    ASSERT_GT(bar()->maximum(), 0);
    // The user scrolls to the top; the caret stays where it was.
    bar()->setValue(0);
    QApplication::processEvents();
    f.log.setToolTipText("something else of the box changes");
    f.log.appendText({});
    QApplication::processEvents();
    EXPECT_EQ(bar()->value(), 0);
    f.log.appendText(line(61));
    QApplication::processEvents();
    expectFollowsTheEnd();
}

// An append that completes a line end the widget shows (CR, then LF) gives the same text as the
// whole text would.
TEST_F(TextAppend, ALineEndSplitAcrossAppends) {
    f.log.appendText("A\r");
    f.log.appendText("\nB\r\n");
    QApplication::processEvents();
    EXPECT_EQ(edit()->toPlainText(), "A\nB\n");
    EXPECT_TRUE(edit()->textCursor().atEnd());
}

} // namespace
} // namespace forms_qt_tests
