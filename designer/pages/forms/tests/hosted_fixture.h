#pragma once
// The main window with its hosted pages on temporary folders, the real form page in its slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "designer/pages/forms/ucform.h"
#include "designer/shell/quornwork.h"
#include "platform/forms/test.h"
#include "tests/support/TempDir.h"

namespace designer::formpage_tests {

namespace ft = forms::test;

class HostedFormPage : public ::testing::Test {
protected:
    corvane::test::TempDir tmp;
    ScopedState scoped;
    DesignerState& s = scoped.get();
    ft::ScriptedServices services;
    std::unique_ptr<frmQuornwork> win;

    void Start(const char* type) {
        std::filesystem::create_directories(tmp / "program");
        std::filesystem::create_directories(tmp / "user");
        std::ofstream(tmp / "user" / "Loomcraft.ini") << "[Terminal Option]\nCurrent TerminalType=" << type << "\n";
        win = std::make_unique<frmQuornwork>(ShellFolders{tmp / "program", tmp / "user"});
        win->EndProgram = [] {};
        win->Show();
    }
    ~HostedFormPage() override {
        win.reset();
        forms::resetInstances();
    }
    ucForm& Page() { return dynamic_cast<ucForm&>(win->page(PageId::ucForm)); }
    forms::Node& FormNode(int n) { return win->TreeView1.Nodes("Form" + std::to_string(n)); }
    void ChooseForm(int n) {
        FormNode(n).Parent()->setExpanded(true);
        ft::clickNode(win->TreeView1, "Form" + std::to_string(n));
    }
    static bool Bold(const forms::Node& n) { return n.Bold() && n.ForeColor() == forms::RGB(0, 0, 0); }
};

} // namespace designer::formpage_tests
