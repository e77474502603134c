#pragma once
// The settings sheet: the modal form "Settings" with the five pages on a tab control, OK and Cancel.
//
// A page is a user control with a small contract: open (its first showing), activate (each time its
// tab comes to the front), apply (OK) and cancel. Each page library registers its factory for its
// slot; until it does, a stand-in page fills the slot. Tests swap a factory for one case with
// ScopedSheetPage.
//
// The sheet keeps one snapshot of what the pages edit (the record, the working host key table and
// the 50 stored screens), taken when it opens: Cancel brings every byte of it back, whatever the
// order the pages were visited in. The barcode working copies keep what confirmed symbology
// dialogs wrote. OK marks the document changed when a byte differs from the snapshot.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "emucfg/core/state.h"
#include "platform/forms/forms.h"

namespace emucfg::ui {

// The slots, in the sheet's order.
enum class SheetPageId { System = 0, Barcode, Wlan, Emulation, Screen };
inline constexpr int kSheetPages = 5;
inline constexpr std::array<SheetPageId, kSheetPages> kSheetOrder = {
    SheetPageId::System, SheetPageId::Barcode, SheetPageId::Wlan, SheetPageId::Emulation, SheetPageId::Screen};
// The dialog resource names of the pages ("SYSTEM_DLG", ...), also the controls' names on the sheet.
const char* SheetPageName(SheetPageId id);

class SheetPage : public forms::UserControl {
public:
    // The text of the page's tab.
    virtual std::string caption() const = 0;
    // The page is shown for the first time: it fills its controls from the record.
    virtual void open() {}
    // The page's tab came to the front (also right after open).
    virtual void activate() {}
    // OK: the page stores what it holds (only pages that were opened).
    virtual void apply() {}
    // Cancel: the page lets go of what it holds (the sheet restores the bytes).
    virtual void cancel() {}
};

using SheetPageFactory = std::function<std::unique_ptr<SheetPage>()>;

// Replaces the factory of a slot (empty: the stand-in); answers the one before.
SheetPageFactory RegisterSheetPage(SheetPageId id, SheetPageFactory factory);
// A page for the slot: the registered one, or the stand-in when none is registered or it fails.
std::unique_ptr<SheetPage> CreateSheetPage(SheetPageId id);
bool HasRegisteredSheetPage(SheetPageId id);

class ScopedSheetPage {
public:
    ScopedSheetPage(SheetPageId id, SheetPageFactory factory) : id_(id), previous_(RegisterSheetPage(id, std::move(factory))) {}
    ~ScopedSheetPage() { RegisterSheetPage(id_, std::move(previous_)); }
    ScopedSheetPage(const ScopedSheetPage&) = delete;
    ScopedSheetPage& operator=(const ScopedSheetPage&) = delete;

private:
    SheetPageId id_;
    SheetPageFactory previous_;
};

namespace detail {
struct SheetPageRegistrar {
    SheetPageRegistrar(SheetPageId id, SheetPageFactory factory) { RegisterSheetPage(id, std::move(factory)); }
};
} // namespace detail

// A slot whose page is still to come: it says so and records what the sheet asked of it.
class StandinSheetPage : public SheetPage {
public:
    explicit StandinSheetPage(SheetPageId id);
    std::string caption() const override;
    void open() override { calls.push_back("open"); }
    void activate() override { calls.push_back("activate"); }
    void apply() override { calls.push_back("apply"); }
    void cancel() override { calls.push_back("cancel"); }
    SheetPageId id() const { return id_; }
    std::vector<std::string> calls;

private:
    SheetPageId id_;
    forms::Label& label_ = add<forms::Label>("label1", {240, 240, 5400, 600});
};

// The page captions, as the tabs show them.
std::string SheetPageCaption(SheetPageId id);

// What the sheet restores on Cancel.
struct SheetSnapshot {
    std::vector<std::uint8_t> record;
    std::vector<HostKeyCode> hostKeys;
    std::vector<std::uint8_t> screens;
    static SheetSnapshot take(const ConfiguratorState& s);
    void restore(ConfiguratorState& s) const;
    bool differs(const ConfiguratorState& s) const;
};

class SettingsSheet : public forms::Form {
public:
    SettingsSheet();
    // 1 when closed by OK, 0 otherwise.
    int Result = 0;
    SheetPage& page(SheetPageId id) const { return *pages_[static_cast<int>(id)]; }
    bool opened(SheetPageId id) const { return opened_[static_cast<int>(id)]; }

private:
    forms::TabControl& tabs_ = add<forms::TabControl>("tab1", {120, 120, 7200, 5400});
    forms::CommandButton& ok_ = add<forms::CommandButton>("button1", {4440, 5640, 1320, 375});
    forms::CommandButton& cancel_ = add<forms::CommandButton>("button2", {5880, 5640, 1320, 375});
    std::array<SheetPage*, kSheetPages> pages_{};
    std::array<bool, kSheetPages> opened_{};
    SheetSnapshot snapshot_;
    void show(int index);
    void close(bool ok);
};

// Runs the sheet modally; 1 on OK (the pages applied), 0 on Cancel (every byte as it was).
int ShowSettingsSheet();

} // namespace emucfg::ui

#define EMUCFG_SHEET_CONCAT2(a, b) a##b
#define EMUCFG_SHEET_CONCAT(a, b) EMUCFG_SHEET_CONCAT2(a, b)
// Registers `Class` (default-constructible, derived from SheetPage) for a slot at start-up.
#define EMUCFG_REGISTER_SHEET_PAGE(id, Class)                                                          \
    static const ::emucfg::ui::detail::SheetPageRegistrar EMUCFG_SHEET_CONCAT(emucfgSheetPage_, __LINE__){ \
        (id), [] { return std::unique_ptr<::emucfg::ui::SheetPage>(new Class()); }};
