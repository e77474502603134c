#pragma once
// A TN5250 host session: the telnet layer feeding the 5250 engine, the keyboard's replies and the
// session log, over a HostConnection on the program's event loop.
#include <filesystem>

#include "emucfg/session/connection.h"
#include "emucfg/session/logfile.h"
#include "emucfg/tn5250/engine.h"
#include "emucfg/tn5250/keyboard.h"
#include "emucfg/tn5250/telnet.h"

namespace emucfg::session {

class HostSession : public HostConnection {
    Q_OBJECT
public:
    // `state` holds the settings (host language, local name, port, host names); `capture`, when
    // given, is closed with the session.
    explicit HostSession(ConfiguratorState& state, CaptureFile* capture = nullptr, QObject* parent = nullptr);
    ~HostSession() override;

    // The folder of the session log; "Logs" in the program's user folder unless set.
    void setLogFolder(const std::filesystem::path& folder) { logFolder_ = folder; }
    const std::filesystem::path& logFolder() const { return logFolder_; }

    // As HostConnection's, with `saveLog` asking for the session log.
    void connectToHost(const QString& address, bool saveLog);
    int connectAndWait(const QString& address, bool saveLog);

    // A key from the view (ignored while no session is open); what to repaint.
    int keyToHost(int keyCode);

    tn5250::Tn5250Engine& engine() { return engine_; }
    const tn5250::TelnetLayer& telnet() const { return telnet_; }

protected:
    void beforeConnect() override;
    void sessionStarted() override;
    void received(std::span<const std::uint8_t> bytes) override;
    QString hostWentAway() override;
    void sessionEnded() override;
    void sending(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> masked) override;

private:
    struct Sink : tn5250::ReplySink {
        HostSession* session;
        void sendRecord(std::span<const std::uint8_t> wire) override { session->send(wire); }
    };
    void resetSessionState();
    void ringIfAlarmed();

    std::filesystem::path logFolder_;
    Sink sink_;
    tn5250::Tn5250Engine engine_;
    tn5250::Keyboard keyboard_;
    tn5250::TelnetLayer telnet_;
    SessionLogFile log_;
    bool saveLog_ = false;
    // The engine's alarm sounded while a block or a key was handled: the window rings once for it.
    bool alarmed_ = false;
};

} // namespace emucfg::session
