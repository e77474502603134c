#include "platform/forms/qt/desktop.h"
#include "platform/forms/qt/bridge.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

#include <cmath>

namespace forms::qt {

QtDesktop::QtDesktop() : previous_(installDesktop(this)) {}
QtDesktop::~QtDesktop() { installDesktop(previous_); }

int QtDesktop::screenWidth() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : FixedDesktop().screenWidth();
}

int QtDesktop::screenHeight() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : FixedDesktop().screenHeight();
}

int QtDesktop::textWidth(std::string_view text, bool bold) {
    QFont f = windowFont();
    f.setBold(bold);
    // Rounded up, as a label lays the text out: text given this room shows whole.
    return int(std::ceil(QFontMetricsF(f).horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())))));
}

int QtDesktop::textHeight(bool bold) {
    QFont f = windowFont();
    f.setBold(bold);
    return int(std::ceil(QFontMetricsF(f).height()));
}

namespace {
// The named icon from the theme, or a plain one drawn here so that the tray never shows a blank.
QIcon trayIcon(const std::string& name) {
    QIcon icon = QIcon::fromTheme(QString::fromStdString(name));
    if (!icon.isNull()) return icon;
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 2, 28, 28, 6, 6);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, name.empty() ? QString() : QString(QChar(name[0])));
    p.end();
    return QIcon(pm);
}
} // namespace

QtTrayIcon::QtTrayIcon() : context_(std::make_unique<QObject>()) {}
QtTrayIcon::~QtTrayIcon() { remove(); }

bool QtTrayIcon::available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool QtTrayIcon::add(const std::string& iconName, const std::string& toolTip, std::vector<TrayMenuItem> menu) {
    remove();
    if (!available()) return false;
    icon_ = std::make_unique<QSystemTrayIcon>(trayIcon(iconName));
    icon_->setToolTip(QString::fromStdString(toolTip));
    menu_ = std::make_unique<QMenu>();
    for (const TrayMenuItem& item : menu) {
        QAction* a = menu_->addAction(QString::fromStdString(item.caption));
        const int id = item.id;
        // Queued: the menu has closed before the program acts (it may remove this icon).
        QObject::connect(a, &QAction::triggered, context_.get(), [this, id] { userChoose(id); }, Qt::QueuedConnection);
    }
    icon_->setContextMenu(menu_.get());
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, context_.get(),
                     [this](QSystemTrayIcon::ActivationReason r) {
                         if (r == QSystemTrayIcon::DoubleClick) userDblClick();
                     }, Qt::QueuedConnection);
    icon_->show();
    return true;
}

void QtTrayIcon::remove() {
    if (icon_) {
        icon_->hide();
        icon_->setContextMenu(nullptr);
        // The icon or its menu may be the sender of the signal being handled.
        icon_.release()->deleteLater();
    }
    if (menu_) menu_.release()->deleteLater();
}

bool QtTrayIcon::shown() const { return icon_ && icon_->isVisible(); }

} // namespace forms::qt
