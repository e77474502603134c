/*
 * Turns the settings into text and back, and derives from them the line layout, the delimiter and
 * the output path. startup() layers its sources: defaults first, then the ini file, then the
 * command line, each overwriting only the values it supplies. Both readers go through setField(),
 * which checks a value by its setting number. toIni() has to write its lines in that same
 * numbering, because the file holds values without names.
 */
#include "tools/wlanread/settings.h"

#include "platform/core/atomic_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace ostrel {

namespace {

// Bounds both readers; it has to grow together with the cases in setField() and the lines in
// toIni().
constexpr int kFieldCount = 29;

bool parseSwitch(std::string_view t, bool& out) {
    if (t == "0") { out = false; return true; }
    if (t == "1") { out = true; return true; }
    return false;
}

// A single digit in [lo, hi].
bool parseIndex(std::string_view t, int lo, int hi, int& out) {
    // The length test comes first: it keeps t[0] valid for an empty text and turns away "10"
    // instead of reading it as 1.
    if (t.size() != 1 || t[0] < '0' + lo || t[0] > '0' + hi) return false;
    out = t[0] - '0';
    return true;
}

// Takes the first byte and ignores the rest. An empty text is refused, so the caller's current
// byte stays.
bool parseByte(std::string_view t, char& out) {
    if (t.empty()) return false;
    out = t[0];
    return true;
}

// Unsigned decimal; saturates instead of overflowing.
bool parseUnsigned(std::string_view t, unsigned long long& out) {
    if (t.empty() || t.size() > 64) return false;
    unsigned long long v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        // Once v reaches 100,000,000,000 further digits are checked but no longer added, so v
        // stays below 1,000,000,000,000. That is still far above the port and client limits, so a
        // huge number is treated as too large and cannot wrap round to a small one.
        if (v < 100000000000ULL) v = v * 10 + static_cast<unsigned>(c - '0');
    }
    out = v;
    return true;
}

// At most kMaxText characters (UTF-8), never splitting one.
std::string cutText(std::string_view t) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so 255 two-byte
        // characters pass whole although they take 510 bytes.
        if ((static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) continue;
        // True at the first byte of character 256; cutting in front of it leaves exactly 255 whole
        // characters.
        if (chars++ == kMaxText) return std::string(t.substr(0, i));
    }
    return std::string(t);
}

} // namespace

Settings defaults(const std::string& directory) {
    Settings s;
    s.directory = cutText(directory);
    return s;
}

char delimiterChar(int index) {
    static constexpr char kChars[] = {',', ':', ';', '/', '\\'};
    // An index outside the table falls back to the comma, as a Settings filled in directly has not
    // been through the range check in setField().
    return (index >= 0 && index < 5) ? kChars[index] : ',';
}

rfline::LineOptions lineOptions(const Settings& s) {
    rfline::LineOptions o;
    // The switch for stamps wins over their position; with stamps on, any position other than 1
    // means top.
    o.stamps = !s.addStamps ? rfline::StampPosition::None
               : s.stampPosition == 1 ? rfline::StampPosition::Bottom
                                      : rfline::StampPosition::Top;
    o.separate = s.separateStamps;
    o.year = s.year;
    // yearDigits is a choice, not a number of digits: 1 selects the two-digit year, 0 the
    // four-digit one.
    o.twoDigitYear = s.yearDigits == 1;
    o.month = s.month;
    o.day = s.day;
    o.dateSeparatorOn = s.dateSeparatorOn;
    o.dateSeparator = s.dateSeparator;
    // The range is checked before the cast, so a number without a matching style becomes style 0.
    o.dateStyle = static_cast<rfline::DateStyle>(s.dateStyle >= 0 && s.dateStyle <= 2 ? s.dateStyle : 0);
    o.hour = s.hour;
    o.minute = s.minute;
    o.second = s.second;
    o.timeSeparatorOn = s.timeSeparatorOn;
    o.timeSeparator = s.timeSeparator;
    o.replace = s.replace;
    o.replaceFrom = s.replaceFrom;
    o.replaceTo = s.replaceTo;
    o.addReturn = s.addReturn;
    o.addLineFeed = s.addLineFeed;
    // In a double-byte session the replacement changes whole characters: an ASCII from-character
    // never matches the second byte of a pair (0x5C ends many kanji).
    rfline::pairByCodePage(o);
    return o;
}

