#pragma once
// The five settings files: Atf.ini, Form.ini, Dbf.ini, Rfreading.ini and Winsock.ini. One value a
// line, CR LF, bytes of the ANSI code page; lists end every value with ",".
//
// Values a line cannot hold are escaped: in every text "%" is "%25", CR "%0D" and LF "%0A", in list
// values also "," is "%2C"; a character line of code 10 or 13 is "%0A" or "%0D". A file without such
// characters is exactly the plain line form.
//
// A reader that finds a damaged file (too few lines, a bad number, Boolean, character, list, select
// or sort line) reports the file and the line, sets the file aside and fails as for a missing file;
// the values in memory stay as they were. A writer replaces its file atomically; a failure is
// reported, the old file survives, and the writer answers false.
#include "dbmanager/core/errors.h"
#include "dbmanager/model/model.h"

#include <string>
#include <string_view>

namespace dbm {

// A damaged settings file: the 1-based line where reading stopped.
class SettingsDamaged : public RuntimeError {
public:
    SettingsDamaged(long number, int line, const std::string& what)
        : RuntimeError(number, "line " + std::to_string(line) + ": " + what), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// Defaults.
void InitialAtfProperty();      // lines 2-12; the preferences too when Atf.ini does not exist
void InitialFormProperty();
void InitialDatabasePropery();
void InitialRFReadingProperty();
void InitialWinsockProperty();

// Readers.
bool ReadAtfIniProperty(ErrorOrigin origin = ErrorOrigin::Command);      // read and consistent
bool ReadFormIniProperty(ErrorOrigin origin = ErrorOrigin::Command);
bool ReadDatabaseIniProperty(ErrorOrigin origin = ErrorOrigin::Command);
void ReadRFReadingIniProperty(ErrorOrigin origin = ErrorOrigin::Command);
void ReadWinsockIniProperty(ErrorOrigin origin = ErrorOrigin::Command);

// Writers: true when the file was replaced.
bool SaveAtfIniProperty(ErrorOrigin origin = ErrorOrigin::Command);
bool SaveFormIniProperty(ErrorOrigin origin = ErrorOrigin::Command);
bool SaveDatabaseIniProperty(ErrorOrigin origin = ErrorOrigin::Command);
bool SaveRFReadingIniProperty(ErrorOrigin origin = ErrorOrigin::Command);
bool SaveWinsockIniProperty(ErrorOrigin origin = ErrorOrigin::Command);

// The file forms, without the file system. Parsers throw SettingsDamaged.
struct AtfIniContent {
    std::string version;
    AtfSettingsRecord atf;
    bool operator==(const AtfIniContent&) const = default;
};
std::string AtfIniText(const AtfIniContent& c);
AtfIniContent ParseAtfIni(std::string_view bytes);
std::string FormIniText(const std::array<AtfFormPropertyRecord, kForms + 1>& forms);
std::array<AtfFormPropertyRecord, kForms + 1> ParseFormIni(std::string_view bytes);
std::string DbfIniText(const std::array<AtfLookupPropertyRecord, kLookups + 1>& lookups, bool brackets);
std::array<AtfLookupPropertyRecord, kLookups + 1> ParseDbfIni(std::string_view bytes);
std::string RFReadingIniText(const RFReadingSettingsRecord& r);
RFReadingSettingsRecord ParseRFReadingIni(std::string_view bytes);
std::string WinsockIniText(const WinsockSettingsRecord& w);
WinsockSettingsRecord ParseWinsockIni(std::string_view bytes);

// The escapes of text values (list values also escape ",").
std::string EscapeValue(std::string_view text, bool listValue);
std::string UnescapeValue(std::string_view text, bool listValue);

} // namespace dbm
