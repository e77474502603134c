#pragma once
// DataLoomcraft's requests on the terminal server's network thread: queries, updates and inserts
// through the request handler, on the network thread's own database connection, against the
// template snapshot the window's thread published last; RF Reading records into the shared RF
// Reading object. What the window shows (the "Receive" panel, the RF Reading tab and lines, the
// touched record and an early refresh) goes back as link events, at most one of each panel's kind
// per pass; the refusal notices go to the notice queue.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dbmanager/terminals/requests.h"
#include "dbmanager/terminals/rf_reading.h"
#include "dbmanager/terminals/server.h"

namespace dbm {

class DbmTerminalService final : public TerminalService {
public:
    explicit DbmTerminalService(RFReading& rfReading);
    ~DbmTerminalService() override;

    // The template as requests see it from now on; null: the work area is closed (requests are
    // answered without the database). Any thread; a request in progress keeps the one it took.
    void publish(TemplateSnapshotPtr snapshot);
    TemplateSnapshotPtr snapshot() const;

    void request(TerminalPass& pass, int slot, std::string_view request) override;
    void commit(TerminalPass& pass, std::vector<platform::net::Reply>& replies) override;
    bool batching() const override;
    void finished() override;
    void release(std::function<void()> done) override;
    bool abandon() override;

private:
    RFReading& rf_;
    mutable std::mutex mutex_;
    TemplateSnapshotPtr snapshot_;
    // Goes up with each publish. The network thread takes the snapshot again only when it moved,
    // so a request costs no lock while the template stays as it is.
    std::atomic<std::uint64_t> published_{0};
    TemplateSnapshotPtr taken_;             // network thread: the snapshot requests use
    std::uint64_t takenVersion_ = ~std::uint64_t{0};
    std::unique_ptr<RequestHandler> handler_;
    struct Line {
        std::size_t reply;
        std::string text;
    };
    std::vector<Line> lines_;   // RF Reading lines written in this pass
    std::vector<bool> held_;    // whether each of them is on disk, after the commit
    struct Write {
        std::size_t reply;
        std::string ifLost;
    };
    std::vector<Write> writes_;   // replies of this pass's updates and inserts
    // The last of the pass, for the window.
    std::optional<LinkEvent> receive_, refresh_;
    bool pageShown_ = false;   // the pass has asked for the RF Reading page
    // Releases asked for while the pass had writes to commit: done after its commit.
    std::vector<std::function<void()>> releases_;
    void releaseNow();
    // A pass's commit against the window giving up on the release: whichever comes first wins.
    enum Gate : int { Open, Committing, Abandoned };
    std::atomic<int> gate_{Open};
};

} // namespace dbm
