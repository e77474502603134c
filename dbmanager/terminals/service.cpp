#include "dbmanager/terminals/service.h"

#include "dbmanager/tables/database.h"

namespace dbm {

DbmTerminalService::DbmTerminalService(RFReading& rfReading) : rf_(rfReading) {}

DbmTerminalService::~DbmTerminalService() = default;

void DbmTerminalService::publish(TemplateSnapshotPtr snapshot) {
    std::lock_guard lock(mutex_);
    snapshot_ = std::move(snapshot);
    published_.fetch_add(1, std::memory_order_release);
}

TemplateSnapshotPtr DbmTerminalService::snapshot() const {
    std::lock_guard lock(mutex_);
    return snapshot_;
}

void DbmTerminalService::request(TerminalPass& pass, int slot, std::string_view request) {
    if (!handler_) handler_ = std::make_unique<RequestHandler>();
    // One snapshot for the whole request, whatever the window publishes meanwhile.
    if (published_.load(std::memory_order_acquire) != takenVersion_) {
        std::lock_guard lock(mutex_);
        taken_ = snapshot_;
        takenVersion_ = published_.load(std::memory_order_relaxed);
    }
    const TemplateSnapshotPtr& snapshot = taken_;
    if (snapshot) {
        // A pass reads a table's layout once; updates and inserts of one pass share one commit.
        auto& db = CurrentDatabase();
        db.cacheColumns(true);
        if (!db.inBatch()) db.beginBatch();
    }
    using Kind = RequestOutcome::Kind;
    const RequestOutcome& o = handler_->handle(snapshot, request);
    if (o.kind == Kind::RFReading) {
        RFReading::Result r = rf_.handle(o.rfRest);
        // The page is shown once per pass, however many records came.
        if (r.outcome != RFReading::Outcome::Stopped && !pageShown_) {
            pass.post({LinkEvent::Kind::RFReadingPage, slot, {}, 0});
            pageShown_ = true;
        }
        if (r.outcome == RFReading::Outcome::Written) {
            const std::size_t i = pass.SendCommand(slot, r.reply);
            lines_.push_back({i, std::move(r.line)});
        }
    } else if (!o.reply.empty()) {
        const std::size_t i = pass.SendCommand(slot, o.reply);
        if (!o.replyIfLost.empty() && i != TerminalPass::kNotSent) writes_.push_back({i, o.replyIfLost});
    }
    if (!snapshot) return;
    // The pass's last request: its text's room is used again by the next.
    if (!receive_) receive_.emplace(LinkEvent{LinkEvent::Kind::Receive});
    receive_->slot = slot;
    receive_->text.clear();   // then append: cheaper than assign, which allows for overlap
    receive_->text.append(request);
    if (o.refresh) {
        // The window shows the lookup's table with the touched record current, and refreshes soon.
        // The pass's last one is told: written over in place, request after request.
        if (!refresh_) refresh_.emplace(LinkEvent{LinkEvent::Kind::EarlyRefresh});
        refresh_->slot = slot;
        refresh_->text.clear();
        refresh_->text.append(o.row);
        refresh_->count = o.lookup;
        refresh_->touch = o.lookup ? o.touch : Touch::Keep;
    }
}

void DbmTerminalService::commit(TerminalPass& pass, std::vector<platform::net::Reply>& replies) {
    auto& db = CurrentDatabase();
    db.cacheColumns(false);
    if (db.inBatch()) {
        std::string error;
        int open = Open;
        const bool given = gate_.compare_exchange_strong(open, Committing);
        // The window has said the database closed without this thread: its writes do not hold.
        if (!given) db.abandonBatch();
        const bool committed = db.commitBatch(&error);
        if (given) {
            int committing = Committing;
            gate_.compare_exchange_strong(committing, Open);
        }
        if (!committed) {
            // Nothing of the pass's changes holds: each write is answered as failed.
            for (Write& w : writes_)
                if (w.reply < replies.size()) replies[w.reply].bytes = std::move(w.ifLost);
            if (given) ReportAndGoOn("DataArrival", "commit", err::Database, error, ErrorOrigin::Notice);
            CloseCurrentDatabase();
        }
    }
    writes_.clear();
    pageShown_ = false;
    if (!releases_.empty()) releaseNow();
    if (receive_) pass.post(std::move(*receive_));
    if (refresh_) pass.post(std::move(*refresh_));
    receive_.reset();
    refresh_.reset();
    if (lines_.empty()) return;
    std::vector<Line> lines;
    lines.swap(lines_);
    // Each line is answered by its own file's commit: a line on disk is never answered "NG".
    rf_.commit(&held_);
    LinkEvent shown{LinkEvent::Kind::RFReadingLines};
    std::size_t size = 0;
    for (const Line& l : lines) size += 4 + l.text.size();
    shown.text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (i < held_.size() && held_[i]) {
            AppendLine(shown.text, l.text);
            continue;
        }
        // Not on disk: no "OK".
        if (l.reply < replies.size()) replies[l.reply].bytes.clear();
    }
    if (shown.text.empty()) return;
    // The window gets the pass's lines in one event.
    shown.count = rf_.recordCount();
    pass.post(std::move(shown));
}

bool DbmTerminalService::batching() const {
    // Writes in the pass's transaction, or RF Reading lines to sync: worth one commit for many.
    return !lines_.empty() || CurrentDatabase().batchOpen();
}

void DbmTerminalService::finished() {
    taken_.reset();
    takenVersion_ = ~std::uint64_t{0};
    pageShown_ = false;
    lines_.clear();
    writes_.clear();
    receive_.reset();
    refresh_.reset();
    releaseNow();
}

void DbmTerminalService::release(std::function<void()> done) {
    releases_.push_back(std::move(done));
    // The pass's writes are committed first (commit() then releases).
    if (!CurrentDatabase().inBatch()) releaseNow();
}

bool DbmTerminalService::abandon() {
    return gate_.exchange(Abandoned) != Committing;
}

void DbmTerminalService::releaseNow() {
    // The next request of an open work area makes the statements and the connection again.
    handler_.reset();
    ReleaseThreadDatabase();
    gate_.store(Open);
    std::vector<std::function<void()>> done;
    done.swap(releases_);
    for (auto& f : done) f();
}

} // namespace dbm
