/*
 * Brings the program up: Main takes the single-instance lock, then runs the steps that set the
 * paths, load the texts and choose the font. When Atf.ini names another version, the settings and
 * the database are renamed rather than deleted. Their new names wait in SetAsideAtStart, because
 * the texts that tell the user about them are loaded only in a later step. The same renaming
 * serves commands, which report through LogNotice instead.
 */
#include "dbmanager/core/startup.h"

#include "dbmanager/core/errors.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/core/lines.h"
#include "dbmanager/core/texts.h"
#include "platform/core/codepage.h"
#include "platform/core/folders.h"
#include "platform/forms/services.h"

#include <QLocale>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dbm {

namespace {
// -1 while no lock is held. The descriptor has to stay open, as closing it drops the lock.
int& lockFd() {
    static int fd = -1;
    return fd;
}
std::function<void()>& closeDatabaseHook() {
    static std::function<void()> f;
    return f;
}

std::string stampNow() {
    const auto t = Now();
    char b[32];
    std::snprintf(b, sizeof b, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return b;
}

bool present(const fs::path& p) {
    std::error_code ec;
    // The link itself is looked at, so a dangling link counts as present and its name as taken.
    return fs::exists(fs::symlink_status(p, ec));
}

fs::path freeName(const fs::path& file, const std::string& stamp) {
    const std::string base = file.filename().string() + "." + stamp;
    // A rename replaces an existing target without asking, so a free name has to be found first. A
    // second Atf.ini kept in the same second becomes "Atf.ini.20260305-070809-1.bak".
    fs::path candidate = file.parent_path() / (base + ".bak");
    for (int n = 1; present(candidate); ++n)
        candidate = file.parent_path() / (base + "-" + std::to_string(n) + ".bak");
    return candidate;
}

void renameOrThrow(const fs::path& from, const fs::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        // Copied at once, since building the message can change errno.
        const int e = errno;
        throw RuntimeError(e == EACCES || e == EPERM || e == EROFS ? err::PermissionDenied : err::PathFileAccess,
                           "Cannot rename \"" + from.string() + "\": " + std::strerror(e));
    }
}

std::string languageName() {
    if (const char* env = std::getenv("CORVANE_DBM_LANGUAGE")) return env;
    return QLocale::languageToString(QLocale::system().language()).toStdString();
}
} // namespace

void SetCloseDatabaseHook(std::function<void()> hook) { closeDatabaseHook() = std::move(hook); }

std::vector<fs::path> SetAside(const std::vector<fs::path>& files) {
    std::vector<fs::path> kept;
    for (auto& k : SetAsideNamed(files)) kept.push_back(std::move(k.kept));
    return kept;
}

std::vector<KeptFile> SetAsideNamed(const std::vector<fs::path>& files) {
    const std::string stamp = stampNow();
    std::vector<KeptFile> kept;
    for (const auto& file : files) {
        if (!present(file)) continue;
        const bool database = !G().paths.DbfMdbPath.empty() && file == G().paths.DbfMdbPath;
        // The hook has to run before the rename, so that no open connection goes on writing to the
        // moved file. An empty hook is passed over.
        if (database && closeDatabaseHook()) closeDatabaseHook()();
        const fs::path target = freeName(file, stamp);
        renameOrThrow(file, target);
        kept.push_back({file, target});
        if (database) {
            for (const char* suffix : {"-wal", "-shm", "-journal"}) {
                // The suffix goes behind the new name, as in "Dbf.db.20260305-070809.bak-wal", so
                // a journal left after the close stays paired with its database. Side files that
                // are no longer there are passed over.
                fs::path side = file.string() + suffix;
                if (present(side)) renameOrThrow(side, target.string() + suffix);
            }
        }
    }
    return kept;
}

std::string SetAsideText(const std::vector<KeptFile>& kept) {
    if (kept.empty()) return {};
    std::string text = UiText(kTextSetAsideIn) + " " + kept.front().original.parent_path().string() + ":";
    for (std::size_t i = 0; i < kept.size(); ++i)
        text += (i ? ", " : " ") + kept[i].original.filename().string() + UiText(kTextSetAsideAs) + kept[i].kept.filename().string();
    return text;
}

