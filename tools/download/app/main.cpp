// quenby: loads a terminal program (".TMX" or ".TBO") into a terminal.
#include <QApplication>

#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "tools/download/app/app.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    forms::qt::QtServices services;
    forms::qt::QtDesktop desktop;
    int code = 0;
    forms::guarded([&] {
        // While a transfer runs the windows repaint but take no input.
        forms::SetWaitPump([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        quenby::App app;
        code = app.run();
    });
    forms::qt::closeWindows();
    return code;
}
