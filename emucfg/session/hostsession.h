#pragma once
// A TN5250 host session on the program's event loop: the connection, the telnet layer feeding the
// 5250 engine, the keyboard's replies and the session log. Everything runs on the thread that owns
// the session, so the socket, the engine and the log need no lock. The window hears of the session
// through signals queued after the socket's handler has returned.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <filesystem>

#include "emucfg/core/capture.h"
#include "emucfg/core/state.h"
#include "emucfg/session/logfile.h"
#include "emucfg/tn5250/engine.h"
#include "emucfg/tn5250/keyboard.h"
#include "emucfg/tn5250/telnet.h"

namespace emucfg::session {

class HostSession : public QObject {
    Q_OBJECT
public:
    enum Result {
        Connected = 1,
        InvalidAddress = -1,
        HostNameError = -2,
        ConnectFailed = -5,
    };

    // `state` holds the settings (host language, local name, port, host names); `capture`, when
    // given, is closed with the session.
    explicit HostSession(ConfiguratorState& state, CaptureFile* capture = nullptr, QObject* parent = nullptr);
    ~HostSession() override;

    // The folder of the session log; "Logs" in the program's user folder unless set.
    void setLogFolder(const std::filesystem::path& folder) { logFolder_ = folder; }
    const std::filesystem::path& logFolder() const { return logFolder_; }

    // Connects to `address` (dotted, or a name to look up) on TelnetPort; the result arrives by
    // connectFinished. With `saveLog` the session is logged.
    void connectToHost(const QString& address, bool saveLog);
    // Runs the event loop without user input until the connect has finished; its result.
    int connectAndWait(const QString& address, bool saveLog);
    // Closes the socket, the log and an open capture file; nothing of the session is handled or
    // signalled afterwards. A session already closed is left alone.
    void disconnect();
    bool isOpen() const { return open_; }

    // A key from the view (ignored while no session is open); what to repaint.
    int keyToHost(int keyCode);

    tn5250::Tn5250Engine& engine() { return engine_; }
    const tn5250::TelnetLayer& telnet() const { return telnet_; }

Q_SIGNALS:
    void connectFinished(int result);
    void repaint();
    void hostClosed();
    void message(const QString& text);

private:
    struct Sink : tn5250::ReplySink {
        HostSession* session;
        void sendRecord(std::span<const std::uint8_t> wire) override { session->send(wire, {}); }
    };

    void startConnect(const QString& address, quint16 port);
    void finishConnect(int result, const QString& error);
    void connected();
    void readHost();
    void remoteClosed();
    void send(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> masked);
    void closeSocket();
    void post(void (HostSession::*signal)());
    void postMessage(const QString& text);
    void resetSessionState();

    ConfiguratorState& state_;
    CaptureFile* capture_;
    std::filesystem::path logFolder_;
    Sink sink_;
    tn5250::Tn5250Engine engine_;
    tn5250::Keyboard keyboard_;
    tn5250::TelnetLayer telnet_;
    SessionLogFile log_;
    QPointer<QTcpSocket> socket_;
    QString address_;
    bool saveLog_ = false;
    bool open_ = false;
    bool connecting_ = false;
    int lookupId_ = -1;
    quint64 generation_ = 0;   // raised at every close; queued signals of an older one are dropped
};

} // namespace emucfg::session
