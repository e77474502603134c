// Database part: record lengths of the saving forms, the header files, the table files built by
// kelsodbdll.KelsoDb, and the restore and auto-delete lines of the main file.
#include <algorithm>
#include <filesystem>
#include <string>

#include "generator/kelsodb/ikelsodb.h"
#include "generator/project.h"
#include "generator/text.h"
#include "generator/writers.h"
#include "platform/com/ansi.h"

namespace generator {
namespace {

namespace fs = std::filesystem;

// Works out how long a saved record can become, then creates the database headers and table files
// from those lengths. walk_form and walk_menu call each other along the screen links and keep
// their state in the project: Visited flags, RunningLength for the record being collected, and the
// resulting FormRecordLength and MaxRecordLength. write_database_part reads these two, so
// compute_record_lengths has to run first. It drives TableBuilder table by table, gathers the
// restore and auto-delete lines, and writes them to the main file at the end.
int delimiters() { return std::clamp<int>(kit().Startup.Delimiter, 0, kDelimiters); }

// Limits a 64-bit sum to the 32-bit range, so a length too large stops at INT32_MAX and does not
// wrap to a negative number.
int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void walk_menu(int m);

// Counts up to the first code 0, or kCodes when the list is full and has no terminator.
int count_codes(const int16_t* codes) {
    int n = 0;
    while (n < kCodes && codes[n] != 0) ++n;
    return n;
}

// Adds the longest text this form can contribute to RunningLength, closes or carries on the record
// according to Record, then follows Next_Screen. f counts from 0, while Next_Screen counts from 1.
void walk_form(int f) {
    KitProject& k = kit();
    KitForm& form = k.Forms[f];
    const int64_t d = delimiters();
    int64_t len = 0;
    // A form not in use adds no length, but its Record setting and its link are still followed.
    if (k.FormInUse[f]) {
        for (int l = 0; l <= 7 - 2 * form.Font && l < kFormLines; ++l) {
            const KitFormLine& line = form.Lines[l];
            if (k.InputFlag[f][l] != 1) continue;
            if (line.Data_Type == 6) {
                if (line.Lookup == 0) continue;
                len += d;
                if (form.Lookup >= 1 && form.Lookup <= kLookups) {
                    // Lookup counts from 1 and wraps, so 1 and kLookupFields + 1 both give field
                    // 0. The extra addition keeps the index from going negative, since % in C++
                    // takes the sign of the left operand.
                    const int field = ((line.Lookup - 1) % kLookupFields + kLookupFields) % kLookupFields;
                    len += k.Lookups[form.Lookup - 1].Fields[field].Size;
                }
            } else {
                // With 2 prefix codes, 1 suffix code, a one-character delimiter and Max_Len 20
                // this adds 24.
                len += count_codes(line.Prefix) + count_codes(line.Suffix) + d + line.Max_Len;
            }
        }
        // Values 7 to 12 have the same lengths as 1 to 6; they differ in where the stamp is
        // placed, which does not matter here.
        switch (form.DateStamp) {
        case 1: case 2: case 3: case 7: case 8: case 9: len += d + 10; break;
        case 4: case 5: case 6: case 10: case 11: case 12: len += d + 8; break;
        default: break;
        }
        switch (form.TimeStamp) {
        case 1: case 5: len += d + 8; break;
        case 2: case 6: len += d + 5; break;
        case 3: case 7: len += d + 6; break;
        case 4: case 8: len += d + 4; break;
        default: break;
        }
        // Each part was counted with a delimiter, but n parts need n - 1. Two parts of 10 and 5
        // with a one-character delimiter count 17 and become 16. A form that passes its text on
        // (Record 3) keeps the extra one, which separates it from the text of the next screen. The
        // lower limit covers a form without parts.
        if (form.Record != 3) len = std::max<int64_t>(len - d, 0);
    }
    k.RunningLength = clamp32(int64_t(k.RunningLength) + len);
    // Saving forms (0 and 2) end the record and fix its length, 1, 4 and 5 drop what was
    // collected, and 3 leaves RunningLength to grow on the next screen.
    switch (form.Record) {
    case 0:
    case 2:
        form.FormRecordLength = std::max(form.FormRecordLength, k.RunningLength);
        k.MaxRecordLength = std::max(k.MaxRecordLength, form.FormRecordLength);
        k.RunningLength = 0;
        break;
    case 1:
    case 4:
    case 5:
        form.FormRecordLength = 0;
        k.RunningLength = 0;
        break;
    case 3: form.FormRecordLength = 0; break;
    default: break;
    }
    // Set before the link is followed, so that screens pointing back at each other end the
    // recursion.
    form.Visited = true;
    if (form.Next_Screen >= 1 && form.Next_Screen <= 10) {
        if (!k.Forms[form.Next_Screen - 1].Visited) walk_form(form.Next_Screen - 1);
    } else if (form.Next_Screen >= 11 && form.Next_Screen <= 20) {
        if (!k.Menus[form.Next_Screen - 11].Visited) walk_menu(form.Next_Screen - 11);
    }
}

void walk_menu(int m) {
    KitProject& k = kit();
    KitMenu& menu = k.Menus[m];
    const int64_t d = delimiters();
    int64_t add = 0;
    if (menu.W_Menu_Caption == 1 && menu.W_PassDownCaption == 1)
        add = static_cast<int64_t>(menu.Menu_Caption.size()) + d;
    if (menu.W_PassDownSelectedItem == 1) {
        std::size_t longest = 0;
        // The item list ends at its first empty caption. The longest caption is taken because the
        // user may pick that item.
        for (int i = 0; i < kMenuItems && !menu.Items[i].Item_Caption.empty(); ++i)
            longest = std::max(longest, menu.Items[i].Item_Caption.size());
        add += d + static_cast<int64_t>(longest);
    }
    k.RunningLength = clamp32(int64_t(k.RunningLength) + add);
    // What the menu has collected is the starting length for the forms behind its items.
    const int32_t saved = k.RunningLength;
    menu.Visited = true;
    for (const KitMenuItem& item : menu.Items) {
        if (item.Goto_Widget >= 1 && item.Goto_Widget <= 10) {
            if (!k.Forms[item.Goto_Widget - 1].Visited) {
                walk_form(item.Goto_Widget - 1);
                // Walking a form either zeroes the length or leaves its own text in it, so the
                // menu's value is put back. With 12 saved, a saving form of 30 gets 42, and the
                // next item starts from 12 again.
                k.RunningLength = saved;
            }
        } else if (item.Goto_Widget >= 11 && item.Goto_Widget <= 20) {
            if (!k.Menus[item.Goto_Widget - 11].Visited) walk_menu(item.Goto_Widget - 11);
        }
    }
}

// The component and its calls; every refusal is a failure of the run.
class TableBuilder {
public:
    // CoInitialize counts as successful when COM was already initialized on the thread, and that
    // too needs its CoUninitialize. If the component cannot be created, the failure is logged once
    // and the later calls do nothing.
    TableBuilder() {
        initialized_ = SUCCEEDED(CoInitialize(nullptr));
        const HRESULT hr = com::createInstance("kelsodbdll.KelsoDb", IKelsoDb::iid, db_.put());
        if (FAILED(hr)) {
            const std::string why = com::lastError();
            runLog().fail("kelsodbdll.KelsoDb cannot be created" + (why.empty() ? std::string() : ": " + why) +
                          "; no table file is built");
            db_.reset();
        }
    }
    ~TableBuilder() {
        // The component must be released before COM is shut down; left to the member's destructor,
        // the release would come after CoUninitialize.
        db_.reset();
        if (initialized_) CoUninitialize();
    }
    TableBuilder(const TableBuilder&) = delete;
    TableBuilder& operator=(const TableBuilder&) = delete;

