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
    handler_->Parse(slot, request);
    if (open) {
        pass.post({LinkEvent::Kind::Receive, slot, std::string(request), 0});
        if (work_->timer.Enabled) pass.post({LinkEvent::Kind::EarlyRefresh, slot, {}, 0});
    }
    sink_->pass = nullptr;
}

void DbmTerminalService::commit(TerminalPass& pass, std::vector<platform::net::Reply>& replies) {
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
    ReleaseThreadDatabase();
}

} // namespace dbm
