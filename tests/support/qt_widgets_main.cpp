// main() of the test programs that show windows: a QApplication for the whole run (offscreen under
// CTest), then every test. Link it with corvane_add_test(... QT NO_MAIN).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
