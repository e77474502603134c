#pragma once
// Terminal requests: the request line, its dispatch and the three lookup table operations.
//
// A request never waits for the operator: refusals go to the notice queue, and every failure is
// logged and noticed while the server goes on. A failed query gets no reply (an empty result would
// mean "no match"); a failed update or insert answers "NG" with nothing written.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dbm {

class WorkArea;

// Where replies go (the TCP server sends them to the terminal's slot).
class ReplySink {
public:
    virtual ~ReplySink() = default;
    virtual void SendCommand(int slot, const std::string& reply) = 0;
};

class RequestHandler {
public:
    RequestHandler(WorkArea& workArea, ReplySink& replies) : work_(workArea), replies_(replies) {}

    // One request line (the bytes up to the CR, without it).
    void Parse(int slot, std::string_view request);

    // False: the table operations leave the work area alone (a work area without a view, as the
    // terminal server's network side has; the window shows the table on its own refresh).
    bool ShowRecords = true;

    // RF Reading records ("I4…") go here (the RF Reading part installs it); without it they get no reply.
    std::function<void(int slot, std::string_view rest)> RFReading;

private:
    enum class Kind { Query, Update, Insert };
    void handle(Kind kind, int slot, std::string_view rest);
    WorkArea& work_;
    ReplySink& replies_;
};

// The table operations on lookup t for form n. The query answers the joined values ("" for no
// match) or nothing when it failed; update and insert answer "OK" or "NG".
std::optional<std::string> InDatabasetoQuery(WorkArea& work, int t, int n, std::string_view key);
std::string InDatabasetoUpdate(WorkArea& work, int t, int n, std::string_view data);
std::string InDatabasetoInsert(WorkArea& work, int t, int n, std::string_view data);

} // namespace dbm