void SetAsideAndTell(const std::vector<fs::path>& files) {
    const auto kept = SetAsideNamed(files);
    if (!kept.empty()) LogNotice({UiText(75), SetAsideText(kept)});
}

bool AcquireSingleInstance() {
    // A second open in this process would count as a separate lock holder and flock would refuse
    // it, so a lock already held is answered here.
    if (lockFd() >= 0) return true;
    const fs::path path = platform::folders::userDir(kProgramFolderName) / "dataloomcraft.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true; // no lock to be had: do not refuse to run over it
    // LOCK_NB answers at once instead of waiting for the other copy to end. The kernel drops the
    // lock when its process dies, so a leftover lock file blocks nobody.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd() = fd;
    return true;
}

void ReleaseSingleInstance() {
    if (lockFd() >= 0) ::close(lockFd());
    lockFd() = -1;
}

StartupSetAside& SetAsideAtStart() {
    static StartupSetAside s;
    return s;
}

void InitialIniFile() {
    auto& p = G().paths;
    p.programDir = platform::folders::programDir();
    p.userDir = platform::folders::userDir(kProgramFolderName);
    p.AtfIniPath = p.userDir / "Atf.ini";
    p.FormIniPath = p.userDir / "Form.ini";
    p.DbfIniPath = p.userDir / "Dbf.ini";
    p.DbfMdbPath = p.userDir / "Dbf.db";
    p.RfreadingIniPath = p.userDir / "Rfreading.ini";
    p.WinsockIniPath = p.userDir / "Winsock.ini";
    p.ErrorLstPath = p.userDir / "Error.lst";
    p.ResourceMstPath = p.programDir / "Resource.mst";

    // Without the texts file nothing else is touched: the settings stay where they are, and
    // InitialParameter then fails with FileNotFound.
    if (!present(p.ResourceMstPath)) {
        forms::MsgBox(p.ResourceMstPath.string() + " isn't existed !!", forms::mb::Exclamation, kProgramTitle);
        return;
    }
    if (present(p.ErrorLstPath)) {
        std::error_code ec;
        if (!fs::remove(p.ErrorLstPath, ec))
            throw RuntimeError(err::PermissionDenied, "Cannot delete \"" + p.ErrorLstPath.string() + "\": " + ec.message());
    }
    G().ProgramVersion = BuiltProgramVersion();
    if (!present(p.AtfIniPath)) return;

    auto& told = SetAsideAtStart();
    auto bytes = ReadWholeFile(p.AtfIniPath);
    std::optional<std::string> first;
    if (bytes) first = LineReader(*bytes).next();
    // An empty file has no first line either, so it is treated like an unreadable one. Only
    // Atf.ini is moved then; the other settings and the database stay.
    if (!first) {
        auto kept = SetAside({p.AtfIniPath});
        told.kept.insert(told.kept.end(), kept.begin(), kept.end());
        told.unreadableAtf = true;
        return;
    }
    // The whole first line must equal the version, such as "1.03.02". With a blank behind it, it
    // already counts as another version, and those of the six files that exist are moved.
    if (*first == G().ProgramVersion) return;
    auto kept = SetAside({p.AtfIniPath, p.FormIniPath, p.DbfIniPath, p.DbfMdbPath, p.RfreadingIniPath, p.WinsockIniPath});
    told.kept.insert(told.kept.end(), kept.begin(), kept.end());
}

