#include "tools/wlanread/server.h"

#include <QHostAddress>
#include <QTimer>

#include <exception>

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

// ---- ReadingServer ----

ReadingServer::ReadingServer(const Settings& settings, LineSink& sink, rfline::Clock clock, MessageQueue& messages)
    : settings_(settings), messages_(messages), handler_(settings, sink, std::move(clock)) {}

ReadingServer::~ReadingServer() { StopServer(); }

bool ReadingServer::StartServer() {
    StopServer();
    handler_.resetCount();
    const int clients = settings_.supportedClients < 1 ? 1
                        : settings_.supportedClients > kMaxClients ? kMaxClients
                                                                   : settings_.supportedClients;
    slots_.assign(static_cast<std::size_t>(clients), Slot{});
    listener_ = std::make_unique<QTcpServer>();
    listener_->setListenBacklogSize(clients + 1);
    listener_->setMaxPendingConnections(clients + 1);
    if (!listener_->listen(QHostAddress::Any, settings_.localPort)) {
        const auto err = listener_->serverError();
        listener_.reset();
        slots_.clear();
        messages_.post(err == QAbstractSocket::UnsupportedSocketOperationError ? Msg::CreateSocket : Msg::Binding);
        return false;
    }
    QObject::connect(listener_.get(), &QTcpServer::newConnection, listener_.get(),
                     [this] { guarded([this] { acceptPending(); }); });
    QObject::connect(listener_.get(), &QTcpServer::acceptError, listener_.get(),
                     [this](QAbstractSocket::SocketError) { guarded([this] { messages_.post(Msg::Accept); }); });
    return true;
}

void ReadingServer::StopServer() {
    for (Slot& slot : slots_) {
        if (!slot.socket) continue;
        QTcpSocket* s = slot.socket;
        slot.socket = nullptr;
        s->disconnect();
        s->abort();
        s->deleteLater();
    }
    slots_.clear();
    index_.clear();
    if (listener_) {
        listener_->close();
        listener_.release()->deleteLater();
    }
}

bool ReadingServer::listening() const { return listener_ && listener_->isListening(); }

quint16 ReadingServer::serverPort() const { return listener_ ? listener_->serverPort() : 0; }

int ReadingServer::connectedClients() const {
    int n = 0;
    for (const Slot& s : slots_) n += s.socket != nullptr;
    return n;
}

ReadingServer::Slot* ReadingServer::slotOf(QTcpSocket* socket) {
    if (!socket) {
        for (Slot& s : slots_)
            if (!s.socket) return &s;
        return nullptr;
    }
    auto it = index_.find(socket);
    return it == index_.end() ? nullptr : &slots_[it->second];
}

void ReadingServer::acceptPending() {
    while (listener_ && listener_->hasPendingConnections()) {
        QTcpSocket* socket = listener_->nextPendingConnection();
        if (!socket) break;
        Slot* free = slotOf(nullptr);
        if (!free) {
            // One more than supported: accepted and closed at once.
            socket->abort();
            socket->deleteLater();
            messages_.post(Msg::NoMoreConnections);
            continue;
        }
        free->socket = socket;
        free->framer = RecordFramer{};
        index_[socket] = static_cast<std::size_t>(free - slots_.data());
        socket->setParent(nullptr);
        socket->setReadBufferSize(static_cast<qint64>(kReceiveBuffer) * 16);
        // A fixed system send buffer, so that a client that never reads pins little memory
        // and meets the bound on unsent answers soon.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, static_cast<int>(kMaxUnsentBytes));
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            guarded([this, socket] {
                if (Slot* s = slotOf(socket)) readFrom(*s);
            });
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            guarded([this, socket] { closed(socket); });
        });
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this, socket](QAbstractSocket::SocketError e) {
            guarded([this, socket, e] {
                if (!slotOf(socket)) return;
                if (e != QAbstractSocket::RemoteHostClosedError) messages_.post(Msg::Receive);
                closed(socket);
            });
        });
        // Bytes may already be waiting.
        if (socket->bytesAvailable() > 0) readFrom(*free);
    }
}

void ReadingServer::readFrom(Slot& slot) {
    QTcpSocket* socket = slot.socket;
    char buf[4096];
    while (socket && socket->bytesAvailable() > 0) {
        const qint64 n = socket->read(buf, sizeof buf);
        if (n < 0) {
            messages_.post(Msg::Receive);
            freeSlot(socket);
            return;
        }
        if (n == 0) break;
        slot.framer.feed(std::string_view(buf, static_cast<std::size_t>(n)), [&](std::string_view record) {
            const RecordHandler::Result r = handler_.handle(record);
            if (!r.wellFormed) return;
            const qint64 sent = socket->state() == QAbstractSocket::ConnectedState
                                    ? socket->write(r.answer.data(), static_cast<qint64>(r.answer.size()))
                                    : -1;
            if (sent != static_cast<qint64>(r.answer.size())) messages_.post(Msg::SendData);
            else if (!r.written) messages_.post(Msg::WriteFile);
            if (r.written && onRecordAccepted) onRecordAccepted(handler_.recordCount());
        });
        // Answers leave now rather than on the next turn of the event loop; what the system
        // will not take is a client that does not read its answers.
        if (socket->bytesToWrite() > 0) socket->flush();
        if (socket->bytesToWrite() > kMaxUnsentBytes) {
            freeSlot(socket);
            return;
        }
    }
}

void ReadingServer::closed(QTcpSocket* socket) {
    // Whole records that came before the close are still written; only the unfinished one is lost.
    if (Slot* slot = slotOf(socket); slot && socket->bytesAvailable() > 0) readFrom(*slot);
    freeSlot(socket);
}

void ReadingServer::freeSlot(QTcpSocket* socket) {
    Slot* slot = slotOf(socket);
    if (!slot || !socket) return;
    slot->socket = nullptr;
    slot->framer = RecordFramer{};
    index_.erase(socket);
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

// ---- ReadingRun ----

ReadingRun::ReadingRun(Settings settings, MessagePresenter* presenter, rfline::Clock clock)
    : settings_(std::move(settings)), messages_(settings_, presenter),
      server_(settings_, output_, std::move(clock), messages_) {}

ReadingRun::~ReadingRun() {
    server_.StopServer();
    output_.close();
}

std::optional<Msg> ReadingRun::openOutput(const std::string& path) {
    auto failure = output_.open(path, settings_.fileMode);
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
