// loomcraft: the designer. One process, one main window.
#include <memory>

#include <QCoreApplication>
#include <QTimer>

#include "designer/shell/launch.h"
#include "designer/shell/quornwork.h"
#include "platform/forms/services.h"
#include "platform/forms/qt/bridge.h"

int main(int argc, char** argv) {
    std::unique_ptr<designer::frmQuornwork> window;
    return forms::qt::run(argc, argv, [&window]() -> forms::Form& {
        // While DataLoomcraft or the program download runs, the window repaints but takes no input.
        forms::SetWaitPump([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        window = std::make_unique<designer::frmQuornwork>();
        // For CI: once the event loop runs, the program ends, with 0 only if its window is shown.
        if (qEnvironmentVariableIsSet("CORVANE_QUIT_WHEN_SHOWN"))
            QTimer::singleShot(0, [&window] { QCoreApplication::exit(window && window->Visible() ? 0 : 1); });
        return *window;
    });
}
