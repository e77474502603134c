// emucfg-tn and emucfg-vt: one source, built once per edition (EMUCFG_EDITION_VT for the VT one).
#include <memory>

#include <QCoreApplication>
#include <QTimer>

#include "emucfg/core/state.h"
#include "emucfg/ui/downloaddialogs.h"
#include "emucfg/ui/hostwindows.h"
#include "emucfg/ui/mainwindow.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/services.h"

int main(int argc, char** argv) {
#ifdef EMUCFG_EDITION_VT
    emucfg::SetProgramEdition(emucfg::VtEdition());
#else
    emucfg::SetProgramEdition(emucfg::Tn5250Edition());
#endif
    std::unique_ptr<emucfg::ui::MainWindow> window;
    std::unique_ptr<emucfg::ui::HostSessionWindows> host;
    return forms::qt::run(argc, argv, [&window, &host]() -> forms::Form& {
        // While a download waits on the terminal, the window repaints but takes no input.
        forms::SetWaitPump([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        emucfg::ui::SetDownloadDriver([](int command) { return emucfg::ui::RunDownloadCommand(command); });
        window = std::make_unique<emucfg::ui::MainWindow>();
        host = std::make_unique<emucfg::ui::HostSessionWindows>(*window);
        // The About box comes over the window once it is shown.
        QTimer::singleShot(0, [&window] {
            if (window) window->startUp();
        });
        return *window;
    });
}
