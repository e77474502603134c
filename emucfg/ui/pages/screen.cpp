/*
 * Shows captured host pages and edits how each is laid out on the terminal's lines, eight lines at
 * a time. page_ picks the host page, first_ the top visible line, and width_ and lines_ come from
 * the chosen screen size. Control runs downwards: showPage refreshes the page and its field lists,
 * then calls selectSize, which sets the size and calls showRows. Handlers for the rows write
 * straight into the record at page_ and first_ + k, so those two must be right before a row is
 * edited.
 */
#include "emucfg/ui/pages/screen.h"

#include <algorithm>
#include <cstdio>

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/core/screenpages.h"
#include "emucfg/core/summary.h"
#include "platform/core/codepage.h"
#include "platform/forms/cells.h"
#include "platform/forms/utf8.h"

namespace emucfg::ui {
namespace {

constexpr int kRows = 8;
constexpr int kPreviewLineChars = 82;   // 80 characters and CR LF
constexpr int kModel3 = 3;

std::string number(int v) { return std::to_string(v); }

} // namespace

// The edition is read once here. It decides which controls exist, and y_ has boxes only when vt_
// is false.
ScreenPage::ScreenPage() : vt_(st().edition.kind == EditionKind::VT) {
    button501.setCaption("Load Host Session Screens...");
    label101t.setCaption("Total Pages :");
    button508.setCaption("Delete Current Page ...");
    label102t.setCaption("Current Page :");
    text201.setMultiLine(true);
    text201.setLocked(true);
    text201.setFontName("Monospace");
    text201.setMaxLength(3000);
    label104.setCaption("(0, 0)");
    button502.setCaption("|<<");
    button503.setCaption("<<");
    button504.setCaption(">>");
    button505.setCaption(">>|");
    label103t.setCaption("Reformat page");
    label410.setCaption("to");
    combo410.setStyle(forms::ComboBox::DropDownList);
    // Two columns of four rows, each under its own headings.
    for (int col = 0; col < 2; ++col) {
        const int x0 = 240 + col * 5280;
        const std::string suffix = col ? "b" : "";
        add<forms::Label>("labelLine" + suffix, {x0, 3420, 360, 255}).setCaption("Line");
        add<forms::Label>("labelField" + suffix, {x0 + 360, 3420, 960, 255}).setCaption(vt_ ? "Host Row" : "Field");
        add<forms::Label>("labelX" + suffix, {x0 + 1380, 3420, vt_ ? 1020 : 480, 255}).setCaption(vt_ ? "Column" : "x");
        if (!vt_) add<forms::Label>("labelY" + suffix, {x0 + 1920, 3420, 480, 255}).setCaption("y");
        add<forms::Label>("labelText" + suffix, {x0 + 2460, 3420, 1200, 255}).setCaption("Text");
    }
    for (int k = 0; k < kRows; ++k) {
        // The first four rows go in the left block and the rest in the right one. For k = 5, y is
        // 3720 + 390 = 4110, x0 is 5520 and the text box is edit216.
        const int y = 3720 + (k % 4) * 390;
        const int x0 = 240 + (k / 4) * 5280;
        const auto i = std::size_t(k);
        number_[i] = &add<forms::Label>("label" + number(111 + k), {x0, y + 60, 360, 255});
        combo_[i] = &add<forms::ComboBox>("combo" + number(411 + k), {x0 + 360, y, 960, 315});
        combo_[i]->setStyle(forms::ComboBox::DropDownList);
        x_[i] = &add<forms::TextBox>("edit" + number(221 + k), {x0 + 1380, y, vt_ ? 1020 : 480, 315});
        if (!vt_) {
            // Without VT the position comes from the chosen field, so x and y are display only. In
            // VT the user types the column.
            x_[i]->setLocked(true);
            y_[i] = &add<forms::TextBox>("edit" + number(231 + k), {x0 + 1920, y, 480, 315});
            y_[i]->setLocked(true);
        } else {
            combo_[i]->AddItem("nil");
            // With "nil" at index 0, the list index equals the host row number and is stored as it
            // is.
            for (int r = 1; r <= 24; ++r) combo_[i]->AddItem(number(r));
            // page_ and first_ are read when the value is stored, not when the handler is bound,
            // so the same box serves whichever line it shows now.
            bindNumber(*x_[i], NumberRule{1, 80, 1, 1, true}, [this, k](int v) {
                st().byte(Field::HostColumnMap, std::size_t(page_ * kTerminalLines + first_ + k)) = std::uint8_t(v);
            });
        }
        text_[i] = &add<forms::TextBox>("edit" + number(211 + k), {x0 + 2460, y, 2580, 315});
        text_[i]->setFontName("Monospace");
        text_[i]->Change = [this, k] { textEdited(k); };
        combo_[i]->Click = [this, k] { fieldChosen(k); };
    }
    button506.setCaption("<<");
    button507.setCaption(">>");
    button500.setCaption("Reset");

    text201.SelChange = [this] { showCaret(); };
    combo410.Click = [this] {
        // Filling the list and selecting an entry run this handler as well, and must not store
        // anything.
        if (filling() || combo410.ListIndex() < 0) return;
        st().byte(Field::PageReformat, std::size_t(page_)) = std::uint8_t(combo410.ListIndex());
        selectSize();
    };
    button506.Click = [this] {
        first_ = std::max(0, first_ - kRows);
        showRows();
    };
    button507.Click = [this] {
        // The last step is shortened so the rows stay full. With 20 lines first_ goes 0, 8, 12,
        // and back through 4 to 0.
        first_ = std::min(first_ + kRows, std::max(0, lines_ - kRows));
        showRows();
    };
    button502.Click = [this] { page_ = 0; showPage(); };
    button503.Click = [this] { page_ = std::max(0, page_ - 1); showPage(); };
    // With no pages this gives -1, which showPage clamps to 0.
    button504.Click = [this] { page_ = std::min(pageCount() - 1, page_ + 1); showPage(); };
    button505.Click = [this] { page_ = std::max(0, pageCount() - 1); showPage(); };
    button508.Click = [this] { deletePage(); };
    button500.Click = [this] {
        ResetScreenDefaults(st());
        page_ = 0;
        showPage();
    };
    button501.Click = [this] { load(); };
}

int ScreenPage::pageCount() const { return ScreenPageCount(State()); }

void ScreenPage::open() {
    // The size list has to be filled before showFields runs, because selecting a size needs its
    // entries.
    fillSizes();
    EmuPage::open();
}

void ScreenPage::activate() {
    // The sizes on offer depend on the font size, which may have changed since the list was
    // filled. If it has not, the page keeps its scroll position.
    if (FontSize(st()) != filledFont_) {
        fillSizes();
        selectSize();
    }
}

void ScreenPage::fillSizes() {
    Filling f(*this);
    filledFont_ = FontSize(st());
    combo410.Clear();
    for (int i = 0; i < kTerminalScreenSizes; ++i)
        combo410.AddItem(std::string(TerminalScreenSizeAt(filledFont_, i).text));
    // For this model the size is fixed by selectSize, so the list is disabled.
    combo410.setEnabled(st().byte(Field::TerminalModel) != kModel3);
}

void ScreenPage::selectSize() {
    Filling f(*this);
    // Model 3 uses the last size whatever the page holds. PageReformat takes a page number counted
    // from 1, hence page_ + 1.
    const int index = st().byte(Field::TerminalModel) == kModel3 ? kTerminalScreenSizes - 1
                                                                  : PageReformat(st(), page_ + 1, kTerminalScreenSizes);
    combo410.setListIndex(index);
    const TerminalScreenSize& size = TerminalScreenSizeAt(filledFont_, index);
    width_ = size.width;
    lines_ = size.lines;
    // A new size can have fewer lines, so the rows start again from the top.
    first_ = 0;
    showRows();
}

void ScreenPage::showPage() {
    Filling f(*this);
    const int count = pageCount();
    // Brings page_ back into range after a load, a delete or a button step. With no pages it
    // becomes 0, and the preview is then asked for page -1.
    page_ = std::clamp(page_, 0, std::max(0, count - 1));
    label101.setCaption(number(count));
    text201.setText(PreviewText(st(), count ? page_ : -1));
    text201.setSelStart(0);
    label102.setCaption(number(count ? page_ + 1 : 0));
    label103.setCaption(number(count ? page_ + 1 : 0));
    label104.setCaption(vt_ && count ? "(1, 1)" : "(0, 0)");
    // With no pages all five buttons stay disabled. Otherwise the four movement buttons are
    // narrowed down by position, and delete stays enabled.
    for (auto* b : {&button502, &button503, &button504, &button505, &button508}) b->setEnabled(count > 0);
    if (count > 0) {
        button502.setEnabled(page_ > 0);
        button503.setEnabled(page_ > 0);
        button504.setEnabled(page_ < count - 1);
        button505.setEnabled(page_ < count - 1);
    }
    // The lists hold this page's fields after "nil", so field n sits at index n + 1. They must be
    // rebuilt before selectSize, whose showRows selects entries in them.
    if (!vt_) {
        const auto fields = ScreenFields(st(), page_);
        for (auto* combo : combo_) {
            combo->Clear();
            combo->AddItem("nil");
            for (const auto& field : fields) combo->AddItem(number(field.FieldNumber));
        }
    }
    selectSize();
}

void ScreenPage::showRows() {
    Filling f(*this);
    const auto fields = vt_ ? std::vector<FormatTableEntry>{} : ScreenFields(st(), page_);
    for (int k = 0; k < kRows; ++k) {
        const auto i = std::size_t(k);
        const int l = first_ + k;
        // Lines past the chosen size are still filled in, but disabled.
        const bool used = l < lines_;
        number_[i]->setCaption(number(l + 1));
        text_[i]->setMaxBytes(width_ - 1);
        text_[i]->setText(platform::codepage::toUtf8(TerminalLineText(st(), page_, l)));
        if (vt_) {
            const int row = LineRow(st(), page_, l);
            // A row number beyond the list is shown as "nil".
            combo_[i]->setListIndex(row < combo_[i]->ListCount() ? row : 0);
            x_[i]->setText(number(LineColumn(st(), page_, l)));
            x_[i]->setEnabled(used);
        } else {
            const auto field = LineField(st(), page_, l);
            // Checks the stored field against the list before indexing fields, so a line without a
            // field, or with one this page lacks, shows "nil" and empty positions.
            if (field && *field + 1 < combo_[i]->ListCount()) {
                combo_[i]->setListIndex(*field + 1);
                x_[i]->setText(number(fields[std::size_t(*field)].StartColumn));
                y_[i]->setText(number(fields[std::size_t(*field)].StartRow));
            } else {
                combo_[i]->setListIndex(0);
                x_[i]->setText("");
                y_[i]->setText("");
            }
        }
        number_[i]->setEnabled(used);
        text_[i]->setEnabled(used);
        combo_[i]->setEnabled(used);
    }
    const bool scrolls = lines_ > kRows;
    button506.setEnabled(scrolls && first_ >= 2);
    // Enabled while lines remain below the eight shown. With 20 lines that is as long as first_ is
    // under 12.
    button507.setEnabled(scrolls && first_ < lines_ - kRows);
}

void ScreenPage::showCaret() {
    const int at = text201.SelStart();
    const int line = at / kPreviewLineChars, column = at % kPreviewLineChars;
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%d, %d)", vt_ ? line + 1 : line, vt_ ? column + 1 : column);
    label104.setCaption(buf);
}

