#pragma once
// A page hosted by the real main window: the window on temporary folders, started with a terminal
// type, showing the registered page in its slot.
//
//   class HostedFormPage : public designer::pagetest::HostedPageFixture<ucForm, PageId::ucForm> {};
//   TEST_F(HostedFormPage, ...) { Start(kTypeS); ChooseNode("Form3"); ucForm& p = Page(); ... }
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "designer/shell/quornwork.h"
#include "platform/forms/test.h"
#include "tests/support/TempDir.h"

namespace designer::pagetest {

template <class P, PageId Id>
class HostedPageFixture : public ::testing::Test {
protected:
    corvane::test::TempDir tmp;
    ScopedState scoped;
    DesignerState& s = scoped.get();
    forms::test::ScriptedServices services;
    std::unique_ptr<frmQuornwork> win;

    // The main window on a fresh project of `type`, shown.
    void Start(const char* type) {
        std::filesystem::create_directories(tmp / "program");
        std::filesystem::create_directories(tmp / "user");
        std::ofstream(tmp / "user" / "Loomcraft.ini") << "[Terminal Option]\nCurrent TerminalType=" << type << "\n";
        win = std::make_unique<frmQuornwork>(ShellFolders{tmp / "program", tmp / "user"});
        win->EndProgram = [] {};
        win->Show();
    }
    ~HostedPageFixture() override {
        win.reset();
        forms::resetInstances();
    }

    // The page in its slot; throws std::bad_cast while the slot holds a stand-in.
    P& Page() { return dynamic_cast<P&>(win->page(Id)); }
    forms::Node& TreeNode(const std::string& key) { return win->TreeView1.Nodes(key); }
    // A click on tree node `key`, its parent expanded first as a user would.
    void ChooseNode(const std::string& key) {
        if (forms::Node* parent = TreeNode(key).Parent()) parent->setExpanded(true);
        forms::test::clickNode(win->TreeView1, key);
    }
    // A node the window shows as in use: black and bold.
    static bool Bold(const forms::Node& n) { return n.Bold() && n.ForeColor() == forms::RGB(0, 0, 0); }
};

} // namespace designer::pagetest