void InitialParameter() {
    auto& g = G();
    for (auto& t : g.UiTexts) t.clear();
    auto bytes = ReadWholeFile(g.paths.ResourceMstPath);
    if (!bytes) throw RuntimeError(err::FileNotFound, "File not found: " + g.paths.ResourceMstPath.string());
    ResourceTexts read = ReadResourceTexts(*bytes);
    for (int k = 1; k <= read.linesRead; ++k)
        g.UiTexts[static_cast<std::size_t>(k)] = platform::codepage::toUtf8(read.texts[static_cast<std::size_t>(k)]);
    if (!read.complete())
        throw RuntimeError(err::InputPastEnd, "Input past end of file (line " + std::to_string(read.linesRead + 1) +
                                                  " of " + g.paths.ResourceMstPath.string() + ")");

    g.SendBuffers.assign(kTerminalSlots, {});
    g.ReceiveBuffers.assign(kTerminalSlots, {});
    g.DefaultDateColumnName = UiText(1);
    g.DefaultTimeColumnName = UiText(2);
    g.CurrentTable = 0;
    g.DatabaseReady = false;
    g.WinsockSettingsLoaded = false;
    g.RFReadingStarted = false;
    g.TextFieldDelimiter = g.TextFieldFixed = g.TextFieldDelSpace = 0;
    g.PrintSettings = PrintSettingsRecord{};

    // Names are found by text number alone, first number plus code: date style 4 takes text 12 (8
    // + 4). Text 7 is the common ending of the lookup names.
    g.LookupNames[0] = UiText(3) + UiText(7);
    for (int n = 1; n <= 3; ++n) g.LookupNames[n] = UiText(3 + n) + UiText(7);
    for (int c = 0; c <= 12; ++c) g.DateStampNames[c] = UiText(8 + c);
    for (int c = 0; c <= 8; ++c) g.TimeStampNames[c] = UiText(21 + c);
    for (int c = 0; c <= 4; ++c) g.FieldTypeNames[c] = UiText(30 + c);
    for (int n = 1; n <= 5; ++n) g.FormNames[n] = UiText(35) + std::to_string(n);
    g.FontNames = {UiText(36), UiText(37)};
    g.FormTargetNames[0] = UiText(38);
    for (int n = 1; n <= 5; ++n) g.FormTargetNames[n] = UiText(35) + std::to_string(n);
    g.FormTargetNames[6] = UiText(39);
    for (int c = 1; c <= 3; ++c) g.FormTableNames[c] = UiText(39 + c) + UiText(43);
    g.FormTableNames[4] = UiText(44);
    for (int c = 0; c <= 2; ++c) g.NoMatchActionNames[c] = UiText(45 + c);
    for (int c = 0; c <= 9; ++c) g.DataTypeNames[c] = UiText(48 + c);
    for (int c = 0; c <= 2; ++c) g.InputTypeNames[c] = UiText(58 + c);
    for (int c = 0; c <= 3; ++c) g.UpdateActionNames[c] = UiText(61 + c);
}

void GetSystemVersion() {
    auto& g = G();
    g.SystemLanguage.clear();
    std::string name = languageName();
    std::string kept;
    for (char c : name)
        if (c != '\0') kept += c;
    if (kept == "Japanese") {
        g.DisplayFontName = "MS UI Gothic";
        g.DisplayFontCharset = 128;
    } else {
        g.DisplayFontName = "Microsoft Sans Serif";
        g.DisplayFontCharset = 0;
    }
    g.SystemLanguage = kept;
}

void TellSetAsideFiles() {
    auto& told = SetAsideAtStart();
    if (told.kept.empty()) return;
    std::string text = UiText(told.unreadableAtf ? kTextKeptUnreadable : kTextKeptAfterVersionChange);
    text += "\r\n" + UiText(kTextKeptAs);
    for (const auto& p : told.kept) text += "\r\n" + p.string();
    // Cleared before the box opens, so a call made while it is up finds nothing to tell.
    told = {};
    forms::MsgBox(text, forms::mb::Exclamation, kProgramTitle);
}

bool Main(const std::function<void()>& showMainWindow) {
    SetStartupPhase(true);
    forms::setAppTitle(kProgramTitle);
    // The lock comes first, as the next steps delete Error.lst and may rename settings that a
    // running copy is using. The texts are not loaded yet, so the box shows a constant.
    if (!AcquireSingleInstance()) {
        forms::MsgBox(kAlreadyRunningMessage, forms::mb::OKOnly | forms::mb::Exclamation, kProgramTitle);
        SetStartupPhase(false);
        return false;
    }
    Trap("Global", "InitialIniFile", InitialIniFile);
    Trap("Global", "InitialParameter", InitialParameter);
    Trap("Global", "GetSystemVersion", GetSystemVersion);
    TellSetAsideFiles();
    if (showMainWindow) showMainWindow();
    SetStartupPhase(false);
    return true;
}

} // namespace dbm
