// The About box shown through Qt (offscreen): its window and a picture of it in the build tree.
#include <cstdlib>

#include <QWidget>

#include "designer/shell/about.h"
#include "platform/forms/qt/bridge.h"
#include "shell_fixture.h"

namespace designer::testing {
namespace {

TEST_F(ShellTest, AboutBoxGrabbedToPng) {
    auto& about = forms::instance<frmAbout>();
    QWidget* shown = forms::qt::windowFor(about);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle().toStdString(), "About Loomcraft");

    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    const std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "shell-grabs";
    std::filesystem::create_directories(dir);
    const std::filesystem::path png = dir / "loomcraft-about.png";
    std::filesystem::remove(png);
    ASSERT_TRUE(forms::qt::grabToPng(about, QString::fromStdString(png.string())));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    forms::qt::closeWindows();
}

} // namespace
} // namespace designer::testing
