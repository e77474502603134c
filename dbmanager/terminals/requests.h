#pragma once
// Terminal requests: the request line, its dispatch and the three lookup table operations.
//
// The handler reads the template only through a TemplateSnapshot: an immutable copy the window's
// thread publishes whenever the template, a mapping or the data link changes. It writes no global
// and no window state; what a request did comes back as a RequestOutcome, from which the caller
// decides what to send, what to commit and what to tell the window.
//
// A request never waits for the operator: refusals go to the notice queue, and every failure is
// logged and noticed while the server goes on. A query the table as it stands cannot answer (the
// table gone, a name its statement needs not there) gets the empty result at once; any other
// failed query gets no reply (the terminal asks again). A failed update or insert answers "NG" with
// nothing written.
#include "dbmanager/model/model.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dbm {

// What the request path needs of the template, copied once and never changed afterwards. A member
// added here is copied in FromModel() and compared in matchesModel() as well.
struct TemplateSnapshot {
    AtfSettingsRecord Atf;
    std::array<AtfFormPropertyRecord, kForms + 1> Form{};
    std::array<AtfLookupPropertyRecord, kLookups + 1> Lookup{};
    std::string DefaultDateColumnName, DefaultTimeColumnName;

    // Null outside 1-5 / 1-3.
    const AtfFormPropertyRecord* form(int n) const;
    const AtfLookupPropertyRecord* lookup(int t) const;
    char delimiter() const;
    bool operator==(const TemplateSnapshot&) const = default;

    // The model as it stands (the window's thread).
    static std::shared_ptr<const TemplateSnapshot> FromModel();
    // Equal to what FromModel() would make now, without making it (the window's thread).
    bool matchesModel() const;
};
using TemplateSnapshotPtr = std::shared_ptr<const TemplateSnapshot>;

// What a table operation leaves current in the work area.
enum class Touch {
    Keep,   // the current record stays
    Row,    // the record `row`
    Last,   // the last record (an insert into a sorted table)
    None,   // no record (a query that found nothing)
};

struct RequestOutcome {
    enum class Kind {
        Ignored,     // no reply (an unknown letter, a refusal, a failed query)
        Closed,      // answered without the database: the work area is closed
        Query,
        Update,
        Insert,
        RFReading,   // "I4": `rfRest` goes to RF Reading
    };
    Kind kind = Kind::Ignored;
    std::string reply;        // with its CR; "" for none
    // An update or insert answered "OK" whose change must still be committed: the reply to send
    // instead when the commit fails.
    std::string replyIfLost;
    int lookup = 0;           // the lookup whose table the request went to (0: none)
    Touch touch = Touch::Keep;
    std::string row;          // the touched record's key (rowid or ctid) as text, for Touch::Row
    bool refresh = false;     // the shown table is read again soon
    std::string_view rfRest;  // of the request, for Kind::RFReading
};

class RequestHandler {
public:
    RequestHandler();
    ~RequestHandler();
    RequestHandler(const RequestHandler&) = delete;
    RequestHandler& operator=(const RequestHandler&) = delete;

    // One request line (the bytes up to the CR, without it) against `snapshot`; null: the work
    // area is closed. Works on the calling thread's database connection (CurrentDatabase()). The
    // outcome is the handler's own, valid until the next call: its strings keep their room from
    // request to request.
    const RequestOutcome& handle(const TemplateSnapshotPtr& snapshot, std::string_view request);

private:
    void operation(const TemplateSnapshot& s, RequestOutcome::Kind kind, std::string_view rest);
    TemplateSnapshotPtr last_;   // the snapshot the kept statements were made for
    RequestOutcome outcome_;
    struct Plans;                // what the queries of last_ need of their tables
    std::unique_ptr<Plans> plans_;
};

// The table operations on lookup t for form n. The query answers the joined values ("" for no
// match, or for a table that cannot answer as it stands) or nothing when it failed otherwise;
// update and insert answer "OK" or "NG". `touch` and `row` say which record the operation leaves
// current.
struct Touched {
    Touch touch = Touch::Keep;
    std::string row;
};
std::optional<std::string> InDatabasetoQuery(const TemplateSnapshot& s, int t, int n, std::string_view key, Touched& touched);
std::string InDatabasetoUpdate(const TemplateSnapshot& s, int t, int n, std::string_view data, Touched& touched);
std::string InDatabasetoInsert(const TemplateSnapshot& s, int t, int n, std::string_view data, Touched& touched);

} // namespace dbm
