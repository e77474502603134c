#pragma once
// The separator lines of a window's menus as Qt shows them: a model item captioned "-" must be a
// bare line, since Qt's style draws a separator action's text as a heading beside it.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <string>
#include <vector>

namespace corvane::test {

struct MenuSeparators {
    int count = 0;                   // separator actions seen
    std::vector<std::string> faults; // "<menu path>: <what is wrong>"
};

inline void collectSeparators(const QList<QAction*>& actions, const std::string& path, MenuSeparators& out) {
    for (const QAction* a : actions) {
        const std::string text = a->text().toStdString();
        if (a->isSeparator()) {
            ++out.count;
            if (!text.empty()) out.faults.push_back(path + ": a separator with the text \"" + text + "\"");
        } else if (text == "-") {
            out.faults.push_back(path + ": an item \"-\" that is not a separator");
        }
        if (const QMenu* sub = a->menu()) collectSeparators(sub->actions(), path + " > " + text, out);
    }
}

// Every menu bar under `window` (an old one hidden for deletion left out), down through its submenus.
inline MenuSeparators menuSeparators(const QWidget* window) {
    MenuSeparators out;
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>())
        if (!bar->isHidden()) collectSeparators(bar->actions(), "menu bar", out);
    return out;
}

} // namespace corvane::test
