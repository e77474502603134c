// DataLoomcraft, the program download and the sibling programs Sorbel and Keddlin.
#include "designer/shell/launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <system_error>

#include "designer/pages/kit.h"
#include "designer/project/presave.h"
#include "designer/project/record_io.h"
#include "designer/project/text.h"
#include "designer/shell/quornwork.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"

namespace designer {
namespace launch {
namespace fs = std::filesystem;

namespace {

std::minstd_rand& builtInGenerator() {
    static std::minstd_rand generator; // default seed: the same sequence in every run
    return generator;
}

std::function<double()>& randomSource() {
    static std::function<double()> source;
    return source;
}

} // namespace

fs::path ProgramPath(const fs::path& programDir, std::string_view name) {
    return programDir / "Communication" / fs::path(std::string(name));
}

std::string CommunicationFolderText(const fs::path& programDir) {
    std::string dir = programDir.string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + "/Communication/";
}

double NextRandom() {
    double r;
    if (const auto& source = randomSource()) {
        r = source();
    } else {
        auto& g = builtInGenerator();
        r = double(g() - g.min()) / (double(g.max() - g.min()) + 1.0);
    }
    if (!(r >= 0.0)) return 0.0; // also NaN
    if (r >= 1.0) return std::nextafter(1.0, 0.0);
    return r;
}

void SetRandomSource(std::function<double()> source) {
    randomSource() = std::move(source);
    if (!randomSource()) builtInGenerator().seed();
}

std::string DbManagerCopyName(const DesignerState& s, int n) {
    // The project name comes from a file name or the language file: it names a file in our folder
    // and nothing else, so a separator in it cannot lead elsewhere.
    std::string name = s.PjtName;
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    return name + (s.HasFile != kFalse ? ".crw." : ".") + std::to_string(n);
}

std::optional<int> DrawNumber(int base, int span, const std::function<bool(int)>& taken) {
    // A few times the count of numbers: enough to find a free one that exists, bounded when none does.
    const int limit = span * 20;
    for (int i = 0; i < limit; ++i) {
        const int n = base + std::min(span - 1, int(NextRandom() * span));
        if (!taken(n)) return n;
    }
    return std::nullopt;
}

} // namespace launch

namespace {
namespace fs = std::filesystem;

constexpr const char* kTitle = "Loomcraft";

bool IsProgramFile(const fs::path& program) {
    std::error_code ec;
    return fs::is_regular_file(program, ec);
}

void Message(const std::string& text) { forms::MsgBox(text, forms::mb::OKOnly, kTitle); }

void NotFound(const ShellFolders& folders, const std::string& programName) {
    Message(programName + ".exe can't found in " + launch::CommunicationFolderText(folders.programDir));
}

std::string LanguageText(const char* key, const char* defaultText) {
    return ReplaceLineMarks(LangText("Quornwork", key, defaultText));
}

// Leaves the umask at `mask` for its lifetime: the record writer's own temporary file is then
// never readable by others either, not even while it is being written.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

bool NameTaken(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec)); // a dangling link counts as taken
}

// A temporary project copy: created exclusively for the user alone, removed when it goes out of
// scope, whatever way the command ends.
class TempCopy {
public:
    TempCopy() = default;
    ~TempCopy() {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove(path_, ec);
    }
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;

