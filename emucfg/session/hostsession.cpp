#include "emucfg/session/hostsession.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QMetaObject>

#include <algorithm>

#include "emucfg/core/accessors.h"
#include "platform/core/folders.h"

namespace emucfg::session {

namespace {
constexpr std::size_t kHostNameWidth = 50;
}

HostSession::HostSession(ConfiguratorState& state, CaptureFile* capture, QObject* parent)
    : QObject(parent),
      state_(state),
      capture_(capture),
      logFolder_(platform::folders::userDir("emucfg-tn") / "Logs"),
      engine_(&sink_),
      keyboard_(engine_) {
    sink_.session = this;
    engine_.hostLanguage = [this] { return EmulationType(state_); };
    keyboard_.send = [this](std::span<const std::uint8_t> wire, std::span<const std::uint8_t> masked) {
        send(wire, masked);
    };
    telnet_.hostLanguage = engine_.hostLanguage;
    telnet_.localName = [this] { return state_.text(Field::LocalName); };
    telnet_.send = [this](std::span<const std::uint8_t> bytes) { send(bytes, {}); };
    telnet_.data = [this](std::uint8_t b) { engine_.Tn5250RecordByteIn(b); };
}

HostSession::~HostSession() {
    ++generation_;
    if (connecting_ && lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
    if (socket_) {
        QObject::disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
        delete socket_;
    }
    log_.close();
}

void HostSession::post(void (HostSession::*signal)()) {
    const quint64 g = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, g, signal] {
            if (g == generation_) (this->*signal)();
        },
        Qt::QueuedConnection);
}

void HostSession::postMessage(const QString& text) {
    const quint64 g = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, g, text] {
            if (g == generation_) Q_EMIT message(text);
        },
        Qt::QueuedConnection);
}

void HostSession::connectToHost(const QString& address, bool saveLog) {
    disconnect();
    connecting_ = true;
    saveLog_ = saveLog;
    address_ = address;
    const quint16 port = static_cast<quint16>(TelnetPort(state_));
    if (!address.isEmpty() && address.front().isDigit()) {
        QHostAddress parsed;
        if (!parsed.setAddress(address) || parsed.protocol() != QAbstractSocket::IPv4Protocol) {
            finishConnect(InvalidAddress, QStringLiteral("Invalid Host IP given."));
            return;
        }
        startConnect(parsed.toString(), port);
        return;
    }
    const quint64 g = generation_;
    lookupId_ = QHostInfo::lookupHost(address, this, [this, g, port](const QHostInfo& info) {
        if (g != generation_ || !connecting_) return;
        lookupId_ = -1;
        const auto addresses = info.addresses();
        const auto v4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
            return a.protocol() == QAbstractSocket::IPv4Protocol;
        });
        if (info.error() != QHostInfo::NoError || v4 == addresses.end()) {
            finishConnect(HostNameError, QStringLiteral("Host IP error !!"));
            return;
        }
        startConnect(v4->toString(), port);
    });
}

void HostSession::startConnect(const QString& address, quint16 port) {
    engine_.reset();
    // A new connection starts the telnet layer afresh: the last one may have ended inside a
    // subnegotiation.
    telnet_.reset();
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, &HostSession::connected);
    connect(socket_, &QTcpSocket::readyRead, this, &HostSession::readHost);
    connect(socket_, &QTcpSocket::disconnected, this, &HostSession::remoteClosed);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (connecting_) {
            closeSocket();
            finishConnect(ConnectFailed, QStringLiteral("Can not establish connection"));
        } else if (open_ && e != QAbstractSocket::RemoteHostClosedError) {
            // A failed receive ends the session without a message.
            disconnect();
            post(&HostSession::hostClosed);
        }
    });
    socket_->connectToHost(address, port);
}

void HostSession::finishConnect(int result, const QString& error) {
    connecting_ = false;
    if (!error.isEmpty()) postMessage(error);
    const quint64 g = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, g, result] {
            if (g == generation_) Q_EMIT connectFinished(result);
        },
        Qt::QueuedConnection);
}

void HostSession::resetSessionState() {
    telnet_.reset();
    auto& s = engine_.screen();
    s.characters.fill(0);
    s.cursorColumn = 0;
    s.cursorRow = 0;
}

void HostSession::connected() {
    if (!connecting_) return;
    open_ = true;
    if (saveLog_) log_.open(logFolder_);
    resetSessionState();
    // The address goes into the host entry the dialog showed.
    const std::size_t entry = static_cast<std::size_t>(ActiveHost(state_)) * kHostNameWidth;
    const QByteArray text = address_.toLatin1().left(static_cast<int>(kHostNameWidth - 1));
    for (std::size_t i = 0; i < kHostNameWidth; ++i)
        state_.byte(Field::HostNames, entry + i) =
            i < static_cast<std::size_t>(text.size()) ? static_cast<std::uint8_t>(text[static_cast<int>(i)]) : 0;
    finishConnect(Connected, {});
    // Bytes that came with the connection are handled as any others.
    if (socket_ && socket_->bytesAvailable() > 0) readHost();
}

void HostSession::readHost() {
    if (!open_ || !socket_) return;
    std::uint8_t buffer[1024];
    while (open_ && socket_ && socket_->bytesAvailable() > 0) {
        const qint64 n = socket_->read(reinterpret_cast<char*>(buffer), sizeof buffer);
        if (n <= 0) break;
        const std::span<const std::uint8_t> got(buffer, static_cast<std::size_t>(n));
        log_.received(got);
        for (std::uint8_t b : got) {
            if (!open_) return;
            telnet_.TelnetByteIn(b);
        }
        if (engine_.screen().screenChanged) {
            engine_.screen().screenChanged = false;
            post(&HostSession::repaint);
        }
    }
}

void HostSession::remoteClosed() {
    if (!open_) return;
    readHost();
    if (!open_) return;
    log_.received({});   // the receive that found the connection closed
    disconnect();
    postMessage(QStringLiteral("Can not establish connection"));
    post(&HostSession::hostClosed);
}

void HostSession::send(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> masked) {
    if (!open_ || !socket_) return;
    log_.sent(bytes, masked);
    socket_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

int HostSession::keyToHost(int keyCode) {
    if (!open_) return tn5250::RepaintNothing;
    return keyboard_.KeyToHost(keyCode);
}

void HostSession::closeSocket() {
    if (!socket_) return;
    QTcpSocket* s = socket_;
    socket_ = nullptr;
    QObject::disconnect(s, nullptr, this, nullptr);
    s->setParent(nullptr);
    if (s->state() == QAbstractSocket::ConnectedState) {
        // What was written goes out whole before the close; nothing more is read.
        connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
        s->disconnectFromHost();
        if (s->state() == QAbstractSocket::UnconnectedState) s->deleteLater();
    } else {
        s->abort();
        s->deleteLater();
    }
}

void HostSession::disconnect() {
    if (!open_ && !connecting_ && !socket_) return;
    ++generation_;
    if (connecting_ && lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
    lookupId_ = -1;
    const bool wasConnecting = connecting_;
    connecting_ = false;
    open_ = false;
    closeSocket();
    log_.close();
    if (capture_ && capture_->isOpen()) capture_->close();
    if (wasConnecting) Q_EMIT connectFinished(ConnectFailed);
}

int HostSession::connectAndWait(const QString& address, bool saveLog) {
    int result = ConnectFailed;
    QEventLoop loop;
    const auto c = connect(this, &HostSession::connectFinished, &loop, [&](int r) {
        result = r;
        loop.quit();
    });
    connectToHost(address, saveLog);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(c);
    return result;
}

} // namespace emucfg::session