bool setField(Settings& s, int number, std::string_view t) {
    // Numbers are parsed into this local first, so a port or client count that fails its check
    // never reaches the settings.
    unsigned long long n = 0;
    switch (number) {
    case 1: s.directory = cutText(t); return true;
    case 2: s.fileName = cutText(t); return true;
    case 3:
        if (t.size() != 1 || t[0] < '1' || t[0] > '3') return false;
        // The text counts from 1 and the enum from 0: "2" becomes 1, Append. toIni() adds the 1
        // back.
        s.fileMode = static_cast<FileMode>(t[0] - '1');
        return true;
    case 4: return parseSwitch(t, s.addReturn);
    case 5: return parseSwitch(t, s.addLineFeed);
    case 6: return parseSwitch(t, s.showMessages);
    case 7: return parseSwitch(t, s.viewAtEnd);
    case 8: return parseSwitch(t, s.alwaysShowDialog);
    case 9: return parseSwitch(t, s.replace);
    case 10: return parseByte(t, s.replaceFrom);
    case 11: return parseByte(t, s.replaceTo);
    case 12: return parseSwitch(t, s.addStamps);
    case 13: return parseIndex(t, 0, 1, s.stampPosition);
    case 14: return parseSwitch(t, s.separateStamps);
    case 15: return parseIndex(t, 0, 4, s.delimiterIndex);
    case 16: return parseSwitch(t, s.year);
    case 17: return parseIndex(t, 0, 1, s.yearDigits);
    case 18: return parseSwitch(t, s.month);
    case 19: return parseSwitch(t, s.day);
    case 20: return parseSwitch(t, s.dateSeparatorOn);
    case 21: return parseByte(t, s.dateSeparator);
    case 22: return parseIndex(t, 0, 2, s.dateStyle);
    case 23: return parseSwitch(t, s.hour);
    case 24: return parseSwitch(t, s.minute);
    case 25: return parseSwitch(t, s.second);
    case 26: return parseSwitch(t, s.timeSeparatorOn);
    case 27: return parseByte(t, s.timeSeparator);
    case 28:
        if (!parseUnsigned(t, n) || n < 1 || n > 65535) return false;
        s.localPort = static_cast<std::uint16_t>(n);
        return true;
    case 29:
        if (!parseUnsigned(t, n)) return false;
        // Unlike the port, a number out of range is pulled to the nearest limit instead of being
        // refused: "0" gives 1 and "600" gives 512.
        s.supportedClients = n < 1 ? 1 : n > static_cast<unsigned>(kMaxClients) ? kMaxClients : static_cast<int>(n);
        return true;
    default:
        return false;
    }
}

std::string toIni(const Settings& s) {
    std::string out;
    auto line = [&out](std::string_view v) {
        out.append(v);
        out.append("\r\n");
    };
    auto sw = [&line](bool b) { line(b ? "1" : "0"); };
    // Writes a single character, so it suits only values from 0 to 9; the client count and the
    // port go through to_string instead.
    auto digit = [&line](int d) { line(std::string(1, static_cast<char>('0' + d))); };
    auto byte = [&line](char c) { line(std::string(1, c)); };
    // A line break inside a text would shift every later setting by a line: CR and LF go as blanks.
    auto text = [&line](std::string t) {
        for (char& c : t)
            if (c == '\r' || c == '\n') c = ' ';
        line(t);
    };
    // From here on the order is the file format: line n must hold the setting that setField()
    // knows as n. A setting added or moved here needs the same change there.
    text(s.directory);
    text(s.fileName);
    digit(static_cast<int>(s.fileMode) + 1);
    sw(s.addReturn);
    sw(s.addLineFeed);
    sw(s.showMessages);
    sw(s.viewAtEnd);
    sw(s.alwaysShowDialog);
    sw(s.replace);
    byte(s.replaceFrom);
    byte(s.replaceTo);
    sw(s.addStamps);
    digit(s.stampPosition);
    sw(s.separateStamps);
    digit(s.delimiterIndex);
    sw(s.year);
    digit(s.yearDigits);
    sw(s.month);
    sw(s.day);
    sw(s.dateSeparatorOn);
    byte(s.dateSeparator);
    digit(s.dateStyle);
    sw(s.hour);
    sw(s.minute);
    sw(s.second);
    sw(s.timeSeparatorOn);
    byte(s.timeSeparator);
    line(std::to_string(s.localPort));
    line(std::to_string(s.supportedClients));
    return out;
}

