/*
 * Routes what forms ask of the desktop through one replaceable Services object, and turns classic
 * message box flags into a request for it. The free functions look that object up on each call, so
 * an installed replacement takes effect at once. The shared state lives in function-local statics,
 * built on first use and so ready even during another file's static initialisation. None of it is
 * locked.
 */
#include "platform/forms/services.h"

#include "platform/forms/form.h"

#include <algorithm>
#include <cstdio>

namespace forms {

// No case gives an empty list, and defaultAnswer relies on that when it clamps to size - 1.
std::vector<int> MessageBoxRequest::answers(int buttons) {
    switch (buttons) {
    case mb::OKCancel: return {mb::OK, mb::Cancel};
    case mb::AbortRetryIgnore: return {mb::Abort, mb::Retry, mb::Ignore};
    case mb::YesNoCancel: return {mb::Yes, mb::No, mb::Cancel};
    case mb::YesNo: return {mb::Yes, mb::No};
    case mb::RetryCancel: return {mb::Retry, mb::Cancel};
    default: return {mb::OK};
    }
}

int MessageBoxRequest::defaultAnswer() const {
    auto a = answers(buttons);
    // A position past the last button falls back to the last one: YesNo with DefaultButton3 gives
    // 2, clamped to 1, so No.
    return a[std::clamp(defaultButton, 0, int(a.size()) - 1)];
}

int MessageBoxRequest::closedAnswer() const {
    auto a = answers(buttons);
    if (std::find(a.begin(), a.end(), mb::Cancel) != a.end()) return mb::Cancel;
    return defaultAnswer();
}

namespace {

class Headless : public Services {
public:
    int messageBox(const MessageBoxRequest& r) override { return r.defaultAnswer(); }
    std::optional<std::string> fileDialog(const FileDialogRequest&) override { return std::nullopt; }
    void runModal(Form& form) override { form.userClose(); }
    std::string clipboardText() override { return clip_; }
    void setClipboardText(std::string t) override { clip_ = std::move(t); }
    void unhandledError(const std::string& what) override { std::fprintf(stderr, "error: %s\n", what.c_str()); }
private:
    std::string clip_;
};

Headless& headless() {
    static Headless h;
    return h;
}
Services*& current() {
    static Services* s = nullptr;
    return s;
}
std::string& appTitle() {
    static std::string t;
    return t;
}

} // namespace

std::optional<FileChoice> Services::chooseFile(const FileDialogRequest& request) {
    auto path = fileDialog(request);
    if (!path) return std::nullopt;
    return FileChoice{std::move(*path), request.filterIndex};
}

Services& services() { return current() ? *current() : headless(); }

Services* installServices(Services* s) {
    Services* old = current();
    // Only the pointer is kept; the caller still owns `s` and must keep it alive while it is
    // installed.
    current() = s;
    return old;
}

const std::string& AppTitle() { return appTitle(); }
void setAppTitle(std::string title) { appTitle() = std::move(title); }

int MsgBox(std::string_view prompt, int flags, std::string_view title) {
    MessageBoxRequest r;
    r.prompt = std::string(prompt);
    r.title = title.empty() ? AppTitle() : std::string(title);
    // YesNoCancel | Question | DefaultButton2 is 291: buttons 3, icon 32, default position 1 (No).
    // Button values 6 and 7 pass the mask but name no set, so they become OKOnly.
    r.buttons = flags & 7;
    if (r.buttons > mb::RetryCancel) r.buttons = mb::OKOnly;
    r.icon = flags & 0x70;
    // The mask drops SystemModal, which would otherwise add 16 to the position.
    r.defaultButton = (flags >> 8) & 3;
    r.alwaysOnTop = (flags & mb::SystemModal) != 0;
    return services().messageBox(r);
}

void DoEvents() { services().doEvents(); }

void Beep() { services().beep(); }

namespace {
std::function<void()>& waitPump() {
    static std::function<void()> pump;
    return pump;
}
} // namespace

void SetWaitPump(std::function<void()> pump) { waitPump() = std::move(pump); }
// The function is empty until one is set, and calling an empty std::function throws, so test it
// first.
const std::function<void()>& WaitPump() { return waitPump(); }

namespace {
int& busyDepth() {
    static int depth = 0;
    return depth;
}
} // namespace

BusyPointer::BusyPointer() {
    // Pointers may nest: only the outermost switches busy on, and the last one destroyed switches
    // it off.
    if (busyDepth()++ == 0) services().setBusy(true);
}
BusyPointer::~BusyPointer() {
    if (--busyDepth() == 0) services().setBusy(false);
}

namespace Clipboard {
std::string GetText() { return services().clipboardText(); }
void SetText(std::string text) { services().setClipboardText(std::move(text)); }
void Clear() { services().setClipboardText({}); }
} // namespace Clipboard

} // namespace forms
