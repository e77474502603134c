#include "dbmanager/window/server_link.h"

#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "platform/core/codepage.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace dbm {

ServerLink::ServerLink(rfline::Clock clock) : rf_(std::move(clock)), service_(rf_), server_(service_) {}

ServerLink::~ServerLink() {
    notifier_.reset();
    server_.Disconnect();
    rf_.Stop();
}

bool ServerLink::Connect(int port, int slotCount) {
    server_.setPairs(G().SystemLanguage == "Japanese");
    return server_.Connect(port, slotCount, InStartupPhase() || Unattended() ? ErrorOrigin::Notice : ErrorOrigin::Command);
}

void ServerLink::Disconnect() { server_.Disconnect(); }

bool ServerLink::ChangePort(int port) { return server_.ChangePort(port); }

void ServerLink::ChangeSlotCount(int slotCount) { server_.ChangeClientCount(slotCount); }

void ServerLink::configure() { rf_.configure(M().RFReading, RFReadingTemplate::FromModel()); }

bool ServerLink::CreateRFReadingFile() {
    configure();
    // Opened by its file mode, RF Reading runs at once.
    const bool ok = rf_.CreateRFReadingFile(InStartupPhase() || Unattended() ? ErrorOrigin::Notice : ErrorOrigin::Command) && rf_.Start();
    G().RFReadingStarted = ok;
    return ok;
}

bool ServerLink::AppendRFReadingFile() {
    configure();
    const bool ok = rf_.Start();
    G().RFReadingStarted = ok;
    return ok;
}

void ServerLink::CloseRFReadingFile() {
    rf_.Stop();
    G().RFReadingStarted = false;
}

void ServerLink::pollInto(MainController& c) {
    // What a terminal sent or was sent is code-page bytes; the window shows its characters. The
    // early refresh's row stays bytes: the database lookup converts it.
    using platform::codepage::toUtf8;
    for (const auto& e : server_.poll()) {
        switch (e.kind) {
        case LinkEvent::Kind::Receive: c.setReceived(toUtf8(e.text)); break;
        case LinkEvent::Kind::Send: c.setSent(toUtf8(e.text)); break;
        case LinkEvent::Kind::EarlyRefresh: c.requestEarlyRefresh(static_cast<int>(e.count), e.touch, e.text); break;
        case LinkEvent::Kind::RFReadingPage: c.showRFReadingPage(); break;
        case LinkEvent::Kind::RFReadingLine: c.addRFReadingLine(toUtf8(e.text), e.count); break;
        default: break; // slots: the server's slot() holds them
        }
    }
}

void ServerLink::attach(MainController& c, std::function<void()> after) {
    if (!QCoreApplication::instance()) return;
    notifier_ = std::make_unique<QSocketNotifier>(server_.wakeFd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this, &c, after = std::move(after)] {
        pollInto(c);
        if (after) after();
    });
}

} // namespace dbm
