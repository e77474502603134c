// A message box shown from LostFocus under a real window: the focus move goes on once it is answered,
// and the focus ends where the model says, in the model and in Qt.
#include "fixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace forms_qt_tests {
namespace {

using namespace forms;

struct TwoBoxes : Form {
    TextBox& txtA = add<TextBox>("txtA", {120, 120, 2400, 315});
    TextBox& txtB = add<TextBox>("txtB", {120, 600, 2400, 315});
    TextBox& txtC = add<TextBox>("txtC", {120, 1080, 2400, 315});
    TwoBoxes() { Move(0, 0, 3000, 2000); }
};

TEST_F(Shown, MessageBoxInsideLostFocusLetsTheMoveGoOn) {
    struct Case {
        const char* name;
        QMessageBox::StandardButton press;
        const char* endsOn; // OK goes on to txtB; Cancel sends the focus back to txtA
    };
    for (const Case& c : {Case{"answered OK", QMessageBox::Ok, "txtB"}, Case{"answered Cancel", QMessageBox::Cancel, "txtA"}}) {
        SCOPED_TRACE(c.name);
        TwoBoxes f;
        show(f);
        Trace t;
        f.txtA.LostFocus = [&] {
            t.push_back("A.LostFocus");
            const int answer = MsgBox("Value out of range", mb::OKCancel);
            t.push_back(answer == mb::OK ? "OK" : "Cancel");
            if (answer == mb::Cancel) f.txtA.SetFocus();
        };
        f.txtA.GotFocus = [&] { t.push_back("A.GotFocus"); };
        f.txtB.GotFocus = [&] { t.push_back("B.GotFocus"); };
        f.txtA.SetFocus();
        t.clear();
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->button(c.press)->click();
        });
        QTest::keyClick(widget(f.txtA), Qt::Key_Tab);
        QApplication::processEvents();
        const std::string end = c.press == QMessageBox::Ok ? "B.GotFocus" : "A.GotFocus";
        EXPECT_EQ(t, (Trace{"A.LostFocus", c.press == QMessageBox::Ok ? "OK" : "Cancel", end}));
        ASSERT_NE(f.ActiveControl(), nullptr);
        EXPECT_EQ(f.ActiveControl()->Name(), c.endsOn);
        // The box took the activation; the window's focus widget is where the user comes back to.
        QWidget* back = forms::qt::windowFor(f)->focusWidget();
        QWidget* want = widget(*f.ActiveControl());
        EXPECT_TRUE(back && (back == want || want->isAncestorOf(back)));
        forms::qt::closeWindows();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace forms_qt_tests
