#pragma once
// One host connection of the configurator on the program's event loop, for both editions: the
// address (dotted or a name to look up), TelnetPort, receiving, sending and closing. Everything
// runs on the thread that owns the connection, so the socket, the engine and the log need no lock.
// The window hears of the session through signals queued after the socket's handler has returned;
// none arrives after a Disconnect.
//
// An edition supplies what it does with the bytes (received) and around the connection.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <cstdint>
#include <span>

#include "emucfg/core/capture.h"
#include "emucfg/core/state.h"

namespace emucfg::session {

class HostConnection : public QObject {
    Q_OBJECT
public:
    enum Result {
        Connected = 1,
        InvalidAddress = -1,
        HostNameError = -2,
        ConnectFailed = -5,
    };

    // `state` holds the settings (port, host names, edition's own); `capture`, when given, is
    // closed with the session.
    HostConnection(ConfiguratorState& state, CaptureFile* capture, QObject* parent);
    ~HostConnection() override;

    // Connects to `address` (dotted, or a name to look up) on TelnetPort; the result arrives by
    // connectFinished.
    void connectToHost(const QString& address);
    // Runs the event loop without user input until the connect has finished; its result.
    int connectAndWait(const QString& address);
    // Closes the socket and an open capture file; nothing of the session is handled or signalled
    // afterwards. A session already closed is left alone.
    void disconnect();
    bool isOpen() const { return open_; }

    // The host's bytes one turn of the event loop handles; the rest waits for the next turn, so that
    // a host that sends without pause cannot hold the thread (no repaint, no key, no Disconnect).
    static constexpr std::size_t kReadPerTurn = 8 * 1024;
    // What the socket holds unread at most; beyond it the kernel's window holds the host back.
    static constexpr qint64 kReadBuffer = 4 * static_cast<qint64>(kReadPerTurn);

Q_SIGNALS:
    void connectFinished(int result);
    void repaint();
    // The session's alarm sounded (a refused key, a locked keyboard, the host's alarm).
    void alarm();
    void hostClosed();
    void message(const QString& text);

protected:
    // Before the socket is made (the telnet layer starts afresh here).
    virtual void beforeConnect() = 0;
    // Once connected, before any byte is handled.
    virtual void sessionStarted() = 0;
    // One block from the host.
    virtual void received(std::span<const std::uint8_t> bytes) = 0;
    // The host closed the connection; the message to show (empty for none). The session is still
    // open here but nothing can be sent any more.
    virtual QString hostWentAway() = 0;
    // The session has closed (by either side).
    virtual void sessionEnded() {}
    // Each block about to be sent (`masked` marks bytes not to be shown).
    virtual void sending(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> masked) {
        (void)bytes;
        (void)masked;
    }

    // Sends a block while the session is open and the host has not gone; otherwise drops it.
    void send(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> masked = {});
    // Queues a repaint for after the current handler.
    void postRepaint() { post(&HostConnection::repaint); }
    // Queues the alarm for after the current handler.
    void postAlarm() { post(&HostConnection::alarm); }
    ConfiguratorState& state() { return state_; }

private:
    void startConnect(const QString& address, quint16 port);
    void finishConnect(int result, const QString& error);
    void connected();
    void readHost();
    // Hands at most `limit` bytes of what the socket holds to `received`; false once the session
    // was closed meanwhile.
    bool handleHostBytes(std::size_t limit);
    void remoteClosed();
    void closeSocket();
    void post(void (HostConnection::*signal)());
    void postMessage(const QString& text);

    ConfiguratorState& state_;
    CaptureFile* capture_;
    QPointer<QTcpSocket> socket_;
    QString address_;
    bool open_ = false;
    bool connecting_ = false;
    bool hostGone_ = false;
    bool moreQueued_ = false;   // a readHost for the bytes left by the last turn is queued
    int lookupId_ = -1;
    quint64 generation_ = 0;   // raised at every close; queued signals of an older one are dropped
};

} // namespace emucfg::session
