#pragma once
// Carries what a download running on a worker thread tells its windows (progress, the erase
// notice, the configurator's failure texts, the result) over to the user interface thread. The
// worker never touches a form; the UI thread drains the queue while it waits and keeps its windows
// painting through a pump. No Qt.
//
//   download::UiHandlers ui;
//   ui.progress = [&](int p) { bar.setValue(p); };
//   int result = download::runOnWorker(
//       [&](const download::Events& events) { return programDownload(exchange, file, policy, events); },
//       ui, pump);   // pump: repaints without taking user input; called about every 20 ms
#include "tools/download/core/policy.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace download {

// What the UI thread does with each event; any may be empty.
using UiHandlers = Events;

class Handover {
public:
    struct Item {
        enum Kind { EraseStarted, EraseEnded, TransferStarting, Progress, Failed, Finished } kind;
        int value = 0;   // Progress: percent; Finished: result
        Message message;
    };

    // Any thread.
    void post(Item item);
    // Events that post here: give them to the download on the worker.
    Events postingEvents();
    // UI thread: takes what is waiting, waiting up to `wait` for the first item.
    std::deque<Item> take(std::chrono::milliseconds wait);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Item> items_;
};

// Runs `job` on a std::thread with events that post to a handover; the calling (UI) thread
// applies them through `ui` in order and calls `pump` between waits of at most 20 ms, until the
// job's result arrives, which it returns. `job` must not throw (an exception becomes result 0).
int runOnWorker(const std::function<int(const Events&)>& job, const UiHandlers& ui,
                const std::function<void()>& pump = {});

} // namespace download
