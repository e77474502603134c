/*
 * Turns the settings records into line-based ini texts and back, and moves them between memory
 * (M()) and the files named in G().paths. The lines carry no keys, so each Parse function must
 * read the fields in exactly the order its Text function writes them. Parsers fill a local result
 * and throw on a damaged line; memory is replaced only after the file has parsed to its end.
 * Atf.ini has to be loaded before Dbf.ini, because reading Dbf.ini depends on MappedNamesInUse and
 * writing it on BracketNames.
 */
#include "dbmanager/model/settings.h"

#include "dbmanager/core/datetime.h"
#include "dbmanager/core/fileio.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/core/lines.h"
#include "dbmanager/core/startup.h"
#include "dbmanager/model/password.h"
#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace dbm {

namespace {

// Stands for an empty value on the single-value text lines of Dbf.ini; In::dbfText turns it back
// into an empty string.
constexpr char kEmptyDbfText[] = "*****";

// ---- writing ----------------------------------------------------------------------------------

struct Out {
    // The complete file text grows here in memory, so the disk is touched only once everything has
    // been formatted.
    std::string s;
    void line(std::string_view v) {
        s += v;
        s += "\r\n";
    }
    // A line with one value needs no comma escape; only list items do.
    void text(std::string_view v) { line(EscapeValue(v, false)); }
    // Both arms become a string_view; the escaped temporary lives until the end of the statement,
    // by which time line has copied it.
    void dbfText(std::string_view v) { line(v.empty() ? std::string_view(kEmptyDbfText) : EscapeValue(v, false)); }
    void number(long v) { line(std::to_string(v)); }
    void boolean(bool v) { line(v ? "True" : "False"); }
    // A bare CR or LF would split the line, so these two are written as codes. Other bytes, '%'
    // included, go out as they are, unlike in text.
    void character(std::uint8_t c) {
        if (c == '\n') line("%0A");
        else if (c == '\r') line("%0D");
        else line(std::string(1, static_cast<char>(c)));
    }
    // Both bounds are inclusive, and every item is followed by a comma, the last one too: 7, 0, 3
    // becomes "7,0,3,".
    template <class A> void numbers(const A& a, int from, int to) {
        std::string l;
        for (int i = from; i <= to; ++i) l += std::to_string(static_cast<long>(a[i])) + ",";
        line(l);
    }
    template <class A> void booleans(const A& a, int from, int to) {
        std::string l;
        for (int i = from; i <= to; ++i) l += std::string(a[i] ? "True" : "False") + ",";
        line(l);
    }
    // A comma inside an item is escaped so that it cannot end the item: "a,b" is written as
    // "a%2Cb,".
    template <class A> void texts(const A& a, int from, int to) {
        std::string l;
        for (int i = from; i <= to; ++i) l += EscapeValue(a[i], true) + ",";
        line(l);
    }
};

// ---- reading ----------------------------------------------------------------------------------

class In {
public:
    // Values are handed out strictly in file order; there is no way back to an earlier line.
    explicit In(std::string_view bytes) : reader_(bytes) {}
    int lineNo() const { return line_; }

