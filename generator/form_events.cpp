// User form events and the forms' record actions, into UsrFrmEvent.tpk: the main screen block of
// every form in use, then one block per input line. The templates are kept as typed (tabs, blanks
// and the CR LF line ends of the pass down included); names in braces are filled in.
#include <algorithm>
#include <string>

#include "generator/project.h"
#include "generator/template.h"
#include "generator/text.h"
#include "generator/writers.h"

namespace generator {
namespace {

// Fills text templates with the values of one form to write its event script. main_block writes
// the screen's own events and calls input_block for its lines; the last input line carries the
// record action, chosen by write_record_action. The Form object gathers the project values that
// the templates name. The emitted blocks work together through script variables: SSave collects
// the record, STemp and STemp0 are scratch, SsTemp with a line number keeps looked-up or typed
// values, PDF and PDM carry passed-down text, and NoMatchFlag tells later steps how the lookup
// ended.
std::string num(int64_t n) { return int_to_text(n); }
// Remainder that stays in 0 to b - 1 for a negative a too: mod(-1, 8) is 7, where a plain % gives
// -1.
int mod(int a, int b) { return ((a % b) + b) % b; }

// Index of the last line the screen has room for: Font 0 gives 7 and Font 1 gives 5. The clamp
// keeps it a valid index when Font is out of range.
int last_line(const KitForm& form) { return std::clamp(7 - 2 * int(form.Font), 0, kFormLines - 1); }
// Data types whose line is an input widget and therefore has an event block of its own.
bool input_line(const KitFormLine& line) {
    return line.Data_Type == 1 || line.Data_Type == 2 || line.Data_Type == 3 || line.Data_Type == 8;
}

// The jump target of an Esc, Next_Screen or Goto_Widget value; "" when no jump is written.
std::string target(int v) {
    const KitProject& k = kit();
    if (v == 0) return "pMain";
    if (v >= 1 && v <= 10 && k.FormInUse[v - 1]) return "pForm" + num(v);
    if (v >= 11 && v <= 20 && k.MenuInUse[v - 11]) return "pMenu" + num(v - 10);
    return {};
}

// The characters of a prefix or suffix list up to its first code 0, at most ten.
std::string codes(const int16_t* list) {
    std::string out;
    for (int i = 0; i < kCodes && (list[i] & 0xff) != 0; ++i) out += static_cast<char>(list[i] & 0xff);
    return escape_text(out);
}

// What one form's text needs, worked out once.
struct Form {
    // Index of the form from 0; widget and table names use f + 1.
    int f;
    // Refers into the project, so changes there show here, while vars is a copy made at
    // construction.
    const KitForm& form;
    TemplateVars vars;
    int last;
    const KitLookup* table = nullptr;   // the form's lookup table, when Lookup is 1 to 3

