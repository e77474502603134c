#pragma once
// Waiting for a condition with a bound, never for time to pass: the check is made again and again
// and the wait ends as soon as it holds. In a test that links Qt, this thread's event loop runs
// meanwhile (when it is the application's thread), so what the program does on its events happens.
//
//   ASSERT_TRUE(corvane::test::waitUntil("both counts", [&] { return counts.size() == 2; }));
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#ifdef QT_CORE_LIB
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#endif

namespace corvane::test {

// Generous: a loaded machine under the sanitizers is slow; a condition that holds ends it at once.
inline constexpr std::chrono::milliseconds kWaitBound{10'000};

namespace detail {

// One short turn: this thread's Qt event loop for about a millisecond, or a sleep without one.
inline void waitTurn() {
#ifdef QT_CORE_LIB
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setSingleShot(true);
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        tick.start(std::chrono::milliseconds(1));
        loop.exec();
        return;
    }
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace detail

// Success once `ready()` holds; a failure naming `what` when `bound` passes first.
template <class Ready>
::testing::AssertionResult waitUntil(const std::string& what, Ready&& ready,
                                     std::chrono::milliseconds bound = kWaitBound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            if (ready()) break;
            return ::testing::AssertionFailure() << what << ": not so after " << bound.count() << " ms";
        }
        detail::waitTurn();
    }
    return ::testing::AssertionSuccess();
}

} // namespace corvane::test
