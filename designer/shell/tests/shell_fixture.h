/*
 * Gives a shell test its own frmQuornwork, with settings, language folders and pages under the
 * test's control. The constructor prepares folders and page factories; a test then writes its
 * settings, calls start() and inspects the window and the recorded calls. Settings and language
 * folders must be written before start(), because Form_Load reads them while the window loads. w()
 * and the helpers that use the window are valid only after start().
 */
#pragma once
// A main window on temporary program and user folders, with recording stand-in pages in every
// slot and scripted message boxes.
#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "designer/pages/registry.h"
#include "designer/pages/standin/standin.h"
#include "designer/shell/quornwork.h"
#include "platform/forms/test.h"

namespace designer::testing {

class ShellTest : public ::testing::Test {
protected:
    // The factories must be in place before start(), as the window creates its pages in its
    // constructor. The call list is shared between tests, so it is emptied here.
    ShellTest() {
        for (int i = 0; i < kPageCount; ++i)
            standins_[std::size_t(i)] = std::make_unique<ScopedPageFactory>(
                PageId(i), [i] { return CreateStandinPage(PageId(i)); });
        StandinCalls().clear();
        std::filesystem::create_directories(programDir());
        std::filesystem::create_directories(userDir());
    }
    ~ShellTest() override { forms::resetInstances(); }

    std::filesystem::path programDir() const { return tmp_ / "program"; }
    std::filesystem::path userDir() const { return tmp_ / "user"; }
    std::filesystem::path settingsFile() const { return userDir() / "Loomcraft.ini"; }

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // window reads it.
    void writeSettings(const std::string& text) { std::ofstream(settingsFile(), std::ios::binary) << text; }
    void settingsType(const std::string& type) { writeSettings("[Terminal Option]\nCurrent TerminalType=" + type + "\n"); }
    void addLanguage(const std::string& name, const std::string& lng = {}) {
        std::filesystem::create_directories(programDir() / "Language" / name);
        if (!lng.empty()) std::ofstream(programDir() / "Language" / name / (name + ".lng"), std::ios::binary) << lng;
    }

    // Creates, loads and shows the window.
    frmQuornwork& start() {
        window_ = std::make_unique<frmQuornwork>(ShellFolders{programDir(), userDir()});
        // Counts in ended_ instead of quitting an event loop.
        window_->EndProgram = [this] { ++ended_; };
        window_->Show();
        return *window_;
    }
    frmQuornwork& w() { return *window_; }
    StandinControls& standin(PageId id) { return *AsStandin(w().page(id)); }
    std::vector<std::string> calls() const { return StandinCalls(); }
    // The calls recorded since the last mark.
    std::vector<std::string> callsSinceMark() const {
        // Without a mark() this is the whole list, since mark_ starts at 0.
        return {StandinCalls().begin() + std::ptrdiff_t(mark_), StandinCalls().end()};
    }
    void mark() { mark_ = StandinCalls().size(); }
    bool isFront(const forms::Control& c) const { return w_front() == &c; }
    const forms::Control* w_front() const {
        const auto& stack = window_->Selframe.children();
        // The last child of Selframe is the one in front.
        return stack.empty() ? nullptr : stack.back();
    }
    static bool usedLook(const forms::Node& n) { return n.Bold() && n.ForeColor() == forms::RGB(0, 0, 0); }
    static bool unusedLook(const forms::Node& n) { return !n.Bold() && n.ForeColor() == forms::RGB(128, 128, 128); }

    // Members are destroyed in reverse order, so window_ goes before the factories, services,
    // state and folders; its destructor still calls State().
    corvane::test::TempDir tmp_;
    ScopedState state_;
    forms::test::ScriptedServices services_;
    std::array<std::unique_ptr<ScopedPageFactory>, kPageCount> standins_;
    std::unique_ptr<frmQuornwork> window_;
    int ended_ = 0;
    std::size_t mark_ = 0;
};

} // namespace designer::testing