    std::string raw() {
        auto l = reader_.next();
        ++line_;
        if (!l) throw SettingsDamaged(err::InputPastEnd, line_, "the file ends early");
        return *l;
    }
    std::string text() { return UnescapeValue(raw(), false); }
    std::string dbfText() {
        std::string l = raw();
        // The marker is compared with the raw line, before any code in it is turned back.
        return l == kEmptyDbfText ? std::string() : UnescapeValue(l, false);
    }
    long number(long lo, long hi) { return toNumber(raw(), lo, hi); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(number(0, 255)); }
    // The range check in number comes first, so the narrowing cast cannot change the value; byte
    // relies on the same.
    std::int16_t integer() { return static_cast<std::int16_t>(number(-32768, 32767)); }
    bool boolean() { return toBool(raw()); }
    std::uint8_t character() {
        std::string l = raw();
        if (l.empty()) throw SettingsDamaged(err::TypeMismatch, line_, "an empty character line");
        // The codes are tested before the single-byte case, which would otherwise return their
        // '%'. A line holding just "%" is that character itself.
        if (l == "%0A") return '\n';
        if (l == "%0D") return '\r';
        return static_cast<std::uint8_t>(l[0]);
    }
    template <class A> void bytes(A& a, int from, int to) {
        auto v = list(to - from + 1);
        // The list counts from 0 and the record arrays from `from`: with from = 1, v[0] goes to
        // a[1].
        for (int i = from; i <= to; ++i) a[i] = static_cast<std::uint8_t>(toNumber(v[i - from], 0, 255));
    }
    template <class A> void booleans(A& a, int from, int to) {
        auto v = list(to - from + 1);
        for (int i = from; i <= to; ++i) a[i] = toBool(v[i - from]);
    }
    template <class A> void texts(A& a, int from, int to) {
        auto v = list(to - from + 1);
        for (int i = from; i <= to; ++i) a[i] = UnescapeValue(v[i - from], true);
    }

private:
    // Answers exactly `count` items, so the callers can index without a check; whatever follows on
    // the line, such as the comma after the last item, is not looked at.
    std::vector<std::string> list(int count) {
        std::string l = raw();
        FieldWalk walk(l, static_cast<unsigned char>(DelimiterChars[0]));
        std::vector<std::string> v;
        for (int i = 0; i < count; ++i) v.push_back(walk.next());
        return v;
    }
    long toNumber(const std::string& s, long lo, long hi) const {
        std::size_t i = 0;
        bool neg = false;
        // A minus sign is accepted only where the range allows negatives, so "-5" for a byte is
        // reported as not a number rather than as out of range.
        if (!s.empty() && s[0] == '-' && lo < 0) {
            neg = true;
            i = 1;
        }
        // Refuses an empty value or a lone "-", and limits the digits to six so that the sum below
        // cannot overflow. For a byte, "300" passes here and fails the range check, while
        // "1234567" already fails here.
        if (i >= s.size() || s.size() - i > 6) throw SettingsDamaged(err::TypeMismatch, line_, "not a number: \"" + s + "\"");
        long v = 0;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') throw SettingsDamaged(err::TypeMismatch, line_, "not a number: \"" + s + "\"");
            v = v * 10 + (s[i] - '0');
        }
        if (neg) v = -v;
        if (v < lo || v > hi) throw SettingsDamaged(err::Overflow, line_, "out of range: " + s);
        return v;
    }
    // The spelling must match exactly what Out writes; "true" or "1" counts as damage.
    bool toBool(const std::string& s) const {
        if (s == "True") return true;
        if (s == "False") return false;
        throw SettingsDamaged(err::TypeMismatch, line_, "not True or False: \"" + s + "\"");
    }
    LineReader reader_;
    int line_ = 0;
};

// ---- files ------------------------------------------------------------------------------------

bool present(const fs::path& p) {
    // The error_code form does not throw for a file system error; a path that cannot be examined
    // is answered as absent.
    std::error_code ec;
    return fs::exists(p, ec);
}

void tellMissing(const fs::path& p) {
    forms::MsgBox(p.string() + UiText(219), forms::mb::Exclamation, UiText(218));
}

// Reads `path` through `parse`; a damaged file is reported, set aside and answered as missing.
template <class Parse>
bool readFile(const fs::path& path, std::string_view procedure, ErrorOrigin origin, Parse&& parse) {
    try {
        auto bytes = ReadWholeFile(path);
        // A file that cannot be read is thrown into the same path as one that cannot be parsed, so
        // it is reported and set aside as well.
        if (!bytes) throw RuntimeError(err::PathFileAccess, "cannot be read");
        parse(*bytes);
        return true;
    } catch (const RuntimeError& e) {
        ReportRuntimeError("DataProperty", procedure, e.number(), path.string() + ": " + e.what(), origin);
    } catch (const std::exception& e) {
        ReportRuntimeError("DataProperty", procedure, err::Unknown, path.string() + ": " + e.what(), origin);
    }
    // Reached only after one of the catch branches, since success has already returned. The report
    // therefore comes before the file is moved out of the way.
    Trap("DataProperty", procedure, [&] { SetAside({path}); }, origin);
    return false;
}

