#include "tools/wlanread/server.h"

#include <cstdio>

#include <QTimer>

#include <exception>

#include "platform/core/codepage.h"

namespace ostrel {

namespace {

// Nothing thrown in a handler may reach the event loop.
template <class F>
void guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

} // namespace

// ---- MessageQueue ----

MessageQueue::MessageQueue(const Settings& settings, MessagePresenter* presenter)
    : settings_(settings), presenter_(presenter), context_(std::make_unique<QObject>()) {}

MessageQueue::~MessageQueue() { *alive_ = false; }

void MessageQueue::post(Msg id) {
    if (!settings_.showMessages || !presenter_) return;
    gate_.post(id);
    schedule();
}

void MessageQueue::schedule() {
    if (scheduled_ || gate_.onView() || !gate_.pending()) return;
    scheduled_ = true;
    QTimer::singleShot(0, context_.get(), [this] {
        scheduled_ = false;
        pump();
    });
}

void MessageQueue::pump() {
    guarded([this] {
        const std::shared_ptr<bool> alive = alive_;
        while (auto id = gate_.next()) {
            if (silent_) {
                std::fprintf(stderr, "ostrel: %s\n", messageText(*id));
                gate_.done();
                continue;
            }
            // The box may spin a nested loop; posts made meanwhile wait or merge, and the run
            // may even end and take this queue with it.
            try {
                presenter_->showMessage(*id, messageText(*id));
            } catch (...) {
            }
            if (!*alive) return;
            gate_.done();
        }
    });
}

void MessageQueue::flush() { pump(); }

void MessageQueue::silence() {
    silent_ = true;
    pump();
}

// ---- ReadingServer ----

namespace {

namespace net = platform::net;

// The handler's notes on the queue: the count after a commit, or a message.
constexpr int kCountNote = 1;
constexpr int kMessageNote = 2;

net::Event messageNote(Msg id) { return {net::Event::Kind::Note, 0, kMessageNote, static_cast<std::uint64_t>(id), {}}; }

// A line answered "NG" that stays in the output file: its terminal may send it again, so the
// duplicate is explained on stderr, one line each, control bytes shown as \xNN.
void reportLeftBehind(const std::vector<std::string>& lines) {
    for (std::string_view line : lines) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        std::string shown;
        for (const char ch : line) {
            const auto b = static_cast<unsigned char>(ch);
            if (b < 0x20 || b == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", b);
                shown += hex;
            } else {
                shown += ch;
            }
        }
        std::fprintf(stderr, "ostrel: a line answered NG stays in the output file (its terminal may send it again): %s\n",
                     shown.c_str());
    }
}

} // namespace

// The record path on the network thread: a line per record, one commit per pass, the answers.
class ReadingServer::Protocol : public net::Handler {
public:
    Protocol(const Settings& settings, LineSink& sink, rfline::Clock clock, std::atomic<unsigned>& count)
        : records(settings, sink, std::move(clock)), count_(count) {}

    void record(net::Pass& pass, net::ConnectionId id, std::string_view record) override {
        const RecordHandler::Result r = records.handle(record);
        if (!r.wellFormed) return;
        const std::size_t reply = pass.reply(id, r.answer);
        if (r.written) {
            written_.push_back({reply, r.answer[2]});
        } else {
            reportLeftBehind(records.takeLeftBehind());
            pass.post(messageNote(Msg::WriteFile));
        }
    }

    void commit(net::Pass& pass, std::vector<net::Reply>& replies) override {
        if (written_.empty()) return;
        if (records.commit()) {
            count_.store(records.recordCount(), std::memory_order_release);
            pass.post({net::Event::Kind::Note, 0, kCountNote, records.recordCount(), {}});
        } else {
            // Not on disk: every line of the batch was taken back, and each says so.
            for (const Written& w : written_) replies[w.reply].bytes = answer(w.form, false);
            reportLeftBehind(records.takeLeftBehind());
            pass.post(messageNote(Msg::WriteFile));
        }
        written_.clear();
        if (written_.capacity() > kKeptWritten) std::vector<Written>().swap(written_);
    }

    RecordHandler records;

private:
    struct Written {
        std::size_t reply;
        char form;
    };
    // A pass of a burst does not keep its list's memory.
    static constexpr std::size_t kKeptWritten = 4096;
    std::atomic<unsigned>& count_;
    std::vector<Written> written_;
};

ReadingServer::ReadingServer(const Settings& settings, LineSink& sink, rfline::Clock clock, MessageQueue& messages)
    : settings_(settings), messages_(messages),
      protocol_(std::make_unique<Protocol>(settings, sink, std::move(clock), count_)) {}

ReadingServer::~ReadingServer() {
    *alive_ = false;
    notifier_.reset();
    server_.stop();
}

