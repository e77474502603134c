// The offscreen platform works under the sanitizers: a window can be shown, painted and grabbed
// without a display, and the Qt and font libraries' process-lifetime allocations are not reported
// as leaks.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>

#include <gtest/gtest.h>

TEST(Offscreen, WindowShowsAndGrabs) {
    int argc = 1;
    char name[] = "test_support_offscreen";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("untitled(Corvane S) - Loomcraft"));
    window.setCentralWidget(new QLabel(QStringLiteral("text needs fonts")));
    window.resize(320, 200);
    window.show();
    QApplication::processEvents();
    const QPixmap shot = window.grab();
    EXPECT_EQ(shot.size(), QSize(320, 200));
}