void readIni(std::string_view bytes, Settings& s) {
    // A file we wrote ends its lines with CR LF, and then only CR LF ends a line: a one-byte
    // setting may itself be CR ("\r\r\n") or LF ("\n\r\n"). A file written by hand or by
    // another tool on this system may end them with LF alone, or with CR alone. Either way an
    // empty line is a value too, or an empty text would shift every later setting.
    std::string_view lineEnd = "\r\n";
    // One CR LF anywhere selects CR LF for the whole file. Without it a single LF selects LF, and
    // CR is the last choice.
    if (bytes.find(lineEnd) == std::string_view::npos)
        lineEnd = bytes.find('\n') != std::string_view::npos ? "\n" : "\r";
    std::size_t pos = 0;
    for (int number = 1; number <= kFieldCount && pos < bytes.size(); ++number) {
        std::size_t end = bytes.find(lineEnd, pos);
        // The last line may lack its end; it then runs to the end of the bytes, and pos moves past
        // them, which stops the loop.
        if (end == std::string_view::npos) end = bytes.size();
        // The result is ignored on purpose: a refused value still uses up its line, so the next
        // line keeps its own number.
        setField(s, number, bytes.substr(pos, end - pos));
        pos = end + lineEnd.size();
    }
}

std::string joinArguments(const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out.push_back(' ');
        out.append(args[i]);
    }
    return out;
}

CommandLineEffect applyCommandLine(std::string_view cmd, Settings& s) {
    CommandLineEffect effect;
    if (cmd.empty()) return effect;
    std::size_t pos = 0;
    // Fields start at setting 2, as the directory has no field of its own. "out.txt,2,,1" sets the
    // file name, sets mode 2 (Append), keeps setting 4 and turns setting 5 on.
    for (int number = 2; number <= kFieldCount; ++number) {
        std::size_t comma = cmd.find(',', pos);
        std::string_view field = cmd.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        if (number == 2) {
            if (!field.empty()) {
                s.fileName = cutText(field);
                s.directory.clear();
                // Only a file name sets this. A command line such as ",2" still changes the file
                // mode but leaves the dialog decision to the settings.
                effect.applied = true;
            }
        } else if (!field.empty()) {
            setField(s, number, field);
        }
        // Ends after the last field; settings beyond it keep their values, and so do fields past
        // number 29, which the loop never reaches.
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return effect;
}

std::string outputPath(const Settings& s) {
    // Returning early also keeps back() below from being called on an empty string.
    if (s.directory.empty()) return s.fileName;
    std::string path = s.directory;
    if (path.back() != '/') path.push_back('/');
    return path + s.fileName;
}

bool loadIni(const std::filesystem::path& path, Settings& s) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The whole file is read before anything is parsed, so a read error leaves the settings
    // untouched instead of half replaced.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    readIni(bytes, s);
    return true;
}

bool saveIni(const std::filesystem::path& path, const Settings& s, std::string* error) {
    const auto written = platform::writeFileAtomically(path, toIni(s));
    // The error text is filled only on failure and only when the caller passed a place for it.
    if (!written && error) *error = "cannot write " + written.path.string() + ": " + written.reason;
    return written.ok;
}

Startup startup(const std::filesystem::path& userDir, const std::vector<std::string>& args) {
    Startup st;
    st.settings = defaults(userDir.string());
    // The result is not needed: if the file cannot be read, the defaults set above simply stay in
    // force.
    loadIni(userDir / kIniName, st.settings);
    const CommandLineEffect effect = applyCommandLine(joinArguments(args), st.settings);
    // Has to follow both loads: the ini file or the command line may change alwaysShowDialog, and
    // a file name on the command line suppresses the dialog whatever that setting says.
    st.showPropertiesDialog = !effect.applied && st.settings.alwaysShowDialog;
    st.outputPath = outputPath(st.settings);
    return st;
}

} // namespace ostrel
