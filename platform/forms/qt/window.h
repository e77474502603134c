#pragma once
// Inside the bridge: one window per form, one item per control. An item is the control's view: it
// makes the widget, pushes model changes to it (only where they differ, while user signals are
// ignored) and turns what the user does into the model's user* calls.
#include "platform/forms/qt/bridge.h"

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class QKeyEvent;
class QMenuBar;
class QMouseEvent;
class QWheelEvent;
class QVBoxLayout;

namespace forms::qt {

class FormWindow;

QString qs(const std::string& s);
std::string str(const QString& s);
// Caption with access keys as rich text: the marked letter underlined, "&&" one "&".
QString accessKeyHtml(const std::string& caption);
// Key codes and shift state of a Qt key event; the character it types (0: none), as KeyPress sees it.
// Numeric-pad keys (KeypadModifier) get the pad's own codes. A character key has the code of the
// key that types it on a US keyboard, Shift or not (':' is 186, '!' is '1'); a key with no such key,
// an accented letter or the euro sign, has none (0), and its character still goes to KeyPress.
int keyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers = {});
int keyCodeOf(const QKeyEvent& e);
int keyCodeOfChar(char32_t c);
int shiftOf(Qt::KeyboardModifiers m);
int keyAsciiOf(const QKeyEvent& e);

class Item : public ControlView {
public:
    Item(FormWindow& w, Control& c) : win_(w), control_(&c) {}
    ~Item() override = default;

    // How character keys reach the control once KeyPress has let them through.
    enum class Chars {
        Edit,   // the widget edits (text boxes, combo edits): the key is forwarded to it
        Model,  // the model uses the key itself (buttons, check boxes, options)
        Widget  // the widget moves or searches (lists, grids, trees)
    };

    // Makes the widget inside `parent`, shows the control's state and makes its children.
    void init(QWidget* parent);
    Control* control() const { return control_; }
    QWidget* widget() const { return widget_; }
    QWidget* parentWidget() const { return parent_; }
    virtual QWidget* container() const { return nullptr; }
    // Where a child control whose model Left is `x` (pixels) stands (a toolbar keeps its placed
    // controls clear of its buttons).
    virtual int childLeft(int x) const { return x; }
    virtual QWidget* focusTarget() const { return widget_; }
    virtual Chars chars() const { return Chars::Widget; }
    // A character that the model takes itself after KeyPress (the widget must not see it).
    virtual bool takeChar(int /*keyAscii*/) { return false; }

    void changed(Control& control, Prop what) final;
    // The control is gone: nothing may reach it any more.
    virtual void detach() { control_ = nullptr; }
    void pushAll();
    // What pushAll pushes, in its order.
    static std::span<const Prop> pushedOnCreate();
    // Deferred rebuilds (long lists, grids) run here.
    void flush();
    virtual void place();
    virtual bool mouse(QObject* target, QMouseEvent* e);
    virtual bool wheel(QWheelEvent*) { return false; }
    // Widgets that stretch over their parent (tool and status bars).
    virtual bool aligned() const { return false; }

protected:
    virtual QWidget* create(QWidget* parent) = 0;
    virtual void push(Prop p);
    virtual void rebuild() {}
    void markDirty();
    // Swaps the widget for a new one (a text box that becomes multi-line).
    void recreate();
    enum class Roles { Edit, Plain, Button };
    virtual Roles roles() const { return Roles::Plain; }
    void applyColours();
    void applyFont();
    bool pushing() const;

    FormWindow& win_;
    Control* control_;
    QWidget* widget_ = nullptr;
    QWidget* parent_ = nullptr;
    bool dirty_ = false;
    friend class FormWindow;
};

class FormWindow : public QWidget, public ControlView {
public:
    explicit FormWindow(Form& form);
    ~FormWindow() override;

    Form* form() const { return form_; }
    QWidget* client() const { return client_; }
    Item* itemFor(const Control* c) const;
    // The control whose widget `w` is (or is part of); null for none.
    Control* controlOf(QObject* w) const;
    Item* createItem(Control& c, QWidget* parent);
    // Every object of a control's widget reports to the window; none takes the focus itself.
    void watch(QWidget* w, Item* item);
    void unwatch(QWidget* w);
    void markDirty(Item* item);
    void flushDirty();
    void markMenusDirty();
    void syncFocus();
    void placeAligned();
    bool pushing() const { return pushing_ > 0; }
    struct Pushing {
        explicit Pushing(FormWindow& w) : w_(w) { ++w_.pushing_; }
        ~Pushing() { --w_.pushing_; }
        FormWindow& w_;
    };

    int addHiddenListener(std::function<void()> f);
    void removeHiddenListener(int id);

    void changed(Control& control, Prop what) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void clientResized();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void push(Prop p);
    void rebuildMenus();
    void applyWindowStyle();
    void placeInParent();
public:
    void addMenuItems(Container& parent, QWidget* menu);
private:
    void formDestroyed();
    void controlDestroyed(Item* item);
    void notifyHidden();
    bool key(Item* item, QObject* target, QKeyEvent* e);
    // One key: KeyDown; unless that took it, its character through KeyPress to its use (the
    // model's own, or the focused widget's, as KeyPress left it), or the key itself to the widget.
    // `original` is the Qt event where there is one (nullptr: a character of a longer text).
    void press(Item* item, QObject* target, int code, int shift, int ascii, QKeyEvent* original);
    // Each character of `text` as a key of its own: KeyDown, KeyPress and its use, KeyUp.
    void typeKeys(Item* item, QObject* target, const QString& text, int shift);
    void forward(QObject* target, QEvent* e);
    int menuBarHeight() const;

    Form* form_;
    QVBoxLayout* layout_ = nullptr;
    QPointer<QMenuBar> menuBar_;
    QWidget* client_ = nullptr;
    std::vector<std::unique_ptr<Item>> items_;
    std::unordered_map<const Control*, Item*> byControl_;
    QHash<QObject*, Item*> owner_;
    QSet<Item*> dirty_;
    bool flushQueued_ = false, menusDirty_ = false;
    int pushing_ = 0, forwarding_ = 0;
    std::map<int, std::function<void()>> hidden_;
    // The KeyUp owed to each key whose KeyDown went to the model: its code, by the key's identity.
    static constexpr int kNoKeyUp = -1;
    std::unordered_map<quint64, int> keyUps_;
    // The key release being handled, so that its propagation to a parent is not reported twice.
    const QEvent* releaseEvent_ = nullptr;
    QPointer<QWidget> releaseTarget_;
    int nextListener_ = 0;
    // The mouse event being handled, so that its propagation to a parent is not reported twice.
    const QEvent* mouseEvent_ = nullptr;
    ulong mouseStamp_ = 0;
    QEvent::Type mouseType_ = QEvent::None;
};

FormWindow* existingWindow(const Form& form);

} // namespace forms::qt
