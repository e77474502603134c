// A race of our own with one side on the window thread: a timer under QApplication::exec and a plain
// thread add to one global with nothing between them. Run under ThreadSanitizer with the test
// preset's suppression file, it must be reported; a suppression that hides it would hide every race
// between the window and the network thread too. It exits 0 only when nothing was reported.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

int g_probeTotal = 0;
// Relaxed on purpose: it tells the timer when to add without ordering the two additions.
std::atomic<bool> g_threadAdded{false};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::thread adder([] {
        g_probeTotal += 1;
        g_threadAdded.store(true, std::memory_order_relaxed);
    });
    const QDeadlineTimer deadline(60'000);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!g_threadAdded.load(std::memory_order_relaxed)) {
            if (deadline.hasExpired()) QApplication::exit(2);
            return;
        }
        g_probeTotal += 1;
        QApplication::quit();
    });
    timer.start(1);
    const int status = QApplication::exec();
    adder.join();
    if (status != 0) {
        std::fprintf(stderr, "tsan probe: the adding thread did not run within 60 s\n");
        return status;
    }
    std::fprintf(stderr, "tsan probe: total %d, no race was reported\n", g_probeTotal);
    return 0;
}
