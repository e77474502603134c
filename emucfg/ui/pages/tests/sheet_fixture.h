#pragma once
// Pages driven on the sheet that the main window's Configure command opens.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "emucfg/ui/mainwindow.h"
#include "emucfg/ui/sheet.h"
#include "platform/forms/test.h"
#include "tests/support/TempDir.h"

namespace emucfg::ui::test {

using PageScript = std::function<void(forms::Form& sheet, forms::UserControl& page)>;

class SheetPageTest : public testing::Test {
protected:
    void start(const Edition& e, int model, const std::function<void()>& beforeWindow = {}) {
        window_.reset(); // states nest: the old one goes before the new one comes
        state_.reset();
        state_ = std::make_unique<ScopedState>(e);
        if (beforeWindow) beforeWindow();
        window_ = std::make_unique<MainWindow>();
        forms::Load(*window_);
        forms::test::choose(window_->modelCombo(), model);
    }
    void TearDown() override {
        window_.reset();
        state_.reset();
        forms::resetInstances();
    }
    // Opens the sheet by Configure, goes to the page, runs the script, then OK (or Cancel) unless
    // the script closed the sheet.
    void onPage(SheetPageId id, const PageScript& script, bool ok = true) {
        services.onModal("Settings", [&, id](forms::Form& sheet) {
            sheet.get<forms::TabControl>("tab1").userChooseTab(static_cast<int>(id));
            auto& page = sheet.get<forms::UserControl>(SheetPageName(id));
            script(sheet, page);
            if (sheet.Visible()) forms::test::click(sheet.get<forms::CommandButton>(ok ? "button1" : "button2"));
        });
        window_->menuItem(kCmdConfigure).userChoose();
    }
    template <class T> static T& c(forms::UserControl& page, const std::string& name) { return page.get<T>(name); }
    // What the user leaves in an edit: focus, then the edit's whole text.
    static void enter(forms::TextBox& edit, const std::string& text) {
        forms::test::focus(edit);
        edit.userSetText(text);
    }

    forms::test::ScriptedServices services;
    corvane::test::TempDir dir;
    std::unique_ptr<ScopedState> state_;
    std::unique_ptr<MainWindow> window_;
};

} // namespace emucfg::ui::test
