/*
 * Runs a job on a worker thread while the calling thread pumps its UI, and checks how the two
 * meet. Events raised by the job must arrive at the handlers on the calling thread, in the order
 * they were raised, and before the job's result is returned. A job that throws must still let the
 * call return.
 */
#include "tools/download/core/handover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "WaitUntil.h"

using namespace download;

TEST(Handover, EventsReachTheCallingThreadInOrderWithTheResult) {
    const auto uiThread = std::this_thread::get_id();
    std::vector<std::string> seen;
    UiHandlers ui;
    auto onUi = [&](std::string what) {
        EXPECT_EQ(std::this_thread::get_id(), uiThread);
        // No lock is needed for seen, because the handlers run on the calling thread, as the check
        // above confirms.
        seen.push_back(std::move(what));
    };
    ui.eraseStarted = [&] { onUi("erase"); };
    ui.eraseEnded = [&] { onUi("erased"); };
    ui.transferStarting = [&] { onUi("progress shown"); };
    ui.progress = [&](int p) { onUi(std::to_string(p)); };
    ui.failed = [&](const Message& m) { onUi(m.text + "|" + m.caption); };
    // Atomic because the calling thread raises it in the pump while the worker waits on it.
    std::atomic<int> pumped{0};
    const int result = runOnWorker(
        [&](const Events& e) {
            EXPECT_NE(std::this_thread::get_id(), uiThread);
            e.eraseStarted();
            // The UI keeps pumping while the worker is busy.
            EXPECT_TRUE(corvane::test::waitUntil("a pump", [&] { return pumped >= 1; }));
            e.eraseEnded();
            e.transferStarting();
            for (int p : {10, 50, 100}) e.progress(p);
            e.failed({"Error on downloading!", "Download"});
            return -106;
        },
        ui, [&] { ++pumped; });
    EXPECT_EQ(result, -106);
    EXPECT_EQ(seen, (std::vector<std::string>{"erase", "erased", "progress shown", "10", "50", "100",
                                              "Error on downloading!|Download"}));
    EXPECT_GE(pumped.load(), 1);
}

// The exception stays inside the call and turns into result 0; the empty handlers show that none
// has to be set.
TEST(Handover, AThrowingJobEndsWithZero) {
    EXPECT_EQ(runOnWorker([](const Events&) -> int { throw std::runtime_error("lost"); }, {}), 0);
}
