// User menu widgets: the screen of every menu in use into UsrMnuWidget.tpk.
#include <string>

#include "generator/project.h"
#include "generator/text.h"
#include "generator/writers.h"

namespace generator {

// Opens the file before testing the menu, so the first call clears old text even if that menu is
// unused. MenuInUse must already be set by write_screen_list.
void write_user_menu_widgets(const std::filesystem::path& path, bool append, int m) {
    KitProject& k = kit();
    OutFile file(path, append ? OutFile::Append : OutFile::Create);
    if (!file.isOpen() || !k.MenuInUse[m]) return;
    const KitMenu& menu = k.Menus[m];
    const std::string n = int_to_text(m + 1);
    std::string text = "/***Menu " + n + " set***/\n";
    const int font = font_index(menu.FontType, menu.Font);
    k.CurrentFontFile = (font >= 0 ? k.FontArray[font] : std::string()) + ".tfn";
    const std::string fontText = "\"" + k.CurrentFontFile + "\"";
    static constexpr int16_t kHeights[] = {14, 20, 28};
    // Tall enough for a caption and ten items at each size: 11 lines of 14, 20 or 28 need 154, 220
    // or 308, within 240, 240 and 360.
    static constexpr const char* kContent[] = {"120*2", "120*2", "120*3"};
    if (menu.Font >= 0 && menu.Font <= 2) {
        k.LineHeight = kHeights[menu.Font];
        text += "WIDGET pMainMenu" + n + "=Widget.CreateMainScreen(pMenu" + n + ",0,0,160," + kContent[menu.Font] +
                ",120);\n";
    }
    const std::string h = int_to_text(k.LineHeight);
    if (menu.W_Menu_Caption == 1) {
        text += "WIDGET pCaptionMenu" + n + "=Widget.CreateLabel(pMainMenu" + n + ",0,0,160," + h + ",\"" +
                escape_text(kit_text(menu.Menu_Caption)) + "\"," + fontText + ",0);\n";
        // Items start below the caption when there is one, otherwise at the top.
        k.LineTop = k.LineHeight;
    } else {
        k.LineTop = 0;
    }
    text += "WIDGET pMenuMenu" + n + "=Widget.CreateMenu(pMainMenu" + n + "," + fontText + ",0," +
            int_to_text(k.LineTop) + ",1);\n";
    for (int i = 0; i < kMenuItems && !menu.Items[i].Item_Caption.empty(); ++i) {
        // Menu and item numbers are simply joined, yet stay distinct: menu 1 item 10 is
        // pItemMenu110, menu 10 item 1 is pItemMenu101.
        text += "WIDGET pItemMenu" + n + int_to_text(i + 1) + " = Widget.AddMenuItem(pMenuMenu" + n + ", 0, " +
                int_to_text(k.LineTop) + ", 160, " + h + ", \"" + escape_text(kit_text(menu.Items[i].Item_Caption)) +
                "\", " + int_to_text(49 + i) + ", 0);\n";
        // With size 1 and a caption, items land at 20, 40, 60 and so on.
        k.LineTop = static_cast<int16_t>(k.LineTop + k.LineHeight);
    }
    text += "\n";
    file << text;
}

} // namespace generator
