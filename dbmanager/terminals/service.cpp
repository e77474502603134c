#include "dbmanager/terminals/service.h"

#include "dbmanager/tables/database.h"
#include "dbmanager/terminals/requests.h"
#include "dbmanager/window/work_area.h"

namespace dbm {

class DbmTerminalService::Sink final : public ReplySink {
public:
    TerminalPass* pass = nullptr;
    std::size_t last = TerminalPass::kNotSent;
    void SendCommand(int slot, const std::string& reply) override {
        last = pass ? pass->SendCommand(slot, reply) : TerminalPass::kNotSent;
    }
};

DbmTerminalService::DbmTerminalService(RFReading& rfReading) : rf_(rfReading), sink_(std::make_unique<Sink>()) {}

DbmTerminalService::~DbmTerminalService() = default;

void DbmTerminalService::ensure() {
    if (handler_) return;
    work_ = std::make_unique<WorkArea>();
    handler_ = std::make_unique<RequestHandler>(*work_, *sink_);
    handler_->ShowRecords = false;
    handler_->RFReading = [this](int slot, std::string_view rest) {
        const RFReading::Result r = rf_.handle(rest);
        if (r.outcome == RFReading::Outcome::Stopped) return;
        sink_->pass->post({LinkEvent::Kind::RFReadingPage, slot, {}, 0});
        if (r.outcome != RFReading::Outcome::Written) return;
        sink_->SendCommand(slot, r.reply);
        lines_.push_back({sink_->last, r.line});
    };
}

void DbmTerminalService::request(TerminalPass& pass, int slot, std::string_view request) {
    ensure();
    sink_->pass = &pass;
    const bool open = open_;
    work_->FormLoaded = open ? 1 : 0;
    work_->timer = {};
    // Updates and inserts of one pass share one commit; their replies wait for it.
    const bool writes = open && request.size() > 1 && (request[0] == 'U' || (request[0] == 'I' && request[1] != '4'));
    if (writes && !CurrentDatabase().inBatch()) CurrentDatabase().beginBatch();
    sink_->last = TerminalPass::kNotSent;
    handler_->Parse(slot, request);
    if (writes && sink_->last != TerminalPass::kNotSent) writes_.push_back(sink_->last);
    if (open) {
        pass.post({LinkEvent::Kind::Receive, slot, std::string(request), 0});
        if (work_->timer.Enabled) {
            // The lookup the request went to: the window shows its table.
            const long long lookup = request.size() > 1 && request[1] >= '1' && request[1] <= '3' ? request[1] - '0' : 0;
            pass.post({LinkEvent::Kind::EarlyRefresh, slot, {}, lookup});
        }
    }
    sink_->pass = nullptr;
}

void DbmTerminalService::commit(TerminalPass& pass, std::vector<platform::net::Reply>& replies) {
    if (CurrentDatabase().inBatch()) {
        std::string error;
        if (!CurrentDatabase().commitBatch(&error)) {
            // Nothing of the pass's changes holds: their "OK" becomes "NG".
            for (std::size_t i : writes_) {
                if (i >= replies.size()) continue;
                std::string& r = replies[i].bytes;
                if (r.size() == 6 && r.compare(3, 3, "OK\r") == 0) r.replace(3, 2, "NG");
            }
            ReportAndGoOn("DataArrival", "commit", err::Database, error, ErrorOrigin::Notice);
            CloseCurrentDatabase();
        }
    }
    writes_.clear();
    if (lines_.empty()) return;
    std::vector<Line> lines;
    lines.swap(lines_);
    if (!rf_.commit()) {
        // Not on disk: no "OK" for any of them.
        for (const Line& l : lines)
            if (l.reply < replies.size()) replies[l.reply].bytes.clear();
        return;
    }
    long long count = rf_.recordCount() - static_cast<long long>(lines.size());
    for (Line& l : lines) pass.post({LinkEvent::Kind::RFReadingLine, 0, std::move(l.text), ++count});
}

void DbmTerminalService::finished() {
    handler_.reset();
    work_.reset();
    lines_.clear();
    writes_.clear();
    ReleaseThreadDatabase();
}

} // namespace dbm
