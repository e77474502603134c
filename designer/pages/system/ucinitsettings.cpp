#include "designer/pages/system/ucinitsettings.h"

#include <algorithm>

#include "platform/forms/numberbox.h"
#include "designer/pages/kit.h"
#include "designer/pages/registry.h"
#include "designer/pages/system/dlgwedgeset.h"
#include "designer/project/state.h"
#include "designer/project/text.h"
#include "platform/core/codepage.h"
#include "platform/forms/utf8.h"
#include "platform/forms/vb.h"

namespace designer {

namespace cp = platform::codepage;

namespace {

SXStartupBlock& Block() { return State().SX.Startup; }

const char* const kSpeeds[5] = {" 115200 bps", " 57600  bps", " 38400  bps", " 19200  bps", " 9600   bps"};

struct TextKey {
    const char* key;
    const char* def;
};

// The texts of item 3 of the two method menus of the S terminal, by menu and font.
struct MenuLine {
    const char* modemKey;
    const char* modemDef;
    const char* btKey;
    const char* btDef;
};
constexpr MenuLine kUploadLarge{"Default large UpldPort Item4", "3. Modem", "Default large UpldPort Item7", "3. BT SPP"};
constexpr MenuLine kUploadSmall{"Default small UpldPort Item5", "3. Modem", "Default small UpldPort Item7",
                                "3. Bluetooth SPP"};
constexpr MenuLine kDownloadLarge{"Default large DwldPort Item4", "3. Modem", "Default large DwldPort Item7",
                                  "3. Bluetooth SPP"};
constexpr MenuLine kDownloadSmall{"Default small DwldPort Item6", "3. Modem", "Default small DwldPort Item7",
                                  "3. Bluetooth SPP"};

void SelectText(forms::TextBox& box, int chars) {
    box.setSelStart(0);
    box.setSelLength(std::min<int>(chars, forms::utf8::length(box.Text())));
}

// A key the S terminal's phone boxes take: one byte of the code page.
bool SingleByteKey(int keyAscii) {
    if (keyAscii < 128) return true;
    const std::string typed = forms::utf8::encode(keyAscii);
    const std::string ansi = cp::fromUtf8(typed);
    return ansi.size() == 1 && cp::toUtf8(ansi) == typed;
}

} // namespace

std::vector<forms::Rect> InitSettingsPage::OptionRects(int count, int perRow, int step) {
    std::vector<forms::Rect> r;
    for (int i = 0; i < count; ++i) r.push_back({120 + (i % perRow) * step, 270 + (i / perRow) * 300, step - 60, 255});
    return r;
}

InitSettingsPage::InitSettingsPage(bool x) : isX(x) {
    setGeometry({0, 0, 8775, 6480});
    // Keyboard order: the stay-time box sits between the two stay choices.
    txtEntOpt.setTabIndex(optEntOpt1(0).TabIndex() + 1);
    lblEntOpt1.setTabIndex(txtEntOpt.TabIndex() + 1);
    Frame3.setCaption("");

    for (int i = 0; i < 2; ++i) {
        cmbModem(i).setStyle(forms::ComboBox::DropDownList);
        for (const char* speed : kSpeeds) cmbModem(i).AddItem(speed);
    }
    txtUpPhone.setMaxLength(21);
    txtDwPhone.setMaxLength(21);
    txtUpPhone.setEnabled(false);
    txtDwPhone.setEnabled(false);
    txtBacklight.setMaxLength(2);
    txtBacklight.setText("2");
    txtEntOpt.setMaxLength(3);
    txtEntOpt.setText("6");
    txtEntOpt.setEnabled(false);
    if (cmdWedge) cmdWedge->setEnabled(false);

    auto recordName = [this](auto& group) {
        group.on(&forms::Control::GotFocus, [this, &group](int i) { FocusName = group(i).Name(); });
    };
    recordName(optUpPort);
    recordName(optDwPort);
    recordName(optBacklight);
    recordName(optDataDel);
    recordName(optEntOpt);
    recordName(optEntOpt1);
    recordName(optKey);
    recordName(optBarcode);
    recordName(optWarning);
    recordName(cmbModem);

    optUpPort.on(&forms::Control::Click, [this](int i) { optUpPort_Click(i); });
    optDwPort.on(&forms::Control::Click, [this](int i) { optDwPort_Click(i); });
    cmbModem.on(&forms::Control::Click, [this](int) { cmbModem_Click(); });
    for (auto* box : {&txtUpPhone, &txtDwPhone}) {
        box->GotFocus = [this, box] {
            FocusName = box->Name();
            SelectText(*box, forms::utf8::length(box->Text()));
        };
        if (!isX)
            box->KeyPress = [](int& k) {
                if (!SingleByteKey(k)) k = 0;
            };
    }
    txtUpPhone.Change = [this] { Phone_Change(txtUpPhone, Block().UploadPhone); };
    txtDwPhone.Change = [this] { Phone_Change(txtDwPhone, Block().DownloadPhone); };
    txtBacklight.GotFocus = [this] {
        FocusName = txtBacklight.Name();
        SelectText(txtBacklight, 1);
    };
    txtBacklight.Change = [this] { txtBacklight_Change(); };
    txtEntOpt.GotFocus = [this] {
        FocusName = txtEntOpt.Name();
        SelectText(txtEntOpt, 2);
    };
    txtEntOpt.Change = [this] { txtEntOpt_Change(); };
    forms::SettleWhenLeftEmpty(txtEntOpt);
    optEntOpt.on(&forms::Control::Click, [this](int i) { optEntOpt_Click(i); });
    optEntOpt1.on(&forms::Control::Click, [this](int i) { optEntOpt1_Click(i); });
    optEntOpt1.on(&forms::Control::LostFocus, [this](int i) {
        // Up or Down moves between the two stay choices.
        if (forms::GetKeyState(forms::key::Up) < 0 || forms::GetKeyState(forms::key::Down) < 0)
            optEntOpt1(1 - i).SetFocus();
    });
    optBacklight.on(&forms::Control::Click, [this](int i) { Store(Block().Backlight, i); });
    optDataDel.on(&forms::Control::Click, [this](int i) { Store(Block().DataDeletion, i); });
    optKey.on(&forms::Control::Click, [this](int i) { Store(Block().KeyClick, i); });
    optBarcode.on(&forms::Control::Click, [this](int i) { Store(Block().GoodReadBeep, i); });
    optWarning.on(&forms::Control::Click, [this](int i) { Store(Block().WarningBeep, i); });
    optWarning.on(&forms::Control::LostFocus, [](int) { TabToProjectTree(); });
    if (cmdWedge) {
        cmdWedge->GotFocus = [this] { FocusName = cmdWedge->Name(); };
        cmdWedge->Click = [this] { cmdWedge_Click(); };
    }
}

// ---- language ---------------------------------------------------------------------------------

void InitSettingsPage::BindLanguage() {
    auto text = [](const TextKey& c) { return LangText("Settings", c.key, c.def); };
    fraInitial.setCaption(text({"Frame Initial", "System initial settings"}));
    fraUpPort.setCaption(text({"Frame Upload Port", "Upload Method"}));
    if (isX) {
        const TextKey up[5] = {{"Option Upload Port Item0", "Direct-RS232"},
                               {"Option Upload Port Item1", "Cradle-IR"},
                               {"Option Upload Port Item2", "IrDA"},
                               {"Option Upload Port Item5", "Keyboard Wedge"},
                               {"Option Upload Port Item3", "Modem"}};
        for (int i = 0; i < 5; ++i) optUpPort(i).setCaption(text(up[i]));
        cmdWedge->setCaption(text({"Button Upload Wedge settings", "Wedge settings"}));
    } else {
        const TextKey up[4] = {{"Option Upload Port Item1", "Cradle-IR"},
                               {"Option Upload Port Item2", "IrDA"},
                               {"Option Upload Port Item3", "Modem"},
                               {"Option Upload Port Item4", "Bluetooth SPP"}};
        for (int i = 0; i < 4; ++i) optUpPort(i).setCaption(text(up[i]));
    }
    lblUpPhone.setCaption(text({"Label Upload Phone Number", "Phone No :"}));
    if (lblUBTModel) lblUBTModel->setCaption(text({"Label Upload BT model only", "(BT model only)"}));
    fraDwPort.setCaption(text({"Frame Download Port", "Download Method"}));
    const TextKey dwS[4] = {{"Option Download Port Item1", "Cradle-IR"},
                            {"Option Download Port Item2", "IrDA"},
                            {"Option Download Port Item3", "Modem"},
                            {"Option Download Port Item4", "Bluetooth SPP"}};
    const TextKey dwX[4] = {{"Option Download Port Item0", "Direct-RS232"},
                            {"Option Download Port Item1", "Cradle-IR"},
                            {"Option Download Port Item2", "IrDA"},
                            {"Option Download Port Item3", "Modem"}};
    for (int i = 0; i < 4; ++i) optDwPort(i).setCaption(text(isX ? dwX[i] : dwS[i]));
    lblDwPhone.setCaption(text({"Label Download Phone Number", "Phone No :"}));
    if (lblDBTModel) lblDBTModel->setCaption(text({"Label Download BT model only", "(BT model only)"}));
    fraModem.setCaption(text({"Frame Modem", "Transmit speed"}));
    lblModem(0).setCaption(text({"Option Modem Item1", "Modem"}));
    lblModem(1).setCaption(text({"Option Modem Item2", "Baud Rate"}));
    fraBacklight.setCaption(text({"Frame Backlight", "Backlight"}));
    optBacklight(0).setCaption(text({"Option Backlight Item1", "Disable"}));
    optBacklight(1).setCaption(text({"Option Backlight Item2", "Enable"}));
    lblBacklight(0).setCaption(text({"Label Backlight Item1", "Turn Backlight off if idle for"}));
    lblBacklight(1).setCaption(text({"Label Backlight Item2", "(1~9)x10sec"}));
    fraDataDel.setCaption(text({"Frame Data Deletion", "Data Deletion"}));
    optDataDel(0).setCaption(text({"Option Data Deletion Item1", "Manual"}));
    optDataDel(1).setCaption(text({"Option Data Deletion Item2", "Automatic"}));
    fraEntOpt.setCaption(text({"Frame Entry Options", isX ? "Records Prompting" : "Record Prompts"}));
    optEntOpt(0).setCaption(text({"Option Entry Options Item1", isX ? "None Prompt" : "No prompt"}));
    optEntOpt(1).setCaption(text({"Option Entry Options Item2", "Show count"}));
    optEntOpt(2).setCaption(text({"Option Entry Options Item3", isX ? "Show record" : "Show data"}));
    optEntOpt1(0).setCaption(text({"Option1 Entry Options Item1", "Stay on th LCD"}));
    lblEntOpt1.setCaption(text({"Label1 Entry Options", "(1~99)x100ms"}));
    optEntOpt1(1).setCaption(text({"Option1 Entry Options Item2", "Press any key to continue"}));
    fraKey.setCaption(text({"Frame Key click", "Key click"}));
    const TextKey keys[6] = {{"Option Key click Item1", "Mute"},  {"Option Key click Item2", "Tone1"},
                             {"Option Key click Item3", "Tone2"}, {"Option Key click Item4", "Tone3"},
                             {"Option Key click Item5", "Tone4"}, {"Option Key click Item6", "Tone5"}};
    for (int i = 0; i < 6; ++i) optKey(i).setCaption(text(keys[i]));
    fraBarcode.setCaption(text({"Frame Bar Code Good Read", "Barcode Good Read"}));
    const char* const beeps[4] = {"Mute", "One beep", "Two beeps", "Three beeps"};
    for (int i = 0; i < 4; ++i)
        optBarcode(i).setCaption(text({("Option Bar Code Good Read Item" + std::to_string(i + 1)).c_str(), beeps[i]}));
    fraWarning.setCaption(text({"Frame Warning beep", "Warning beep"}));
    for (int i = 0; i < 4; ++i)
        optWarning(i).setCaption(text({("Option Warning beep Item" + std::to_string(i + 1)).c_str(), beeps[i]}));
}

// ---- binding ----------------------------------------------------------------------------------

// Selects option `index` of `group`, or none when the group has no such option; the choice's
// handler runs also when the option was selected already, for the controls that follow it.
void InitSettingsPage::Select(forms::ControlArray<forms::OptionButton>& group, int index,
                              void (InitSettingsPage::*chosen)(int)) {
    if (index < 0 || index >= group.Count()) {
        for (auto* option : group) option->setValue(false);
        return;
    }
    const bool was = group(index).Value();
    group(index).setValue(true);
    if (was && chosen) (this->*chosen)(index);
}

void InitSettingsPage::BindValue() {
    // Showing the record is no edit: whatever the choices' handlers set off while the controls
    // are filled (a stored value out of its range corrected), the project stays as modified and
    // as used as it was.
    DesignerState& state = State();
    const std::uint8_t modified = state.PjtModified, used = state.SettingsUsed[0];
    BindControls();
    state.PjtModified = modified;
    state.SettingsUsed[0] = used;
    RaiseUsedChange(false);
}

void InitSettingsPage::BindControls() {
    SXStartupBlock& b = Block();
    FocusName.clear();
    // The S page lowers a stored value beyond its group's last option, in the record too (a
    // saved upload 4, Bluetooth SPP, comes back as 3); the X page shows no option for it.
    auto lowered = [this](std::uint8_t& field, int last) {
        if (!isX && field > last) field = static_cast<std::uint8_t>(last);
        return static_cast<int>(field);
    };

    UpModem = b.UploadPort == UpModemCode();
    if (!isX) WriteMenuLine(true);
    Select(optUpPort, lowered(b.UploadPort, 3), &InitSettingsPage::optUpPort_Click);
    if (b.UploadPort >= optUpPort.Count()) {
        if (cmdWedge) cmdWedge->setEnabled(false);
        Dependents(true);
    }
    txtUpPhone.setText(cp::toUtf8(b.UploadPhone.text()));

    DwModem = b.DownloadPort == DwModemCode();
    if (!isX) WriteMenuLine(false);
    Select(optDwPort, lowered(b.DownloadPort, 3), &InitSettingsPage::optDwPort_Click);
    if (b.DownloadPort >= optDwPort.Count()) Dependents(false);
    txtDwPhone.setText(cp::toUtf8(b.DownloadPhone.text()));
    ShowEntry(cmbModem(0), b.ModemSpeed);
    ShowEntry(cmbModem(1), b.BaudRate);

    Select(optBacklight, lowered(b.Backlight, 1), nullptr);
    txtBacklight.setText(std::to_string(b.IdleTime));
    Select(optDataDel, lowered(b.DataDeletion, 1), nullptr);
    Select(optEntOpt, lowered(b.RecordPrompts, 2), &InitSettingsPage::optEntOpt_Click);
    if (b.RecordPrompts != 0 && b.RecordPrompts < optEntOpt.Count()) {
        if (b.StayTime == 0) {
            Select(optEntOpt1, 1, &InitSettingsPage::optEntOpt1_Click);
        } else {
            Select(optEntOpt1, 0, &InitSettingsPage::optEntOpt1_Click);
            txtEntOpt.setText(std::to_string(b.StayTime));
        }
    }
    Select(optKey, lowered(b.KeyClick, 5), nullptr);
    Select(optBarcode, lowered(b.GoodReadBeep, 3), nullptr);
    Select(optWarning, lowered(b.WarningBeep, 3), nullptr);
}

// ---- edits ------------------------------------------------------------------------------------

void InitSettingsPage::Store(std::uint8_t& field, int value) {
    if (field == value) return;
    DesignerState& s = State();
    s.SettingsUsed[0] = 1;
    field = static_cast<std::uint8_t>(value);
    s.PjtModified = 1;
    RaiseUsedChange(true);
}

void InitSettingsPage::CallSetTransPrompt() {
    if (PageHost* host = Host())
        if (StartupPage* startup = host->Startup()) startup->SetTransPrompt();
}

// Item 3 of a method menu of the S terminal, chosen by BluetoothUse, in the line the font uses.
void InitSettingsPage::WriteMenuLine(bool upload) {
    DesignerState& s = State();
    if (s.TerminalType != kTypeS) return; // the menus of the other types have no such line
    const SXStartupBlock& b = s.SX.Startup;
    const bool large = b.LargeFontPrompts != 0;
    const int use = b.BluetoothUse;
    if (use <= 3) {
        const bool bluetooth = upload ? (use & 1) != 0 : (use & 2) != 0;
        const MenuLine& m = upload ? (large ? kUploadLarge : kUploadSmall) : (large ? kDownloadLarge : kDownloadSmall);
        FixStr<21>& line = upload ? s.SX.Prompts.UpldPort[large ? 3 : 4] : s.SX.Prompts.DwldPort[large ? 3 : 5];
        line.fit(GetIniStr(s.LangFile, "SPrompts", bluetooth ? m.btKey : m.modemKey, bluetooth ? m.btDef : m.modemDef),
                 s.LineWidth[large ? 1 : 0]);
    }
    CallSetTransPrompt();
}

void InitSettingsPage::optUpPort_Click(int Index) {
    SXStartupBlock& b = Block();
    if (isX) {
        cmdWedge->setEnabled(optUpPort(3).Value());
        UpModem = optUpPort(4).Value();
        Store(b.UploadPort, Index);
    } else if (b.UploadPort != Index) {
        // A saved Bluetooth SPP (4) counts as 3 until the page is bound again.
        const bool leftBluetooth = b.UploadPort == 3 || b.UploadPort == 4;
        b.BluetoothUse = static_cast<std::uint8_t>((optUpPort(3).Value() ? 1 : 0) + (optDwPort(3).Value() ? 2 : 0));
        UpModem = optUpPort(2).Value();
        if (Index == 3 || leftBluetooth) WriteMenuLine(true);
        Store(b.UploadPort, Index);
    }
    Dependents(true);
}

void InitSettingsPage::optDwPort_Click(int Index) {
    SXStartupBlock& b = Block();
    if (b.DownloadPort != Index) {
        DwModem = optDwPort(DwModemCode()).Value();
        if (!isX) {
            const bool leftBluetooth = b.DownloadPort == 3;
            b.BluetoothUse = static_cast<std::uint8_t>((optUpPort(3).Value() ? 1 : 0) + (optDwPort(3).Value() ? 2 : 0));
            if (Index == 3 || leftBluetooth) WriteMenuLine(false);
        }
        Store(b.DownloadPort, Index);
    }
    Dependents(false);
}

void InitSettingsPage::Dependents(bool upload) {
    forms::Label& label = upload ? lblUpPhone : lblDwPhone;
    forms::TextBox& box = upload ? txtUpPhone : txtDwPhone;
    const bool side = upload ? UpModem : DwModem;
    if (UpModem || DwModem) {
        lblModem(0).setEnabled(true);
        cmbModem(0).setEnabled(true);
        lblModem(1).setEnabled(!(UpModem && DwModem));
        cmbModem(1).setEnabled(!(UpModem && DwModem));
        label.setEnabled(side);
        box.setEnabled(side);
        if (side && FocusName == (upload ? optUpPort : optDwPort)(0).Name()) box.SetFocus();
    } else {
        lblModem(0).setEnabled(false);
        cmbModem(0).setEnabled(false);
        label.setEnabled(false);
        box.setEnabled(false);
        lblModem(1).setEnabled(true);
        cmbModem(1).setEnabled(true);
    }
}

void InitSettingsPage::cmbModem_Click() {
    if (FocusName != "cmbModem") return;
    SXStartupBlock& b = Block();
    const int modem = cmbModem(0).ListIndex(), baud = cmbModem(1).ListIndex();
    // Only a list that shows an entry gives its position.
    const bool modemDiffers = modem >= 0 && b.ModemSpeed != modem;
    const bool baudDiffers = baud >= 0 && b.BaudRate != baud;
    if (!modemDiffers && !baudDiffers) return;
    DesignerState& s = State();
    s.SettingsUsed[0] = 1;
    if (modem >= 0) b.ModemSpeed = static_cast<std::uint8_t>(modem);
    if (baud >= 0) b.BaudRate = static_cast<std::uint8_t>(baud);
    s.PjtModified = 1;
    RaiseUsedChange(true);
}

void InitSettingsPage::Phone_Change(forms::TextBox& box, FixStr<21>& field) {
    if (FocusName != box.Name()) return;
    const std::string trimmed = forms::Trim(cp::fromUtf8(box.Text()));
    DesignerState& s = State();
    s.SettingsUsed[0] = 1;
    field.fit(trimmed, ByteLen(trimmed));
    s.PjtModified = 1;
    RaiseUsedChange(true);
}

void InitSettingsPage::txtBacklight_Change() {
    const std::string& text = txtBacklight.Text();
    if (forms::utf8::length(text) > 1) {
        txtBacklight.setText(forms::utf8::substr(text, 0, 1)); // its own Change goes on
        return;
    }
    const int value = text.size() == 1 && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : 0;
    std::uint8_t& stored = Block().IdleTime;
    if (value < 1 || value > 9) txtBacklight.setText(std::to_string(stored));
    else Store(stored, value);
}

void InitSettingsPage::optEntOpt_Click(int Index) {
    const bool prompts = Index != 0;
    for (auto* option : optEntOpt1) option->setEnabled(prompts);
    const bool stay = prompts && optEntOpt1(0).Value();
    if (!prompts || stay) {
        txtEntOpt.setEnabled(stay);
        lblEntOpt1.setEnabled(stay);
    }
    Store(Block().RecordPrompts, Index);
}

void InitSettingsPage::optEntOpt1_Click(int Index) {
    DesignerState& s = State();
    std::uint8_t& stay = s.SX.Startup.StayTime;
    if (Index == 1) {
        if (stay != 0) {
            stay = 0;
            s.PjtModified = 1;
        }
        txtEntOpt.setText("0");
        txtEntOpt.setEnabled(false);
        lblEntOpt1.setEnabled(false);
    } else {
        if (stay == 0) {
            stay = 6;
            s.PjtModified = 1;
            txtEntOpt.setText("6");
        }
        txtEntOpt.setEnabled(true);
        lblEntOpt1.setEnabled(true);
    }
    const int value = static_cast<int>(forms::Val(txtEntOpt.Text()));
    if (FocusName == optEntOpt1(0).Name() && value != stay && value >= 0 && value <= 255) {
        stay = static_cast<std::uint8_t>(value);
        s.PjtModified = 1;
        RaiseUsedChange(true);
    }
}

void InitSettingsPage::txtEntOpt_Change() {
    if (FocusName != txtEntOpt.Name() || forms::TypingIntoEmpty(txtEntOpt)) return; // the next digit is the value
    const std::string& text = txtEntOpt.Text();
    if (forms::utf8::length(text) > 2) {
        txtEntOpt.setText(forms::utf8::substr(text, 0, 2)); // its own Change goes on
        return;
    }
    const double value = forms::Val(text);
    std::uint8_t& stored = Block().StayTime;
    if (value < 1 || value > 99) txtEntOpt.setText(std::to_string(stored));
    else Store(stored, static_cast<int>(value));
    if (forms::utf8::length(txtEntOpt.Text()) == 2) SelectText(txtEntOpt, 2);
}

void InitSettingsPage::cmdWedge_Click() { forms::instance<dlgWedgeSet>().Show(forms::Modal); }

CORVANE_REGISTER_PAGE(PageId::ucInitSettings, ucInitSettings)
CORVANE_REGISTER_PAGE(PageId::ucXInitSettings, ucXInitSettings)

} // namespace designer
