#include "dbmanager/window/exit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace dbm {

namespace {

int signalPair[2] = {-1, -1};

extern "C" void onExitSignal(int) {
    // The interrupted code may be about to read errno; a full pair (signals coming faster than
    // the loop reads them) makes the write fail and set it.
    const int saved = errno;
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPair[1], &b, 1);
    errno = saved;
}

} // namespace

bool CatchExitSignals(std::function<void()> onSignal) {
    if (signalPair[0] >= 0 || !QCoreApplication::instance()) return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPair) != 0) return false;
    auto* notifier = new QSocketNotifier(signalPair[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        char buf[16];
        bool any = false;
        while (::read(signalPair[0], buf, sizeof buf) > 0) any = true;
        if (any && onSignal) onSignal();
    });
    struct sigaction sa {};
    sa.sa_handler = onExitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // SIGHUP: the session ends (a desktop logout, a closed terminal).
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGINT, &sa, nullptr) == 0 &&
           ::sigaction(SIGHUP, &sa, nullptr) == 0;
}

} // namespace dbm