void ScreenPage::load() {
    forms::CommonDialog dialog;
    dialog.Filter = "Host Session Screens (*.SCR)|*.SCR";
    dialog.Flags = forms::CommonDialog::FileMustExist | forms::CommonDialog::HideReadOnly;
    // The name's length in characters, as typed: a name beyond ASCII takes more bytes.
    if (!dialog.ShowOpen() || forms::utf8::length(dialog.FileName) > 256) return;
    const LoadScreensResult r = LoadCapturedScreens(st(), platform::codepage::pathFromText(dialog.FileName));
    const ScreenMessage m = LoadScreensMessage(st().edition, r);
    // The message depends on its text alone, not on the status, so any result can carry one.
    if (!m.text.empty()) forms::MsgBox(m.text, forms::mb::OKOnly | forms::mb::Exclamation, m.caption);
    if (r.status == LoadScreensResult::Loaded) {
        // The loaded screens replace what page_ pointed to, so the view goes back to the first
        // page.
        page_ = 0;
        showPage();
    }
}

void ScreenPage::deletePage() {
    if (pageCount() == 0) return;
    if (forms::MsgBox("Are you sure to delete this page ?", forms::mb::YesNo | forms::mb::Exclamation, "Screen") !=
        forms::mb::Yes)
        return;
    DeleteScreenPage(st(), page_);
    // Moves to the page before the deleted one. After the first page is deleted page_ stays 0 and
    // shows what is there now, or nothing.
    if (page_ > 0) --page_;
    showPage();
}