bool writeFile(const fs::path& path, const std::string& bytes, std::string_view procedure, ErrorOrigin origin,
               bool ownerOnly = false) {
    auto r = platform::writeFileAtomically(path, bytes, ownerOnly ? 0600 : 0666);
    if (!r) {
        ReportRuntimeError("DataProperty", procedure, err::PathFileAccess, r.error, origin);
        return false;
    }
    // Asks for the mode on the finished file itself, so that the result does not hang on the umask
    // or on the mode an existing file had. The answer of chmod does not affect the return value.
    if (ownerOnly) ::chmod(path.c_str(), 0600);
    return true;
}

int countTrue(const auto& flags) {
    int n = 0;
    // Slot 0 is skipped, as forms and lookups are numbered from 1.
    for (std::size_t i = 1; i < flags.size(); ++i) n += flags[i] ? 1 : 0;
    return n;
}

// Where the date checks find a lookup's stamp column when mapped names are in use.
void installStampColumns() {
    // The callback captures nothing and looks in M() at each call, so settings loaded later are
    // seen without installing it again. It answers nullopt while mapped names are off or when the
    // lookup does not exist. The column names are held as code-page bytes, hence the conversion.
    SetStampColumnSource([](bool date, int lookup) -> std::optional<std::string> {
        if (!M().Atf.MappedNamesInUse) return std::nullopt;
        const auto* l = LookupAt(lookup);
        if (!l) return std::nullopt;
        return platform::codepage::toUtf8(date ? l->DateColumn : l->TimeColumn);
    });
}

} // namespace