bool ReadingServer::StartServer() {
    StopServer();
    protocol_->records.resetCount();
    count_.store(0, std::memory_order_release);
    delivered_ = 0;
    const int clients = settings_.supportedClients < 1 ? 1
                        : settings_.supportedClients > kMaxClients ? kMaxClients
                                                                   : settings_.supportedClients;
    net::ServerOptions options;
    options.address = "0.0.0.0";
    options.port = static_cast<std::uint16_t>(settings_.localPort);
    options.maxClients = clients;
    options.backlog = clients + 1;
    options.delimiter = '\r';
    options.recordBound = kReceiveBuffer;
    options.maxUnsentBytes = kMaxUnsentBytes;
    options.unreadBound = net::unreadBoundFromEnvironment("CORVANE_OSTREL_UNREAD_MS");
    options.maxRecordsPerPass = kRecordsPerPass;
    // A fixed system send buffer, so that a client that never reads pins little memory and
    // meets the bound on unsent answers soon.
    options.sendBufferSize = static_cast<int>(kMaxUnsentBytes);
    options.recordEvents = false;
    if (const std::string fit = net::fitDescriptorLimit(options); !fit.empty()) std::fprintf(stderr, "ostrel: %s\n", fit.c_str());
    if (!server_.start(*protocol_, options)) {
        // Said on stderr whatever the message setting: a script or a service manager has no box.
        const auto& failure = server_.startError();
        std::fprintf(stderr, "ostrel: cannot listen on port %d: %s\n", settings_.localPort,
                     failure.error ? failure.error.message().c_str() : "the server could not start");
        switch (failure.step) {
        case net::Server::StartError::Socket: messages_.post(Msg::CreateSocket); break;
        case net::Server::StartError::Listen: messages_.post(Msg::Listening); break;
        case net::Server::StartError::Thread: messages_.post(Msg::Selecting); break;
        default: messages_.post(Msg::Binding); break;
        }
        return false;
    }
    if (server_.events().wakeFd() >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(server_.events().wakeFd(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { guarded([this] { pollEvents(); }); });
    }
    return true;
}

void ReadingServer::StopServer() {
    const bool wasRunning = server_.running();
    server_.stop();
    notifier_.reset();
    if (wasRunning) pollEvents();
}

bool ReadingServer::listening() const { return server_.running(); }

std::uint16_t ReadingServer::serverPort() const { return server_.port(); }

int ReadingServer::connectedClients() const { return server_.connections(); }

void ReadingServer::pollEvents() {
    const std::shared_ptr<bool> alive = alive_;
    for (const net::Event& e : server_.events().take()) {
        // A handler below may end the run and take this server with it.
        if (!*alive) return;
        deliver(e);
    }
}

void ReadingServer::deliver(const net::Event& e) {
    switch (e.kind) {
    case net::Event::Kind::Refused: messages_.post(Msg::NoMoreConnections); break;
    case net::Event::Kind::Error:
        switch (static_cast<net::Failure>(e.code)) {
        case net::Failure::Accept: messages_.post(Msg::Accept); break;
        case net::Failure::Receive: messages_.post(Msg::Receive); break;
        case net::Failure::Send: messages_.post(Msg::SendData); break;
        }
        break;
    case net::Event::Kind::Note:
        if (e.code == kMessageNote) {
            messages_.post(static_cast<Msg>(e.value));
        } else if (e.code == kCountNote) {
            const auto count = static_cast<unsigned>(e.value);
            const std::shared_ptr<bool> alive = alive_;
            while (delivered_ < count) {
                ++delivered_;
                if (onRecordAccepted) onRecordAccepted(delivered_);
                if (!*alive) return;
            }
        }
        break;
    default: break;
    }
}

// ---- ReadingRun ----

ReadingRun::ReadingRun(Settings settings, MessagePresenter* presenter, rfline::Clock clock)
    : settings_(std::move(settings)), messages_(settings_, presenter),
      server_(settings_, output_, std::move(clock), messages_) {}

ReadingRun::~ReadingRun() {
    // Whoever listened to the count may be half gone already.
    server_.onRecordAccepted = nullptr;
    server_.StopServer();
    output_.close();
}

std::optional<Msg> ReadingRun::openOutput(const std::string& path) {
    auto failure = output_.open(platform::codepage::pathFromText(path), settings_.fileMode);
    if (failure) messages_.post(*failure);
    return failure;
}

bool ReadingRun::start() {
    if (server_.StartServer()) return true;
    output_.close();
    return false;
}

EndOfRun ReadingRun::finish() {
    if (finished_) return {};
    finished_ = true;
    server_.StopServer();
    const std::string path = output_.path();
    output_.close();
    EndOfRun e = endOfRun(settings_, server_.recordCount());
    if (e.showNoDataMessage) messages_.post(Msg::NoData);
    if (e.deleteOutput) removeIfEmptyFile(path);
    messages_.flush();
    return e;
}

} // namespace ostrel
