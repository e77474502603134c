// Browse-data events: the table menu with record counts, and the paging, edit and two-step delete
// of the data table screen and of each lookup table screen. Built in memory, written in one piece.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "generator/code.h"
#include "generator/project.h"
#include "generator/text.h"
#include "generator/writers.h"

namespace generator {
namespace {

// Turns the browse screens' widget names into event script, gathered in one Code buffer. A
// TableScreen holds the names of one screen, Groups turns them into short statement groups, and
// main_handler and commit_handler arrange those groups under the events. The emitted handlers
// share script variables: iBrsFlag is the state (0 normal, 1 edit, 2 and 3 the delete questions),
// TmpCount the 1-based record position and SiTemp the record count. The menu handler emits
// Db.brs_start before it jumps to a table screen, whose deactivation emits Db.brs_end.
std::string num(int64_t n) { return int_to_text(n); }
std::string quote(const std::string& text) { return "\"" + escape_text(kit_text(text)) + "\""; }

// The quotes belong to the text because Groups::prompt pastes it into the script as an argument.
// The four prompts stand for iBrsFlag 0 to 3 in this order, so a change of state goes together
// with a change of prompt.
constexpr const char* kNormal = "\"  Fa: Edit   Fd: Del\"";
constexpr const char* kEditing = "\"ESC: Cancel  Enter: OK\"";
constexpr const char* kDelOnce = "\"Del data? Fa>Yes Fd>No\"";
constexpr const char* kDelTwice = "\"You sure? Fa>Yes Fd>No\"";

// One table screen: the data table screen, or lookup table screen n with its N fields.
struct TableScreen {
    // Widget names pasted unchanged into the script. position, count and prompt are variable
    // labels, top and bottom are overlays that need their own refresh after a label on them
    // changes.
    std::string screen, main, position, count, prompt, top, bottom;
    bool lookup = false;
    int fields = 1;
    int number = 0;   // n of a lookup table screen

