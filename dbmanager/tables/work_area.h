#pragma once
// The work area without its widgets: whether it is open, its page, the table list (always in lookup
// order, with the one map from a row to its lookup), the shown table and its current record, the
// status bar's "Receive" text, the RF Reading text and the refresh timer's requests.
#include "dbmanager/tables/convert.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/tables/recordset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbm {

// The refresh timer as the work area and the request handler set it (the window maps it onto the
// main window's timer).
struct RefreshTimer {
    int Interval = 0;
    bool Enabled = false;
    bool operator==(const RefreshTimer&) const = default;
};

class WorkArea : public ImportTarget {
public:
    static constexpr int kEarlyRefreshMs = 500;
    static constexpr int kRefreshMs = 5000;
    static constexpr std::size_t kRFReadingTextLimit = 40000;

    int FormLoaded = 0;
    int page = 0;            // 0 Database, 1 RF Reading
    RefreshTimer timer;
    std::string receiveText; // the status bar's "Receive" panel
    std::string rfReadingText; // the lines received, as shown (UTF-8)
    std::size_t rfReadingChars = 0; // its length in characters, which the limit counts
    // How often rfReadingText was emptied: a view that shows it adds what came since it last
    // looked, and starts again from empty when this moved.
    std::uint64_t rfReadingEmptied = 0;
    long long progressMax = 0, progressValue = 0;
    DisplayFont dataFont;    // the data control's font: the system language's once the database is ready

    void Form_Load();
    void Form_Unload();

    // The table list.
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int lookupOfRow(int row) const;   // 0 when no such row
    int rowOfLookup(int lookup) const; // -1 when the lookup has no row
    std::string rowText(int row) const;
    int selectedRow() const { return selected_; }
    // Selects a row and shows its lookup's table (-1: none).
    void selectRow(int row);

    // Rows for the lookups whose tables the database holds, in lookup order.
    void DatabaseConnection();
    // Rows for lookups 1 to AtfLookupCount, in order.
    void InitialRFManagerComponents();
    // After the import of lookup k: its row at its lookup's place, selected alone.
    void EnableRFManagerComponents(int k) override;
    void SetProgressMax(long long max) override { progressMax = max; }
    void SetProgress(long long value) override { progressValue = value; }

    // Reads the shown table again (its count; the grid reads the rows it shows) and keeps the
    // current position; nothing when the database shows that nothing was written since.
    void RefreshDataBase();
    // The refresh timer fired.
    void TimerTick();
    // Page switch; the timer is off while the RF Reading page shows.
    void showPage(int p);
    // Asks for a refresh half a second from now.
    void requestEarlyRefresh() { timer = {kEarlyRefreshMs, true}; }
    void stopTimer() { timer.Enabled = false; }

    // Shows lookup k's table (found through the lookup, not a row): Database page, its row selected
    // when it has one. Throws DbError when the table cannot be read.
    Recordset& showLookup(int k);
    Recordset* shown() { return shown_.get(); }
    int shownLookup() const { return shownLookup_; }
    // Forgets the shown recordset (after a lost connection). The work area is its one owner:
    // `releasingShown` runs first, so that a view reading it lets go of it before it is freed.
    void dropShown();
    std::function<void()> releasingShown;

    // Appends an RF Reading line; the text is emptied before it would pass 40,000 characters
    // (characters, not UTF-8 bytes: a box of Japanese lines holds as many as one of ASCII).
    void appendRFReading(std::string_view line);
    void clearRFReading();

private:
    void insertRow(int lookup);
    // Tells (in the status bar's notice, and Error.lst) which columns the shown table lacks whenever
    // that changes, and that it is whole again.
    void tellMissingColumns();
    std::vector<int> rows_; // lookup number of each row
    int selected_ = -1;
    std::unique_ptr<Recordset> shown_;
    int shownLookup_ = 0;
    std::string toldTable_;                // the table toldMissing_ is of
    std::vector<std::string> toldMissing_;
};

// The notice's text for the columns `rs` lacks (UTF-8); empty when it lacks none.
std::string MissingColumnsText(const Recordset& rs);

// The one work area.
WorkArea& frmRFManager();

} // namespace dbm
