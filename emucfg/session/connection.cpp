/*
 * Runs one TCP session to a host, from the address text to the close, on Qt's event loop.
 * connectToHost resolves the address, startConnect opens the socket, connected marks the session
 * open, and readHost then passes incoming bytes to received in limited portions. Sessions end
 * through disconnect, which remoteClosed and the socket error handler also use. It raises
 * generation_, and queued calls and lookup answers that carry an older value are dropped, so
 * nothing from a former connection reaches the next one.
 */
#include "emucfg/session/connection.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QMetaObject>

#include <algorithm>
#include <limits>

#include "emucfg/core/accessors.h"

namespace emucfg::session {

namespace {
// Bytes per host entry, including at least one closing zero.
constexpr std::size_t kHostNameWidth = 50;
}

HostConnection::HostConnection(ConfiguratorState& state, CaptureFile* capture, QObject* parent)
    : QObject(parent), state_(state), capture_(capture) {}

// Tears down without sessionEnded or any signal. The socket is detached before abort, which could
// otherwise call remoteClosed on an object being destroyed.
HostConnection::~HostConnection() {
    ++generation_;
    if (connecting_ && lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
    if (socket_) {
        QObject::disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
        delete socket_;
    }
}

// Emits from the event loop, after the current socket handler has returned. The generation is
// taken now, so a disconnect before delivery cancels the signal.
void HostConnection::post(void (HostConnection::*signal)()) {
    const quint64 g = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, g, signal] {
            if (g == generation_) (this->*signal)();
        },
        Qt::QueuedConnection);
}

void HostConnection::postMessage(const QString& text) {
    const quint64 g = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, g, text] {
            if (g == generation_) Q_EMIT message(text);
        },
        Qt::QueuedConnection);
}

void HostConnection::connectToHost(const QString& address) {
    // Ends any former session first. If an attempt was still pending, its
    // connectFinished(ConnectFailed) is emitted inside this call.
    disconnect();
    connecting_ = true;
    address_ = address;
    const quint16 port = static_cast<quint16>(TelnetPort(state_));
    // A leading digit means a literal IPv4 address and no lookup, so a host name that begins with
    // a digit is reported as invalid. An IPv6 literal may parse, but the protocol test refuses it.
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
        // The lookup is over, so a later disconnect must not try to abort it.
        lookupId_ = -1;
        const auto addresses = info.addresses();
        const auto v4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
            return a.protocol() == QAbstractSocket::IPv4Protocol;
        });
        // A name that resolves only to IPv6 addresses fails like one that does not resolve.
        if (info.error() != QHostInfo::NoError || v4 == addresses.end()) {
            finishConnect(HostNameError, QStringLiteral("Host IP error !!"));
            return;
        }
        startConnect(v4->toString(), port);
    });
}

void HostConnection::startConnect(const QString& address, quint16 port) {
    beforeConnect();
    socket_ = new QTcpSocket(this);
    // Bounds what Qt holds in memory. When the buffer is full, TCP flow control slows the host
    // down.
    socket_->setReadBufferSize(kReadBuffer);
    connect(socket_, &QTcpSocket::connected, this, &HostConnection::connected);
    connect(socket_, &QTcpSocket::readyRead, this, &HostConnection::readHost);
    connect(socket_, &QTcpSocket::disconnected, this, &HostConnection::remoteClosed);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A failed attempt keeps its generation, so the message and result queued by finishConnect
        // are still delivered. On an open session a remote close is left to remoteClosed, which
        // first handles the bytes still buffered.
        if (connecting_) {
            closeSocket();
            finishConnect(ConnectFailed, QStringLiteral("Can not establish connection"));
        } else if (open_ && e != QAbstractSocket::RemoteHostClosedError) {
            // A failed receive ends the session without a message.
            disconnect();
            post(&HostConnection::hostClosed);
        }
    });
    socket_->connectToHost(address, port);
}

