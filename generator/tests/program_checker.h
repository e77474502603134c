/*
 * Checks generated program text line by line, without running it. program_files loads the texts;
 * check_program first collects the declared names from the files marked as declaring, then walks
 * each file with a stack of open blocks and looks up every name it meets. Both passes see a line
 * through code_of, which removes comments and literal contents, and tokens, which splits the rest.
 * Declarations are gathered across all files before any name is checked, so the order of the files
 * does not matter.
 */
#pragma once
// A checker for generated terminal programs: blocks balanced, string literals closed on their
// line, every widget, screen and variable declared, every run-time name a known one. It returns
// one line per problem ("file:line: what"), none for a sound program.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace generator::test {

struct ProgramFile {
    std::string name;
    std::string text;
    bool declares = false;   // the main file and the widgets files
};

namespace checker_detail {

// Calls are matched whole, prefix included. When the generator starts to emit a new run-time call,
// it has to be added here or every program using it is reported.
inline const std::set<std::string>& runtime_calls() {
    static const std::set<std::string> calls = {
        "System.ldfont", "System.msleep", "System.beep", "System.delay_second", "System.msgbox", "System.auth",
        "System.event_type", "System.event_data", "System.get_event_data", "System.get_datetime_short",
        "System.getbatbmpid", "System.run_control_panel", "System.get_datetime_info", "System.setrtc",
        "System.getbatmsg", "System.get_barcode_detail", "System.setbklit", "System.EnableIrDA", "System.DisableIrDA",
        "System.set_beep", "System.set_auto_pwr_timer", "System.get_auto_pwr_timer", "System.version_info",
        "System.set_scan_mode", "System.set_scan_timer", "System.scan", "System.get_irda_info",
        "System.rs232_upload_settings", "System.init_upload_connection", "System.init_download_connection",
        "String.alloc", "String.init", "String.cpy", "String.combine", "String.str2long", "String.compare",
        "Widget.CreateScreen", "Widget.CreateMainScreen", "Widget.CreateOverlay", "Widget.CreateOverlayByRef",
        "Widget.CreateLabel", "Widget.CreateVarLabel", "Widget.CreateMenu", "Widget.AddMenuItem", "Widget.CreateInput",
        "Widget.CreateBitmap", "Widget.SetBarcodeFeature", "Widget.SetErrorMsg", "Widget.Activate",
        "Widget.DisplayScreen", "Widget.JumpToScreen", "Widget.KeyProcess", "Widget.GetCaption",
        "Widget.MoveMenuFocus", "Widget.SetVarLabelCaption", "Widget.SetInputCaption", "Widget.GetInputCaptionEntered",
        "Widget.SetBitmap", "Widget.RefreshOverlay", "Widget.RefreshMainSrn", "Widget.AppendBarcode",
        "Db.restore_sram", "Db.restore_db", "Db.set_auto_del", "Db.save_tbl_by_rs232", "Db.save_tbl_by_ir",
        "Db.save_tbl_by_kbw", "Db.save_tbl_by_irda", "Db.get_tbl_recordcount", "Db.truncate_tbl",
        "Db.get_sram_free_space", "Db.download_tbl_by_ir",
        // Browse-data events.
        "String.long2str", "Widget.SetMenuItemCaption", "Widget.SetInputReadOnly", "Widget.GotoFirstInput",
        "Db.brs_start", "Db.brs_count", "Db.brs_move", "Db.brs_fldval", "Db.brs_end", "Db.brs_bof", "Db.brs_eof",
        "Db.brs_delete", "Db.brs_start_update", "Db.brs_update_info", "Db.brs_update",
        // User form and menu events, record actions.
        "Db.set_current_db", "Db.set_current_tbl", "Db.get_currtbl_recordcount", "Db.brs_lookup", "Db.start",
        "Db.new_record_info", "Db.do_record_insert", "System.close_microq", "System.get_date", "System.get_time",
        "System.lcd_screen_print", "String.format", "String.math", "String.append", "Widget.Message"};
    return calls;
}

// Names the run time provides without a prefix; like declared names, they are matched with case.
inline const std::set<std::string>& runtime_names() {
    static const std::set<std::string> names = {
        "event_activate", "event_deactivate", "event_keycode", "event_input_enter", "event_scan",
        "event_irda_trans_begin", "event_irda_trans_end", "key_esc", "scan_success", "bitmap_battery_full",
        "bitmap_battery_60", "bitmap_battery_30", "bitmap_battery_empty", "datetime_short_len", "event_input_down",
        "key_left", "key_up", "key_down", "key_right", "key_f1", "key_f4", "scan_fail"};
    return names;
}

inline const std::set<std::string>& keywords() {
    static const std::set<std::string> words = {"EVENT", "BEGIN", "END",   "SELECT",  "IN",     "CASE",   "BREAK",
                                                "IF",    "THEN",  "ELSE",  "SCHEDULE", "INTEGER", "STRING", "WIDGET",
                                                "key_code", "DEFAULT"};
    return words;
}

// The line without comments and with every literal's contents taken out; `open` is set when a
// string literal is still open at the end of the line. `inBlock` carries a /* */ comment on.
inline std::string code_of(const std::string& line, bool& inBlock, bool& open) {
    std::string out;
    // open describes this line alone and is reset on each call, while inBlock belongs to the
    // caller and must be passed on from line to line.
    open = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inBlock) {
            if (c == '*' && i + 1 < line.size() && line[i + 1] == '/') inBlock = false, ++i;
            continue;
        }
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            inBlock = true, ++i;
            continue;
        }
        // Literals are skipped as a unit, so a "//" inside one does not start a comment. A
        // backslash skips the character after it, so an escaped quote does not end the literal.
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < line.size() && line[j] != c) j += line[j] == '\\' ? 2 : 1;
            // Also reached when the last quote on the line is escaped. The code before the opening
            // quote is still returned for checking.
            if (j >= line.size()) {
                open = true;
                return out;
            }
            // A double-quoted literal leaves two quote tokens behind. A single-quoted one becomes
            // 0, which tokens() drops like any other number.
            out += c == '"' ? " \"\" " : " 0 ";
            i = j;
            continue;
        }
        out += c;
    }
    return out;
}