    // k counts from 1. The data table screen has a single input, so k is ignored there.
    std::string input(int k) const {
        return lookup ? "pInput" + num(k) + "LookupTable" + num(number) : std::string("pInput3DataTable");
    }
    // The script variable that holds field k after a fetch. The names must match those that
    // fetch_statements writes, or show() would display a variable that was not filled.
    std::string value(int k) const { return lookup ? "Srs" + num(k) : std::string("Srs"); }
};

TableScreen data_table() {
    return {"pDataTable", "pMainDataTable", "pVarLbl1DataTable", "pVarLbl2DataTable", "pVarLbl3DataTable",
            "pOLTopDataTable", "pOLBtmDataTable", false, 1, 0};
}

// l is the zero-based index into Lookups, while widget names and number count from 1: l = 1 gives
// pLookupTable2 and number 2. The field count is capped at kLookupFields so that later loops stay
// inside the Fields array.
TableScreen lookup_table(int l) {
    const std::string n = num(l + 1);
    return {"pLookupTable" + n, "pMainLookupTable" + n, "pVarLblLLookupTable" + n, "pVarLblRLookupTable" + n,
            "pVarLblBLookupTable" + n, "pOLTopLookupTable" + n, "pOLBtmLookupTable" + n, true,
            std::min<int>(kit().Lookups[l].Number_of_Fields, kLookupFields), l + 1};
}

// table counts from 0 and k from 1, hence number - 1 in the callers and k - 1 here.
std::string field_name(int table, int k) { return quote(kit().Lookups[table].Fields[k - 1].FieldName); }

// Seven name and variable pairs per statement, the empty ones written as 0, 0.
std::vector<std::string> fetch_statements(const TableScreen& t) {
    if (!t.lookup) return {"Db.brs_fldval(\"Fld1\", Srs, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);"};
    std::vector<std::string> out;
    std::string s;
    for (int k = 1; k <= t.fields; ++k) {
        const std::string pair = field_name(t.number - 1, k) + ", Srs" + num(k);
        // A statement is started at fields 1 and 8 and carries the length argument once, after its
        // first pair; the other pairs are appended without it.
        if (k == 1 || k == 8) {
            s = "Db.brs_fldval(" + pair + ", 51";
        } else {
            s += ", " + pair;
            if (k == 7) out.push_back(s + ");");
        }
    }
    // Seven fields were already closed inside the loop, so padding would add a stray statement.
    // Otherwise the open statement is filled up to seven pairs: 3 fields get four empty pairs, and
    // 8 fields give one full statement plus a second with Srs8 and six empty pairs.
    if (t.fields != 7) {
        for (int i = 0; i < 7 - t.fields % 7; ++i) s += ", 0, 0";
        out.push_back(s + ");");
    }
    return out;
}

// Five slots per statement: a used one is name, "=", new value; an empty one 0, 0.
std::vector<std::string> update_statements(const TableScreen& t) {
    if (!t.lookup)
        return {"Db.brs_update_info(\"Fld1\", \"=\", Widget.GetCaption(pInput3DataTable), 0, 0, 0, 0, 0, 0, 0, 0);"};
    std::vector<std::string> out;
    std::string s;
    for (int k = 1; k <= t.fields; ++k) {
        const std::string triple = field_name(t.number - 1, k) + ", \"=\", Widget.GetCaption(" + t.input(k) + ")";
        // Fields 1, 6, 11 and so on start a statement and every fifth one closes it, so 7 fields
        // are split into a statement of five and one of two.
        if (k % 5 == 1) {
            s = "Db.brs_update_info(" + triple;
        } else {
            s += ", " + triple;
            if (k % 5 == 0) out.push_back(s + ");");
        }
    }
    if (t.fields % 5 != 0) {
        for (int i = 0; i < 5 - t.fields % 5; ++i) s += ", 0, 0";
        out.push_back(s + ");");
    }
    return out;
}

// The statement groups of a table screen.
class Groups {
public:
    // Both arguments are kept as references, so the buffer and the screen must outlive the Groups
    // object.
    Groups(Code& c, const TableScreen& t) : c_(c), t_(t) {}

    void fetch() {
        for (const std::string& s : fetch_statements(t_)) c_.line(s);
    }
    void show(int k) { c_.line("Widget.SetInputCaption(" + t_.input(k) + ", " + t_.value(k) + ", 0);"); }
    void show() {
        for (int k = 1; k <= t_.fields; ++k) show(k);
    }
    // on is 1 to make the input read-only and 0 to open it for editing.
    void lock(int k, int on) { c_.line("Widget.SetInputReadOnly(" + t_.input(k) + ", " + num(on) + ");"); }
    void lock(int on) {
        for (int k = 1; k <= t_.fields; ++k) lock(k, on);
    }
    void prompt(const char* text) { c_.line("Widget.SetVarLabelCaption(" + t_.prompt + ", " + text + ", 0);"); }
    // STemp is scratch shared with count(), so the number is converted directly before its label
    // is set.
    void position() {
        c_.line("String.long2str(TmpCount, STemp);");
        c_.line("Widget.SetVarLabelCaption(" + t_.position + ", STemp, 0);");
    }
    void count() {
        c_.line("String.long2str(SiTemp, STemp);");
        c_.line("Widget.SetVarLabelCaption(" + t_.count + ", STemp, 0);");
    }
    void refreshMain() { c_.line("Widget.RefreshMainSrn(" + t_.main + ");"); }
    void refreshTop() { c_.line("Widget.RefreshOverlay(" + t_.top + ");"); }
    void refreshBottom() { c_.line("Widget.RefreshOverlay(" + t_.bottom + ");"); }
    void pass() { c_.line("Widget.KeyProcess(" + t_.main + ", evKeyCode);"); }
    void state(int s) { c_.line("iBrsFlag = " + num(s) + ";"); }
    void back() { c_.line("Widget.JumpToScreen(" + t_.screen + ", pBrowseData, 1);"); }

