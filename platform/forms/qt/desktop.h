#pragma once
// The desktop's screen, text widths and notification area for model windows.
#include "platform/forms/desktop.h"

#include <memory>

class QMenu;
class QObject;
class QSystemTrayIcon;

namespace forms::qt {

// Screen sizes of the primary screen and text widths in the windows' font. Installs itself
// for its lifetime (needs a QGuiApplication).
class QtDesktop : public Desktop {
public:
    QtDesktop();
    ~QtDesktop() override;
    QtDesktop(const QtDesktop&) = delete;
    QtDesktop& operator=(const QtDesktop&) = delete;
    int screenWidth() override;
    int screenHeight() override;
    int textWidth(std::string_view text, bool bold = false) override;
    int textHeight(bool bold = false) override;

private:
    Desktop* previous_;
};

// An icon in the system tray: double-click and the context menu reach the program.
class QtTrayIcon : public TrayIcon {
public:
    QtTrayIcon();
    ~QtTrayIcon() override;
    QtTrayIcon(const QtTrayIcon&) = delete;
    QtTrayIcon& operator=(const QtTrayIcon&) = delete;
    bool available() const override;
    bool add(const std::string& iconName, const std::string& toolTip, std::vector<TrayMenuItem> menu) override;
    void remove() override;
    bool shown() const override;

private:
    // Receives the icon's signals; going with this object, it drops those still queued.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<QMenu> menu_;
};

} // namespace forms::qt
