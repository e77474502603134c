#pragma once
// The picture of a hosted page: the main window shown through the Qt bridge (offscreen) and
// grabbed to a PNG under <build>/page-grabs/, where a reviewer compares it before and after a
// change. Tests link corvane_forms_qt and run with tests/support/qt_widgets_main.cpp.
//
//   class GrabbedFormPage : public pagetest::Pictured<HostedFormPage> {};
//   TEST_F(GrabbedFormPage, ...) { Start(kTypeS); ...; GrabWindow("ucform-corvane-s.png"); }
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QString>

#include "platform/forms/qt/bridge.h"

namespace designer::pagetest {

template <class HostedFixture>
class Pictured : public HostedFixture {
protected:
    ~Pictured() override {
        this->win.reset();
        forms::qt::closeWindows();
    }

    // Grabs the main window to page-grabs/`fileName` in the test build folder (or the current
    // folder), replacing an older picture; fails the test when no picture is written.
    void GrabWindow(const std::string& fileName) {
        const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
        const std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "page-grabs";
        std::filesystem::create_directories(dir);
        const std::filesystem::path png = dir / fileName;
        std::filesystem::remove(png);
        ASSERT_NE(forms::qt::windowFor(*this->win), nullptr);
        ASSERT_TRUE(forms::qt::grabToPng(*this->win, QString::fromStdString(png.string())));
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
    }
};

} // namespace designer::pagetest
