#pragma once
// The controller's terminal link on the real terminal server and RF Reading: the server's events
// are read on the event loop and handed to the controller.
#include "dbmanager/terminals/rf_reading.h"
#include "dbmanager/terminals/server.h"
#include "dbmanager/terminals/service.h"
#include "dbmanager/window/main_controller.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace dbm {

class ServerLink final : public TerminalLink {
public:
    explicit ServerLink(rfline::Clock clock = {});
    ~ServerLink() override;

    bool Connect(int port, int slotCount) override;
    void Disconnect() override;
    bool ChangePort(int port) override;
    void ChangeSlotCount(int slotCount) override;
    bool CreateRFReadingFile(bool run) override;
    bool ReopenRFReadingFile(bool run, bool newCount) override;
    bool AppendRFReadingFile() override;
    void CloseRFReadingFile() override;
    void ReleaseDatabase() override { server_.releaseDatabase(); }
    void publish(TemplateSnapshotPtr snapshot) override { service_.publish(std::move(snapshot)); }
    void publishRFReading() override { configure(); }
    void ResetRecordCount() override { rf_.resetCount(); }

    // Takes the server's waiting events and applies them to the controller. Of the panels' texts
    // only the latest is shown.
    void pollInto(MainController& controller);
    // Polls when events wait, at a reader's pace (`after` runs after each poll): a terminal's pass
    // is shown at once when the window showed nothing for a show interval, else with every other
    // pass of that interval at its end. The event loop is woken once an interval at most, however
    // fast the passes come. The wakes need a running Qt application; without one only wake() polls.
    void attach(MainController& controller, std::function<void()> after = {});
    // What a wake does: polls and shows (`after`) when a show interval has passed since the last
    // show, or when `due`; else nothing, and answers how long until it may.
    std::chrono::milliseconds wake(bool due = false);
    // A show interval: 10 a second. The panels show the latest request and reply, the terminal
    // buttons the slots; a reader takes in no more, and every show costs the window a paint of
    // what changed, so a faster pace (up to the display's) would spend CPU that the network thread
    // needs and show nothing more to anyone.
    static constexpr std::chrono::milliseconds kShowInterval{100};
    // The clock the pace is kept by (a test's own).
    using PaceClock = std::function<std::chrono::steady_clock::time_point()>;
    void setPaceClock(PaceClock clock) { paceClock_ = std::move(clock); }

    TerminalServer& server() { return server_; }
    const TerminalServer& server() const { return server_; }
    RFReading& rfReading() { return rf_; }
    // A test narrows the listener to one address.
    void setListenAddress(std::string address) { server_.setListenAddress(std::move(address)); }

private:
    void configure();
    RFReading rf_;
    DbmTerminalService service_;
    TerminalServer server_;
    MainController* controller_ = nullptr;
    std::function<void()> after_;
    PaceClock paceClock_ = [] { return std::chrono::steady_clock::now(); };
    std::optional<std::chrono::steady_clock::time_point> shownAt_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> paceTimer_;   // the end of the interval, while the notifier rests
};

} // namespace dbm
