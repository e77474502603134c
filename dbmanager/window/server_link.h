#pragma once
// The controller's terminal link on the real terminal server and RF Reading: the server's events
// are read on the event loop and handed to the controller.
#include "dbmanager/terminals/rf_reading.h"
#include "dbmanager/terminals/server.h"
#include "dbmanager/terminals/service.h"
#include "dbmanager/window/main_controller.h"

#include <functional>
#include <memory>

class QSocketNotifier;

namespace dbm {

class ServerLink final : public TerminalLink {
public:
    explicit ServerLink(rfline::Clock clock = {});
    ~ServerLink() override;

    bool Connect(int port, int slotCount) override;
    void Disconnect() override;
    bool ChangePort(int port) override;
    void ChangeSlotCount(int slotCount) override;
    bool CreateRFReadingFile() override;
    bool AppendRFReadingFile() override;
    void CloseRFReadingFile() override;
    void ReleaseDatabase() override { server_.releaseDatabase(); }
    void publish(TemplateSnapshotPtr snapshot) override { service_.publish(std::move(snapshot)); }
    void ResetRecordCount() override { rf_.resetCount(); }

    // Takes the server's waiting events and applies them to the controller.
    void pollInto(MainController& controller);
    // Polls whenever events wait (needs a running Qt application); `after` runs after each poll.
    void attach(MainController& controller, std::function<void()> after = {});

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
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace dbm
