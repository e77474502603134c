// User menu events, into UsrMnuEvent.tpk: the Esc key of every menu in use, and the menu widget's
// items, each jumping to its screen with the menu's pass-down text. Templates kept as typed.
#include <string>

#include "generator/project.h"
#include "generator/template.h"
#include "generator/text.h"
#include "generator/writers.h"

namespace generator {
namespace {

std::string num(int64_t n) { return int_to_text(n); }

// Screen numbers 1 to 10 are forms and 11 to 20 are menus, so 13 tests MenuInUse[2], the menu
// whose screen is pMenu3. Zero and numbers outside both ranges give false; callers handle 0, the
// main screen, beforehand. The flags are those set by write_screen_list.
bool in_use(int v) {
    const KitProject& k = kit();
    return (v >= 1 && v <= 10 && k.FormInUse[v - 1]) || (v >= 11 && v <= 20 && k.MenuInUse[v - 11]);
}

// Builds both event handlers of one menu by filling templates from a shared list of values.
// Captions and the delimiter are escaped because they land inside quoted script strings.
std::string menu_text(int m) {
    const KitMenu& menu = kit().Menus[m];
    const TemplateVars vars = {{"M", num(m + 1)},
                               {"v", num(menu.Esc)},
                               {"v-10", num(int64_t(menu.Esc) - 10)},
                               {"delimiter", escape_text(delimiter_text())},
                               {"caption", escape_text(kit_text(menu.Menu_Caption))}};
    std::string s = fill("/*******Menu {M}**********/\nEVENT pMainMenu{M}\nBEGIN\n  SELECT System.event_type() IN\n"
                         "    CASE event_activate:\n      ScheduleFlag = 0;\n      BREAK;\n    CASE event_keycode:\n"
                         "      System.get_event_data(evKeyCode, 16);\n\t\t\tIF evKeyCode.scancode == key_esc THEN\n",
                         vars);
    // A target that is not in use emits no jump at all, since its screen variable is never
    // declared; Esc then does nothing.
    if (menu.Esc == 0) s += fill("\t\t\t\tWidget.JumpToScreen(pMenu{M}, pMain, 1);\n", vars);
    else if (in_use(menu.Esc) && menu.Esc <= 10) s += fill("\t\t\t\tWidget.JumpToScreen(pMenu{M}, pForm{v}, 1);\n", vars);
    else if (in_use(menu.Esc)) s += fill("\t\t\t\tWidget.JumpToScreen(pMenu{M}, pMenu{v-10}, 1);\n", vars);
    s += fill("      ELSE\n        Widget.KeyProcess(pMainMenu{M}, evKeyCode);\n      END IF\n      BREAK;\n"
              "    CASE event_irda_trans_begin:\n      Widget.JumpToScreen(pMenu{M},pIrDAZerva,1);\n      BREAK;\n"
              "  END SELECT\nEND\n\n",
              vars);
    s += fill("EVENT pMenuMenu{M}\nBEGIN\n\tSELECT System.event_type() IN\n\t\tCASE event_input_enter:\n"
              "\t\t\tSELECT System.event_data() IN\n",
              vars);
    // Stops at the first empty caption, as the loop in write_user_menu_widgets does, so each
    // pItemMenu name used here has a widget declared there.
    for (int i = 0; i < kMenuItems && !menu.Items[i].Item_Caption.empty(); ++i) {
        const KitMenuItem& item = menu.Items[i];
        const int g = item.Goto_Widget;
        TemplateVars iv = vars;
        iv.insert(iv.end(), {{"i+1", num(i + 1)},
                             {"g", num(g)},
                             {"g-10", num(int64_t(g) - 10)},
                             {"item caption", escape_text(kit_text(item.Item_Caption))}});
        s += fill("\t\t\t\tCASE pItemMenu{M}{i+1}:\n", iv);
        if (g == 0) {
            s += fill("\t\t\t\t\tWidget.JumpToScreen(pMenu{M}, pMain, 1);\n", iv);
        } else if (in_use(g)) {
            s += fill("\t\t\t\t\tString.cpy(SSave, PDM{M});\n", iv);
            // The caption is passed down only if it is both shown on the menu and marked for
            // passing.
            const bool caption = menu.W_Menu_Caption == 1 && menu.W_PassDownCaption == 1;
            if (caption)
                s += fill("\t\t\t\t\tIF String.compare(PDM{M}, \"\") == 0 THEN\n\t\t\t\t        String.append(SSave, \"{delimiter}\");\n"
                          "\t\t\t\t\tEND IF\n\t\t\t\t\tString.append(SSave, \"{caption}\");\n",
                          iv);
            if (menu.W_PassDownSelectedItem == 1) {
                // The test on PDM is emitted once per item: before the caption when that is
                // passed, otherwise before the item text. An item that follows a caption always
                // gets a delimiter between them, so caption A and item B add A, delimiter, B.
                if (!caption)
                    s += fill("\t\t\t\t\tIF String.compare(PDM{M}, \"\") == 0 THEN\n"
                              "\t\t\t\t        String.append(SSave, \"{delimiter}\");\n\t\t\t\t\tEND IF\n",
                              iv);
                else
                    s += fill("\t\t\t\t\tString.append(SSave, \"{delimiter}\");\n", iv);
                s += fill("\t\t\t\t\tString.append(SSave, \"{item caption}\");\n", iv);
            }
            // The text goes into the target's own variable before the jump: target 4 fills PDF4
            // and opens pForm4, target 14 fills PDM4 and opens pMenu4.
            if (g <= 10)
                s += fill("\t\t\t\t\tString.cpy(PDF{g}, SSave);\n\t\t\t\t\tWidget.JumpToScreen(pMenu{M}, pForm{g}, 1);\n", iv);
            else
                s += fill("\t\t\t\t\tString.cpy(PDM{g-10}, SSave);\n\t\t\t\t\tWidget.JumpToScreen(pMenu{M}, pMenu{g-10}, 1);\n", iv);
        }
        // Emitted for every item, so one whose target is unused becomes a case that does nothing.
        s += "\t\t\t\t\tBREAK;\n";
    }
    s += "\t\t\tEND SELECT\n\t\t\tBREAK;\n\tEND SELECT\nEND\n\n";
    return s;
}

} // namespace

// The file is opened before the menu is tested, so the call for menu 0 empties it even when that
// menu is unused.
void write_user_menu_events(const std::filesystem::path& path, bool append, int m) {
    OutFile file(path, append ? OutFile::Append : OutFile::Create);
    if (!file.isOpen() || m < 0 || m >= kMenus || !kit().MenuInUse[m]) return;
    file << menu_text(m);
}

} // namespace generator
