#pragma once
// The picture of a hosted page: the main window shown through the Qt bridge (offscreen) and
// grabbed to a PNG under <build>/page-grabs/, where a reviewer compares it before and after a
// change. Tests link corvane_forms_qt and run with tests/support/qt_widgets_main.cpp. Each test
// also asserts, on the widgets themselves, a few states of the controls it set: what the
// picture must show.
//
//   class GrabbedFormPage : public pagetest::Pictured<HostedFormPage> {};
//   TEST_F(GrabbedFormPage, ...) { Start(kTypeS); ...; GrabWindow("ucform-corvane-s.png"); }
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QString>
#include <QWidget>

#include "platform/forms/qt/bridge.h"

namespace designer::pagetest {

template <class HostedFixture>
class Pictured : public HostedFixture {
protected:
    ~Pictured() override {
        this->win.reset();
        forms::qt::closeWindows();
    }

    // The widget that shows `control`, as a W (nullptr when there is none, or of another kind).
    template <class W>
    static W* Shown(const forms::Control& control) {
        return qobject_cast<W*>(forms::qt::widgetFor(control));
    }
    // Whether the widget of `control` is shown (not hidden itself; the grab may have hidden the
    // window since).
    static bool VisibleWidget(const forms::Control& control) {
        const QWidget* w = forms::qt::widgetFor(control);
        return w && !w->isHidden();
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