    // Creates the copy under `first`, or under a name drawn again while the one in hand is taken
    // by the time it is created. Tells the user and answers false when no copy could be made.
    template <class Record>
    bool write(std::optional<fs::path> first, const std::function<std::optional<fs::path>()>& redraw,
               const Record& record) {
        std::optional<fs::path> candidate = std::move(first);
        int error = EEXIST;
        for (int tries = 0; candidate && tries < 100; ++tries) {
            const int fd = ::open(candidate->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::close(fd);
                path_ = *candidate;
                break;
            }
            error = errno;
            if (error != EEXIST) break;
            candidate = redraw();
        }
        if (path_.empty()) {
            Message("Cannot create a temporary project copy" +
                    (candidate ? " \"" + candidate->string() + "\"" : std::string()) + ": " + std::strerror(error));
            return false;
        }
        WriteResult written;
        {
            ScopedUmask privateFiles(077);
            written = WriteProjectFile(path_, record);
        }
        if (!written.ok) {
            Message(written.error);
            return false;
        }
        return true;
    }

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A wireless page's BeforeWrite as the project check asks for it.
class PageCheck final : public WirelessPageCheck {
public:
    explicit PageCheck(Page& page) : page_(page) {}
    bool BeforeWrite() override { return page_.BeforeWrite(); }

private:
    Page& page_;
};

bool CheckWirelessProject(frmQuornwork& w) {
    PageCheck menu(w.page(PageId::ucWMenu)), lookup(w.page(PageId::ucWLookup)), form(w.page(PageId::ucWForm));
    return ValidateWProject(State(), menu, lookup, form);
}

// Minimised while the program runs; the window takes no input meanwhile, and comes back in the
// normal state.
void RunMinimised(frmQuornwork& w, const std::vector<std::string>& argv) {
    w.setWindowState(forms::WindowState::Minimized);
    ShellWait(argv, forms::WaitPump());
    w.setWindowState(forms::WindowState::Normal);
}

std::optional<fs::path> DrawDbManagerCopy(const fs::path& dir) {
    const DesignerState& s = State();
    // The copy's name is the project's name, text: it reaches the folder as those characters.
    auto copyPath = [&](int k) { return dir / platform::codepage::pathFromText(launch::DbManagerCopyName(s, k)); };
    auto n = launch::DrawNumber(1000, 100, [&](int k) { return NameTaken(copyPath(k)); });
    if (!n) return std::nullopt;
    return copyPath(*n);
}

std::optional<fs::path> DrawDownloadCopy(const fs::path& dir) {
    // The folder is listed once; a name taken in between is caught when the copy is created.
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    auto n = launch::DrawNumber(10000, 10000, [&](int k) {
        const std::string prefix = std::to_string(k);
        auto it = names.lower_bound(prefix);
        return it != names.end() && it->starts_with(prefix);
    });
    if (!n) return std::nullopt;
    return dir / std::to_string(*n);
}

void StartTool(const ShellFolders& folders, platform::process::Child& tool, const std::string& name) {
    if (tool.running()) {
        // Only its own windows can be raised by a program here: the running tool is left as it is.
        return;
    }
    const fs::path program = launch::ProgramPath(folders.programDir, name);
    if (!IsProgramFile(program)) {
        NotFound(folders, name);
        return;
    }
    platform::process::Child started;
    if (!started.start({program.string()})) {
        Message("Run " + name + ".exe error !");
        return;
    }
    tool = std::move(started);
}

} // namespace

void frmQuornwork::menuRFDBMan_Click() {
    const fs::path program = launch::ProgramPath(folders().programDir, launch::kDbManager);
    if (!IsProgramFile(program)) {
        NotFound(folders(), launch::kDbManager);
        return;
    }
    const fs::path dir = folders().userDir;
    std::optional<fs::path> name = DrawDbManagerCopy(dir);
    if (!CheckWirelessProject(*this)) return;
    if (State().W.Form[0].Number_of_Fields == 0) {
        Message(LanguageText("MsgBox Error Open DataLoomcraft",
                             "DataLoomcraft can't open when the form properties doesn't yet set."));
        return;
    }
    TempCopy copy;
    if (!copy.write(name, [&] { return DrawDbManagerCopy(dir); }, State().W)) return;
    RunMinimised(*this, {program.string(), copy.path().string()});
}

void frmQuornwork::menuDwPrg_Click() {
    const fs::path program = launch::ProgramPath(folders().programDir, launch::kDownload);
    if (!IsProgramFile(program)) {
        NotFound(folders(), launch::kDownload);
        return;
    }
    DesignerState& s = State();
    const bool wireless = s.IsWireless();
    const std::string type = wireless ? "2" : "1";
    const fs::path dir = folders().userDir;
    std::optional<fs::path> name = DrawDownloadCopy(dir);
    auto redraw = [&] { return DrawDownloadCopy(dir); };

    TempCopy copy;
    if (wireless) {
        if (!CheckWirelessProject(*this)) return;
        if (s.W.Form[0].Number_of_Fields == 0) {
            Message(LanguageText("MsgBox Error Open Download Program",
                                 "Download Program can't open when the form properties doesn't yet set."));
            return;
        }
        if (!copy.write(name, redraw, s.W)) return;
    } else {
        const SXSaveCheck prepared = PrepareSXSave(s);
        if (!prepared.ok()) {
            // Vantry never gets a record that could not be prepared.
            Message("Download Program can't open: the records of lookup table " +
                    std::to_string(prepared.overflowTable + 1) + " would be longer than 255 characters.");
            return;
        }
        if (!copy.write(name, redraw, s.SX)) return;
    }
    RunMinimised(*this, {program.string(), type + "," + copy.path().string()});
}

void frmQuornwork::menuLookup_Click() { StartTool(folders(), SorbelChild, launch::kLookupTool); }

void frmQuornwork::menuReceiveData_Click() { StartTool(folders(), KeddlinChild, launch::kReceiveTool); }

} // namespace designer