struct Token {
    std::string text;
    // True for an identifier, false for a single punctuation character.
    bool name;
};

// Dots stay inside names and numbers are dropped: "System.beep(3);" gives "System.beep", "(", ")"
// and ";".
inline std::vector<Token> tokens(const std::string& code) {
    std::vector<Token> out;
    for (std::size_t i = 0; i < code.size();) {
        // The character functions of <cctype> are undefined for negative values, which a plain
        // char above 127 may be.
        const unsigned char c = static_cast<unsigned char>(code[i]);
        if (std::isalpha(c) || c == '_') {
            std::size_t j = i;
            while (j < code.size() && (std::isalnum(static_cast<unsigned char>(code[j])) || code[j] == '_' || code[j] == '.'))
                ++j;
            out.push_back({code.substr(i, j - i), true});
            i = j;
        } else if (std::isdigit(c)) {
            while (i < code.size() && std::isalnum(static_cast<unsigned char>(code[i]))) ++i;
        } else if (std::isspace(c)) {
            ++i;
        } else {
            out.push_back({std::string(1, code[i]), false});
            ++i;
        }
    }
    return out;
}

} // namespace checker_detail

inline std::vector<std::string> check_program(const std::vector<ProgramFile>& files) {
    using namespace checker_detail;
    std::vector<std::string> problems;
    std::set<std::string> declared;
    // Declarations first, from the files that hold them.
    for (const ProgramFile& f : files) {
        if (!f.declares) continue;
        bool inBlock = false, open = false;
        std::size_t start = 0;
        // The last line needs no newline: end is then the text's size, and start moves one past
        // it, which ends the loop.
        while (start <= f.text.size()) {
            std::size_t end = f.text.find('\n', start);
            if (end == std::string::npos) end = f.text.size();
            const auto t = tokens(code_of(f.text.substr(start, end - start), inBlock, open));
            // Only the second token is taken, so "INTEGER count" declares count; a line declares
            // one name.
            if (t.size() >= 2 && t[0].name && t[1].name &&
                (t[0].text == "WIDGET" || t[0].text == "INTEGER" || t[0].text == "STRING" || t[0].text == "key_code"))
                declared.insert(t[1].text);
            start = end + 1;
        }
    }

    for (const ProgramFile& f : files) {
        std::vector<std::string> stack;   // EVENT/SCHEDULE, BEGIN, SELECT, IF
        // EVENT and SCHEDULE are not pushed on the stack. They set wantBegin, and the next line
        // with code has to be the BEGIN that opens their block.
        bool inBlock = false, open = false, wantBegin = false;
        int number = 0;
        std::size_t start = 0;
        // number is captured by reference, so each message carries the current line; problems
        // found after the loop carry the last one.
        auto problem = [&](const std::string& what) {
            problems.push_back(f.name + ":" + std::to_string(number) + ": " + what);
        };
        while (start < f.text.size()) {
            std::size_t end = f.text.find('\n', start);
            if (end == std::string::npos) end = f.text.size();
            std::string raw = f.text.substr(start, end - start);
            start = end + 1;
            ++number;
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            // Included file names are not program names and would be reported as undeclared.
            if (raw.rfind("#include", 0) == 0) continue;
            const auto t = tokens(code_of(raw, inBlock, open));
            if (open) problem("string literal not closed");
            // Leaving before wantBegin is looked at allows blank and comment lines between EVENT
            // and BEGIN.
            if (t.empty()) continue;
            const std::string& first = t[0].text;
            const std::string second = t.size() > 1 ? t[1].text : "";

            if (wantBegin && first != "BEGIN") problem("BEGIN expected");
            wantBegin = false;
            if (first == "EVENT" || first == "SCHEDULE") {
                if (!stack.empty()) problem(first + " inside a block");
                if (first == "EVENT" && t.size() > 1 && !declared.count(second)) problem("undeclared widget " + second);
                wantBegin = true;
                continue;
            } else if (first == "BEGIN") {
                stack.push_back("BEGIN");
                continue;
            } else if (first == "END" && second == "IF") {
                // "END IF" and "END SELECT" are tested before the bare END, which closes BEGIN. A
                // wrong closer leaves the stack alone: after BEGIN, IF, END the END is reported,
                // and both BEGIN and IF are then reported as not closed.
                if (stack.empty() || stack.back() != "IF") problem("END IF without IF");
                else stack.pop_back();
                continue;
            } else if (first == "END" && second == "SELECT") {
                if (stack.empty() || stack.back() != "SELECT") problem("END SELECT without SELECT");
                else stack.pop_back();
                continue;
            } else if (first == "END") {
                if (stack.empty() || stack.back() != "BEGIN") problem("END without BEGIN");
                else stack.pop_back();
                continue;
            } else if (first == "ELSE") {
                if (stack.empty() || stack.back() != "IF") problem("ELSE without IF");
                continue;
            } else if (first == "IF") {
                // THEN must end the line, so the body starts on the next one. There is no continue
                // here, so the names in the condition are checked below.
                if (t.back().text != "THEN") problem("IF without THEN");
                stack.push_back("IF");
            } else if (first == "SELECT") {
                if (t.back().text != "IN") problem("SELECT without IN");
                stack.push_back("SELECT");
            } else if (first == "CASE") {
                // SELECT has to be the innermost block, so an IF left open in one case is noticed
                // at the next CASE.
                if (stack.empty() || stack.back() != "SELECT") problem("CASE outside SELECT");
            }

            for (std::size_t i = 0; i < t.size(); ++i) {
                if (!t[i].name || keywords().count(t[i].text)) continue;
                // The second token of a declaration is the name being declared. Later tokens, such
                // as an initial value, are still checked.
                if (i == 1 && keywords().count(first) &&
                    (first == "INTEGER" || first == "STRING" || first == "WIDGET" || first == "key_code"))
                    continue;
                const std::string& n = t[i].text;
                const auto dot = n.find('.');
                // A dotted name is either a run-time call, recognised by its four possible
                // prefixes, or a field of a declared name, where scancode is the one field
                // accepted.
                if (dot != std::string::npos) {
                    const std::string head = n.substr(0, dot);
                    if (head == "System" || head == "String" || head == "Widget" || head == "Db") {
                        if (!runtime_calls().count(n)) problem("unknown run-time call " + n);
                    } else if (!declared.count(head)) {
                        problem("undeclared " + head);
                    } else if (n.substr(dot + 1) != "scancode") {
                        problem("unknown field " + n);
                    }
                    continue;
                }
                if (declared.count(n)) continue;
                if (runtime_names().count(n)) continue;
                problem("undeclared " + n);
            }
        }
        if (inBlock) problem("comment not closed");
        if (wantBegin) problem("BEGIN expected");
        // One message for each block still open, outermost first.
        for (const std::string& s : stack) problem(s + " not closed");
    }
    return problems;
}

// The main file and every package file it includes, as MakeTPK left them.
inline std::vector<ProgramFile> program_files(const std::filesystem::path& mainFile) {
    // A file that cannot be opened comes back as empty text, which passes the checks and declares
    // nothing.
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<ProgramFile> files{{mainFile.filename().string(), read(mainFile), true}};
    const std::filesystem::path packages = mainFile.parent_path() / "packages";
    // The list is fixed and not read from the main file's includes, so a new package file has to
    // be added here to be checked.
    for (const char* name : {"UsrFrmWidget", "SysMnuWidget", "UsrMnuWidget", "SysMnuEvent", "BrsDatEvent",
                             "UsrFrmEvent", "UsrMnuEvent"}) {
        const std::string file = std::string(name) + ".tpk";
        // The three names containing "Widget" count as declaring files; the four event files do
        // not, so a variable declared in one of those stays unknown.
        files.push_back({file, read(packages / file), std::string(name).find("Widget") != std::string::npos});
    }
    return files;
}

} // namespace generator::test
