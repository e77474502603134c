// The File menu: New, Open, Save, Save As, the save question and the write of a project.
//
// A save that fails is reported with the file and the reason and never taken for a success: the
// flags and the project's path stay as they were and the command that asked for it stops. Open
// reads the whole file before it replaces anything.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "designer/pages/kit.h"
#include "designer/project/barcode.h"
#include "designer/project/defaults_w.h"
#include "designer/project/presave.h"
#include "designer/project/record_io.h"
#include "designer/project/text.h"
#include "designer/shell/atximport.h"
#include "designer/shell/dlgTessadoConvert.h"
#include "designer/shell/quornwork.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"

namespace designer {

namespace {

constexpr const char* kQuestionTitle = "Loomcraft for Corvane Halverdun";

namespace cp = platform::codepage;

// The project's paths are text as the dialog gave it (PjtPath, the chosen file); each reaches the
// file system through cp::pathFromText.

// The file's name without its folder.
std::string FileTitle(const std::string& path) { return cp::pathFromText(path).filename().string(); }

// The project name of a chosen file: its name without the extension.
std::string ProjectNameOf(const std::string& path) {
    const std::string title = FileTitle(path);
    const auto dot = title.rfind('.');
    return dot == std::string::npos ? title : title.substr(0, dot);
}

// The filter as the dialog offers it: every pattern also in the other case, since the file
// system here tells "x.CRV" from "x.crv".
std::string WithBothCases(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        if (i % 2 == 1) {
            std::vector<std::string> patterns;
            std::size_t from = 0;
            for (;;) {
                const auto semi = part.find(';', from);
                patterns.push_back(part.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
                if (semi == std::string::npos) break;
                from = semi + 1;
            }
            std::vector<std::string> all = patterns;
            for (const std::string& p : patterns) {
                std::string other = p;
                const bool hasLower = std::any_of(p.begin(), p.end(), [](unsigned char c) { return std::islower(c); });
                for (char& c : other)
                    c = hasLower ? char(std::toupper(static_cast<unsigned char>(c)))
                                 : char(std::tolower(static_cast<unsigned char>(c)));
                if (std::find(all.begin(), all.end(), other) == all.end()) all.push_back(other);
            }
            part.clear();
            for (std::size_t k = 0; k < all.size(); ++k) part += (k ? ";" : "") + all[k];
        }
        out += (i ? "|" : "") + part;
    }
    return out;
}

// A file the user may not write: no write permission bit at all (which also holds for root), or
// one the process is refused. A file whose attributes cannot be read counts as writable.
bool IsReadOnly(const std::string& path) {
    struct stat st {};
    const std::filesystem::path file = cp::pathFromText(path);
    if (path.empty() || ::stat(file.c_str(), &st) != 0) return false;
    if ((st.st_mode & 0222) == 0) return true;
    return ::access(file.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

// Paths and system messages are already the desktop's text.
void ShowError(const std::string& text) {
    forms::MsgBox(text, forms::mb::OKOnly | forms::mb::Critical);
}

// The project's own extension for the current terminal type.
std::string ProjectExtension() { return State().IsWireless() ? "crw" : "crv"; }

std::string PatternFilter(const std::string& pattern) {
    return LangText("Quornwork", "CommonDialog Program", "Loomcraft Program") + " (" + pattern + ")|" + pattern;
}

// Used counts of a batch project just read.
void RebuildSXUsed(DesignerState& s) {
    for (int i = 0; i < kSXForms; ++i) {
        s.FormUsed[std::size_t(i)] = std::uint8_t(s.SX.Form[i].usedLines());
        int items = 0;
        for (const auto& caption : s.SX.Menu[i].Item_Caption) {
            std::string_view v = caption.raw();
            while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
            while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
            if (!v.empty() && v.front() != '\0') ++items;
        }
        s.MenuUsed[std::size_t(i)] = std::uint8_t(items);
    }
    for (int i = 0; i < kSXLookups; ++i) s.LookupUsed[std::size_t(i)] = std::uint8_t(s.SX.Lookup[i].fieldCount());
}

// Used counts of a wireless project just read. A menu item counts unless it is blanks only; every
// form gets the same menu count.
void RebuildWUsed(DesignerState& s) {
    int items = 0;
    for (const auto& caption : s.W.Startup.Item_Caption) {
        const std::string_view v = caption.raw();
        if (std::any_of(v.begin(), v.end(), [](char c) { return c != ' '; })) ++items;
    }
    for (int i = 0; i < kWForms; ++i) {
        s.FormUsed[std::size_t(i)] = std::uint8_t(s.W.Form[i].usedFields());
        s.MenuUsed[std::size_t(i)] = std::uint8_t(items);
    }
    for (int i = 0; i < kWLookups; ++i) s.LookupUsed[std::size_t(i)] = std::uint8_t(s.W.Lookup[i].fieldCount());
}

// Before a wireless project is written: a form without any line is not in use (count 0, left as
// it is); in the others, lines that are Null or beyond what the form's font can show go back to
// their defaults, a Prompt line loses its lookup link, the used-line count follows the designer's
// one rule and the form's used flag is counted again.
void FixUpWFields(DesignerState& s) {
    for (int f = 0; f < kWForms; ++f) {
        WFormRecord& form = s.W.Form[f];
        if (form.usedFields() == 0) {
            form.Number_of_Fields = 0;
            s.FormUsed[std::size_t(f)] = 0;
            continue;
        }
        // Any font byte but 0 is the large font: a byte from a file never resets more fields.
        const int lastShown = form.Font == 0 ? 7 : 3;
        for (int k = 0; k < kWFields; ++k) {
            const std::uint8_t code = form.Data_Type[k];
            if (code == WdtNull || k > lastShown) {
                WFieldInit(s, f, k);
                continue;
            }
            if (code == WdtPrompt) form.Lookup_Field[k] = 0;
        }
        form.Number_of_Fields = FormLastLineRule(form);
        s.FormUsed[std::size_t(f)] = static_cast<std::uint8_t>(form.usedFields());
    }
}

} // namespace

forms::CommonDialog& frmQuornwork::InitFileDialog(forms::CommonDialog& dialog) {
    dialog.Filter = "Loomcraft Program (*.crv;*.crw)|*.crv;*.crw|Loomcraft Program (*.ATX)|*.ATX";
    return dialog;
}

// Shows the window's file dialog. A save gets the project's extension when the name has none, and
// a name that exists is replaced only after the user agreed (No shows the dialog again).
static std::optional<std::string> ShowFileDialog(forms::CommonDialog& cdQuornX, bool save) {
    // The dialog keeps the filter text as given; it is shown with both cases of each pattern.
    const std::string filter = cdQuornX.Filter;
    cdQuornX.Filter = WithBothCases(filter);
    if (save) cdQuornX.DefaultExt = ProjectExtension();
    for (;;) {
        const bool chosen = save ? cdQuornX.ShowSave() : cdQuornX.ShowOpen();
        if (!chosen) {
            cdQuornX.Filter = filter;
            return std::nullopt;
        }
        std::string path = cdQuornX.FileName;
        if (!save) {
            cdQuornX.Filter = filter;
            return path;
        }
        if (cp::pathFromText(path).extension().empty()) path += "." + ProjectExtension();
        std::error_code ec;
        if (std::filesystem::exists(cp::pathFromText(path), ec)) {
            const int answer = forms::MsgBox(path + " already exists.\r\nDo you want to replace it?",
                                             forms::mb::YesNo | forms::mb::Exclamation);
            if (answer != forms::mb::Yes) continue;
        }
        cdQuornX.FileName = path;
        cdQuornX.Filter = filter;
        return path;
    }
}

bool frmQuornwork::WriteProject(const std::string& path) {
    DesignerState& s = State();
    WriteResult written;
    if (!s.IsWireless()) {
        const SXSaveCheck check = PrepareSXSave(s);
        if (!check.ok()) {
            ShowError("Cannot save \"" + path + "\": the fields of lookup table " + std::to_string(check.overflowTable + 1) +
                      " do not fit a record of 255 characters.");
            return false;
        }
        written = WriteProjectFile(cp::pathFromText(path), s.SX);
        if (!written.ok) {
            ShowError(written.error);
            return false;
        }
        s.SXPromptsBackup = s.SX.Prompts;
        std::copy(std::begin(s.SX.Startup.ExtendedSettingLines), std::end(s.SX.Startup.ExtendedSettingLines),
                  s.ExtendedLines.begin());
        s.LargeFontBackup = s.SX.Startup.LargeFontPrompts;
    } else {
        PackWFlags(s.WBarcode, s.W);
        (void)page(PageId::ucWMenu).BeforeWrite();
        FixUpWFields(s);
        written = WriteProjectFile(cp::pathFromText(path), s.W);
        if (!written.ok) {
            ShowError(written.error);
            return false;
        }
        page(PageId::ucWStartup).BindValue();
        s.WPromptsBackup = s.W.Prompts;
    }
    s.HasFile = kTrue;
    s.PromptsImported = kFalse;
    s.PromptsEdited = false;
    return true;
}

static void SetSavedCaption(frmQuornwork& w) {
    const DesignerState& s = State();
    w.setCaption(s.PjtName + "(" + s.TerminalType + ") - Loomcraft");
}

// Writes to a file chosen in the save dialog; the project takes that file's name and path.
static bool SaveToChosenFile(frmQuornwork& w, bool setFileName) {
    DesignerState& s = State();
    if (setFileName) w.cdQuornX.FileName = s.PjtName;
    const std::optional<std::string> path = ShowFileDialog(w.cdQuornX, true);
    if (!path) return false;
    if (!w.WriteProject(*path)) return false;
    s.PjtModified = 0;
    s.PjtSaved = 1;
    s.PjtName = ProjectNameOf(*path);
    s.PjtPath = *path;
    SetSavedCaption(w);
    return true;
}

std::int16_t frmQuornwork::ConfirmToSave() {
    DesignerState& s = State();
    const std::string text = ReplaceLineMarks(
        LangText("Quornwork", "MsgBox Confirm When Close", "The project has changed.vbCrLfDo you want to save the changes?"));
    const int answer = forms::MsgBox(text, forms::mb::YesNoCancel | forms::mb::Exclamation,
                                     kQuestionTitle);
    if (answer == forms::mb::No) return kTrue;
    if (answer != forms::mb::Yes) return kFalse;
    if (s.PjtSaved == 0) return SaveToChosenFile(*this, true) ? kTrue : kFalse;
    if (IsReadOnly(s.PjtPath)) return SaveToChosenFile(*this, false) ? kTrue : kFalse;
    if (!WriteProject(s.PjtPath)) return kFalse;
    s.PjtModified = 0;
    return kTrue;
}

void frmQuornwork::NewProject() {
    DesignerState& s = State();
    if (s.PjtModified == 1 && ConfirmToSave() == kFalse) return;
    PjtInit();
    RefreshProjectView();
    s.PjtPath.clear();
}

void frmQuornwork::menuNew_Click() { NewProject(); }

void frmQuornwork::menuOpen_Click() {
    DesignerState& s = State();
    if (s.PjtModified == 1 && ConfirmToSave() == kFalse) return;

    cdQuornX.FileName.clear();
    cdQuornX.Filter = LangText("Quornwork", "CommonDialog Program", "Loomcraft Program") + " (*.crv;*.crw)|*.crv;*.crw|" +
                      "Tessado2 Program (*.atx) |*.atx";
    cdQuornX.Flags |= forms::CommonDialog::FileMustExist;
    const std::optional<std::string> chosen = ShowFileDialog(cdQuornX, false);
    cdQuornX.Flags &= ~long(forms::CommonDialog::FileMustExist);
    if (!chosen) return;
    const std::string path = *chosen;
    const std::filesystem::path file = cp::pathFromText(path);

    // The whole file is read before anything is replaced.
    const std::optional<std::string> tag = ReadFileTag(file);
    const ProjectFileKind kind = tag ? KindOfTag(*tag) : ProjectFileKind::Unknown;
    if (tag && tag->size() >= 4 && kind == ProjectFileKind::Unknown) {
        forms::MsgBox("Wrong Template formate!!", forms::mb::OKOnly, "Loomcraft");
        return;
    }
    auto sx = std::make_unique<SXProjectRecord>();
    auto w = std::make_unique<WProjectRecord>();
    auto atx = std::make_unique<ATXTemplateRecord>();
    ReadResult read;
    switch (kind) {
    case ProjectFileKind::BatchS:
    case ProjectFileKind::BatchX: read = ReadProjectFile(file, *sx); break;
    case ProjectFileKind::WirelessS:
    case ProjectFileKind::WirelessX: read = ReadProjectFile(file, *w); break;
    case ProjectFileKind::OlderTemplate: read = ReadTemplateFile(file, *atx); break;
    case ProjectFileKind::Unknown: read = ReadProjectFile(file, *w); break; // unreadable or too short: the reason
    }
    if (!read.ok) {
        ShowError(read.error);
        return;
    }
    if (kind == ProjectFileKind::Unknown) return;

    switch (kind) {
    case ProjectFileKind::BatchS: s.TerminalType = kTypeS; break;
    case ProjectFileKind::BatchX: s.TerminalType = kTypeR; break;
    case ProjectFileKind::WirelessX: s.TerminalType = kTypeRWlan; break;
    case ProjectFileKind::WirelessS: s.TerminalType = kTypeSWlan; break;
    default: {
        auto& dlg = forms::instance<dlgTessadoConvert>();
        dlg.Show(forms::Modal);
        const std::int16_t type = dlg.ConvertType();
        if (type != 1 && type != 2) return;
        s.TerminalType = type == 1 ? kTypeS : kTypeR;
        break;
    }
    }

    pb1.setVisible(true);
    pb1.SetFocus();
    pb1.setValue(0);
    pb1.setValue(1);
    PjtInit();  // sets the tag, the line widths and the checked terminal type from TerminalType
    pb1.setValue(2);
    pb1.setValue(3);
    s.HasFile = kTrue;
    s.PromptsImported = kFalse;
    s.PromptsEdited = false;
    s.PjtName = ProjectNameOf(path);

    if (kind == ProjectFileKind::WirelessS || kind == ProjectFileKind::WirelessX) {
        // Over the defaults just made: a shorter file of an older version fills what it holds.
        std::memcpy(static_cast<void*>(&s.W), w.get(), read.bytesRead);
        s.W.Tag.fit(s.PjtTag, ByteLen(s.PjtTag));
        s.WPromptsBackup = s.W.Prompts;
        RebuildWUsed(s);
        UnpackWFlags(s.W, s.WBarcode);
        menuLookup.setVisible(false);
        menuReceiveData.setVisible(false);
        menuRFDBMan.setVisible(true);
    } else {
        if (kind == ProjectFileKind::OlderTemplate) {
            TessadoOptionsBlock older{};
            UnpackTessadoFlags(*atx, older);
            CopyTessadoProject(s, *atx, older, s.WedgeOptions);
        } else {
            std::memcpy(static_cast<void*>(&s.SX), sx.get(), read.bytesRead);
            UnpackSXFlags(s.SX, s.SXBarcode);
        }
        s.SX.Tag.fit(s.PjtTag, ByteLen(s.PjtTag));
        s.SXPromptsBackup = s.SX.Prompts;
        std::copy(std::begin(s.SX.Startup.ExtendedSettingLines), std::end(s.SX.Startup.ExtendedSettingLines),
                  s.ExtendedLines.begin());
        s.LargeFontBackup = s.SX.Startup.LargeFontPrompts;
        if (StartupPage* startup = Startup()) startup->Init_tvPrompt();
        RebuildSXUsed(s);
        menuLookup.setVisible(true);
        menuReceiveData.setVisible(true);
        menuRFDBMan.setVisible(false);
    }

    pb1.setValue(4);
    pb1.setValue(5);
    if (kind != ProjectFileKind::OlderTemplate) {
        s.PjtSaved = 1;
        s.PjtModified = 0;
        s.PjtPath = path;
    }
    RefreshProjectView();
    pb1.setValue(pb1.Max());
    pb1.setVisible(false);
}

void frmQuornwork::menuSave_Click() {
    DesignerState& s = State();
    if (s.PjtSaved == 0) {
        menuSaveas_Click();
        return;
    }
    if (IsReadOnly(s.PjtPath)) {
        SaveToChosenFile(*this, false);
        return;
    }
    if (!WriteProject(s.PjtPath)) return;
    s.PjtModified = 0;
    SetSavedCaption(*this);
}

void frmQuornwork::menuSaveas_Click() {
    cdQuornX.Filter = PatternFilter(State().IsWireless() ? "*.crw" : "*.crv");
    SaveToChosenFile(*this, true);
}

} // namespace designer
