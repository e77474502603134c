#include "dbmanager/window/server_link.h"

#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "platform/core/codepage.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#include <poll.h>

namespace dbm {

ServerLink::ServerLink(rfline::Clock clock) : rf_(std::move(clock)), service_(rf_), server_(service_) {}

ServerLink::~ServerLink() {
    paceTimer_.reset();
    notifier_.reset();
    server_.Disconnect();
    rf_.Stop();
}

bool ServerLink::Connect(int port, int slotCount) {
    return server_.Connect(port, slotCount, InStartupPhase() || Unattended() ? ErrorOrigin::Notice : ErrorOrigin::Command);
}

void ServerLink::Disconnect() { server_.Disconnect(); }

bool ServerLink::ChangePort(int port) { return server_.ChangePort(port); }

void ServerLink::ChangeSlotCount(int slotCount) { server_.ChangeClientCount(slotCount); }

void ServerLink::configure() { rf_.configure(M().RFReading, RFReadingTemplate::FromModel()); }

bool ServerLink::CreateRFReadingFile(bool run) {
    configure();
    const bool ok = rf_.CreateRFReadingFile(InStartupPhase() || Unattended() ? ErrorOrigin::Notice : ErrorOrigin::Command) &&
                    (!run || rf_.Start());
    G().RFReadingStarted = ok;
    return ok;
}

bool ServerLink::ReopenRFReadingFile(bool run, bool newCount) {
    const bool ok = rf_.Reopen(M().RFReading, RFReadingTemplate::FromModel(), run, newCount,
                               InStartupPhase() || Unattended() ? ErrorOrigin::Notice : ErrorOrigin::Command);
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
    auto events = server_.poll();
    // The panels show the latest request and reply: the earlier ones of the batch are never seen.
    const LinkEvent* received = nullptr;
    const LinkEvent* sent = nullptr;
    for (const auto& e : events) {
        if (e.kind == LinkEvent::Kind::Receive) received = &e;
        else if (e.kind == LinkEvent::Kind::Send) sent = &e;
    }
    for (const auto& e : events) {
        switch (e.kind) {
        case LinkEvent::Kind::Receive:
            if (&e == received) c.setReceived(toUtf8(e.text));
            break;
        case LinkEvent::Kind::Send:
            if (&e == sent) c.setSent(toUtf8(e.text));
            break;
        case LinkEvent::Kind::EarlyRefresh: c.requestEarlyRefresh(static_cast<int>(e.count), e.touch, e.text); break;
        case LinkEvent::Kind::RFReadingPage: c.showRFReadingPage(); break;
        case LinkEvent::Kind::RFReadingLines:
            // A line of single-byte characters below 128 is its own UTF-8: most lines are.
            ForEachLine(e.text, [&](std::string_view line) {
                if (platform::codepage::allAscii(line))
                    c.addRFReadingLine(line, e.count);
                else
                    c.addRFReadingLine(toUtf8(line), e.count);
            });
            break;
        default: break; // slots: the server's slot() holds them
        }
    }
}

std::chrono::milliseconds ServerLink::wake(bool due) {
    const auto now = paceClock_();
    if (!due && shownAt_ && now - *shownAt_ < kShowInterval)
        return std::chrono::ceil<std::chrono::milliseconds>(*shownAt_ + kShowInterval - now);
    shownAt_ = now;
    if (controller_) pollInto(*controller_);
    if (after_) after_();
    return std::chrono::milliseconds(0);
}

void ServerLink::attach(MainController& c, std::function<void()> after) {
    controller_ = &c;
    after_ = std::move(after);
    if (!QCoreApplication::instance()) return;
    notifier_ = std::make_unique<QSocketNotifier>(server_.wakeFd(), QSocketNotifier::Read);
    paceTimer_ = std::make_unique<QTimer>();
    paceTimer_->setSingleShot(true);
    paceTimer_->setTimerType(Qt::PreciseTimer);
    // One wake waits at a time. After a show the notifier rests for a show interval; at its end
    // what came meanwhile is shown and the interval starts again, or, when nothing came, the
    // notifier watches again. So a busy link wakes the event loop once an interval.
    const auto interval = kShowInterval;
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this, interval] {
        const auto wait = wake();
        notifier_->setEnabled(false);
        paceTimer_->start(wait.count() > 0 ? wait : interval);
    });
    QObject::connect(paceTimer_.get(), &QTimer::timeout, paceTimer_.get(), [this, interval] {
        pollfd waiting{server_.wakeFd(), POLLIN, 0};
        if (waiting.fd >= 0 && ::poll(&waiting, 1, 0) <= 0) {
            notifier_->setEnabled(true);
            return;
        }
        wake(true);
        paceTimer_->start(interval);
    });
}

} // namespace dbm
