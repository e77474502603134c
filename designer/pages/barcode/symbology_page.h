#pragma once
// The symbology pages that ucBarcode hosts share one set of rules; each page is a table of its
// controls and this class applies the rules to it:
//
//  - Captions: BindLanguage reads each keyed caption from section "Bar Code" (built-in text as the
//    default); a caption without a key is a fixed design text. Every caption is plain text.
//  - Binding: BindValue lowers an option byte above its group's last button to that button (in the
//    block, without the modified flag), then shows the bytes in the table's binding order, then
//    (length pages) runs the maximum and minimum rules once, and last runs the click handling of
//    the enable boxes marked for binding. While the bytes are being shown, no chain runs: a box
//    that still shows the project or variant bound before is never compared with its new byte.
//  - Edit rule: a click or change compares the control with its byte (a check box by truth, so a
//    byte other than 0 or 1 shows checked and is kept) and stores only a difference, setting
//    PjtModified. Every access chooses the byte afresh (ByteIn).
//  - Enable rule: an enable box sets its dependents' enabled state before its edit rule; disabled
//    controls keep their values and bytes. A chain runs another box's click handling while the
//    enable box is checked.
//  - Hand-back: the last tab stop, and the enable boxes listed while cleared, give the focus to
//    the project tree when left with Tab (kit's TabToProjectTree).
//  - Text boxes select their whole text when they get the focus.
//  - Length rules (2-of-5 and MSI): maximum 1-127, minimum 1 to the maximum, a half rounds to even;
//    Enter in the maximum box moves to the minimum box, leaving the maximum box runs the minimum
//    rule, and so does CommitOpenEdit while the maximum box has the focus.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace designer {

// Where the byte of a control lies. Each access decides afresh.
enum class ByteIn {
    Current,    // the BarcodeOptions block of the project's family (DesignerState::IsWireless)
    Batch,      // the batch block, whatever the family (ucEAN)
    Wireless,   // the wireless block, whatever the family (ucWEAN)
    UpcaRecord, // UPC-A byte 0 (enable), 1 (add-on 2) or 2 (add-on 5) of the family's project record
};

enum class Ctl { Frame, Label, Check, Options, Text };

// A caption: `key` in section "Bar Code" with `text` built in; no key: the fixed design text.
struct Keyed {
    const char* key = nullptr;
    const char* text = nullptr;
};

// The byte offsets of a control for the page's variants (1 to 3); pages without variants give one.
using Offsets = std::array<int, 3>;
constexpr Offsets At(int offset) { return {offset, offset, offset}; }
constexpr Offsets Variants(int v1, int v2, int v3) { return {v1, v2, v3}; }
constexpr Offsets kNoByte = At(-1);

struct ControlRow {
    const char* name;
    Ctl kind;
    forms::Rect rect;                  // option group: button 0
    std::vector<Keyed> captions{};   // option group: one per button
    Offsets byte = kNoByte;
    ByteIn in = ByteIn::Current;
    const char* parent = nullptr;      // container ("fraSel", "Frame1(1)"); none: the page
    int index = -1;                    // element of a frame array ("Frame1" 0, 1, 2)
    int stepTop = 0;                   // option group: distance of the next button down
    int stepLeft = 0;                  // ... or to the right
};

struct EnableRow {
    const char* box;
    std::vector<const char*> dependents; // every element of an array
    const char* chain = nullptr;         // a box whose click handling runs next while `box` is checked
    bool atBind = true;                  // run at the end of BindValue
};

// The two length boxes of a page and the labels its qualification group sets.
struct LengthRow {
    const char* maxBox;
    const char* minBox;
    const char* qualification;
    const char* lblMax;
    const char* lblMin;
    Keyed maxCaption, minCaption, fixed1Caption, fixed2Caption;
    bool labelsAtBind; // BindValue sets the labels by the stored qualification
};

struct PageTable {
    const char* name;
    forms::Rect rect;
    std::vector<ControlRow> controls;      // in keyboard order of the controls that take the focus
    std::vector<const char*> bindOrder;
    std::vector<EnableRow> enables;
    std::vector<const char*> handBack;     // give the focus to the tree when left with Tab
    std::vector<const char*> handBackWhileCleared;
    std::optional<LengthRow> lengths{};
};

inline constexpr int kLengthMax = 127;

class SymbologyPage : public forms::UserControl {
public:
    explicit SymbologyPage(const PageTable& table);
    ~SymbologyPage() override;

    virtual void BindLanguage();
    virtual void BindValue();
    // A save (or any command that reads the record) while the maximum box has the focus runs the
    // minimum rule as leaving the box would.
    void CommitOpenEdit();

    const PageTable& table() const { return table_; }

    // Controls by the table's names; throw std::out_of_range for a name the page lacks.
    forms::CheckBox& check(const std::string& name) const { return get<forms::CheckBox>(name); }
    forms::OptionButton& option(const std::string& name, int i) const { return get<forms::OptionButton>(name, i); }
    forms::TextBox& text(const std::string& name) const { return get<forms::TextBox>(name); }
    forms::Label& label(const std::string& name) const { return get<forms::Label>(name); }
    // Every control named `name` (all elements of an array).
    std::vector<forms::Control*> named(const std::string& name) const;

    // The byte of a table row now (null when it has none); Variant() picks the offset.
    std::uint8_t* ByteOf(const ControlRow& row) const;
    const ControlRow& row(const std::string& name) const;

    // The length rules, as their boxes' handlers run them.
    void MaxRule();
    void MinRule();

protected:
    // 1 to 3 on a page with variants (uc12of5); 1 elsewhere.
    virtual int Variant() const { return 1; }
    // Runs first in BindValue (uc12of5 captions its enable box there).
    virtual void BeforeShow() {}

    // The click handling of a check box row: enable rule, edit rule, chain.
    void CheckClick(const ControlRow& row);

private:
    void build();
    void wire(const ControlRow& row);
    void OptionClick(const ControlRow& row, int index);
    void ShowQualificationLabels(int index);
    void Show(const ControlRow& row);
    const EnableRow* enableOf(const std::string& name) const;
    forms::Container* container(const char* key) const;
    std::uint8_t* LengthByte(const char* box) const;

    const PageTable& table_;
    std::map<std::string, forms::Container*> containers_;
    std::vector<std::unique_ptr<forms::ControlArray<forms::OptionButton>>> groups_;
    std::map<std::string, std::unique_ptr<forms::ControlArray<forms::Frame>>> frameArrays_;
    bool showing_ = false;
};

// The value a length or time-out box holds: the number its text begins with, blanks ignored.
double LeadingNumber(const forms::TextBox& box);

} // namespace designer
