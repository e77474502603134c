// ostrel: collects the readings of wireless terminals into a text file.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/core/folders.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "tools/wlanread/app/app.h"

namespace {

// SIGTERM, SIGINT and SIGHUP are turned into a byte on this pair, read on the event loop.
int signalPipe[2] = {-1, -1};

extern "C" void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &b, 1);
}

bool catchSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) return false;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGINT, &sa, nullptr) == 0 &&
           ::sigaction(SIGHUP, &sa, nullptr) == 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    // The windows come and go (the server dialog hides into the tray); the run decides the end.
    QApplication::setQuitOnLastWindowClosed(false);
    forms::qt::QtServices services;
    forms::qt::QtDesktop desktop;
    forms::qt::QtTrayIcon tray;

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    ostrel::App app({platform::folders::userDir("ostrel"), args, {}, &tray});
    app.onFinished = [&qapp] { QMetaObject::invokeMethod(&qapp, &QCoreApplication::quit, Qt::QueuedConnection); };

    if (!catchSignals()) std::fprintf(stderr, "ostrel: signals are not caught\n");
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    // A signal ends the run without a question. One that comes while a box of the user's own end
    // waits for an answer ends every loop, that box's too (its answer is then No).
    const auto endOnSignal = [&app] {
        forms::guarded([&] { app.endWithoutAsking(); });
        if (!app.finished()) QCoreApplication::exit(0);
    };
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &qapp, [endOnSignal] {
        char buf[16];
        while (::read(signalPipe[0], buf, sizeof buf) > 0) {
        }
        endOnSignal();
    });
    // The end of the desktop session takes the same way as a signal.
    QObject::connect(&qapp, &QGuiApplication::commitDataRequest, &qapp, [endOnSignal] { endOnSignal(); });

    int code = 0;
    bool running = false;
    forms::guarded([&] { running = app.start(); });
    if (running && !app.finished()) code = QApplication::exec();
    forms::qt::closeWindows();
    // A run that could not open its file or listen has said why; its status says it failed.
    return app.failed() ? 1 : code;
}