    // The name is kept for define_table and for the failure messages. The order of calls for a
    // table is begin_table, add_field per field, define_table, then build_xdb.
    void begin_table(const std::string& table) {
        table_ = table;
        if (db_) check("begin_table", db_->begin_table(), 0);
    }
    void add_field(const std::string& name, int64_t size, bool key) {
        if (!db_) return;
        LONG r = 0;
        // The temporary strings live until the end of the full expression, so their pointers stay
        // valid during the call.
        const HRESULT hr = db_->add_field(ansi(name).get(), ansi("string").get(), ansi(int_to_text(size)).get(),
                                          ansi(key ? "1" : "0").get(), &r);
        check("add_field \"" + name + "\"", hr, r);
    }
    void define_table(const std::string& db, int fields, int key) {
        if (!db_) return;
        check("define_table", db_->define_table(1, ansi(db).get(), ansi(table_).get(), -1, fields, key), 0);
    }
    void build_xdb(const std::string& source, const std::string& delimiters, const fs::path& xdb, LONG capacity) {
        if (!db_) return;
        LONG r = 0;
        const HRESULT hr = db_->build_xdb(com::Bstr(source).get(), ansi(delimiters).get(),
                                          com::Bstr(xdb.string()).get(), capacity, &r);
        check("build_xdb \"" + xdb.string() + "\"", hr, r);
    }

private:
    static com::Bstr ansi(const std::string& s) { return com::Bstr::attach(com::allocAnsi(s)); }
    // Either a failed HRESULT or a negative result is logged as a failure; calls without a result
    // pass 0. The caller goes on with the next step.
    void check(const std::string& call, HRESULT hr, LONG result) {
        if (FAILED(hr) || result < 0)
            runLog().fail("kelsodbdll.KelsoDb refused " + call + " for table " + table_ + " (" +
                          (FAILED(hr) ? "HRESULT " + int_to_text(hr) : "result " + int_to_text(result)) + ")");
    }
    bool initialized_ = false;
    com::Ptr<IKelsoDb> db_;
    std::string table_;
};

// The copies of one table file: the simulator's (when its folder is there) and the work copy.
struct Copies {
    fs::path simulator;   // empty: no simulator folder
    fs::path work;
};

// Trailing slashes are removed because the parent of "/a/app/" would be "/a/app" and not "/a", and
// the simulator folder is looked up beside the application folder. A lone "/" is kept.
fs::path app_folder() {
    std::string app = kit().AppPath;
    while (app.size() > 1 && app.back() == '/') app.pop_back();
    return fs::path(app);
}

// Removes regular files directly inside the folder; subfolders and symbolic links stay, since
// symlink_status does not follow links. Errors are ignored, so a folder that does not exist is
// simply skipped.
void empty_folder(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (fs::symlink_status(it->path(), e).type() == fs::file_type::regular) fs::remove(it->path(), e);
    }
}

std::string restore_line(const std::string& db) { return "Db.restore_db(\"" + db + "\");\r\n"; }
// sep is the text after each comma: with "" the line reads Db.set_auto_del("Db1","DT2",1); and
// with " " it has blanks.
std::string auto_del(const std::string& db, const std::string& table, int v, const char* sep) {
    return "Db.set_auto_del(\"" + db + "\"," + sep + "\"" + table + "\"," + sep + int_to_text(v) + ");\n";
}

} // namespace

