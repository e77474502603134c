#pragma once
// The designer's state: the one project it holds (both records and both barcode option blocks),
// the bookkeeping around it and the copies the start-up pages restore from. Pages and the main
// window reach it through State(); tests give each case a fresh one with ScopedState.
#include <array>
#include <cstdint>
#include <string>

#include "designer/project/barcode.h"
#include "designer/project/keynames.h"
#include "designer/project/sx_record.h"
#include "designer/project/w_record.h"
#include "designer/project/wedge.h"

namespace forms {
class TreeView;
}

namespace designer {

// The four terminal types, as `TerminalType` spells them.
inline constexpr const char* kTypeS = "Corvane S";
inline constexpr const char* kTypeR = "Corvane R";
inline constexpr const char* kTypeSWlan = "Corvane S WLAN";
inline constexpr const char* kTypeRWlan = "Corvane R WLAN";

// 16-bit booleans that cross the page contract.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

struct DesignerState {
    // Current terminal type; the two WLAN values select the wireless record.
    std::string TerminalType;
    std::string LangName;
    std::string LangFile;           // first argument of every language text lookup
    // Text (UTF-8) as the user typed it or the language file gave it; a path reaches the file
    // system through platform::codepage::pathFromText.
    std::string PjtName;
    std::string PjtPath;            // empty for a project never saved or opened
    std::string PjtTag;             // e.g. "CrvS-1.12"
    std::uint8_t PjtModified = 0;
    std::uint8_t PjtSaved = 0;
    std::int16_t HasFile = kFalse;
    std::int16_t PromptsImported = kFalse;
    // The user stored a prompt line of the batch prompts: the defaults no longer replace them
    // until the project is next created, opened, saved or reset.
    bool PromptsEdited = false;
    std::uint8_t LargeFontBackup = 0;

    std::array<std::uint8_t, 10> FormUsed{};
    std::array<std::uint8_t, 10> MenuUsed{};
    std::array<std::uint8_t, 3> LookupUsed{};
    std::array<std::uint8_t, 3> SettingsUsed{};

    // Characters per display line: [0] small font, [1] large font.
    std::array<std::int16_t, 2> LineWidth{};
    std::string DefaultFormName;

    // The main window's project tree; pages hand it the focus.
    forms::TreeView* PjtTree = nullptr;

    CodeNameGrid CodeNameTable{};
    std::array<std::string, 10> PickedCodeNames{};
    std::array<std::uint8_t, 10> PickedCodes{};

    // The project: both families exist all the time; TerminalType says which is current.
    SXProjectRecord SX{};
    WProjectRecord W{};
    SXBarcodeOptions SXBarcode{};
    WBarcodeOptions WBarcode{};
    // The keyboard wedge dialog's working bytes (and what an imported template gives them).
    WedgeOptionsBlock WedgeOptions{};

    // Copies taken after every open and save, for the start-up pages' reset.
    SXPromptsArea SXPromptsBackup{};
    WPromptsArea WPromptsBackup{};
    std::array<FixStr<21>, 5> ExtendedLines{};

    // True for the two wireless types (the test is exact).
    bool IsWireless() const { return TerminalType == kTypeSWlan || TerminalType == kTypeRWlan; }
};

// The designer's state. Until a ScopedState is in force this is one process-wide instance.
DesignerState& State();

// Installs a fresh state for its lifetime (tests, and nothing else needs it).
class ScopedState {
public:
    ScopedState();
    ~ScopedState();
    ScopedState(const ScopedState&) = delete;
    ScopedState& operator=(const ScopedState&) = delete;

    DesignerState& get() { return *fresh_; }

private:
    DesignerState* fresh_;
    DesignerState* previous_;
};

} // namespace designer
