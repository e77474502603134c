/*
 * Splits delimited text, tests values against numbered data types, finds access keys in captions
 * and runs the file dialogs. The field walk keeps its state in the caller's variables, so they
 * must be passed on unchanged from call to call. The value check shows a box on a misfit, while
 * the plain test stays silent. Both dialogs share one helper and use the caller's string for input
 * and output, but return the name and the path in opposite places.
 */
#include "dbmanager/core/fileio.h"

#include "dbmanager/core/globals.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"

#include <filesystem>

namespace dbm {

// Positions count from 1, and 0 in position means no delimiter was found. With "ab,c" and start 1,
// the comma gives position 3, length 2, "ab" and start 4; the next call gives "c", position 0, and
// leaves start at 4.
std::string InStrDelimiter(std::size_t& position, std::size_t& start, std::size_t& length,
                           std::string_view data, unsigned char delimiter) {
    const std::size_t from = start == 0 ? 0 : start - 1;
    const std::size_t found = platform::codepage::findChar(data, static_cast<char>(delimiter), from);
    position = found == std::string_view::npos ? 0 : found + 1;
    if (position > 0) {
        length = position - start;
        std::string result(data.substr(from, length));
        // Steps over the delimiter. If it was the last character, start is now past the end and
        // later calls return "" with length unchanged.
        start = position + 1;
        return result;
    }
    if (start >= 1 && start <= data.size()) {
        length = data.size() - from;
        return std::string(data.substr(from));
    }
    return {};
}

bool FieldValueFits(int dataType, std::string_view value) {
    // An empty value fits no type, not even those beyond 4, which otherwise accept anything.
    if (value.empty()) return false;
    auto all = [&](auto pred) {
        for (char c : value)
            if (!pred(static_cast<unsigned char>(c))) return false;
        return true;
    };
    switch (dataType) {
    case 0: return all([](unsigned char c) { return c != 0 && c != '\r' && c != '\n'; });
    case 1: return all([](unsigned char c) { return c >= '0' && c <= '9'; });
    case 2: return all([](unsigned char c) { return (c >= '0' && c <= '9') || c == '.'; });
    case 3: return all([](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    case 4:
        return value.size() == 1 && std::string_view("tTFfYyNn10").find(value[0]) != std::string_view::npos;
    default: return true;
    }
}

bool CheckFieldDataProperty(std::string_view title, int dataType, std::string_view fieldName,
                            std::string_view value) {
    const bool fromImport = title == UiText(194) + std::to_string(G().CurrentTable);
    const std::string label = std::string(fieldName) + UiText(fromImport ? 198 : 199);
    // For an empty value the label alone is the message, with no type text added.
    if (value.empty()) {
        forms::MsgBox(label, forms::mb::Exclamation, title);
        return false;
    }
    if (FieldValueFits(dataType, value)) return true;
    const int message = 212 + dataType; // types 0-4 only reach here
    forms::MsgBox(label + UiText(message), forms::mb::Exclamation, title);
    return false;
}

// An '&' before anything but a letter stays in the caption and the search goes on. "R & D &Go"
// gives "R & D Go" and "G"; "&open" gives "open" and a lower-case "o".
AcceleratedCaption GetAccelerator(std::string_view caption) {
    std::size_t p = caption.find('&');
    while (p != std::string_view::npos) {
        if (p + 1 < caption.size()) {
            char c = caption[p + 1];
            char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            if (u >= 'A' && u <= 'Z')
                return {std::string(caption.substr(0, p)) + std::string(caption.substr(p + 1)), std::string(1, c)};
        }
        p = caption.find('&', p + 1);
    }
    return {std::string(caption), ""};
}

namespace {
constexpr long kFileMustExist = 4096;
constexpr long kOverwritePrompt = 2;

std::optional<std::string> runDialog(bool save, std::string_view title, const std::string& filter) {
    auto& g = G();
    // The user folder is stored in the shared setting, not just used once, so later dialogs start
    // from it too.
    if (g.DialogInitDir.empty()) g.DialogInitDir = g.paths.userDir.string();
    forms::FileDialogRequest req;
    req.save = save;
    req.title = std::string(title);
    req.filter = filter;
    req.fileName.clear();
    req.initDir = g.DialogInitDir;
    req.filterIndex = 1;
    // Each dialog gets one flag: saving asks before overwriting, opening requires an existing
    // file.
    req.flags = save ? kOverwritePrompt : kFileMustExist;
    return forms::services().fileDialog(req);
}
} // namespace

std::string OpenDialog(std::string_view title, std::string& s) {
    auto chosen = runDialog(false, title, s);
    if (!chosen || chosen->empty()) return {};
    std::string name = platform::codepage::pathFromText(*chosen).filename().string();
    // A choice without a file name part counts as Cancel. It is tested before s is assigned, so
    // the filter survives.
    if (name.empty()) return {};
    s = *chosen;
    return name;
}

std::string SaveAsDialog(std::string_view title, std::string& s) {
    auto chosen = runDialog(true, title, s);
    if (!chosen || chosen->empty()) return {};
    // The reverse of OpenDialog: s receives the bare name and the full path is returned. On Cancel
    // s still holds the filter.
    s = platform::codepage::pathFromText(*chosen).filename().string();
    return *chosen;
}

} // namespace dbm
