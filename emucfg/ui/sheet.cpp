#include "emucfg/ui/sheet.h"

#include <map>

namespace emucfg::ui {
namespace {

// A function-local static is built on first use, so registrars that run during static
// initialization in other source files find the table ready, whatever the link order.
std::array<SheetPageFactory, kSheetPages>& factories() {
    static std::array<SheetPageFactory, kSheetPages> f;
    return f;
}

int slot(SheetPageId id) { return static_cast<int>(id); }

} // namespace

const char* SheetPageName(SheetPageId id) {
    static const char* const names[kSheetPages] = {"SYSTEM_DLG", "BARCODESETTINGDLG", "WLAN_DLG", "EMULATION_DLG",
                                                   "SCREEN_DLG"};
    return names[slot(id)];
}

std::string SheetPageCaption(SheetPageId id) {
    static const char* const captions[kSheetPages] = {"System", "Barcode", "Wireless LAN", "Emulation", "Screen"};
    return captions[slot(id)];
}

SheetPageFactory RegisterSheetPage(SheetPageId id, SheetPageFactory factory) {
    SheetPageFactory previous = std::move(factories()[slot(id)]);
    factories()[slot(id)] = std::move(factory);
    return previous;
}

bool HasRegisteredSheetPage(SheetPageId id) { return static_cast<bool>(factories()[slot(id)]); }

std::unique_ptr<SheetPage> CreateSheetPage(SheetPageId id) {
    if (const auto& make = factories()[slot(id)]) {
        try {
            if (auto page = make()) return page;
        } catch (...) {
            // A page that cannot be built leaves its slot to the stand-in.
        }
    }
    return std::make_unique<StandinSheetPage>(id);
}

StandinSheetPage::StandinSheetPage(SheetPageId id) : id_(id) {
    label_.setCaption("The " + SheetPageCaption(id) + " page is not available in this build.");
}

std::string StandinSheetPage::caption() const { return SheetPageCaption(id_); }

SheetSnapshot SheetSnapshot::take(const ConfiguratorState& s) {
    return SheetSnapshot{s.Record, s.HostKeyCodeTable, s.HostScreens};
}

void SheetSnapshot::restore(ConfiguratorState& s) const {
    s.Record = record;
    s.HostKeyCodeTable = hostKeys;
    s.HostScreens = screens;
}

// Compares contents, so a value edited and then put back does not count as a change.
bool SheetSnapshot::differs(const ConfiguratorState& s) const {
    return s.Record != record || s.HostKeyCodeTable != hostKeys || s.HostScreens != screens;
}

SettingsSheet::SettingsSheet() {
    setName("Settings");
    setCaption("Settings");
    Move(0, 0, 7440, 6240);
    tabs_.setTabs(kSheetPages);
    for (SheetPageId id : kSheetOrder) {
        const int i = slot(id);
        auto& page = place(CreateSheetPage(id), SheetPageName(id), {120, 420, 6960, 4860}, &tabs_);
        tabs_.setPageOf(page, i);
        tabs_.setTabCaption(i, page.caption());
        pages_[i] = &page;
    }
    ok_.setCaption("OK");
    ok_.setDefault(true);
    cancel_.setCaption("Cancel");
    cancel_.setCancel(true);
    // Taken after the page constructors and before Load opens the first page, so edits made by
    // open are covered but those made by a constructor are not.
    snapshot_ = SheetSnapshot::take(State());
    Load = [this] { show(tabs_.Tab()); };
    tabs_.TabClick = [this](int) { show(tabs_.Tab()); };
    ok_.Click = [this] { close(true); };
    cancel_.Click = [this] { close(false); };
    QueryUnload = [this](bool&, int mode) {
        if (mode == forms::FormControlMenu) close(false);
    };
}

void SettingsSheet::show(int index) {
    if (index < 0 || index >= kSheetPages) return;
    SheetPage& page = *pages_[index];
    if (!opened_[index]) {
        opened_[index] = true;
        page.open();
    }
    page.activate();
}

void SettingsSheet::close(bool ok) {
    ConfiguratorState& s = State();
    if (ok) {
        for (int i = 0; i < kSheetPages; ++i)
            if (opened_[i]) pages_[i]->apply();
        // Only ever sets the flag; a document already marked changed stays so. The comparison must
        // follow the apply calls, which may still write.
        if (snapshot_.differs(s)) s.DocumentChanged = true;
        Result = 1;
    } else {
        for (int i = 0; i < kSheetPages; ++i)
            if (opened_[i]) pages_[i]->cancel();
        // Restoring last overwrites anything a page wrote while cancelling.
        snapshot_.restore(s);
        Result = 0;
    }
    // Hiding ends the modal run but keeps the form, so ShowSettingsSheet can still read Result
    // before it unloads the sheet.
    Hide();
}

int ShowSettingsSheet() {
    SettingsSheet sheet;
    sheet.Show(forms::Modal);
    const int result = sheet.Result;
    forms::Unload(sheet);
    return result;
}

} // namespace emucfg::ui
