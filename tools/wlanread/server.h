#pragma once
// The reading server: messages for the user, the server on the network core, and one run.
#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbmanager/rfline/rfline.h"
#include "platform/net/server.h"
#include "tools/wlanread/messages.h"
#include "tools/wlanread/output_file.h"
#include "tools/wlanread/record.h"
#include "tools/wlanread/settings.h"

namespace ostrel {

// Shows one message box (caption kCaption, a warning). It may run a nested event loop.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void showMessage(Msg id, const std::string& text) = 0;
};

// Queues messages for a presenter: only when setting 6 is on, after the event at hand has been
// handled, one box at a time, repeats merged.
class MessageQueue {
public:
    MessageQueue(const Settings& settings, MessagePresenter* presenter);
    ~MessageQueue();
    void post(Msg id);
    // Shows the waiting messages now, one after the other (for a program's last words).
    void flush();
    // From now on no box: the waiting messages and later ones go to stderr (a run ended by a
    // signal, with nobody to answer). A box on view stays until it is answered or its loop ends.
    void silence();

private:
    void schedule();
    void pump();
    const Settings& settings_;
    MessagePresenter* presenter_;
    MessageGate gate_;
    std::unique_ptr<QObject> context_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool scheduled_ = false;
    bool silent_ = false;
};

// The reading server: the terminal-server core (platform/net) listening on the local port for up
// to "supported clients" connections, each with its own record buffer. Records are handled on the
// core's network thread, which alone touches the output file while the server runs; this object
// lives on the program's thread and gets the count and the messages through the core's queue.
class ReadingServer {
public:
    // Unsent answers a client may leave unread before its records wait for it to read. One that
    // takes none for the core's unread bound (CORVANE_OSTREL_UNREAD_MS may shorten it) is cut.
    static constexpr std::size_t kMaxUnsentBytes = 16 * 1024;
    // Records one connection hands in per pass (a terminal waits for each answer: one, as a rule).
    // What a pass keeps until its commit grows with its records; the rest of a burst waits.
    static constexpr std::size_t kRecordsPerPass = 64;

    ReadingServer(const Settings& settings, LineSink& sink, rfline::Clock clock, MessageQueue& messages);
    ~ReadingServer();
    ReadingServer(const ReadingServer&) = delete;
    ReadingServer& operator=(const ReadingServer&) = delete;

    // True when listening; false after its message.
    bool StartServer();
    // Closes the listening socket and every connection; records handled so far are committed
    // and answered first. The events left on the queue are taken.
    void StopServer();

    bool listening() const;
    std::uint16_t serverPort() const;
    int connectedClients() const;
    // Records on disk in this run.
    unsigned recordCount() const { return count_.load(std::memory_order_acquire); }

    // Takes the waiting events now: counts and messages. They also come by themselves whenever
    // the program's Qt event loop runs.
    void pollEvents();

    // Called on this thread for each record on disk, with the new count, in order.
    std::function<void(unsigned)> onRecordAccepted;

private:
    class Protocol;
    void deliver(const platform::net::Event& e);

    const Settings& settings_;
    MessageQueue& messages_;
    std::unique_ptr<Protocol> protocol_;
    platform::net::Server server_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::atomic<unsigned> count_{0};
    unsigned delivered_ = 0;   // the last count handed to onRecordAccepted
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One run: the output file, the server and the end of the run.
class ReadingRun {
public:
    ReadingRun(Settings settings, MessagePresenter* presenter, rfline::Clock clock = {});
    ~ReadingRun();

    // Opens the output file by the file mode; its message is posted on failure.
    std::optional<Msg> openOutput(const std::string& path);
    // StartServer; on failure the output file is closed and the caller ends with finish().
    bool start();
    // Stops the server, closes the file, shows "no data" when due and deletes an empty output
    // file by the rule; returns the decision so that the window can ask to view the data.
    EndOfRun finish();

    ReadingServer& server() { return server_; }
    OutputFile& output() { return output_; }
    MessageQueue& messages() { return messages_; }
    const Settings& settings() const { return settings_; }

private:
    Settings settings_;
    OutputFile output_;
    MessageQueue messages_;
    ReadingServer server_;
    bool finished_ = false;
};

} // namespace ostrel
