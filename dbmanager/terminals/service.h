#pragma once
// DataLoomcraft's requests on the terminal server's network thread: queries, updates and inserts
// through the request handler, on the network thread's own database connection and its own
// work-area state, and RF Reading records into the shared RF Reading object. What the window
// shows (the "Receive" panel, the RF Reading tab and lines, an early refresh) goes back as link
// events; the refusal notices go to the notice queue.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dbmanager/terminals/rf_reading.h"
#include "dbmanager/terminals/server.h"

namespace dbm {

class RequestHandler;
class WorkArea;

class DbmTerminalService final : public TerminalService {
public:
    explicit DbmTerminalService(RFReading& rfReading);
    ~DbmTerminalService() override;

    // The work area is open (its FormLoaded): requests reach the tables. Any thread.
    void setWorkAreaOpen(bool open) { open_ = open; }

    void request(TerminalPass& pass, int slot, std::string_view request) override;
    void commit(TerminalPass& pass, std::vector<platform::net::Reply>& replies) override;
    void finished() override;

private:
    class Sink;
    void ensure();

    RFReading& rf_;
    std::atomic<bool> open_{false};
    std::unique_ptr<Sink> sink_;
    std::unique_ptr<WorkArea> work_;
    std::unique_ptr<RequestHandler> handler_;
    struct Line {
        std::size_t reply;
        std::string text;
    };
    std::vector<Line> lines_;            // RF Reading lines written in this pass
    std::vector<std::size_t> writes_;    // replies of this pass's updates and inserts
};

} // namespace dbm
