// The terminal type switch (File > Terminal Type) and the conversion between the two batch types
// (File > Convert to). Both run behind the window's commit of an open page edit.
#include <exception>
#include <string>

#include "designer/pages/kit.h"
#include "designer/project/construction.h"
#include "designer/shell/conversion.h"
#include "designer/shell/quornwork.h"
#include "platform/forms/services.h"

namespace designer {
namespace {

// The caption of a project that has no file yet: the language's default name and the type.
std::string UntitledCaption() {
    return DefaultProjectName(State()) + "(" + State().TerminalType + ") - Loomcraft";
}

// Runs one step of a command that must reach its end: a failing step is reported and the next
// one runs, so the window never stays half switched.
template <class F>
void Step(F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        forms::services().unhandledError(e.what());
    } catch (...) {
        forms::services().unhandledError("unknown error");
    }
}

struct TypeChoice {
    const char* type;
    TerminalTypeItem item;
    const char* tag;
    std::array<std::int16_t, 2> widths;
};

constexpr TypeChoice kTypeChoices[] = {
    {kTypeS, TerminalTypeItem::TerminalTypeS, "CrvS-1.12", {16, 12}},
    {kTypeR, TerminalTypeItem::TerminalTypeX, "CrvX-1.12", {20, 15}},
    {kTypeSWlan, TerminalTypeItem::TerminalTypeSW, "CrwS-1.12", {16, 12}},
    {kTypeRWlan, TerminalTypeItem::TerminalTypeW, "CrwX-1.12", {20, 15}},
};

forms::MenuItem& ItemOf(frmQuornwork& w, TerminalTypeItem item) {
    switch (item) {
    case TerminalTypeItem::TerminalTypeS: return w.TerminalTypeS;
    case TerminalTypeItem::TerminalTypeX: return w.TerminalTypeX;
    case TerminalTypeItem::TerminalTypeSW: return w.TerminalTypeSW;
    case TerminalTypeItem::TerminalTypeW: break;
    }
    return w.TerminalTypeW;
}

void ShowProgress(frmQuornwork& w) {
    w.pb1.setVisible(true);
    w.pb1.SetFocus();
    w.pb1.setValue(w.pb1.Min());
}

void EndProgress(frmQuornwork& w) {
    w.pb1.setValue(w.pb1.Max());
    w.pb1.setVisible(false);
}

void SwitchTo(frmQuornwork& w, const TypeChoice& choice) {
    DesignerState& s = State();
    if (s.TerminalType == choice.type || ItemOf(w, choice.item).Checked()) return;
    // Cancel, also in the save dialog after Yes, keeps the project: dropping it unsaved when
    // the user asked for a save would lose the work.
    if (s.PjtModified == 1 && w.ConfirmToSave() == kFalse) return;

    const bool wireless = choice.item == TerminalTypeItem::TerminalTypeSW || choice.item == TerminalTypeItem::TerminalTypeW;
    Step([&] {
        s.TerminalType = choice.type;
        w.CheckTerminalType(choice.item);
        w.ShowToolMenus();
        s.PjtTag = choice.tag;
        s.LineWidth = choice.widths;
    });
    Step([&] {
        ShowProgress(w);
        w.pb1.setValue(1);
    });
    Step([&] { w.PjtInit(); });
    Step([&] {
        w.pb1.setValue(2);
        w.pb1.setValue(3);
    });
    Step([&] { w.BindAppLanguage(); });
    Step([&] { w.pb1.setValue(4); });
    Step([&] { w.RefreshProjectView(); });
    Step([&] {
        w.pb1.setValue(5);
        EndProgress(w);
    });
    Step([&] {
        w.AskOnClose = 2;
        w.BringToFront(w.lv1);
        w.FillListView(wireless ? 5 : 0);
    });
    Step([&] { w.setCaption(UntitledCaption()); });
    if (wireless) Step([&] { w.TreeView1.SetFocus(); });
}

} // namespace

void frmQuornwork::TerminalTypeS_Click() { SwitchTo(*this, kTypeChoices[0]); }
void frmQuornwork::TerminalTypeX_Click() { SwitchTo(*this, kTypeChoices[1]); }
void frmQuornwork::TerminalTypeSW_Click() { SwitchTo(*this, kTypeChoices[2]); }
void frmQuornwork::TerminalTypeW_Click() { SwitchTo(*this, kTypeChoices[3]); }

void frmQuornwork::menuTypeCon_Click() {
    DesignerState& s = State();
    // The command belongs to the batch types; a wireless project has no batch record to convert.
    if (s.IsWireless()) return;
    // Cancel, also in the save dialog after Yes, stops the conversion: converting would cut the
    // texts of a project the user wanted saved first.
    if (s.PjtModified == 1) {
        // A project without a file is offered as a batch project file.
        const std::string filter = cdQuornX.Filter;
        if (s.PjtSaved == 0)
            cdQuornX.Filter = LangText("Quornwork", "CommonDialog Program", "Loomcraft Program") + " (*.crv)|*.crv";
        if (ConfirmToSave() == kFalse) {
            cdQuornX.Filter = filter;
            return;
        }
    }

    Step([&] { ShowProgress(*this); });
    const bool toX = SwitchBatchType(s);
    Step([&] {
        CheckTerminalType(toX ? TerminalTypeItem::TerminalTypeX : TerminalTypeItem::TerminalTypeS);
        const std::string other = toX ? LangText("Quornwork", "Type Corvane_S", "Corvane S")
                                      : LangText("Quornwork", "Type Corvane_R", "Corvane R");
        menuTypeCon.setCaption(LangText("Quornwork", "Menu Type Convert", "Convert to") + " " + other + " " +
                               LangText("Quornwork", "Menu Type Convert format", "format"));
        pb1.setValue(1);
    });
    RefitPromptsArea(s);
    Step([&] { pb1.setValue(2); });
    RewritePortMenus(s);
    Step([&] {
        page(PageId::ucStartup).BindValue();
        pb1.setValue(3);
    });
    RefitFormPrompts(s);
    Step([&] { pb1.setValue(4); });
    RefitMenuTexts(s);
    Step([&] { pb1.setValue(5); });
    ConvertPorts(s);
    Step([&] { page(toX ? PageId::ucXInitSettings : PageId::ucInitSettings).BindValue(); });
    Step([&] { EndProgress(*this); });

    AskOnClose = 2;
    s.PjtSaved = 0;
    Step([&] {
        BringToFront(lv1);
        FillListView(0);
    });
    Step([&] { setCaption(UntitledCaption()); });
}

} // namespace designer