// The message is queued before the result, so receivers get them in that order.
void HostConnection::finishConnect(int result, const QString& error) {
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

void HostConnection::connected() {
    if (!connecting_) return;
    // Set before sessionStarted, because send drops everything while the session is not open.
    open_ = true;
    hostGone_ = false;
    sessionStarted();
    // The address goes into the host entry the dialog showed.
    const std::size_t entry = static_cast<std::size_t>(ActiveHost(state_)) * kHostNameWidth;
    // Keeps at most 49 characters, and the loop zeroes the rest of the entry. A 12-character name
    // is followed by 38 zeros, so nothing of a longer old name remains.
    const QByteArray text = address_.toLatin1().left(static_cast<int>(kHostNameWidth - 1));
    for (std::size_t i = 0; i < kHostNameWidth; ++i)
        state_.byte(Field::HostNames, entry + i) =
            i < static_cast<std::size_t>(text.size()) ? static_cast<std::uint8_t>(text[static_cast<int>(i)]) : 0;
    finishConnect(Connected, {});
    // Bytes that came with the connection are handled as any others.
    if (socket_ && socket_->bytesAvailable() > 0) readHost();
}

// Returns false when received has ended the session; the caller must then leave the connection
// alone.
bool HostConnection::handleHostBytes(std::size_t limit) {
    std::uint8_t buffer[1024];
    const quint64 g = generation_;
    std::size_t handled = 0;
    while (handled < limit && socket_ && socket_->bytesAvailable() > 0) {
        // Never reads past the limit: with a limit of 1500 the reads are at most 1024 and then 476
        // bytes.
        const qint64 n = socket_->read(reinterpret_cast<char*>(buffer),
                                       static_cast<qint64>(std::min(sizeof buffer, limit - handled)));
        if (n <= 0) break;
        handled += static_cast<std::size_t>(n);
        received(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
        if (!open_ || g != generation_) return false;
    }
    return open_ && g == generation_ && socket_;
}

void HostConnection::readHost() {
    if (!open_ || !socket_) return;
    if (!handleHostBytes(kReadPerTurn)) return;
    // One queued continuation is enough, even if readyRead fires again before it runs.
    if (socket_->bytesAvailable() == 0 || moreQueued_) return;
    // The rest after whatever else waits (repaints, keys, Disconnect); the socket reads no more
    // from the kernel while its buffer is full.
    moreQueued_ = true;
    const quint64 g = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, g] {
            // Leaves moreQueued_ alone when stale: disconnect has already cleared it, and it may
            // now belong to a newer connection.
            if (g != generation_) return;
            moreQueued_ = false;
            readHost();
        },
        Qt::QueuedConnection);
}

void HostConnection::remoteClosed() {
    if (!open_) return;
    // What the socket still holds (at most its bounded buffer) is handled before the end.
    if (!handleHostBytes(std::numeric_limits<std::size_t>::max())) return;
    // Stops send while hostWentAway runs, when open_ is still set but nobody receives.
    hostGone_ = true;
    const QString text = hostWentAway();
    // Must come before the two posts, since it raises the generation and would cancel them.
    disconnect();
    if (!text.isEmpty()) postMessage(text);
    post(&HostConnection::hostClosed);
}

// Bytes are dropped silently when there is no live session. The masked copy goes only to sending,
// never to the socket.
void HostConnection::send(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> masked) {
    if (!open_ || hostGone_ || !socket_) return;
    sending(bytes, masked);
    socket_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

void HostConnection::closeSocket() {
    if (!socket_) return;
    QTcpSocket* s = socket_;
    // Cleared first, so code reached from here on finds no socket. Without a parent, the socket
    // can outlive this object while it sends its remaining data.
    socket_ = nullptr;
    QObject::disconnect(s, nullptr, this, nullptr);
    s->setParent(nullptr);
    if (s->state() == QAbstractSocket::ConnectedState) {
        // What was written goes out whole before the close; nothing more is read.
        connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
        s->disconnectFromHost();
        // With nothing left to send, the close may finish at once. A second deleteLater on the
        // same object does no harm.
        if (s->state() == QAbstractSocket::UnconnectedState) s->deleteLater();
    } else {
        s->abort();
        s->deleteLater();
    }
}

// Does nothing when already idle. The name hides QObject::disconnect, so removing signal
// connections needs the qualified form.
void HostConnection::disconnect() {
    if (!open_ && !connecting_ && !socket_) return;
    ++generation_;
    if (connecting_ && lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
    lookupId_ = -1;
    // The old flags are saved and then cleared, so closeSocket and sessionEnded already see a
    // closed session.
    const bool wasConnecting = connecting_;
    const bool wasOpen = open_;
    connecting_ = false;
    open_ = false;
    moreQueued_ = false;
    closeSocket();
    if (wasOpen) sessionEnded();
    if (capture_ && capture_->isOpen()) capture_->close();
    // Emitted directly and last, so a handler may start a new connection without this function
    // resetting it afterwards.
    if (wasConnecting) Q_EMIT connectFinished(ConnectFailed);
}

int HostConnection::connectAndWait(const QString& address) {
    int result = ConnectFailed;
    QEventLoop loop;
    const auto c = connect(this, &HostConnection::connectFinished, &loop, [&](int r) {
        result = r;
        loop.quit();
    });
    connectToHost(address);
    // A result found at once, such as an invalid address, is not lost: finishConnect queues it,
    // and this loop delivers it. Keys and mouse events are held back while waiting.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(c);
    return result;
}

} // namespace emucfg::session