void ScreenPage::fieldChosen(int k) {
    if (filling()) return;
    const auto i = std::size_t(k);
    const int l = first_ + k;
    const int index = combo_[i]->ListIndex();
    if (vt_) {
        // VT stores the row number directly, with 0 for "nil". No selection (-1) also becomes 0.
        st().byte(Field::HostRowMap, std::size_t(page_ * kTerminalLines + l)) = std::uint8_t(std::max(index, 0));
        return;
    }
    Filling f(*this);
    const auto fields = ScreenFields(st(), page_);
    // "nil", no selection and an index past the fields all clear the line's position. Otherwise
    // index - 1 is the field, since "nil" takes the first entry.
    if (index <= 0 || std::size_t(index) > fields.size()) {
        SetLinePosition(st(), page_, l, kTnNoPosition, kTnNoPosition);
        x_[i]->setText("");
        y_[i]->setText("");
        return;
    }
    const FormatTableEntry& field = fields[std::size_t(index - 1)];
    SetLinePosition(st(), page_, l, field.StartRow, field.StartColumn);
    x_[i]->setText(number(field.StartColumn));
    y_[i]->setText(number(field.StartRow));
}

// Runs on every change of a row's text, but does nothing while showRows fills the rows, so showing
// a line never writes it back.
void ScreenPage::textEdited(int k) {
    if (filling()) return;
    auto& edit = *text_[std::size_t(k)];
    // A terminal line's cells: double-byte characters take two, and none is split at the end
    // (what the user types is held to them; code's text is cut here).
    const std::string cut = forms::cells::front(edit.Text(), width_ - 1);
    if (cut != edit.Text()) {
        // Putting the cut text back runs Change again. The Filling stops that nested call, and the
        // store below happens once, with the cut text.
        Filling f(*this);
        edit.setText(cut);
    }
    SetTerminalLineText(st(), page_, first_ + k, platform::codepage::fromUtf8(cut), width_ - 1);
}

void ScreenPage::apply() {
    // The texts are padded first. The base then settles a number box that still has the focus and
    // marks the page as applied.
    PadTerminalTexts(st());
    EmuPage::apply();
}

namespace {
// The registrar is constructed during static initialization, so the sheet knows this page without
// naming its class. The lambda builds a new page on each call.
const detail::SheetPageRegistrar registerScreen(SheetPageId::Screen, [] { return std::make_unique<ScreenPage>(); });
} // namespace

} // namespace emucfg::ui
