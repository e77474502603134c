/*
 * Passes events from a worker thread to the waiting thread through one queue guarded by a mutex.
 * The waiting thread drains the queue, calls the matching handlers and then the pump, until the
 * Finished item arrives. Finished is posted after the job returns, so events the job posted before
 * that are handled first.
 */
#include "tools/download/core/handover.h"

#include <thread>

namespace download {

void Handover::post(Item item) {
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }
    ready_.notify_one();
}

Events Handover::postingEvents() {
    Events e;
    e.eraseStarted = [this] { post({Item::EraseStarted, 0, {}}); };
    e.eraseEnded = [this] { post({Item::EraseEnded, 0, {}}); };
    e.transferStarting = [this] { post({Item::TransferStarting, 0, {}}); };
    e.progress = [this](int p) { post({Item::Progress, p, {}}); };
    e.failed = [this](const Message& m) { post({Item::Failed, 0, m}); };
    return e;
}

std::deque<Handover::Item> Handover::take(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // The predicate also catches items posted before the wait began and ignores spurious wakeups.
    ready_.wait_for(lock, wait, [this] { return !items_.empty(); });
    std::deque<Item> out;
    // Swapping lets the handlers run without the lock, so the worker can go on posting meanwhile.
    out.swap(items_);
    return out;
}

int runOnWorker(const std::function<int(const Events&)>& job, const UiHandlers& ui,
                const std::function<void()>& pump) {
    Handover handover;
    const Events events = handover.postingEvents();
    std::thread worker([&] {
        int result = 0;
        try {
            result = job(events);
        } catch (...) {
            // An exception leaving the thread function would end the process, and without a
            // Finished item the loop below would never stop.
            result = 0;
        }
        handover.post({Handover::Item::Finished, result, {}});
    });
    int result = 0;
    for (bool done = false; !done;) {
        for (const Handover::Item& item : handover.take(std::chrono::milliseconds(20))) {
            switch (item.kind) {
            case Handover::Item::EraseStarted: if (ui.eraseStarted) ui.eraseStarted(); break;
            case Handover::Item::EraseEnded: if (ui.eraseEnded) ui.eraseEnded(); break;
            case Handover::Item::TransferStarting: if (ui.transferStarting) ui.transferStarting(); break;
            case Handover::Item::Progress: if (ui.progress) ui.progress(item.value); break;
            case Handover::Item::Failed: if (ui.failed) ui.failed(item.message); break;
            case Handover::Item::Finished: result = item.value; done = true; break;
            }
        }
        if (!done && pump) pump();
    }
    // The worker may still be inside post when Finished is seen, so it must end before handover is
    // destroyed.
    worker.join();
    return result;
}

} // namespace download