    // Previous (-1) or next (+1) record, wrapping around.
    void page(int direction) {
        if (direction < 0) {
            c_.line("Db.brs_move(\"p\");").open("IF Db.brs_bof() == 0 THEN").line("TmpCount = TmpCount - 1;");
            c_.middle("ELSE").line("Db.brs_move(\"l\");").line("TmpCount = SiTemp;").close("END IF");
        } else {
            c_.line("Db.brs_move(\"n\");").open("IF Db.brs_eof() == 0 THEN").line("TmpCount = TmpCount + 1;");
            c_.middle("ELSE").line("Db.brs_move(\"f\");").line("TmpCount = 1;").close("END IF");
        }
        if (t_.lookup) {
            position();
            fetch();
        } else {
            fetch();
            position();
        }
        show();
        refreshMain();
        refreshTop();
    }
    // Fetching the record again replaces the typed text with the stored values before the inputs
    // are locked, so an abandoned edit leaves no trace on the screen.
    void cancelEdit() {
        fetch();
        for (int k = 1; k <= t_.fields; ++k) {
            show(k);
            lock(k, 1);
        }
        prompt(kNormal);
        if (t_.lookup) c_.line("Widget.GotoFirstInput();");
        refreshMain();
        refreshBottom();
        state(0);
    }
    // Leaves a delete question without touching the record; only the prompt, its overlay and the
    // state change.
    void normalAgain() {
        prompt(kNormal);
        refreshBottom();
        state(0);
    }
    // After the last record is gone there is nothing to show, so the script returns to the menu,
    // and iBrsFlag is set back by the next activation. Otherwise SiTemp is renewed before TmpCount
    // is compared with it: deleting record 5 of 5 gives SiTemp 4 and TmpCount 4 and rewrites the
    // position label, while deleting record 2 of 5 leaves the position at 2.
    void erase() {
        c_.line("Db.brs_delete();").line("System.msgbox(1, 10, \"Data deleted!\");");
        c_.open("IF Db.brs_count() == 0 THEN");
        back();
        c_.middle("ELSE").line("SiTemp = Db.brs_count();");
        c_.open("IF TmpCount > SiTemp THEN").line("TmpCount = SiTemp;");
        position();
        c_.close("END IF");
        count();
        fetch();
        show();
        prompt(kNormal);
        refreshMain();
        refreshTop();
        refreshBottom();
        state(0);
        c_.close("END IF");
    }

private:
    Code& c_;
    const TableScreen& t_;
};

// Opens two levels, BEGIN and SELECT, which end_event closes in reverse order.
void begin_event(Code& c, const std::string& widget) {
    c.line("EVENT " + widget).open("BEGIN").open("SELECT System.event_type() IN");
}
void end_event(Code& c) { c.close("END SELECT").close("END").blank(); }

void main_handler(Code& c, const TableScreen& t) {
    Groups g(c, t);
    begin_event(c, t.main);
    // Activation starts from record 1 with state 0, whatever state the screen was left in.
    c.open("CASE event_activate:").line("ScheduleFlag = 0;").line("SiTemp = Db.brs_count();");
    c.line("String.long2str(SiTemp, STemp);");
    c.line("Widget.SetVarLabelCaption(" + t.position + ", \"1\", 0);");
    c.line("Widget.SetVarLabelCaption(" + t.count + ", STemp, 0);");
    c.line("TmpCount = 1;").line("Db.brs_move(\"f\");");
    g.fetch();
    g.show();
    g.prompt(kNormal);
    g.refreshMain();
    g.refreshTop();
    g.refreshBottom();
    g.state(0);
    c.brk();
    c.open("CASE event_deactivate:").line("Db.brs_end();").brk();

    c.open("CASE event_keycode:").line("System.get_event_data(evKeyCode, 16);").open("SELECT evKeyCode.scancode IN");
    // One key: its four state branches in state order.
    const auto key = [&](const char* name, auto normal, auto edit, auto once, auto twice) {
        c.open(std::string("CASE ") + name + ":").open("SELECT iBrsFlag IN");
        c.open("CASE 0:    //Normal");
        normal();
        c.brk().open("CASE 1:    //Edit");
        edit();
        c.brk().open("CASE 2:    //1st step of Del");
        once();
        c.brk().open("CASE 3:    //2nd step of Del");
        twice();
        c.brk().close("END SELECT").brk();
    };
    const auto pass = [&] { g.pass(); };
    const auto normalAgain = [&] { g.normalAgain(); };
    const auto previous = [&] { g.page(-1); };
    const auto next = [&] { g.page(1); };
    // Esc leaves the screen in state 0 only; in edit it restores the record, and in a delete
    // question it counts as no.
    key("key_esc", [&] { g.back(); }, [&] { g.cancelEdit(); }, normalAgain, normalAgain);
    key("key_left", previous, pass, pass, pass);
    key("key_up", previous, pass, pass, pass);
    key("key_down", next, pass, pass, pass);
    key("key_right", next, pass, pass, pass);
    // F1 means edit in state 0 and yes in the delete questions: state 2 leads to 3, and state 3
    // deletes. While editing, the key goes to the widget.
    key(
        "key_f1",
        [&] {
            g.lock(0);
            g.prompt(kEditing);
            g.refreshBottom();
            g.state(1);
        },
        pass,
        [&] {
            g.prompt(kDelTwice);
            g.refreshBottom();
            g.state(3);
        },
        [&] { g.erase(); });
    // F4 asks the first delete question in state 0 and answers no in states 2 and 3.
    key(
        "key_f4",
        [&] {
            g.prompt(kDelOnce);
            g.refreshBottom();
            g.state(2);
        },
        pass, normalAgain, normalAgain);
    c.open("CASE DEFAULT:");
    g.pass();
    // This arm ends without BREAK, so its level has to be taken back by hand before END SELECT.
    c.dedent().close("END SELECT");
    c.brk();
    c.open("CASE event_irda_trans_begin:").line("Widget.JumpToScreen(" + t.screen + ", pIrDAZerva, 1);").brk();
    end_event(c);
}

void commit_handler(Code& c, const TableScreen& t) {
    Groups g(c, t);
    // The handler hangs on the last input, so Enter there stores the whole record, and the arm for
    // state 1 keeps it from doing so outside an edit.
    begin_event(c, t.input(t.fields));
    c.open("CASE event_input_enter:").open("SELECT iBrsFlag IN");
    c.open(t.lookup ? "CASE 1:" : "CASE 1:    //Edit").line("Db.brs_start_update();");
    for (const std::string& s : update_statements(t)) c.line(s);
    if (t.lookup) {
        // For a lookup table the result of the update becomes the new position, so the position
        // label and the top overlay are renewed as well.
        c.line("TmpCount = Db.brs_update(0);");
        g.position();
        g.lock(1);
        g.prompt(kNormal);
        c.line("Widget.GotoFirstInput();");
        g.refreshTop();
    } else {
        c.line("Db.brs_update(0);");
        g.lock(1);
        g.prompt(kNormal);
    }
    g.refreshBottom();
    g.state(0);
    c.brk().close("END SELECT").brk();
    end_event(c);
}

struct Entry {
    int item;
    int code;
    std::string db, table, caption;
};
// Codes above 10 are lookup tables in the database after the output one: with DbIndex 1, code 12
// gives Db2, Tbl2 and the name of Lookups[1]. Codes 1 to 10 are data tables, named after form c -
// 1 when each form has its own table.
Entry entry(int item, int c) {
    const KitProject& k = kit();
    if (c > 10)
        return {item, c, "Db" + num(int64_t(k.DbIndex) + 1), "Tbl" + num(c - 10),
                escape_text(kit_text(k.Lookups[(c - 11) % kLookups].TableName))};
    std::string caption = "Data Table";
    if (k.Setting.W_Save_into_Different_Table != 0 && c >= 1) caption = escape_text(kit_text(k.Forms[c - 1].FormName)) + " Data";
    return {item, c, "Db" + num(k.DbIndex), "DT" + num(c), caption};
}

// The item number is kept even when a code outside 1 to 13 is skipped, so it still matches the
// number in the menu item's widget name.
std::vector<Entry> entries() {
    const KitProject& k = kit();
    std::vector<Entry> out;
    const int n = std::clamp<int>(k.TableItemCount, 0, 13);
    for (int i = 1; i <= n; ++i) {
        const int c = k.TableOfItem[i];
        if (c >= 1 && c <= 13) out.push_back(entry(i, c));
    }
    return out;
}

} // namespace

void write_browse_data_events(const std::filesystem::path& path) {
    OutFile file(path, OutFile::Create);
    if (!file.isOpen()) return;
    const KitProject& k = kit();
    const std::vector<Entry> list = entries();
    Code c;

    begin_event(c, "pMainBrowseData");
    c.open("CASE event_activate:").line("ScheduleFlag = 0;");
    for (const Entry& e : list) {
        const std::string item = e.code <= 10 && k.Setting.W_Save_into_Different_Table == 0 ? std::string("1") : num(e.item);
        c.line("SiTemp = Db.get_tbl_recordcount(\"" + e.db + "\", \"" + e.table + "\");");
        // A negative count leaves the menu caption as it was. Otherwise a count of 12 grows in
        // STemp from "12" to "(12", "(12)" and "Data Table (12)".
        c.open("IF SiTemp >= 0 THEN").line("String.long2str(SiTemp, STemp);");
        c.line("String.combine(STemp, \"(\", STemp);").line("String.combine(STemp, STemp, \")\");");
        c.line("String.combine(STemp, \"" + e.caption + " \", STemp);");
        c.line("Widget.SetMenuItemCaption(pItemBrowseData" + item + ", STemp, 0);").close("END IF");
    }
    c.line("Widget.RefreshMainSrn(pMainBrowseData);").brk();
    c.open("CASE event_keycode:").line("System.get_event_data(evKeyCode, 16);");
    c.open("IF evKeyCode.scancode == key_esc THEN").line("Widget.JumpToScreen(pBrowseData, pUtilities, 1);");
    c.middle("ELSE").line("Widget.KeyProcess(pMainBrowseData, evKeyCode);").close("END IF").brk();
    c.open("CASE event_irda_trans_begin:").line("Widget.JumpToScreen(pBrowseData, pIrDAZerva, 1);").brk();
    end_event(c);

    const TableScreen data = data_table();
    main_handler(c, data);
    commit_handler(c, data);
    for (int l = 0; l < kLookups; ++l) {
        // A lookup table without fields has no input to hang the commit event on, so no handlers
        // are written for it.
        if (k.Lookups[l].Number_of_Fields <= 0) continue;
        const TableScreen t = lookup_table(l);
        main_handler(c, t);
        commit_handler(c, t);
    }

    if (!list.empty()) {
        begin_event(c, "pMenuBrowseData");
        c.open("CASE event_input_enter:").open("SELECT System.event_data() IN");
        for (const Entry& e : list) {
            c.open("CASE pItemBrowseData" + num(e.item) + ":");
            // The jump is made on result 0, when browsing has started; on 16 the user sees a
            // message and stays in the menu.
            c.open("SELECT Db.brs_start(\"" + e.db + "\", \"" + e.table + "\") IN");
            c.open("CASE 16:").line("System.msgbox(1, 10, \"No record!\");").brk();
            c.open("CASE 0:");
            c.line("Widget.JumpToScreen(pBrowseData, " +
                   (e.code <= 10 ? std::string("pDataTable") : "pLookupTable" + num(e.code - 10)) + ", 0);");
            c.brk().close("END SELECT").brk();
        }
        c.close("END SELECT").brk();
        end_event(c);
    }
    file << c.text();
}

} // namespace generator