    explicit Form(int index) : f(index), form(kit().Forms[index]), last(last_line(kit().Forms[index])) {
        const KitProject& k = kit();
        // Stays null for a Lookup outside the range, and the lookup code tests this pointer before
        // it writes a statement.
        if (form.Lookup >= 1 && form.Lookup <= kLookups) table = &k.Lookups[form.Lookup - 1];
        vars = {{"F", num(f + 1)},
                {"DbIndex", num(k.DbIndex)},
                {"DbIndex+1", num(int64_t(k.DbIndex) + 1)},
                {"T", num(form.Lookup)},
                {"Time_Out", num(k.Barcode.Time_Out)},
                {"delimiter", escape_text(delimiter_text())},
                {"v", num(form.Next_Screen)},
                {"v-10", num(int64_t(form.Next_Screen) - 10)}};
    }
    // `tmpl` filled with the form's values and those of line l (n, l, k, k+1, field of k).
    std::string t(std::string_view tmpl, int l = -1) const {
        TemplateVars all = vars;
        if (l >= 0) {
            all.insert(all.end(), {{"n", num(l + 1)}, {"l", num(l)}, {"k", num(l)}, {"k+1", num(l + 1)}});
            all.emplace_back("field of l", field(l));
            all.emplace_back("field of k", field(l));
        }
        return fill(tmpl, all);
    }
    std::string field(int l) const {
        if (!table) return {};
        // Lookup wraps in the same way as in the record lengths, so a value that also asks for
        // adding or subtracting still names its field.
        const int lookup = form.Lines[l].Lookup;
        return escape_text(kit_text(table->Fields[mod(lookup - 1, kLookupFields)].FieldName));
    }
    // InputFlag holds two extra entries after the line flags: the numbers of the first and the
    // last input line, counted from 1.
    int first() const { return kit().InputFlag[f][8]; }
    int lastInput() const { return kit().InputFlag[f][9]; }
    // Anything outside 1 to 8 means there is no input, and first() - 1 must then not be used as an
    // index.
    bool hasInput() const { return first() >= 1 && first() <= 8; }
    bool scan1() const { return kit().Barcode.Scan_Mode == 1; }
    int noMatch() const { return table ? table->Action_When_No_Match : 0; }
};

// ---- Record actions ----

// The value of record line l, formatted, with its delimiter in front: the save record's spacing
// (`pass` false) or the pass down's.
std::string record_line(const Form& fm, int l, bool firstLine, bool pass) {
    const KitFormLine& line = fm.form.Lines[l];
    std::string widget;
    if (input_line(line)) widget = "pInput{n}Form{F}";
    else if (line.Data_Type == 4) widget = "pLabelForm{F}{n}";
    else if (line.Data_Type == 6) widget = "pVarLabelForm{F}{n}";
    else return {};
    std::string s;
    // The widget name still has its braces when it is joined to the template, and the same fill
    // resolves both.
    if (!pass) s += fm.t("\t\t\t\t\tString.cpy(STemp, Widget.GetCaption(" + widget + "));\n", l);
    else s += fm.t("      String.cpy(STemp,Widget.GetCaption(" + widget + "));\n", l);
    const TemplateVars format = {{"FixDataLength", num(line.FixDataLength)},
                                 {"alignment", num(mod(line.FixDataAlignment, 2))},
                                 {"pad", line.FixDataAlignment <= 1 ? "32" : "48"},
                                 {"prefix", codes(line.Prefix)},
                                 {"suffix", codes(line.Suffix)}};
    // Padding comes before prefix and suffix, so the fixed length covers the data alone. A value
    // 42 with prefix A and suffix Z becomes A42Z, and the delimiter is put in front of that last.
    if (line.W_FixDataLength == 1)
        s += fill(pass ? "          String.format(STemp,{FixDataLength},{alignment},{pad});\r\n"
                       : "\t\t\t\t\tString.format(STemp, {FixDataLength}, {alignment}, {pad});\n",
                  format);
    if (line.Prefix[0] & 0xff)
        s += fill(pass ? "          String.combine(STemp,\"{prefix}\",STemp);\r\n"
                       : "\t\t\t\t\tString.combine(STemp, \"{prefix}\", STemp);\n",
                  format);
    if (line.Suffix[0] & 0xff)
        s += fill(pass ? "          String.combine(STemp,STemp,\"{suffix}\");\r\n"
                       : "\t\t\t\t\tString.combine(STemp, STemp, \"{suffix}\");\n",
                  format);
    if (!firstLine)
        s += fm.t(pass ? "      String.combine(STemp,\"{delimiter}\",STemp);\r\n"
                       : "\t\t\t\t\tString.combine(STemp, \"{delimiter}\", STemp);\n");
    s += pass ? "      String.combine(SSave,SSave,STemp);\r\n" : "\t\t\t\t\tString.combine(SSave, SSave, STemp);\n";
    return s;
}

std::string record_lines(const Form& fm, bool pass) {
    std::string s;
    bool firstLine = true;
    for (int l = 0; l <= fm.last; ++l) {
        if (kit().InputFlag[fm.f][l] != 1) continue;
        const std::string line = record_line(fm, l, firstLine, pass);
        // A flagged line without text leaves firstLine set, so the record does not begin with a
        // delimiter.
        if (line.empty()) continue;
        s += line;
        firstLine = false;
    }
    return s;
}

// The date and time stamps, in front of the fields or behind them.
std::string stamps(const Form& fm, bool pass) {
    const int date = fm.form.DateStamp, time = fm.form.TimeStamp;
    // Folds the value for the front position onto the same format as the one behind: date 9
    // becomes 2 + 1 = 3, time 6 becomes 1 + 1 = 2. Lower values stay as they are.
    const TemplateVars v = {{"date format", num(date % 7 + date / 7)},
                            {"time format", num(time % 5 + time / 5)},
                            {"delimiter", escape_text(delimiter_text())}};
    std::string s;
    if (!pass) {
        if (date != 0) s += fill("\t\t\t\t\tSystem.get_date(STemp, {date format});\n", v);
        if (time != 0) s += fill("\t\t\t\t\tSystem.get_time(STemp0, {time format});\n", v);
        if (date >= 7) {
            // When both stamps go in front they are joined first, so the record reads date, time,
            // fields.
            if (time >= 5)
                s += fill("\t\t\t\t\tString.combine(STemp, STemp, \"{delimiter}\");\n\t\t\t\t\tString.combine(STemp, STemp, STemp0);\n", v);
            s += fill("\t\t\t\t\tString.combine(STemp, STemp, \"{delimiter}\");\n\t\t\t\t\tString.combine(SSave, STemp, SSave);\n", v);
        } else if (time >= 5) {
            s += fill("\t\t\t\t\tString.combine(STemp0, STemp0, \"{delimiter}\");\n\t\t\t\t\tString.combine(SSave, STemp0, SSave);\n", v);
        }
        if (date >= 1 && date <= 6)
            s += fill("\t\t\t\t\tString.combine(SSave, SSave, \"{delimiter}\");\n\t\t\t\t\tString.combine(SSave, SSave, STemp);\n", v);
        if (time >= 1 && time <= 4)
            s += fill("\t\t\t\t\tString.combine(SSave, SSave, \"{delimiter}\");\n\t\t\t\t\tString.combine(SSave, SSave, STemp0);\n", v);
    } else {
        if (date != 0) s += fill("      System.get_date(STemp,{date format});\r\n", v);
        if (time != 0) s += fill("      System.get_time(STemp0,{time format});\r\n", v);
        if (date >= 7) {
            if (time >= 5)
                s += fill("      String.combine(STemp,STemp,\"{delimiter}\");\r\n      String.combine(STemp,STemp,STemp0);\r\n", v);
            s += fill("      String.combine(STemp,STemp,\"{delimiter}\");\r\n      String.combine(SSave,STemp,SSave);\r\n", v);
        } else if (time >= 5) {
            s += fill("      String.combine(STemp0,STemp0,\"{delimiter}\");\r\n      String.combine(SSave,STemp0,SSave);\r\n", v);
        }
        if (date >= 1 && date <= 6)
            s += fill("      String.combine(SSave,SSave,\"{delimiter}\");\r\n      String.combine(SSave,SSave,STemp);\r\n", v);
        if (time >= 1 && time <= 4)
            s += fill("      String.combine(SSave,SSave,\"{delimiter}\");\r\n      String.combine(SSave,SSave,STemp0);\r\n", v);
    }
    return s;
}

// The form's pass-down text handed on to its next screen: only to a screen in use, whose
// variable the main file declares.
std::string hand_on(const Form& fm, std::string_view toForm, std::string_view toMenu) {
    const int v = fm.form.Next_Screen;
    const std::string to = target(v);
    if (v >= 1 && v <= 10 && !to.empty()) return fm.t(toForm);
    if (v >= 11 && v <= 20 && !to.empty()) return fm.t(toMenu);
    return {};
}

// Writes the block that builds SSave and inserts it as a new record. Everything after the first
// statement stands inside the two IFs, so a database or table that cannot be selected leaves the
// record unsaved and hands nothing on.
std::string save_record(const Form& fm) {
    const KitProject& k = kit();
    std::string s = fm.t("\t\t\tString.cpy(SSave, \"\");\n\t\t\tIF Db.set_current_db(\"Db{DbIndex}\") == 0 THEN\n");
    // The table name has to match the one the database part creates: DT with the form number when
    // each form has its own table, otherwise DT1.
    s += fm.t(k.Setting.W_Save_into_Different_Table == 1 ? "\t\t\t\tIF Db.set_current_tbl(\"DT{F}\") == 0 THEN\n"
                                                         : "\t\t\t\tIF Db.set_current_tbl(\"DT1\") == 0 THEN\n");
    s += "\t\t\t\t\tDb.start(\"i\");\n";
    s += record_lines(fm, false);
    s += stamps(fm, false);
    // Delimiter and passed-down text are both put in front, so the delimiter goes first. This
    // comes after the stamps, which places the passed-down text ahead of a leading stamp.
    s += fm.t("\t\t\t\t\tIF String.compare(PDF{F},\"\") == 0 THEN\n"
              "\t\t\t            String.combine(SSave, \"{delimiter}\", SSave);\n"
              "\t\t\t\t        String.combine(SSave, PDF{F}, SSave);\n"
              "\t\t\t\t\tEND IF\n"
              "\t\t\t        Db.new_record_info(\"Fld1\", SSave, 0, 0, 0, 0, 0, 0);\n");
    s += fill("\t\t            SELECT Db.do_record_insert() IN\n"
              "\t\t\t            CASE 0:\n"
              "\t\t\t\t\t\t\tIF RecordPromptFlag == 0 THEN\n"
              "\t\t\t\t                Widget.Message(10, \"Record saved\");\n"
              "\t\t\t\t            END IF\n"
              "\t\t\t\t            BREAK;\n"
              "\t\t\t            CASE DEFAULT:\n"
              "\t\t\t\t\t\t\tWidget.Message(10, \"{save-failure message}\");\n"
              "\t\t\t\t            BREAK;\n"
              "\t\t\t        END SELECT\n",
              {{"save-failure message", escape_text(kit_text(k.Startup.PromptsMessages[9][5]))}});
    // A saving form hands on the text it received, not the record it built; pass_down hands on
    // SSave.
    s += hand_on(fm, "\t\t\t\t\tString.cpy(PDF{v}, PDF{F});\n", "\t\t\t\t\tString.cpy(PDM{v-10}, PDF{F});\n");
    // Record counters on the screen are renewed after the insert, while the output table is still
    // the current one, so the new record is counted.
    for (int l = 0; l <= fm.last; ++l)
        if (fm.form.Lines[l].Data_Type == 9)
            s += fm.t("\t\t\t\t\tString.long2str(Db.get_currtbl_recordcount(), SsScanCount);\n"
                      "\t\t\t\t\tWidget.SetVarLabelCaption(pVarLabelForm{F}{k+1}, SsScanCount, 0);\n",
                      l);
    s += "\t\t\t\tEND IF\n\t\t\tEND IF\n";
    return s;
}

// Writes the update of the matched lookup record. It needs a lookup table and a first input bound
// to a field, because that input's block does the search. hasInput() is tested before first() - 1
// is used as an index.
std::string update_lookup(const Form& fm) {
    if (!fm.table || !fm.hasInput() || fm.form.Lines[fm.first() - 1].Lookup <= 0) return {};
    std::string s = "\t\t\tIF NoMatchFlag == 0 THEN\n\t\t\t\tDb.brs_start_update();\n";
    for (int l = 0; l <= fm.last; ++l) {
        const KitFormLine& line = fm.form.Lines[l];
        // A line without a lookup field has nowhere to go.
        if (!input_line(line) || line.Lookup <= 0) continue;
        s += fm.t("\t\t\t\tString.cpy(STemp, Widget.GetCaption(pInput{k+1}Form{F}));\n", l);
        // Lookup 9 to 16 adds the typed number to the stored one kept in SsTemp, and 17 to 24
        // subtracts it. With 10 stored and 3 typed, the field becomes 13 or 7; other values
        // replace the field.
        if (line.Lookup >= 9 && line.Lookup <= 16) s += fm.t("\t\t\t\tString.math(SsTemp{k}, \"+\", STemp, STemp);\n", l);
        if (line.Lookup >= 17 && line.Lookup <= 24) s += fm.t("\t\t\t\tString.math(SsTemp{k}, \"-\", STemp, STemp);\n", l);
        s += fm.t("\t\t\t\tDb.brs_update_info(\"{field of k}\", \"=\", STemp, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);\n", l);
    }
    s += "\t\t\t\tIF Db.brs_update(1) == -30 THEN\n\t\t\t\t\tWidget.Message(10, \"Record truncated\");\n\t\t\t\tEND IF\n\t\t\tEND IF\n";
    return s;
}

// Collects the same parts as a saved record but hands the result to the next screen's variable
// without a database insert.
std::string pass_down(const Form& fm) {
    std::string s = "      String.cpy(SSave,\"\");\n";
    s += record_lines(fm, true);
    s += stamps(fm, true);
    s += fm.t("      IF String.compare(PDF{F},\"\")==0 THEN\n"
              "        String.combine(SSave,\"{delimiter}\",SSave);\n"
              "        String.combine(SSave,PDF{F},SSave);\n"
              "      END IF\n");
    s += hand_on(fm, "\t\t\tString.cpy(PDF{v}, SSave);\n", "\t\t\tString.cpy(PDM{v-10}, SSave);\n");
    s += "\n";
    return s;
}

std::string screen_print() { return "      System.lcd_screen_print();\n"; }

// ---- Input lines ----

std::string lookup_block(const Form& fm, int l) {
    std::string s = fm.t("      String.cpy(SSelect, SInput);\n"
                         "      SELECT Db.brs_lookup(\"Db{DbIndex+1}\", \"Tbl{T}\", \"{field of l}\", SInput) IN\n"
                         "        CASE 0:\n",
                         l);
    for (int k = l + 1; k <= fm.last; ++k) {
        const KitFormLine& line = fm.form.Lines[k];
        if (line.Lookup <= 0) continue;
        // An input also keeps the fetched value in SsTemp, because the user may type over it and
        // update_lookup needs the stored number for its sum. A label cannot be edited, so it needs
        // no copy.
        if (input_line(line))
            s += fm.t("          Db.brs_fldval(\"{field of k}\", Srs, 256, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);\n"
                      "          Widget.SetInputCaption(pInput{k+1}Form{F}, Srs, 0);\n"
                      "          String.cpy(SsTemp{k}, Srs);\n",
                      k);
        else if (line.Data_Type == 6)
            s += fm.t("          Db.brs_fldval(\"{field of k}\", Srs, 256, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);\n"
                      "          Widget.SetVarLabelCaption(pVarLabelForm{F}{k+1}, Srs, 0);\n",
                      k);
    }
    s += "          NoMatchFlag = 0;\n          BREAK;\n        CASE -1:\n        CASE -3:\n";
    for (int k = l + 1; k <= fm.last; ++k) {
        const KitFormLine& line = fm.form.Lines[k];
        // Inputs are cleared even without a lookup field, labels only when they have one, so no
        // values of an earlier match remain.
        if (input_line(line))
            s += fm.t("          Widget.SetInputCaption(pInput{k+1}Form{F}, \"\", 0);\n          String.cpy(SsTemp{k}, \"0\");\n", k);
        else if (line.Data_Type == 6 && line.Lookup > 0)
            s += fm.t("          Widget.SetVarLabelCaption(pVarLabelForm{F}{k+1}, \"\", 0);\n", k);
    }
    s += "          NoMatchFlag = 1;\n";
    // An odd setting shows the message. Setting 1 shows it and returns to the first input, 2 adds
    // the new entry silently, and 3 shows the message and adds it; the adding is done by the last
    // input's block.
    if (fm.noMatch() % 2 != 0)
        s += fill("          System.msgbox(3, 10, \"{no-match message}\");\n",
                  {{"no-match message", escape_text(kit_text(kit().Startup.PromptsMessages[9][4]))}});
    if (fm.noMatch() == 1) s += "          Widget.GotoFirstInput();\n";
    s += fm.t("          BREAK;\n      END SELECT\n      Widget.RefreshMainSrn(pMainForm{F});\n");
    return s;
}

std::string input_block(const Form& fm, int l) {
    const KitFormLine& line = fm.form.Lines[l];
    if (!input_line(line)) return {};
    // With a single input line both are true, and its block then searches and records in one go.
    const bool first = l + 1 == fm.first(), last = l + 1 == fm.lastInput();
    std::string s = fm.t("EVENT pInput{n}Form{F}\nBEGIN\n  SELECT System.event_type() IN\n    CASE event_input_enter:\n", l);
    // Moving down from the first input runs the same arm as Enter, so the search is not skipped.
    // The last input has no such case, since moving away from it must not store a record.
    if (first && !last) s += "    CASE event_input_down:\n";
    s += "      System.event_data();\n      Widget.GetInputCaptionEntered(SInput);\n";
    if (first) {
        s += fm.t("      String.cpy(SsTemp{l}, SInput);\n", l);
        if (fm.table && line.Lookup > 0) s += lookup_block(fm, l);
    }
    // With one input the record action would follow the failed search in the same arm. Under
    // setting 1 the script leaves before it and sets the flag back for the next try.
    if (first && last && fm.table && fm.noMatch() == 1) {
        s += "      IF NoMatchFlag == 1 THEN\n        NoMatchFlag = -1;\n";
        if (fm.scan1()) s += "        System.scan(2);\n";
        s += "        BREAK;\n      END IF\n";
    }
    if (last) {
        // The record action comes before NoMatchFlag is set back to -1, because the lookup update
        // inside it and the insert below both test the flag.
        s += write_record_action(fm.f);
        // After a failed search the typed values become a new lookup record. The lookup database
        // is selected first, since a saving record action has switched to the output database.
        if (fm.table && fm.noMatch() >= 2) {
            s += fm.t("      IF NoMatchFlag == 1 THEN\n        Db.set_current_db(\"Db{DbIndex+1}\");\n"
                      "        Db.set_current_tbl(\"Tbl{T}\");\n        Db.start(\"i\");\n");
            for (int k = 0; k <= fm.last; ++k) {
                const KitFormLine& other = fm.form.Lines[k];
                // A line without a lookup field has no field to add its value to.
                if (!input_line(other) || other.Lookup <= 0) continue;
                s += fm.t("        String.cpy(STemp, Widget.GetCaption(pInput{k+1}Form{F}));\n"
                          "        Db.new_record_info(\"{field of k}\", STemp, 0, 0, 0, 0, 0, 0);\n",
                          k);
            }
            s += "        Db.do_record_insert();\n      END IF\n";
        }
        s += "\t\t\tNoMatchFlag = -1;\n";
        // The jump comes last, after the data is stored. Without a valid target the form stays on
        // the screen.
        const std::string to = target(fm.form.Next_Screen);
        if (!to.empty()) s += fm.t("\t\t\tWidget.JumpToScreen(pForm{F}, " + to + ", 1);\n");
    } else {
        // An input before the last one redraws the form and, in scan mode 1, starts the next scan.
        s += fm.t("      Widget.RefreshMainSrn(pMainForm{F});\n");
        if (fm.scan1()) s += "      System.scan(2);\n";
    }
    s += "      BREAK;\n  END SELECT\nEND\n";
    return s;
}

// Writes the screen's block and then its input blocks. Activation clears lookup labels, shows the
// record count on type 9 lines and the passed-down text on type 10 lines before the screen is
// redrawn.
std::string main_block(const Form& fm) {
    const KitProject& k = kit();
    std::string s = fm.t("/***** Form {F}*****/\nEVENT pMainForm{F}\nBEGIN\n  SELECT System.event_type() IN\n"
                         "    CASE event_activate:\n      ScheduleFlag = 0;\n");
    for (int l = 0; l <= fm.last; ++l) {
        switch (fm.form.Lines[l].Data_Type) {
        case 6: s += fm.t("      Widget.SetVarLabelCaption(pVarLabelForm{F}{n}, \"\", 0);\n", l); break;
        case 9:
            s += fm.t("      Db.set_current_db(\"Db{DbIndex}\");\n");
            s += fm.t(k.Setting.W_Save_into_Different_Table == 1 ? "      Db.set_current_tbl(\"DT{F}\");\n"
                                                                 : "      Db.set_current_tbl(\"DT1\");\n");
            s += fm.t("      String.long2str(Db.get_currtbl_recordcount(), SsScanCount);\n"
                      "      Widget.SetVarLabelCaption(pVarLabelForm{F}{n}, SsScanCount, 0);\n",
                      l);
            break;
        case 10: s += fm.t("      Widget.SetVarLabelCaption(pVarLabelForm{F}{n}, PDF{F}, 0);\n", l); break;
        default: break;
        }
    }
    s += fm.t("      Widget.RefreshMainSrn(pMainForm{F});\n");
    if (fm.scan1()) s += "      System.scan(2);\n";
    s += "      BREAK;\n";
    // Without an input line there is nothing to receive a barcode, so the scan event is left out.
    if (fm.hasInput()) {
        s += "    CASE event_scan:\n      decode_succ = System.event_data();\n      IF decode_succ == scan_success THEN\n"
             "        Widget.AppendBarcode(1);\n";
        if (k.Barcode.Scan_Mode == 0) s += fm.t("        System.delay_second({Time_Out});\n");
        s += "      END IF\n";
        // In scan mode 1 a failed decode starts the scan again, so the user need not trigger it.
        if (fm.scan1()) s += "      IF decode_succ == scan_fail THEN\n        System.scan(2);\n      END IF\n";
        s += "      BREAK;\n";
    }
    s += "    CASE event_keycode:\n      System.get_event_data(evKeyCode, 16);\n      SELECT evKeyCode.scancode IN\n"
         "        CASE key_esc:\n";
    if (fm.scan1()) s += "          System.close_microq();\n";
    // When the Esc target is a screen not in use, the key's arm is still written but contains no
    // jump.
    const std::string esc = target(fm.form.Esc);
    if (!esc.empty()) s += fm.t("\t\t\t\t\tWidget.JumpToScreen(pForm{F}, " + esc + ", 1);\n");
    s += fm.t("          BREAK;\n        CASE DEFAULT:\n          Widget.KeyProcess(pMainForm{F}, evKeyCode);\n"
              "          BREAK;\n      END SELECT\n      BREAK;\n    CASE event_irda_trans_begin:\n"
              "      Widget.JumpToScreen(pForm{F}, pIrDAZerva, 1);\n      BREAK;\n  END SELECT\nEND\n");
    // Only the lines that the form's screen has: an input beyond them was never created.
    for (int l = 0; l <= fm.last; ++l) s += input_block(fm, l);
    return s;
}

} // namespace

// The functions from here on are called with a form index. Form's constructor indexes the project
// without a check, so f must lie in 0 to kForms - 1.
std::string write_save_record(int f) { return save_record(Form(f)); }
std::string write_update_lookup(int f) { return update_lookup(Form(f)); }
std::string write_pass_down(int f) { return pass_down(Form(f)); }
std::string write_screen_print(int) { return screen_print(); }

// Chooses the script by Record: 0 saves, 1 updates the lookup record, 2 does both with the update
// first, 3 passes the text on, and 5 prints the screen. Other values give no text, so the last
// input then just resets the flag and jumps.
std::string write_record_action(int f) {
    switch (kit().Forms[f].Record) {
    case 0: return write_save_record(f);
    case 1: return write_update_lookup(f);
    case 2: return write_update_lookup(f) + write_save_record(f);
    case 3: return write_pass_down(f);
    case 5: return write_screen_print(f);
    default: return {};
    }
}

std::string write_input_events(int f, int l) {
    // Checked before Form is built, since its constructor reads the form and would index past the
    // array.
    if (f < 0 || f >= kForms || l < 0 || l >= kFormLines) return {};
    const Form fm(f);
    return l <= fm.last ? input_block(fm, l) : std::string();
}

void write_user_form_events(const std::filesystem::path& path, bool append, int f) {
    OutFile file(path, append ? OutFile::Append : OutFile::Create);
    // The file is opened before the form is checked, so a form not in use gets no text but its
    // file is still opened in the requested mode.
    if (!file.isOpen() || f < 0 || f >= kForms || !kit().FormInUse[f]) return;
    file << main_block(Form(f));
}

} // namespace generator
