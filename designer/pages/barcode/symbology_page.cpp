/*
 * Builds a page of bar code settings from a PageTable and ties its controls to single bytes of the
 * designer state. Construction creates the controls and then attaches handlers that look them up
 * by name. BindLanguage puts in the captions, BindValue copies the bytes into the controls, and
 * the handlers send edits back through StoreByte. Both directions find the byte through ByteOf,
 * where null means there is nothing to show or store. The flag showing_ is set while bytes are
 * being shown, so that the length rules correct the text without storing it.
 */
#include "designer/pages/barcode/symbology_page.h"

#include <algorithm>
#include <stdexcept>

#include "designer/pages/kit.h"
#include "designer/project/state.h"
#include "platform/forms/controls.h"
#include "platform/forms/utf8.h"
#include "platform/forms/vb.h"

namespace designer {

namespace {

constexpr const char* kSection = "Bar Code";

// A negative index marks a frame outside any array: "Frame1" stays "Frame1", while index 2 gives
// "Frame1(2)". A row's parent has to be written in this same form.
std::string ContainerKey(const std::string& name, int index) {
    return index < 0 ? name : name + "(" + std::to_string(index) + ")";
}

bool Listed(const std::vector<const char*>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

// Null for a negative offset or one past the block, so a row can mark a variant that has no byte
// with a negative offset.
std::uint8_t* InBlock(std::uint8_t* data, std::size_t size, int offset) {
    return offset >= 0 && std::size_t(offset) < size ? data + offset : nullptr;
}

// Clears a flag when leaving its scope, also by an exception from a handler.
struct Flag {
    bool& flag;
    // The destructor clears the flag instead of restoring its earlier value, so two of these on
    // the same flag must not be nested.
    explicit Flag(bool& f) : flag(f) { flag = true; }
    ~Flag() { flag = false; }
};

} // namespace

double LeadingNumber(const forms::TextBox& box) { return forms::Val(box.Text()); }

// wire() needs the finished controls, so it runs after build(). The click handlers keep references
// to the rows, so table_.controls must stay unchanged for as long as the page can receive events.
SymbologyPage::SymbologyPage(const PageTable& table) : table_(table) {
    setGeometry(table.rect);
    build();
    for (const ControlRow& r : table_.controls) wire(r);
}

SymbologyPage::~SymbologyPage() = default;

// A null key means the row has no parent frame. An unknown key throws, so a frame's row has to
// come before the rows placed inside it.
forms::Container* SymbologyPage::container(const char* key) const {
    if (!key) return nullptr;
    auto it = containers_.find(key);
    if (it == containers_.end()) throw std::logic_error(std::string("No container ") + key + " in " + table_.name);
    return it->second;
}

void SymbologyPage::build() {
    for (const ControlRow& r : table_.controls) {
        forms::Container* parent = container(r.parent);
        forms::Control* made = nullptr;
        switch (r.kind) {
        case Ctl::Frame:
            if (r.index < 0) {
                made = &add<forms::Frame>(r.name, r.rect, parent);
            } else {
                // One array serves all rows of the same name, and it takes the parent of the first
                // of them; the parent of a later row is looked up but not used.
                auto& arr = frameArrays_[r.name];
                if (!arr) arr = std::make_unique<forms::ControlArray<forms::Frame>>(*this, r.name, 0, parent);
                // An array whose lower elements the page lacks (ucWEAN's Frame1 starts at 1)
                // holds them hidden, so that the elements keep their numbers.
                while (arr->Count() < r.index) arr->Load(arr->Count(), {}).setVisible(false);
                made = &arr->Load(r.index, r.rect);
            }
            containers_[ContainerKey(r.name, r.index)] = static_cast<forms::Container*>(made);
            break;
        case Ctl::Label: made = &add<forms::Label>(r.name, r.rect, parent); break;
        case Ctl::Check: made = &add<forms::CheckBox>(r.name, r.rect, parent); break;
        case Ctl::Text: made = &add<forms::TextBox>(r.name, r.rect, parent); break;
        case Ctl::Options: {
            std::vector<forms::Rect> rects;
            for (std::size_t i = 0; i < r.captions.size(); ++i) {
                forms::Rect b = r.rect;
                // The number of captions decides the number of buttons, each offset from the first
                // by its index: with a stepTop of 300, the third sits 600 lower.
                b.Left += int(i) * r.stepLeft;
                b.Top += int(i) * r.stepTop;
                rects.push_back(b);
            }
            groups_.push_back(std::make_unique<forms::ControlArray<forms::OptionButton>>(*this, r.name, rects, parent));
            auto& group = *groups_.back();
            for (std::size_t i = 0; i < r.captions.size(); ++i)
                if (r.captions[i].text) group(int(i)).setCaption(r.captions[i].text);
            // Skips the caption step after the switch, because made is still null for an option
            // group.
            continue;
        }
        }
        if (!r.captions.empty() && r.captions[0].text) made->setCaption(r.captions[0].text);
    }
}

void SymbologyPage::wire(const ControlRow& r) {
    const std::string name = r.name;
    const bool handBack = Listed(table_.handBack, name);
    const bool handBackCleared = Listed(table_.handBackWhileCleared, name);
    const bool isMax = table_.lengths && name == table_.lengths->maxBox;
    const bool isMin = table_.lengths && name == table_.lengths->minBox;
    // Shared by all focus handlers of the page. The minimum is corrected first, before focus may
    // move on to the project tree. check(name) is reached only for names in handBackWhileCleared,
    // so that list may hold check boxes only.
    auto leave = [this, name, handBack, handBackCleared, isMax] {
        if (isMax) MinRule();
        if (handBack) TabToProjectTree();
        if (handBackCleared && check(name).Value() == 0) TabToProjectTree();
    };
    switch (r.kind) {
    case Ctl::Check: {
        forms::CheckBox& box = check(name);
        box.Click = [this, &r] { CheckClick(r); };
        box.LostFocus = leave;
        break;
    }
    case Ctl::Options:
        for (forms::Control* c : named(name)) {
            const int i = c->Index();
            // The index is captured per button because OptionClick stores it as the setting's
            // value.
            c->Click = [this, &r, i] { OptionClick(r, i); };
            c->LostFocus = leave;
        }
        break;
    case Ctl::Text: {
        forms::TextBox& box = text(name);
        box.GotFocus = [&box] { SelectAll(box); };
        box.LostFocus = leave;
        if (isMax) {
            box.Change = [this] { MaxRule(); };
            box.KeyPress = [this](int& k) {
                if (k == forms::key::Return) text(table_.lengths->minBox).SetFocus();
            };
        } else if (isMin) {
            box.Change = [this] { MinRule(); };
        }
        break;
    }
    case Ctl::Frame:
    case Ctl::Label: break;
    }
}

// A control array yields all its elements and a single control yields one, so callers can treat
// both alike.
std::vector<forms::Control*> SymbologyPage::named(const std::string& name) const {
    std::vector<forms::Control*> out;
    for (forms::Control* c : controls())
        if (c->Name() == name) out.push_back(c);
    return out;
}

const ControlRow& SymbologyPage::row(const std::string& name) const {
    for (const ControlRow& r : table_.controls)
        if (name == r.name) return r;
    throw std::out_of_range("No control " + name + " in " + table_.name);
}

const EnableRow* SymbologyPage::enableOf(const std::string& name) const {
    for (const EnableRow& e : table_.enables)
        if (name == e.box) return &e;
    return nullptr;
}

std::uint8_t* SymbologyPage::ByteOf(const ControlRow& r) const {
    // Variants 1 to 3 select entries 0 to 2; a variant of 0 uses entry 0 and one of 7 uses entry
    // 2.
    const int offset = r.byte[std::size_t(std::clamp(Variant(), 1, 3) - 1)];
    DesignerState& s = State();
    switch (r.in) {
    case ByteIn::Current:
        return s.IsWireless() ? InBlock(s.WBarcode.data(), s.WBarcode.size(), offset)
                              : InBlock(s.SXBarcode.data(), s.SXBarcode.size(), offset);
    case ByteIn::Batch: return InBlock(s.SXBarcode.data(), s.SXBarcode.size(), offset);
    case ByteIn::Wireless: return InBlock(s.WBarcode.data(), s.WBarcode.size(), offset);
    case ByteIn::UpcaRecord:
        // Treats UPCA_Enable and the two bytes after it as one block, which relies on the record
        // keeping those three bytes adjacent.
        return s.IsWireless() ? InBlock(&s.W.Options.UPCA_Enable, 3, offset) : InBlock(&s.SX.Startup.UPCA_Enable, 3, offset);
    }
    return nullptr;
}

std::uint8_t* SymbologyPage::LengthByte(const char* box) const { return ByteOf(row(box)); }

// ---- captions --------------------------------------------------------------------------------

void SymbologyPage::BindLanguage() {
    for (const ControlRow& r : table_.controls) {
        if (r.kind == Ctl::Options) {
            for (std::size_t i = 0; i < r.captions.size(); ++i)
                if (r.captions[i].key) option(r.name, int(i)).setCaption(LangText(kSection, r.captions[i].key, r.captions[i].text));
            continue;
        }
        // A caption without a key keeps the text that build() gave it.
        if (r.captions.empty() || !r.captions[0].key) continue;
        const std::string caption = LangText(kSection, r.captions[0].key, r.captions[0].text);
        if (r.index < 0) get<forms::Control>(r.name).setCaption(caption);
        else get<forms::Control>(r.name, r.index).setCaption(caption);
    }
}

void SymbologyPage::ShowQualificationLabels(int index) {
    const LengthRow& l = *table_.lengths;
    // Option 0 labels the two boxes as two fixed lengths; any other option labels them as maximum
    // and minimum. Needs table_.lengths to be set.
    const Keyed& max = index == 0 ? l.fixed1Caption : l.maxCaption;
    const Keyed& min = index == 0 ? l.fixed2Caption : l.minCaption;
    label(l.lblMax).setCaption(LangText(kSection, max.key, max.text));
    label(l.lblMin).setCaption(LangText(kSection, min.key, min.text));
}

// ---- binding ---------------------------------------------------------------------------------

void SymbologyPage::Show(const ControlRow& r) {
    std::uint8_t* b = ByteOf(r);
    if (!b) return;
    switch (r.kind) {
    case Ctl::Check: check(r.name).setValue(*b != 0 ? 1 : 0); break;
    case Ctl::Options:
        if (*b < r.captions.size()) option(r.name, *b).setValue(true);
        break;
    case Ctl::Text: text(r.name).setText(std::to_string(*b)); break;
    case Ctl::Frame:
    case Ctl::Label: break;
    }
}

void SymbologyPage::BindValue() {
    BeforeShow();
    for (const char* name : table_.bindOrder) {
        const ControlRow& r = row(name);
        if (r.kind != Ctl::Options) continue;
        const auto last = static_cast<std::uint8_t>(r.captions.size() - 1);
        // Has to come before Show, which selects no button for a value beyond the last. With three
        // captions, a stored 7 becomes 2.
        if (std::uint8_t* b = ByteOf(r); b && *b > last) *b = last; // not an edit: no modified flag
    }
    {
        Flag showing(showing_);
        for (const char* name : table_.bindOrder) Show(row(name));
    }
    if (table_.lengths) {
        // Once, whatever the boxes showed before: a stored 0 or a minimum above the maximum is
        // shown corrected even when showing the bytes changed no text. Binding stores nothing:
        // the corrected length is stored by the user's next edit.
        Flag showing(showing_);
        // The maximum goes first because MinRule compares against its text: a stored maximum of 0
        // and minimum of 5 show as 1 and 1.
        MaxRule();
        MinRule();
        if (table_.lengths->labelsAtBind) {
            const std::uint8_t* q = ByteOf(row(table_.lengths->qualification));
            ShowQualificationLabels(q ? *q : 1);
        }
    }
    // showing_ is false again here, so a checked box also passes on to its chained box.
    for (const EnableRow& e : table_.enables)
        if (e.atBind) CheckClick(row(e.box));
}

// ---- handlers --------------------------------------------------------------------------------

void SymbologyPage::CheckClick(const ControlRow& r) {
    const bool on = check(r.name).Value() == 1;
    const EnableRow* e = enableOf(r.name);
    if (e)
        for (const char* dep : e->dependents)
            for (forms::Control* c : named(dep)) c->setEnabled(on);
    // Compares on and off, not exact values: a byte of 5 under a checked box stays 5, and only a
    // real change is stored.
    if (std::uint8_t* b = ByteOf(r); b && (*b != 0) != on) StoreByte(*b, on ? 1 : 0);
    // The dependents enabled above may belong to the chained box, so its handler runs next and
    // disables them again if that box is cleared. Chains must not form a loop, since checked boxes
    // would call each other without end.
    if (e && e->chain && on && !showing_) CheckClick(row(e->chain));
}

void SymbologyPage::OptionClick(const ControlRow& r, int index) {
    if (table_.lengths && std::string(r.name) == table_.lengths->qualification) ShowQualificationLabels(index);
    if (std::uint8_t* b = ByteOf(r)) StoreByte(*b, index);
}

void SymbologyPage::MaxRule() {
    forms::TextBox& box = text(table_.lengths->maxBox);
    const double v = LeadingNumber(box);
    if (v < 1 || v > kLengthMax) {
        box.setText(v < 1 ? "1" : std::to_string(kLengthMax)); // the nested run stores it
        SelectAll(box);
        return;
    }
    // The text is already corrected at this point; only the storing is held back while binding.
    if (showing_) return;
    if (std::uint8_t* b = LengthByte(table_.lengths->maxBox)) StoreByte(*b, forms::CByte(v));
}

void SymbologyPage::MinRule() {
    forms::TextBox& min = text(table_.lengths->minBox);
    const forms::TextBox& max = text(table_.lengths->maxBox);
    const double v = LeadingNumber(min);
    if (v < 1) {
        min.setText("1");
        SelectAll(min);
        return;
    }
    const double limit = LeadingNumber(max);
    // A maximum box without a usable number sets no limit. Otherwise a minimum of 12 under a
    // maximum of 10 becomes 10, and the change this causes runs the rule again, which then stores
    // it.
    if (limit >= 1 && limit < v) {
        min.setText(max.Text());
        SelectAll(min);
        return;
    }
    if (v > 255 || showing_) return; // over 255: only while the maximum box holds no length
    if (std::uint8_t* b = LengthByte(table_.lengths->minBox)) StoreByte(*b, forms::CByte(v));
}

void SymbologyPage::CommitOpenEdit() {
    // The maximum is stored as it is typed, but the minimum is adjusted to it only when the box
    // loses focus. This makes up for that while focus is still there: with a minimum of 8 and a
    // maximum just typed as 5, the minimum becomes 5.
    if (table_.lengths && text(table_.lengths->maxBox).hasFocus()) MinRule();
}

} // namespace designer
