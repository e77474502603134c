#pragma once
// What windows ask of the desktop beyond their own frame: the screen's size, the width of a text
// on it, and the notification area (tray). The Qt bridge installs the real one; without it a
// fixed desktop answers, and tests install their own sizes.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

class Form;

inline constexpr int TwipsPerPixel = 15;

class Desktop {
public:
    virtual ~Desktop() = default;
    // The primary screen, in pixels.
    virtual int screenWidth() = 0;
    virtual int screenHeight() = 0;
    // The width in pixels of `text` (UTF-8) on one line in the application's font.
    virtual int textWidth(std::string_view text, bool bold = false) = 0;
    // The height in pixels of one line of text in that font.
    virtual int textHeight(bool bold = false) = 0;
};

// A desktop of fixed sizes: a screen of width x height pixels and a font of `charWidth` pixels a
// character and `lineHeight` pixels a line. The default one is 1024 x 768 with 7 x 16 characters.
class FixedDesktop : public Desktop {
public:
    FixedDesktop(int width = 1024, int height = 768, int charWidth = 7, int lineHeight = 16)
        : width_(width), height_(height), charWidth_(charWidth), lineHeight_(lineHeight) {}
    int screenWidth() override { return width_; }
    int screenHeight() override { return height_; }
    int textWidth(std::string_view text, bool bold = false) override;
    int textHeight(bool) override { return lineHeight_; }

private:
    int width_, height_, charWidth_, lineHeight_;
};

// The desktop in use (never null).
Desktop& desktop();
// Installs `d` (nullptr: back to the fixed default); answers the one it replaces.
Desktop* installDesktop(Desktop* d);

// Installs a desktop for the lifetime of the object (tests).
class ScopedDesktop {
public:
    explicit ScopedDesktop(Desktop& d) : previous_(installDesktop(&d)) {}
    ~ScopedDesktop() { installDesktop(previous_); }
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;
private:
    Desktop* previous_;
};

// The classic Screen object, in twips.
namespace Screen {
int Width();
int Height();
int TextWidth(std::string_view text, bool bold = false);
int TextHeight(bool bold = false);
} // namespace Screen

// Moves `form` so that it sits in the middle of the screen (its size unchanged).
void centerOnScreen(Form& form);

// An icon in the desktop's notification area with a pop-up menu. The program owns one through
// this interface; the Qt bridge gives the real one, tests put their own in its place.
struct TrayMenuItem {
    int id = 0;
    std::string caption; // "&" marks the access key
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Whether the desktop has a notification area at all (offscreen has none).
    virtual bool available() const = 0;
    // Shows the icon; false when it could not be shown.
    virtual bool add(const std::string& iconName, const std::string& toolTip, std::vector<TrayMenuItem> menu) = 0;
    virtual void remove() = 0;
    virtual bool shown() const = 0;

    // Set by the program.
    std::function<void()> DblClick;
    std::function<void(int id)> MenuCommand;

    // What the user did, as the implementation reports it; exceptions stop here.
    void userDblClick();
    void userChoose(int id);
};

} // namespace forms