void compute_record_lengths() {
    KitProject& k = kit();
    for (KitForm& f : k.Forms) f.Visited = false;
    for (KitMenu& m : k.Menus) m.Visited = false;
    k.RunningLength = 0;
    // Start_From counts from 0, unlike Next_Screen: 12 is Menus[2] here.
    const int start = k.Startup.Start_From;
    if (start >= 0 && start <= 9) walk_form(start);
    else if (start >= 10 && start <= 19) walk_menu(start - 10);
    // A saving form reached by no path (only by Esc) still gets its record.
    for (int f = 0; f < kForms; ++f) {
        const KitForm& form = k.Forms[f];
        if (form.Visited || !k.FormInUse[f] || (form.Record != 0 && form.Record != 2)) continue;
        // An earlier walk may have ended on a pass-down form and left its length behind, which
        // must not be added to this record.
        k.RunningLength = 0;
        walk_form(f);
    }
}

void write_database_part(OutFile& main) {
    KitProject& k = kit();
    const fs::path app = app_folder();
    const fs::path proj = app / "wrk" / "proj", xdb = app / "wrk" / "xdb";
    empty_folder(proj);

    std::error_code ec;
    fs::path simulator = (app.has_parent_path() ? app.parent_path() : fs::path(".")) / "Halverdun Simulator";
    if (!fs::is_directory(simulator, ec)) {
        RunLog::note("no simulator folder \"" + simulator.string() + "\": its table files are not built");
        simulator.clear();
    }
    auto copies = [&](const std::string& table) {
        return Copies{simulator.empty() ? fs::path() : simulator / (table + ".xdb"), xdb / (table + ".xdb")};
    };

    TableBuilder builder;
    // Builds from the table defined last, so define_table has to come first. The work copy is
    // built in either case, the simulator's only when its folder was found.
    auto build = [&](const std::string& table, const std::string& source, const std::string& delims) {
        const Copies c = copies(table);
        if (!c.simulator.empty()) builder.build_xdb(source, delims, c.simulator, 0);
        builder.build_xdb(source, delims, c.work, 400000);
    };

    // The lines are appended below and stay in the project, so those of an earlier run are removed
    // first.
    k.AutoDelOnLines.clear();
    k.AutoDelOffLines.clear();
    std::string collected = "Db.restore_sram();\n";
    const std::string outDb = "Db" + int_to_text(k.DbIndex);
    const std::string lookupDb = "Db" + int_to_text(int64_t(k.DbIndex) + 1);
    // Takes bit 17 of Selection as 0 or 1; the cast to unsigned keeps a negative value from
    // spreading its sign bit through the shift.
    const int autoDel = (static_cast<uint32_t>(k.Setting.Selection) >> 17) & 1;

    // A header file that cannot be written ends the part: its tables would be unknown.
    auto header = [&](const std::string& db, OutFile::Mode mode, const std::string& text) {
        OutFile file(proj / (db + ".hdr"), mode);
        file << text;
        return file.isOpen();
    };

    bool saving = false;
    for (int f = 0; f < kForms; ++f) saving = saving || has_output_table(k, f);

    if (k.Setting.W_Save_into_Different_Table == 1) {
        bool first = true;
        for (int f = 0; f < kForms; ++f) {
            const KitForm& form = k.Forms[f];
            if (!has_output_table(k, f)) continue;
            // The header file is created at the first form that has a table, and later tables are
            // appended, so without such a form no file and no restore line appear.
            if (first) {
                if (!header(outDb, OutFile::Create, outDb + "\r\n[Output Database]")) return;
                collected += restore_line(outDb);
                first = false;
            }
            const std::string table = "DT" + int_to_text(f + 1);
            if (!header(outDb, OutFile::Append, "\r\n" + table + "\r\n[" + kit_text(form.FormName) + " Data]\r\n[]"))
                return;
            builder.begin_table(table);
            builder.add_field("Fld1", form.FormRecordLength, false);
            builder.define_table(outDb, 1, 0);
            build(table, "", "NULL");
            k.AutoDelOnLines += auto_del(outDb, table, 1, "");
            k.AutoDelOffLines += auto_del(outDb, table, 0, "");
            collected += auto_del(outDb, table, autoDel, " ");
        }
    } else if (k.Setting.W_Save_into_Different_Table == 0 && saving) {
        // With no saving form there is no record to hold: like the per-form mode, no output
        // database at all (a field of length 0 would be refused by the builder).
        if (!header(outDb, OutFile::Create, outDb + "\r\n[Output Database]\r\nDT1\r\n[Data Table]\r\n[]")) return;
        builder.begin_table("DT1");
        builder.add_field("Fld1", k.MaxRecordLength, false);
        builder.define_table(outDb, 1, 0);
        build("DT1", "", "NULL");
        collected += restore_line(outDb);
        k.AutoDelOnLines += auto_del(outDb, "DT1", 1, "");
        k.AutoDelOffLines += auto_del(outDb, "DT1", 0, "");
        // Both lists hold just the DT1 line here, so the chosen one can be copied whole.
        collected += autoDel ? k.AutoDelOnLines : k.AutoDelOffLines;
    }

    bool first = true;
    for (int l = 0; l < kLookups; ++l) {
        const KitLookup& lookup = k.Lookups[l];
        if (lookup.Number_of_Fields <= 0) continue;
        if (first) {
            if (!header(lookupDb, OutFile::Create, lookupDb + "\r\n[Lookup Database]")) return;
            collected += restore_line(lookupDb);
            first = false;
        }
        const std::string table = "Tbl" + int_to_text(l + 1);
        if (!header(lookupDb, OutFile::Append, "\r\n" + table + "\r\n[" + kit_text(lookup.TableName) + "]\r\n[]"))
            return;
        const std::string delims = lookup.Delimiter < 1 ? "NULL" : codes_text(lookup.DelimiterASCII, lookup.Delimiter);
        const int fields = std::min<int>(lookup.Number_of_Fields, kLookupFields);
        builder.begin_table(table);
        for (int i = 0; i < fields; ++i)
            builder.add_field(kit_text(lookup.Fields[i].FieldName), lookup.Fields[i].Size, i == lookup.Primary_Key);
        builder.define_table(lookupDb, fields, lookup.Primary_Key);
        build(table, lookup.SourceFilePath, delims);
    }
    collected += "\r\n";
    // Written last, so a header that cannot be opened leaves the main file without a half-finished
    // block.
    main << collected;
}

} // namespace generator
