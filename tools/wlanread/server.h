#pragma once
// The reading server on the program's Qt event loop: one listening socket on the local port,
// up to "supported clients" connections, each with its own record buffer.
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbmanager/rfline/rfline.h"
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

private:
    void schedule();
    void pump();
    const Settings& settings_;
    MessagePresenter* presenter_;
    MessageGate gate_;
    std::unique_ptr<QObject> context_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool scheduled_ = false;
};

class ReadingServer {
public:
    // Unsent answers a client may leave unread before its connection is closed.
    static constexpr qint64 kMaxUnsentBytes = 16 * 1024;

    ReadingServer(const Settings& settings, LineSink& sink, rfline::Clock clock, MessageQueue& messages);
    ~ReadingServer();
    ReadingServer(const ReadingServer&) = delete;
    ReadingServer& operator=(const ReadingServer&) = delete;

    // True when listening; false after its message.
    bool StartServer();
    // Closes the listening socket and every connection.
    void StopServer();

    bool listening() const;
    quint16 serverPort() const;
    int connectedClients() const;
    unsigned recordCount() const { return handler_.recordCount(); }

    // Called after each record written, with the new count, in the middle of reading a
    // connection: it may show the count, but stopping the server must wait for a later event.
    std::function<void(unsigned)> onRecordAccepted;

private:
    struct Slot {
        QTcpSocket* socket = nullptr;
        RecordFramer framer;
    };
    void acceptPending();
    void readFrom(Slot& slot);
    void closed(QTcpSocket* socket);
    void freeSlot(QTcpSocket* socket);
    Slot* slotOf(QTcpSocket* socket);

    const Settings& settings_;
    MessageQueue& messages_;
    RecordHandler handler_;
    std::unique_ptr<QTcpServer> listener_;
    std::vector<Slot> slots_;
    std::unordered_map<QTcpSocket*, std::size_t> index_;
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
