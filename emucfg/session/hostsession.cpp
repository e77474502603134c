#include "emucfg/session/hostsession.h"

#include "emucfg/core/accessors.h"
#include "platform/core/folders.h"

namespace emucfg::session {

HostSession::HostSession(ConfiguratorState& state, CaptureFile* capture, QObject* parent)
    : HostConnection(state, capture, parent),
      logFolder_(platform::folders::userDir("emucfg-tn") / "Logs"),
      engine_(&sink_),
      keyboard_(engine_) {
    sink_.session = this;
    engine_.hostLanguage = [this] { return EmulationType(this->state()); };
    engine_.alarm = [this] { alarmed_ = true; };
    keyboard_.send = [this](std::span<const std::uint8_t> wire, std::span<const std::uint8_t> masked) {
        send(wire, masked);
    };
    telnet_.hostLanguage = engine_.hostLanguage;
    telnet_.localName = [this] { return this->state().text(Field::LocalName); };
    telnet_.send = [this](std::span<const std::uint8_t> bytes) { send(bytes); };
    telnet_.data = [this](std::uint8_t b) { engine_.Tn5250RecordByteIn(b); };
}

HostSession::~HostSession() { log_.close(); }

void HostSession::connectToHost(const QString& address, bool saveLog) {
    disconnect();
    saveLog_ = saveLog;
    HostConnection::connectToHost(address);
}

int HostSession::connectAndWait(const QString& address, bool saveLog) {
    disconnect();
    saveLog_ = saveLog;
    return HostConnection::connectAndWait(address);
}

void HostSession::beforeConnect() {
    engine_.reset();
    // A new connection starts the telnet layer afresh: the last one may have ended inside a
    // subnegotiation.
    telnet_.reset();
}

void HostSession::resetSessionState() {
    telnet_.reset();
    auto& s = engine_.screen();
    s.characters.fill(0);
    s.cursorColumn = 0;
    s.cursorRow = 0;
}

void HostSession::sessionStarted() {
    if (saveLog_) log_.open(logFolder_);
    resetSessionState();
}

void HostSession::received(std::span<const std::uint8_t> bytes) {
    log_.received(bytes);
    if (!isOpen()) return;
    // The block whole: the telnet layer reads it in runs between its commands. (Nothing it or the
    // engine does while reading closes the connection: their answers are only queued on the socket.)
    telnet_.feed(bytes);
    if (engine_.screen().screenChanged) {
        engine_.screen().screenChanged = false;
        postRepaint();
    }
    ringIfAlarmed();
}

void HostSession::ringIfAlarmed() {
    if (!alarmed_) return;
    alarmed_ = false;
    postAlarm();
}

QString HostSession::hostWentAway() {
    log_.received({});   // the receive that found the connection closed
    return QStringLiteral("Can not establish connection");
}

void HostSession::sessionEnded() { log_.close(); }

void HostSession::sending(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> masked) {
    log_.sent(bytes, masked);
}

int HostSession::keyToHost(int keyCode) {
    if (!isOpen()) return tn5250::RepaintNothing;
    const int repaint = keyboard_.KeyToHost(keyCode);
    ringIfAlarmed();
    return repaint;
}

} // namespace emucfg::session
