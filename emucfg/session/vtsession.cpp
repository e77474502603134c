#include "emucfg/session/vtsession.h"

#include "platform/core/codepage.h"

namespace emucfg::session {

VtHostSession::VtHostSession(ConfiguratorState& state, CaptureFile* capture, QObject* parent)
    : HostConnection(state, capture, parent), engine_(this), telnet_(engine_) {
    const auto sendBytes = [this](std::span<const std::uint8_t> bytes) { send(bytes); };
    telnet_.send = sendBytes;
    engine_.reply = sendBytes;
}

void VtHostSession::beforeConnect() {
    // The engine keeps its screen until the connection is made; the telnet layer starts afresh, as
    // the last connection may have ended inside a subnegotiation.
    telnet_.reset();
}

void VtHostSession::sessionStarted() {
    engine_.ResetSessionState();
    engine_.setCodePage(platform::codepage::current());
    telnet_.reset();
    signOn_.reset();
    ConfiguratorState& s = state();
    signOn_.namePrompt = s.text(Field::NamePrompt);
    signOn_.loginName = s.text(Field::LoginName);
    signOn_.passwordPrompt = s.text(Field::PasswordPrompt);
    signOn_.password = s.text(Field::LoginPassword);
    changed_ = false;
    postRepaint();
}

void VtHostSession::signOn() {
    if (state().byte(Field::AutoSignOn) == 0) return;
    const std::string answer = signOn_.check(engine_.screen(), telnet_.sendsBinary());
    if (!answer.empty())
        send(std::span(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()));
}

void VtHostSession::received(std::span<const std::uint8_t> bytes) {
    if (!isOpen()) return;
    // The host's bytes are read in the code page the view paints them in.
    engine_.setCodePage(platform::codepage::current());
    // The block whole: the telnet layer hands each run of data between its commands to the engine
    // at once. (Nothing the engine or the layer does while reading it closes the connection: their
    // answers are only queued on the socket.)
    telnet_.feed(bytes);
    if (changed_) {
        changed_ = false;
        postRepaint();
    }
    signOn();
}

QString VtHostSession::hostWentAway() {
    // The sign-on check runs once more, but nothing can be sent to a host that has gone.
    signOn();
    return {};
}

void VtHostSession::keyDown(vt::Key key) {
    if (!isOpen()) return;
    const auto& s = engine_.screen();
    const std::string bytes = vt::KeySequence(key, s.applicationCursorKeys, s.newLineMode);
    if (!bytes.empty()) send(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void VtHostSession::typeCharacter(std::uint8_t ch) {
    if (!isOpen()) return;
    // A data byte 255 goes as IAC IAC, or the host would take it for a telnet command.
    static constexpr std::uint8_t kDataIac[2] = {0xFF, 0xFF};
    if (ch == 0xFF) send(std::span(kDataIac));
    else if (ch != '\r') send(std::span(&ch, 1));
    if (!engine_.screen().remoteEcho) {
        // Echoed in the code page the host's bytes are read in.
        engine_.setCodePage(platform::codepage::current());
        engine_.localEcho(ch);
        if (changed_) {
            changed_ = false;
            postRepaint();
        }
    }
}

} // namespace emucfg::session
