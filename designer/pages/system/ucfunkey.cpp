#include "designer/pages/system/ucfunkey.h"

#include <utility>

#include "designer/pages/kit.h"
#include "designer/pages/registry.h"
#include "designer/project/state.h"
#include "platform/forms/vb.h"

namespace designer {

namespace {

const char* const kFunctionDefaults[ucFunKey::kFunctions] = {
    "Nil",           "Run Program",   "Utilities",      "Transfer Files",  "Browse Records",
    "Clear Records", "Reader Test",   "Settings",       "Get Program",     "Send Data",
    "Get Lookup",    "Upload Method", "Download Method", "Transmit Speed", "Backlight",
    "Data Deletion", "Record Prompts", "Set Date/Time", "View Settings"};

SXStartupBlock& Startup() { return State().SX.Startup; }

} // namespace

std::vector<forms::Rect> ucFunKey::Rows(int left, int width, int height, int dy) {
    std::vector<forms::Rect> r;
    for (int i = 0; i < kRows; ++i) r.push_back({left, 420 + i * 480 + dy, width, height});
    return r;
}

bool ucFunKey::UsedByForm(int row) {
    if (row > 3) return false;
    for (int f = 0; f < kSXForms; ++f)
        if (State().SX.Form[f].FNBranch[row] != 0) return true;
    return false;
}

ucFunKey::ucFunKey() {
    setGeometry({0, 0, 8775, 6480});
    for (auto* list : cmbFunkey) list->setStyle(forms::ComboBox::DropDownList);
    for (int i = 0; i < kRows; ++i) {
        lblFunkey(i).setEnabled(false);
        cmbFunkey(i).setEnabled(false);
    }

    chkFunkey.GotFocus = [this] { ActiveControlName = "chkFunkey"; };
    chkFunkey.Click = [this] { chkFunkey_Click(); };
    // With the mapping off the check box is the last control the user can reach.
    chkFunkey.LostFocus = [this] {
        if (chkFunkey.Value() == 0) TabToProjectTree();
    };
    cmbFunkey.on(&forms::Control::Click, [this](int i) { cmbFunkey_Click(i); });
    cmbFunkey.on(&forms::Control::GotFocus, [this](int i) { cmbFunkey_GotFocus(i); });
    cmbFunkey.on(&forms::Control::LostFocus, [this](int i) { cmbFunkey_LostFocus(i); });
}

void ucFunKey::BindLanguage() {
    const std::string active = std::exchange(ActiveControlName, std::string());
    chkFunkey.setCaption(LangText("Settings", "Check FunKey", "Enable Function Key Mappings"));
    for (int i = 0; i < kRows; ++i) {
        const std::string n = forms::Str(i + 1);
        lblFunkey(i).setCaption(LangText("Settings", "Label FunKey Item" + n, "Function " + n + " (FN+" + n + ") :"));
        forms::ComboBox& list = cmbFunkey(i);
        // Entries are renamed in place, so the selection stays and each list keeps exactly 19.
        for (int k = 0; k < kFunctions; ++k) {
            const std::string text =
                LangText("Settings", "ComboBox FunKey Item" + std::to_string(k + 1), kFunctionDefaults[k]);
            if (k < list.ListCount())
                list.setList(k, text);
            else
                list.AddItem(text);
        }
        while (list.ListCount() > kFunctions) list.RemoveItem(list.ListCount() - 1);
    }
    ActiveControlName = active;
}

void ucFunKey::BindValue() {
    ActiveControlName.clear();
    SXStartupBlock& b = Startup();
    // A byte above 1 from a file shows ticked.
    chkFunkey.setValue(b.FunctionKeyEnable != 0 ? 1 : 0);
    for (int i = 0; i < kRows; ++i) {
        // Brought into the list without marking the project modified.
        if (b.FunctionKeyMap[i] > kFunctions - 1) b.FunctionKeyMap[i] = kFunctions - 1;
        ShowEntry(cmbFunkey(i), b.FunctionKeyMap[i]);
    }
    RaiseUsedChange(false);
    chkFunkey_Click();
}

void ucFunKey::chkFunkey_Click() {
    const bool on = chkFunkey.Value() == 1;
    for (int i = 0; i < kRows; ++i) {
        const bool enabled = on && !UsedByForm(i);
        lblFunkey(i).setEnabled(enabled);
        cmbFunkey(i).setEnabled(enabled);
    }
    if (ActiveControlName != "chkFunkey") return;
    std::uint8_t& stored = Startup().FunctionKeyEnable;
    // A byte above 1 counts as unchanged while the box stays ticked.
    if ((stored != 0 ? 1 : 0) == (on ? 1 : 0)) return;
    stored = on ? 1 : 0;
    State().PjtModified = 1;
    RaiseUsedChange(true);
}

void ucFunKey::cmbFunkey_Click(int Index) {
    const int chosen = cmbFunkey(Index).ListIndex();
    if (ActiveControlName != "cmbFunkey" || chosen < 0) return;
    std::uint8_t& stored = Startup().FunctionKeyMap[Index];
    if (stored == chosen) return;
    stored = static_cast<std::uint8_t>(chosen);
    State().PjtModified = 1;
    RaiseUsedChange(true);
}

void ucFunKey::cmbFunkey_GotFocus(int Index) {
    ActiveControlName = "cmbFunkey";
    if (Index < kRows - 1) cmbFunkey(Index + 1).setTabIndex(cmbFunkey(Index).TabIndex() + 1);
}

void ucFunKey::cmbFunkey_LostFocus(int Index) {
    if (Index == kRows - 1) TabToProjectTree();
}

CORVANE_REGISTER_PAGE(PageId::ucFunKey, ucFunKey)

} // namespace designer
