#pragma once
// What the TN5250 and VT session tests share to show that a flooding host leaves the window's
// thread responsive: a session that counts the host bytes it handled, a way to let the host fill
// the socket, and a probe posted from inside the read handler.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace emucfg::session::sessiontest {

// Runs the event loop until `done` holds or the time runs out.
inline bool spin(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A session that counts the host's bytes it has handled and can run something from inside its
// read handler, as a key or a click arrives while the handler works.
template <class Session>
class CountingSession : public Session {
public:
    using Session::Session;
    std::size_t handled = 0;
    std::function<void()> duringNextBytes;

protected:
    void received(std::span<const std::uint8_t> bytes) override {
        handled += bytes.size();
        if (auto f = std::exchange(duringNextBytes, nullptr)) f();
        Session::received(bytes);
    }
};

// The window's thread runs nothing until the flooding host can send no more: the session's socket
// and the kernel's window are full, so that a handler reading until nothing is left would now
// handle far more than one turn's bound.
template <class Host>
bool letTheHostFillTheSocket(const Host& host) {
    const int stalls = host.seen().stalls;
    return host.waitFor([&](const typename Host::Seen& s) { return s.stalls > stalls; }, std::chrono::seconds(30));
}

// Posts `work` to the window's thread from inside the session's read handler, as an event that
// arrives while the handler works, and runs the event loop until it has run; the host bytes the
// session handled in between and the time it waited.
struct Waited {
    std::size_t bytes;
    double ms;
};
template <class Session>
std::optional<Waited> postDuringTheFlood(Session& session, const std::function<void()>& work) {
    std::size_t before = 0;
    std::optional<std::size_t> at;
    QElapsedTimer clock;
    qint64 waited = 0;
    session.duringNextBytes = [&] {
        before = session.handled;
        clock.start();
        QMetaObject::invokeMethod(
            &session,
            [&] {
                at = session.handled;
                waited = clock.nsecsElapsed();
                work();
            },
            Qt::QueuedConnection);
    };
    if (!spin([&] { return at.has_value(); }, 30000)) return std::nullopt;
    return Waited{*at - before, static_cast<double>(waited) / 1e6};
}

// Eight times: the host fills the socket, then `work` is posted from inside the read handler;
// each runs after at most `bound` host bytes. The longest wait, in ms, is kept in `slowest`.
template <class Host, class Session>
void probeTheFlood(const Host& host, Session& session, std::size_t bound, const std::function<void()>& work, double& slowest) {
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(letTheHostFillTheSocket(host));
        const auto waited = postDuringTheFlood(session, work);
        ASSERT_TRUE(waited.has_value()) << "the posted event never ran";
        EXPECT_LE(waited->bytes, bound) << "probe " << i;
        slowest = std::max(slowest, waited->ms);
    }
}

// The session's events in order, and the host bytes handled and the time at each repaint.
struct Watched {
    std::vector<std::string> events;
    std::vector<std::size_t> repaintsAt;
    std::vector<qint64> repaintTimes;
    QElapsedTimer clock;
};
template <class Session>
void watch(Session& session, Watched& w) {
    w.clock.start();
    QObject::connect(&session, &Session::repaint, [&] {
        w.events.push_back("repaint");
        w.repaintsAt.push_back(session.handled);
        w.repaintTimes.push_back(w.clock.nsecsElapsed());
    });
    QObject::connect(&session, &Session::hostClosed, [&] { w.events.push_back("closed"); });
    QObject::connect(&session, &Session::message, [&w](const QString& m) { w.events.push_back("message " + m.toStdString()); });
}

// Repaints keep coming while the host floods, each after at most `bound` host bytes; the longest
// gap between two, in ms, goes into `longestMs`.
template <class Session>
void repaintsKeepComing(Session& session, Watched& w, std::size_t bound, double& longestMs) {
    w.repaintsAt.clear();
    w.repaintTimes.clear();
    const std::size_t from = session.handled;
    ASSERT_TRUE(spin([&] { return session.handled > from + 8 * bound && w.repaintsAt.size() > 16; }, 30000));
    std::size_t widest = 0;
    qint64 longest = 0;
    for (std::size_t i = 1; i < w.repaintsAt.size(); ++i) {
        widest = std::max(widest, w.repaintsAt[i] - w.repaintsAt[i - 1]);
        longest = std::max(longest, w.repaintTimes[i] - w.repaintTimes[i - 1]);
    }
    EXPECT_LE(widest, bound) << "host bytes between two repaints";
    longestMs = static_cast<double>(longest) / 1e6;
}

// A Disconnect posted while the host floods closes the session after at most `bound` host bytes;
// the time it waited, in ms, goes into `waitedMs`.
template <class Host, class Session>
void disconnectDuringTheFlood(const Host& host, Session& session, std::size_t bound, double& waitedMs) {
    ASSERT_TRUE(letTheHostFillTheSocket(host));
    const auto disconnect = postDuringTheFlood(session, [&] { session.disconnect(); });
    ASSERT_TRUE(disconnect.has_value()) << "Disconnect never ran";
    EXPECT_LE(disconnect->bytes, bound);
    EXPECT_FALSE(session.isOpen());
    waitedMs = disconnect->ms;
}

} // namespace emucfg::session::sessiontest
