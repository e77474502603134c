/*
 * Stands in for the user and the desktop in form tests. ScriptedServices takes the place of the
 * installed services, answers message boxes, file dialogs and modal forms from queues, and records
 * what was asked. The free functions drive controls through their user entry points, so a refused
 * focus or a key already used counts here too. Answers and scripts must be queued before the
 * action that needs them, because nothing here waits.
 */
#include "platform/forms/test.h"

#include "platform/forms/utf8.h"

namespace forms::test {

// installServices hands back the services it replaces and the destructor reinstalls them, so
// nested instances must end in reverse order.
ScriptedServices::ScriptedServices() : previous_(installServices(this)) {}
ScriptedServices::~ScriptedServices() { installServices(previous_); }

void ScriptedServices::advance(int ms) { advanceClock(ms); }

int ScriptedServices::messageBox(const MessageBoxRequest& request) {
    int answer = request.defaultAnswer();
    if (!messageAnswers.empty()) {
        answer = messageAnswers.front();
        messageAnswers.pop_front();
    }
    messages.push_back({request, answer});
    return answer;
}

// The request is logged before an answer is looked for, so cancelled dialogs are logged too. An
// empty queue and a queued nullopt both mean Cancel.
std::optional<FileChoice> ScriptedServices::chooseFile(const FileDialogRequest& request) {
    fileDialogs.push_back(request);
    if (fileAnswers.empty()) return std::nullopt;
    auto a = std::move(fileAnswers.front());
    fileAnswers.pop_front();
    if (!a) return std::nullopt;
    return FileChoice{std::move(a->path), a->filterIndex > 0 ? a->filterIndex : request.filterIndex};
}

std::optional<std::string> ScriptedServices::fileDialog(const FileDialogRequest& request) {
    auto chosen = chooseFile(request);
    if (!chosen) return std::nullopt;
    return std::move(chosen->path);
}

void ScriptedServices::runModal(Form& form) {
    modalForms.push_back(form.Name());
    auto it = modalScripts.find(form.Name());
    if (it != modalScripts.end() && !it->second.empty()) {
        // Taken off the queue before it runs, so a script that shows the same form again gets the
        // next script, not itself.
        auto script = std::move(it->second.front());
        it->second.pop_front();
        guarded([&] { script(form); });
    }
    // Also reached after a script: a form the script left visible is closed by its frame.
    if (form.Visible()) form.userClose();
}

// ---- driver ---------------------------------------------------------------------------------

void focus(Control& c) { c.requestFocus(FocusCause::Mouse); }

void click(Control& c) { c.userClick(); }

void dblClick(Control& c) {
    c.userClick();
    c.userDblClick();
}

void type(Form& f, std::string_view text) {
    for (int cp : utf8::decode(text)) f.userChar(cp);
}

// A text box pastes through userPaste; a combo box gets the text appended to its entry, wherever
// the caret is. For other kinds only the clipboard changes.
void paste(Form& f, std::string_view text) {
    services().setClipboardText(std::string(text));
    Control* c = f.ActiveControl();
    if (c && c->kind() == Kind::TextBox) static_cast<TextBox*>(c)->userPaste(text);
    else if (c && c->kind() == Kind::ComboBox) {
        auto* cb = static_cast<ComboBox*>(c);
        cb->userSetText(cb->Text() + std::string(text));
    }
}

// Gives the character a key press produces, or 0 for none. Ctrl+C gives 'C' - 'A' + 1 = 3; the A
// key gives 97 without Shift and 65 with it.
static int asciiOf(int keyCode, int shift) {
    if (shift & CtrlMask) {
        if (keyCode >= 'A' && keyCode <= 'Z') return keyCode - 'A' + 1;
        return 0;
    }
    if (shift & AltMask) return 0;
    switch (keyCode) {
    case key::Back: return 8;
    case key::Return: return 13;
    case key::Escape: return 27;
    case key::Space: return 32;
    default: break;
    }
    if (keyCode >= '0' && keyCode <= '9') return keyCode;
    if (keyCode >= 'A' && keyCode <= 'Z') return (shift & ShiftMask) ? keyCode : keyCode + 32;
    return 0;
}

void pressKey(Form& f, int keyCode, int shift) {
    KeyPressScope keys(keyCode, shift);
    // A key used up in KeyDown gives neither a character nor a move in the control, but KeyUp
    // follows either way.
    if (!f.userKeyDown(keyCode, shift)) {
        if (int a = asciiOf(keyCode, shift)) {
            f.userChar(a);
        } else if (Control* c = f.ActiveControl()) {
            switch (c->kind()) {
            case Kind::TextBox:
                if (keyCode == key::Delete) static_cast<TextBox*>(c)->userDelete();
                break;
            case Kind::TreeView: static_cast<TreeView*>(c)->userNavigate(keyCode); break;
            case Kind::ComboBox:
            case Kind::ListBox: {
                auto* l = static_cast<ListControl*>(c);
                if (keyCode == key::Down) l->userChoose(l->ListIndex() + 1);
                // Stops at entry 0, so that Up cannot turn the choice into -1.
                if (keyCode == key::Up && l->ListIndex() > 0) l->userChoose(l->ListIndex() - 1);
                break;
            }
            case Kind::FlexGrid: {
                auto* g = static_cast<FlexGrid*>(c);
                int r = g->Row(), col = g->Col();
                if (keyCode == key::Down) ++r;
                if (keyCode == key::Up) --r;
                if (keyCode == key::Right) ++col;
                if (keyCode == key::Left) --col;
                g->userMoveTo(r, col);
                break;
            }
            default: break;
            }
        }
    }
    f.userKeyUp(keyCode, shift);
}

void tab(Form& f, bool shift) { pressKey(f, key::Tab, shift ? ShiftMask : 0); }

void choose(ListControl& list, int index) {
    focus(list);
    // When the control losing the focus refuses to give it up, nothing is picked.
    if (list.hasFocus()) list.userChoose(index);
}

void chooseTab(TabStrip& tabs, int index) { tabs.userChooseTab(index); }

void clickNode(TreeView& tree, std::string_view key) {
    if (Node* n = tree.find(key)) tree.userClickNode(*n);
}

void clickCell(FlexGrid& grid, int row, int col) { grid.userClickCell(row, col); }
void clickUp(UpDown& ud) { ud.userUp(); }
void clickDown(UpDown& ud) { ud.userDown(); }
void close(Form& f) { f.userClose(); }

void clickButton(Toolbar& bar, const std::string& key) {
    // Button indexes count from 1, so 0 means an unknown key and nothing is clicked.
    if (const int i = bar.IndexOf(key)) bar.userClickButton(i);
}

void chooseButtonMenu(Toolbar& bar, const std::string& key, const std::string& menuKey) {
    const int i = bar.IndexOf(key);
    if (!i) return;
    if (const int m = bar.MenuIndexOf(i, menuKey)) bar.userClickButtonMenu(i, m);
}

void clickRow(DataGrid& grid, int row) {
    // As the view delivers it: the press takes the focus, then the row moves; a press that could
    // not take the focus (Validate) moves nothing.
    grid.userMouseDown();
    if (!grid.hasFocus()) return;
    grid.userMoveTo(row);
    grid.userMouseUp();
}

} // namespace forms::test
