// The desktop side of model windows: window styles of floating notices, bringing a window to the
// front, screen and text sizes, and the tray where the desktop has none.
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"

#include "platform/forms/forms.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(FormsQtDesktop, FloatingNoticeStyleReachesTheWindow) {
    forms::Form f;
    f.setWindowStyle({.frameless = true, .alwaysOnTop = true, .noActivate = true});
    f.Move(150 * 15, 200 * 15, 120 * 15, 40 * 15);
    f.Show();
    QWidget* w = forms::qt::windowFor(f);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(w->pos(), QPoint(forms::qt::twipsToPixels(150 * 15), forms::qt::twipsToPixels(200 * 15)));
    EXPECT_NE(QApplication::activeWindow(), w);

    // Back to a normal window while shown: it stays on view with a frame.
    f.setWindowStyle({});
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    f.Hide();
    forms::qt::closeWindows();
}

TEST(FormsQtDesktop, BringToFrontActivatesTheWindow) {
    forms::Form a, b;
    a.Move(0, 0, 3000, 2000);
    b.Move(0, 0, 3000, 2000);
    a.Show();
    b.Show();
    QWidget* wa = forms::qt::windowFor(a);
    QApplication::processEvents();
    a.BringToFront();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), wa);
    a.Hide();
    b.Hide();
    forms::qt::closeWindows();
}

TEST(FormsQtDesktop, ScreenAndTextSizesComeFromTheDesktop) {
    forms::qt::QtDesktop d;
    EXPECT_EQ(&forms::desktop(), &d);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(forms::Screen::Width(), screen.width() * 15);
    EXPECT_EQ(forms::Screen::Height(), screen.height() * 15);
    EXPECT_EQ(d.textWidth(""), 0);
    EXPECT_GT(d.textWidth("Received : 10 record."), d.textWidth("Received : 1 record."));
    EXPECT_GE(d.textWidth("WWW", true), d.textWidth("WWW"));
    EXPECT_GT(d.textHeight(), 0);
}

TEST(FormsQtDesktop, TextIsMeasuredInTheFontTheWindowsDrawWith) {
    forms::qt::QtDesktop d;
    forms::Form f;
    f.Move(0, 0, 3000, 2000);
    auto& lbl = f.add<forms::Label>("lbl", {120, 120, 2000, 255});
    lbl.setCaption("Last 2 digit not transmitted");
    QWidget* w = forms::qt::widgetFor(lbl);
    if (!w) {
        forms::qt::windowFor(f);
        w = forms::qt::widgetFor(lbl);
    }
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->font(), forms::qt::windowFont());
    const QRect drawn = w->fontMetrics().boundingRect(QRect(0, 0, 1000, 1000), 0, "Last 2 digit not transmitted");
    EXPECT_EQ(d.textWidth("Last 2 digit not transmitted"), drawn.width());
    EXPECT_EQ(d.textHeight(), drawn.height());

    // The size keeps the letters no wider on average than the 6 pixels the forms were laid out
    // for at 96 dpi, and one pixel more would make them wider.
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QFont font = forms::qt::windowFont();
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(letters) / 52, 6.0 * dpi / 96);
    font.setPixelSize(font.pixelSize() + 1);
    EXPECT_GT(QFontMetricsF(font).horizontalAdvance(letters) / 52, 6.0 * dpi / 96);
    forms::qt::closeWindows();
}

TEST(FormsQtDesktop, WithoutATrayTheIconIsNotShown) {
    // The offscreen desktop has no notification area.
    forms::qt::QtTrayIcon tray;
    EXPECT_FALSE(tray.available());
    EXPECT_FALSE(tray.add("Ostrel", "tip", {{1, "&Open..."}}));
    EXPECT_FALSE(tray.shown());
    tray.remove();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
