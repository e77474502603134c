#pragma once
// Event-loop helpers for the tests that run the server or the program on this thread while
// simulated terminals talk to it from others.
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <future>
#include <utility>

namespace ostrel_test {

// Runs `client` on its own thread while the server goes on on this one's event loop.
template <class F>
auto withClient(F client) {
    using namespace std::chrono_literals;
    auto done = std::async(std::launch::async, std::move(client));
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done.wait_for(0ms) == std::future_status::ready) loop.quit();
    });
    QTimer::singleShot(60s, &loop, &QEventLoop::quit);
    poll.start(2);
    loop.exec();
    // The server's events reach the queue before its answers reach the client: whatever the
    // client saw is now waiting, and one more turn of the loop takes it.
    QCoreApplication::processEvents();
    return done.get();
}

// Lets queued events (boxes, closes) run.
inline void settle() {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(20), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace ostrel_test
