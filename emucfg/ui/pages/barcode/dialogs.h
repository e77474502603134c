#pragma once
// The symbology dialogs of the barcode page, built from tables: each control reads and writes
// named bits of one working copy. On OK every control is written; Cancel writes nothing. Captions
// and lists come from the string table.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/forms.h"

namespace emucfg::ui {

// OK stores and closes the dialog with 1; Cancel closes it with `cancelRet`, storing nothing.
inline void WireOkCancel(forms::Form& dlg, int& ret, forms::CommandButton& ok, forms::CommandButton& cancel,
                         std::function<void()> store, int cancelRet = 0) {
    ok.Click = [&dlg, &ret, store = std::move(store)] {
        store();
        ret = 1;
        dlg.Hide();
    };
    cancel.Click = [&dlg, &ret, cancelRet] {
        ret = cancelRet;
        dlg.Hide();
    };
}

// Shows a dialog modally and gives what it closed with.
template <class Dlg, class... Args> int ShowModalDialog(Args&&... args) {
    Dlg dlg(std::forward<Args>(args)...);
    dlg.Show(forms::Modal);
    const int ret = dlg.Ret;
    forms::Unload(dlg);
    return ret;
}

enum class WorkCopy { Symbology, BarcodeExt };

// One control of a dialog and the bits it owns (bits hi..lo of byte `byte`).
struct BitControl {
    // Pair: a combo over two separate bits hi and lo: none, hi alone, lo alone.
    enum Kind { Check, Radios, Combo, Codabar, Pair } kind;
    int id;                             // 301.., first radio 601.., 401..
    std::vector<int> texts;             // string-table ids: one for a box; one per radio or combo entry
    WorkCopy copy;
    int byte, hi, lo;
    std::vector<int> values{};          // radios: the value each radio stores (default 0, 1, ...)
};

struct DialogSpec {
    const char* name;
    int caption;                        // string-table id
    std::vector<BitControl> controls;
    // Bits written on OK whatever the controls hold: {copy, byte, bit, value}.
    struct Fixed { WorkCopy copy; int byte, bit, value; };
    std::vector<Fixed> fixed{};
};

// The table-driven dialogs (nullptr for a name that is not one of them).
const DialogSpec* FindSymbologyDialog(const std::string& name);
const std::vector<DialogSpec>& SymbologyDialogs();

// A text of the string table, and the ids of a list of `count` texts from `first`.
std::string Text(int id);
std::vector<int> TextRun(int first, int count);

// The bits hi..lo of a working copy's byte.
int GetWorkBits(WorkCopy copy, int byte, int hi, int lo);
void SetWorkBits(WorkCopy copy, int byte, int hi, int lo, int value);

// One table control on a form: made at the left edge from `y` down (y moves below it), shown
// from its bits, stored into them.
std::vector<forms::Control*> AddBitControl(forms::Form& form, const BitControl& c, int& y);
void LoadBitControl(const BitControl& c, const std::vector<forms::Control*>& made);
void StoreBitControl(const BitControl& c, const std::vector<forms::Control*>& made);

class SymbologyDlg : public forms::Form {
public:
    explicit SymbologyDlg(const DialogSpec& spec);
    int Ret = 0;

private:
    const DialogSpec& spec_;
    std::vector<std::vector<forms::Control*>> controls_;
    void load();
    void store();
};

// Runs the dialog of that name modally: 1 on OK, 0 on Cancel; -1 when there is no such dialog.
int ShowSymbologyDialog(const std::string& name);

} // namespace emucfg::ui