std::string EscapeValue(std::string_view text, bool listValue) {
    std::string out;
    for (char c : text) {
        switch (c) {
        // The escape sign itself must be escaped, or text that happens to look like a code would
        // change on reading: "%0D" typed by a user is stored as "%250D" and comes back as "%0D".
        case '%': out += "%25"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        case ',':
            // Must agree with the flag given to UnescapeValue, which knows "%2C" only for list
            // items.
            if (listValue) out += "%2C";
            else out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

std::string UnescapeValue(std::string_view text, bool listValue) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the sign; a '%' at the end, as in "50%", is kept as plain
        // text.
        if (text[i] == '%' && i + 2 < text.size()) {
            std::string_view code = text.substr(i + 1, 2);
            char c = 0;
            if (code == "25") c = '%';
            else if (code == "0D") c = '\r';
            else if (code == "0A") c = '\n';
            else if (code == "2C" && listValue) c = ',';
            // Zero means no known code, and the '%' is then copied literally: "%41" and the
            // lower-case "%0d" stay unchanged.
            if (c) {
                out += c;
                // Together with the loop's own step this passes all three characters. Decoded
                // output is not examined again, so "%252C" becomes "%2C" and not a comma.
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// ---- defaults ---------------------------------------------------------------------------------

void InitialAtfProperty() {
    auto& a = M().Atf;
    AtfSettingsRecord d;
    // The presence of the file decides: while Atf.ini exists, the preferences and the password in
    // memory survive the reset and only the template part returns to defaults. Without the file
    // everything is reset and bracketed names are switched on.
    const bool keepPreferences = present(G().paths.AtfIniPath);
    if (keepPreferences) {
        d.LoadAtStartup = a.LoadAtStartup;
        d.RFLinkWasConnected = a.RFLinkWasConnected;
        d.ProtectRFLink = a.ProtectRFLink;
        d.ProtectDataEditing = a.ProtectDataEditing;
        d.ProtectRFReading = a.ProtectRFReading;
        d.UserPassword = a.UserPassword;
        d.BracketNames = a.BracketNames;
    } else {
        d.BracketNames = 1;
    }
    a = d;
    installStampColumns();
}

void InitialFormProperty() {
    for (int n = 1; n <= kForms; ++n) {
        AtfFormPropertyRecord f;
        // Each form starts out naming itself as its successor: form 1 gets 1, form 2 gets 2.
        f.Next = static_cast<std::uint8_t>(n);
        // Field slots run from 1 to kFields; slot 0 keeps the record's own defaults.
        for (int i = 1; i <= kFields; ++i) {
            f.InputType[i] = 2;
            f.MaxLength[i] = 50;
            f.PartialStart[i] = 1;
            f.PartialLength[i] = 20;
            f.AutoEnter[i] = 1;
        }
        M().Form[n] = f;
    }
}

void InitialDatabasePropery() {
    // Every lookup is replaced by a fresh record, which drops its sort order and select list too.
    for (int n = 1; n <= kLookups; ++n) M().Lookup[n] = AtfLookupPropertyRecord{};
}

void InitialRFReadingProperty() {
    RFReadingSettingsRecord r;
    // The settings hold code-page bytes: a user folder the code page cannot hold is left for the
    // user to choose (the dialog asks for a folder).
    r.Directory = platform::codepage::fromUtf8Exact(G().paths.userDir.string()).value_or("");
    M().RFReading = r;
}

void InitialWinsockProperty() { M().Winsock = WinsockSettingsRecord{1024, 0}; }

// ---- Atf.ini ----------------------------------------------------------------------------------

std::string AtfIniText(const AtfIniContent& c) {
    // The version comes first, then the template's values, then the preferences with the password
    // among them; ParseAtfIni relies on this sequence.
    const auto& a = c.atf;
    Out o;
    o.text(c.version);
    o.text(a.AtfPath);
    o.text(a.AtfTag);
    o.number(a.AtfFormCount);
    o.booleans(a.AtfFormEnabled, 1, kForms);
    o.number(a.AtfLookupCount);
    o.booleans(a.AtfLookupEnabled, 1, kLookups);
    o.boolean(a.AtfRFReadingForm);
    o.boolean(a.MappedNamesInUse);
    o.number(a.AtfDelimiterIndex);
    o.number(a.DatabaseSource);
    o.text(a.ConnectionString);
    o.number(a.LoadAtStartup);
    o.number(a.RFLinkWasConnected);
    o.number(a.ProtectRFLink);
    o.number(a.ProtectDataEditing);
    o.number(a.ProtectRFReading);
    // Never anything but a hash: a password read in clear was hashed when it was read.
    o.text(a.UserPassword.empty() || IsPasswordHash(a.UserPassword) ? a.UserPassword : HashPassword(a.UserPassword));
    o.number(a.BracketNames);
    return o.s;
}

namespace {
// The template path is kept in the code page and read in it. An earlier version wrote it as the file
// system's UTF-8; code-page bytes can be valid UTF-8 too (cp932's "ﾐ田" is D0 93 63, which UTF-8
// reads as a Cyrillic letter and "c"), so the UTF-8 reading is taken only where the code-page
// reading names no existing file and the UTF-8 one does, and held in the code page when it can be.
// Otherwise the line stays as read, so the next save writes it back unchanged.
std::string templatePathOf(std::string line) {
    // Bytes below 0x80 are taken to mean the same in both readings, so the disk need not be asked.
    if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return line;
    // The code-page reading wins when both name an existing file. When neither does, for instance
    // because the template was moved, the line is also kept as it is.
    if (present(platform::codepage::pathFromAnsi(line)) || !present(fs::path(line))) return line;
    if (auto ansi = platform::codepage::fromUtf8Exact(line)) return *ansi;
    return line;
}
} // namespace

AtfIniContent ParseAtfIni(std::string_view bytes) {
    In in(bytes);
    AtfIniContent c;
    auto& a = c.atf;
    c.version = in.text();
    a.AtfPath = templatePathOf(in.text());
    a.AtfTag = in.text();
    a.AtfFormCount = in.integer();
    // All kForms flags are on the line whatever the count says; ReadAtfIniProperty compares the
    // two afterwards.
    in.booleans(a.AtfFormEnabled, 1, kForms);
    a.AtfLookupCount = in.integer();
    in.booleans(a.AtfLookupEnabled, 1, kLookups);
    a.AtfRFReadingForm = in.boolean();
    a.MappedNamesInUse = in.boolean();
    a.AtfDelimiterIndex = in.byte();
    a.DatabaseSource = in.integer();
    a.ConnectionString = in.text();
    a.LoadAtStartup = in.integer();
    a.RFLinkWasConnected = in.integer();
    a.ProtectRFLink = in.integer();
    a.ProtectDataEditing = in.integer();
    a.ProtectRFReading = in.integer();
    std::string pw = in.text();
    // A value that is not in the hash form is taken as a password in clear. It is converted to
    // UTF-8 first, because HashPassword expects UTF-8 and the code-page bytes would give another
    // hash for non-ASCII letters. The salt is random, so parsing the same clear text twice gives
    // two different strings.
    a.UserPassword = pw.empty() || IsPasswordHash(pw) ? pw : HashPassword(platform::codepage::toUtf8(pw));
    a.BracketNames = in.integer();
    return c;
}

bool ReadAtfIniProperty(ErrorOrigin origin) {
    const auto& path = G().paths.AtfIniPath;
    if (!present(path)) {
        tellMissing(path);
        return false;
    }
    // Filled apart from memory, so a damaged file leaves M().Atf and the program version as they
    // were.
    AtfIniContent c;
    if (!readFile(path, "ReadAtfIniProperty", origin, [&](const std::string& b) { c = ParseAtfIni(b); })) return false;
    // The record it sets is replaced two lines below; what lasts from this call is the stamp
    // column source it installs.
    InitialAtfProperty();
    G().ProgramVersion = c.version;
    M().Atf = c.atf;
    const auto& a = M().Atf;
    // The values are already in memory at this point, even when the answer is false. That happens
    // when a count and its flags disagree, for instance AtfFormCount 2 with three forms enabled.
    return a.AtfFormCount <= kForms && a.AtfFormCount == countTrue(a.AtfFormEnabled) && a.AtfLookupCount <= kLookups &&
           a.AtfLookupCount == countTrue(a.AtfLookupEnabled);
}

bool SaveAtfIniProperty(ErrorOrigin origin) {
    // A copy is written, so the correction below changes the file's content but not the settings
    // in memory.
    AtfIniContent c{G().ProgramVersion, M().Atf};
    const auto& a = M().Atf;
    if (a.AtfFormCount != countTrue(a.AtfFormEnabled) || a.AtfLookupCount != countTrue(a.AtfLookupEnabled)) {
        // The template part cannot be trusted: it goes back to its defaults; the preferences (and
        // the password) stay.
        AtfSettingsRecord d;
        d.LoadAtStartup = a.LoadAtStartup;
        d.RFLinkWasConnected = a.RFLinkWasConnected;
        d.ProtectRFLink = a.ProtectRFLink;
        d.ProtectDataEditing = a.ProtectDataEditing;
        d.ProtectRFReading = a.ProtectRFReading;
        d.UserPassword = a.UserPassword;
        d.BracketNames = a.BracketNames;
        // Only the settings are replaced; c.version stays, so the program version is still
        // written.
        c.atf = d;
    }
    // Owner-only, unlike the other ini files, because this one holds the password hash.
    return writeFile(G().paths.AtfIniPath, AtfIniText(c), "SaveAtfIniProperty", origin, true);
}

// ---- Form.ini ---------------------------------------------------------------------------------

std::string FormIniText(const std::array<AtfFormPropertyRecord, kForms + 1>& forms) {
    Out o;
    for (int n = 1; n <= kForms; ++n) {
        const auto& f = forms[n];
        o.number(f.Font);
        o.number(f.Esc);
        o.number(f.Next);
        o.number(f.Table);
        o.number(f.FieldCount);
        o.numbers(f.LookupField, 1, kFields);
        o.numbers(f.UpdateAction, 1, kFields);
        o.numbers(f.DataType, 1, kFields);
        o.texts(f.Prompt, 1, kFields);
        o.numbers(f.InputType, 1, kFields);
        o.numbers(f.MinLength, 1, kFields);
        o.numbers(f.MaxLength, 1, kFields);
        o.numbers(f.InitialOn, 1, kFields);
        o.texts(f.InitialValue, 1, kFields);
        o.numbers(f.PrefixOn, 1, kFields);
        o.texts(f.Prefix, 1, kFields);
        o.numbers(f.SuffixOn, 1, kFields);
        o.texts(f.Suffix, 1, kFields);
        o.numbers(f.PartialOn, 1, kFields);
        o.numbers(f.PartialStart, 1, kFields);
        o.numbers(f.PartialLength, 1, kFields);
        o.numbers(f.LeadCodeOn, 1, kFields);
        o.texts(f.LeadCode, 1, kFields);
        o.numbers(f.AutoEnter, 1, kFields);
        o.number(f.NoMatchAction);
        o.number(f.UsedFields);
        o.number(f.TrailByte);
    }
    return o.s;
}

std::array<AtfFormPropertyRecord, kForms + 1> ParseFormIni(std::string_view bytes) {
    In in(bytes);
    // Slot 0 is there only so that the index equals the form number; it is neither read from the
    // file nor written to it.
    std::array<AtfFormPropertyRecord, kForms + 1> forms{};
    for (int n = 1; n <= kForms; ++n) {
        auto& f = forms[n];
        f.Font = in.byte();
        f.Esc = in.byte();
        f.Next = in.byte();
        f.Table = in.byte();
        f.FieldCount = in.byte();
        // Each of these lists must hold kFields numbers from 0 to 255; a single bad item rejects
        // the whole file, not just its form.
        in.bytes(f.LookupField, 1, kFields);
        in.bytes(f.UpdateAction, 1, kFields);
        in.bytes(f.DataType, 1, kFields);
        in.texts(f.Prompt, 1, kFields);
        in.bytes(f.InputType, 1, kFields);
        in.bytes(f.MinLength, 1, kFields);
        in.bytes(f.MaxLength, 1, kFields);
        in.bytes(f.InitialOn, 1, kFields);
        in.texts(f.InitialValue, 1, kFields);
        in.bytes(f.PrefixOn, 1, kFields);
        in.texts(f.Prefix, 1, kFields);
        in.bytes(f.SuffixOn, 1, kFields);
        in.texts(f.Suffix, 1, kFields);
        in.bytes(f.PartialOn, 1, kFields);
        in.bytes(f.PartialStart, 1, kFields);
        in.bytes(f.PartialLength, 1, kFields);
        in.bytes(f.LeadCodeOn, 1, kFields);
        in.texts(f.LeadCode, 1, kFields);
        in.bytes(f.AutoEnter, 1, kFields);
        f.NoMatchAction = in.byte();
        f.UsedFields = in.byte();
        f.TrailByte = in.byte();
    }
    return forms;
}

bool ReadFormIniProperty(ErrorOrigin origin) {
    const auto& path = G().paths.FormIniPath;
    if (!present(path)) {
        tellMissing(path);
        return false;
    }
    std::array<AtfFormPropertyRecord, kForms + 1> forms;
    if (!readFile(path, "ReadFormIniProperty", origin, [&](const std::string& b) { forms = ParseFormIni(b); }))
        return false;
    InitialFormProperty();
    // Copies the numbered forms only; slot 0 in memory keeps its content.
    for (int n = 1; n <= kForms; ++n) M().Form[n] = forms[n];
    return true;
}

bool SaveFormIniProperty(ErrorOrigin origin) {
    return writeFile(G().paths.FormIniPath, FormIniText(M().Form), "SaveFormIniProperty", origin);
}

// ---- Dbf.ini ----------------------------------------------------------------------------------

std::string DbfIniText(const std::array<AtfLookupPropertyRecord, kLookups + 1>& lookups, bool brackets) {
    Out o;
    for (int n = 1; n <= kLookups; ++n) {
        const auto& l = lookups[n];
        o.dbfText(l.TableName);
        o.number(l.TableIndex);
        o.number(l.FieldCount);
        o.number(l.KeyField);
        o.number(l.Delimiter);
        o.numbers(l.FieldLength, 1, kFields);
        o.numbers(l.FieldType, 1, kFields);
        // Names in lists are written without the "*****" marker: an empty one is simply nothing
        // between two commas.
        o.texts(l.FieldName, 1, kFields);
        o.texts(l.MappedName, 1, kFields);
        o.number(l.DateStamp);
        o.number(l.DateLength);
        o.dbfText(l.DateColumn);
        o.number(l.TimeStamp);
        o.number(l.TimeLength);
        o.dbfText(l.TimeColumn);
        // Sort order and select list are kept as structures in memory and as text in the file.
        // `brackets` shapes only that text, while ParseDbfIni takes no such flag.
        o.dbfText(FormatSortOrder(l.SortOrder, brackets));
        o.dbfText(FormatSelectList(l.SelectList, brackets));
    }
    return o.s;
}

std::array<AtfLookupPropertyRecord, kLookups + 1> ParseDbfIni(std::string_view bytes) {
    In in(bytes);
    std::array<AtfLookupPropertyRecord, kLookups + 1> lookups{};
    for (int n = 1; n <= kLookups; ++n) {
        auto& l = lookups[n];
        l.TableName = in.dbfText();
        l.TableIndex = in.byte();
        l.FieldCount = in.byte();
        l.KeyField = in.byte();
        l.Delimiter = in.byte();
        in.bytes(l.FieldLength, 1, kFields);
        in.bytes(l.FieldType, 1, kFields);
        in.texts(l.FieldName, 1, kFields);
        in.texts(l.MappedName, 1, kFields);
        l.DateStamp = in.byte();
        l.DateLength = in.byte();
        l.DateColumn = in.dbfText();
        l.TimeStamp = in.byte();
        l.TimeLength = in.byte();
        l.TimeColumn = in.dbfText();
        auto sort = ParseSortOrder(in.dbfText());
        // dbfText has already counted the line, so lineNo names the very line that was refused.
        if (!sort) throw SettingsDamaged(err::TypeMismatch, in.lineNo(), "not a sort order");
        l.SortOrder = *sort;
        auto select = ParseSelectList(in.dbfText());
        if (!select) throw SettingsDamaged(err::TypeMismatch, in.lineNo(), "not a select list");
        l.SelectList = *select;
    }
    return lookups;
}

bool ReadDatabaseIniProperty(ErrorOrigin origin) {
    const auto& path = G().paths.DbfIniPath;
    if (!present(path)) {
        tellMissing(path);
        return false;
    }
    // The database file is required only when mapped names are off. M().Atf must therefore be
    // current before this call. When both files are missing, only the ini file is reported.
    if (!present(G().paths.DbfMdbPath) && !M().Atf.MappedNamesInUse) {
        tellMissing(G().paths.DbfMdbPath);
        return false;
    }
    // Parsed apart from memory, so a fault in the last lookup leaves all the present ones
    // untouched.
    std::array<AtfLookupPropertyRecord, kLookups + 1> lookups;
    if (!readFile(path, "ReadDatabaseIniProperty", origin, [&](const std::string& b) { lookups = ParseDbfIni(b); }))
        return false;
    InitialDatabasePropery();
    for (int n = 1; n <= kLookups; ++n) M().Lookup[n] = lookups[n];
    return true;
}

bool SaveDatabaseIniProperty(ErrorOrigin origin) {
    return writeFile(G().paths.DbfIniPath, DbfIniText(M().Lookup, M().Atf.BracketNames == 1),
                     "SaveDatabaseIniProperty", origin);
}

// ---- Rfreading.ini ----------------------------------------------------------------------------

std::string RFReadingIniText(const RFReadingSettingsRecord& r) {
    // RecordCount is not among the lines; ReadRFReadingIniProperty carries it over in memory
    // instead.
    Out o;
    o.text(r.Directory);
    o.text(r.FileName);
    o.number(r.FileMode);
    o.number(r.AddReturn);
    o.number(r.AddLineFeed);
    o.number(r.AddReplace);
    // Written as a single raw byte or a code, so CR and LF can be chosen as the character to
    // replace or to insert.
    o.character(r.ReplaceFrom);
    o.character(r.ReplaceTo);
    o.number(r.AddTimeStamp);
    o.number(r.TimeStampStyle);
    o.number(r.AddSeparate);
    o.number(r.AddYear);
    o.number(r.YearStyle);
    o.number(r.AddMonth);
    o.number(r.AddDay);
    o.number(r.AddDateSeparator);
    o.character(r.DateSeparator);
    o.number(r.DateStyle);
    o.number(r.AddHour);
    o.number(r.AddMinute);
    o.number(r.AddSecond);
    o.number(r.AddTimeSeparator);
    o.character(r.TimeSeparator);
    return o.s;
}

RFReadingSettingsRecord ParseRFReadingIni(std::string_view bytes) {
    In in(bytes);
    RFReadingSettingsRecord r;
    r.Directory = in.text();
    r.FileName = in.text();
    r.FileMode = in.byte();
    r.AddReturn = in.byte();
    r.AddLineFeed = in.byte();
    r.AddReplace = in.byte();
    // An empty line here is damage: a character line holds at least one byte.
    r.ReplaceFrom = in.character();
    r.ReplaceTo = in.character();
    r.AddTimeStamp = in.byte();
    r.TimeStampStyle = in.byte();
    r.AddSeparate = in.byte();
    r.AddYear = in.byte();
    r.YearStyle = in.byte();
    r.AddMonth = in.byte();
    r.AddDay = in.byte();
    r.AddDateSeparator = in.byte();
    r.DateSeparator = in.character();
    r.DateStyle = in.byte();
    r.AddHour = in.byte();
    r.AddMinute = in.byte();
    r.AddSecond = in.byte();
    r.AddTimeSeparator = in.byte();
    r.TimeSeparator = in.character();
    return r;
}

void ReadRFReadingIniProperty(ErrorOrigin origin) {
    const auto& path = G().paths.RfreadingIniPath;
    // Remembered because the file does not hold it and the parsed record would otherwise put its
    // default in place of the running count.
    const auto count = M().RFReading.RecordCount;
    RFReadingSettingsRecord r;
    // A missing file is no error here: no message appears and the defaults below are used.
    if (present(path) &&
        readFile(path, "ReadRFReadingIniProperty", origin, [&](const std::string& b) { r = ParseRFReadingIni(b); })) {
        r.RecordCount = count;
        M().RFReading = r;
        return;
    }
    // Reached for a missing and for a damaged file alike; the damaged one has been reported and
    // set aside by readFile.
    InitialRFReadingProperty();
}

bool SaveRFReadingIniProperty(ErrorOrigin origin) {
    return writeFile(G().paths.RfreadingIniPath, RFReadingIniText(M().RFReading), "SaveRFReadingIniProperty", origin);
}

// ---- Winsock.ini ------------------------------------------------------------------------------

std::string WinsockIniText(const WinsockSettingsRecord& w) {
    Out o;
    o.number(w.LocalPort);
    o.number(w.ClientCount);
    return o.s;
}

WinsockSettingsRecord ParseWinsockIni(std::string_view bytes) {
    In in(bytes);
    WinsockSettingsRecord w;
    // Both values go through integer, so a line above 32767, such as 40000, counts as out of range
    // and makes the file damaged.
    w.LocalPort = in.integer();
    w.ClientCount = in.integer();
    return w;
}

// Returns nothing because usable settings are in place either way: the file's, or the defaults
// when it is missing or damaged.
void ReadWinsockIniProperty(ErrorOrigin origin) {
    const auto& path = G().paths.WinsockIniPath;
    WinsockSettingsRecord w;
    if (present(path) &&
        readFile(path, "ReadWinsockIniProperty", origin, [&](const std::string& b) { w = ParseWinsockIni(b); })) {
        M().Winsock = w;
        return;
    }
    InitialWinsockProperty();
}

bool SaveWinsockIniProperty(ErrorOrigin origin) {
    return writeFile(G().paths.WinsockIniPath, WinsockIniText(M().Winsock), "SaveWinsockIniProperty", origin);
}

} // namespace dbm
