#pragma once
// A VT host session: the VT telnet layer feeding the VT engine, automatic sign-on after every
// block, the key sequences and the local echo, over a HostConnection on the program's event loop.
// No session log; the host closing ends the session without a message.
#include "emucfg/session/connection.h"
#include "emucfg/vt/engine.h"
#include "emucfg/vt/signon.h"
#include "emucfg/vt/telnet.h"

namespace emucfg::session {

class VtHostSession : public HostConnection, private vt::VtObserver {
    Q_OBJECT
public:
    explicit VtHostSession(ConfiguratorState& state, CaptureFile* capture = nullptr, QObject* parent = nullptr);

    // A key of the key table (ignored while no session is open): its sequence in one send.
    void keyDown(vt::Key key);
    // A typed character (ignored while no session is open): sent as one byte unless it is CR;
    // echoed into the engine while the host does not echo.
    void typeCharacter(std::uint8_t ch);

    vt::VtEngine& engine() { return engine_; }
    const vt::VtTelnet& telnet() const { return telnet_; }

protected:
    void beforeConnect() override;
    void sessionStarted() override;
    void received(std::span<const std::uint8_t> bytes) override;
    QString hostWentAway() override;

private:
    void cellsChanged(int, int, int) override { changed_ = true; }
    void cursorMoved(int, int) override { changed_ = true; }
    void screenChanged() override { changed_ = true; }
    void signOn();

    vt::VtEngine engine_;
    vt::VtTelnet telnet_;
    vt::AutoSignOn signOn_;
    bool changed_ = false;
};

} // namespace emucfg::session
