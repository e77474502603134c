// DataLoomcraft: start-up, then the main window bound to its controller, shown through the forms
// bridge. The whole command line is the path of a template to open.
#include "dbmanager/core/startup.h"
#include "dbmanager/tables/database.h"
#include "dbmanager/window/exit_signals.h"
#include "dbmanager/window/main_window.h"
#include "platform/forms/qt/bridge.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    const std::string commandLine = dbm::CommandLineOf(argc, argv);
    std::unique_ptr<dbm::DataLoomcraftApp> app;
    forms::SetWaitPump([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    const int rc = forms::qt::run(argc, argv, [&]() -> forms::Form& {
        if (!dbm::Main([&] { app = dbm::MakeApp(commandLine); })) std::exit(0); // another copy runs
        auto& window = dbm::AppWindow(*app);
        // SIGTERM, SIGINT and SIGHUP end the program as closing the window does.
        dbm::CatchExitSignals([&window] { window.userClose(); });
        return window;
    });
    // Exit has closed the database; whatever a path past it opened closes here, before the
    // process ends, so that SQLite merges its log into the file.
    if (app && app->link.server().lingering()) {
        // The terminal server's network thread is held past its bound (a sync that does not
        // return); Exit has saved everything and said so in Error.lst. What the thread uses cannot
        // be freed under it: the process ends here, and the system ends the thread with it.
        dbm::ReleaseThreadDatabase();
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    app.reset();
    dbm::ReleaseThreadDatabase();
    return rc;
}
