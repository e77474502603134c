/*
 * Shared helpers through which the pages read language texts, fill lists and store values. They
 * keep no data of their own: the language file, the modified mark and the project tree are all
 * reached through State(). The goto list is composed from language texts, so it must be rebuilt
 * when the language changes.
 */
#include "designer/pages/kit.h"

#include "designer/project/text.h"
#include "platform/core/codepage.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/utf8.h"
#include "platform/forms/vb.h"

namespace designer {

namespace cp = platform::codepage;

std::string LangText(std::string_view section, std::string_view key, std::string_view def) {
    return cp::toUtf8(GetIniStr(State().LangFile, section, key, def));
}

int Number(std::string_view text) { return forms::CLng(forms::Val(text)); }

void SelectAll(forms::TextBox& box) {
    box.setSelStart(0);
    box.setSelLength(forms::utf8::length(box.Text()));
}

std::string Numbered(std::string_view text, int n) { return std::string(text) + " " + forms::Str(n); }

std::vector<std::string> GotoList(std::string_view section, std::string_view key) {
    std::vector<std::string> entries{LangText(section, key, "Main")};
    const std::string form = LangText("Form", "Default Form Name", "Form");
    const std::string menu = LangText("Menu", "Default Menu Name", "Menu");
    for (int n = 1; n <= 10; ++n) entries.push_back(Numbered(form, n));
    for (int n = 1; n <= 10; ++n) entries.push_back(Numbered(menu, n));
    return entries;
}

void SetEntries(forms::ListControl& list, const std::vector<std::string>& entries) {
    list.Clear();
    for (std::size_t i = 0; i < entries.size(); ++i) list.AddItem(entries[i], static_cast<int>(i));
}

void ShowEntry(forms::ListControl& list, int index) {
    // With the 21 goto entries, index 20 shows the last one and a stored 21 gives -1.
    list.setListIndex(index >= 0 && index < list.ListCount() ? index : -1);
}

bool StoreByte(std::uint8_t& field, int value) {
    // Compared as int before the cast narrows it, so callers must pass 0-255.
    if (field == value) return false;
    field = static_cast<std::uint8_t>(value);
    State().PjtModified = 1;
    return true;
}

std::string FrontBytes(std::string_view text, int limit) {
    // The limit is clamped before the cast, because -1 as size_t would be huge and let the whole
    // text through.
    return std::string(text.substr(0, cp::wholeCharsWithin(text, static_cast<std::size_t>(std::max(limit, 0)))));
}

// Strips UTF-8 continuation bytes (10xxxxxx), then the byte that leads them: 61 C3 A9 loses A9 in
// the loop and C3 after it, leaving 61. An empty text stays empty.
std::string DropLastChar(std::string text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
    return text;
}

void TabToProjectTree() {
    // GetKeyState is negative while the key is down.
    if (forms::GetKeyState(forms::key::Tab) < 0 && State().PjtTree) State().PjtTree->SetFocus();
}

} // namespace designer
