// The screen page with captured screens loaded, offscreen: pictures in <build>/pictures/emucfg/.
// Before Qt: the record's names include words that Qt keeps as macros.
#include "emucfg/core/defaults.h"
#include "emucfg/core/screenpages.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "TempDir.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/sheet.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "platform/forms/test.h"

namespace {

namespace fs = std::filesystem;

// Takes the build directory from the environment and falls back to the current directory when the
// variable is unset or empty. An existing directory is fine for create_directories, so repeated
// calls and runs reuse it.
fs::path pictureDir() {
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    fs::path dir = fs::path(build && *build ? build : ".") / "pictures" / "emucfg";
    fs::create_directories(dir);
    return dir;
}

// Two host screens of a sign-on and a menu, with two input fields on the TN ones.
void writeCapture(const fs::path& path, const emucfg::Edition& e) {
    const bool vt = e.kind == emucfg::EditionKind::VT;
    // The file starts with a 20-byte header: a four-character tag that differs by edition, then
    // zeros.
    std::vector<std::uint8_t> out(20, 0);
    std::memcpy(out.data(), vt ? "V100" : "I100", 4);
    const char* lines[2][4] = {{"", "", "  Sign On                          System . . . : HOST01", "  User  . . . . . . ____________"},
                               {"", "", "  MAIN                    Main Menu", "  1. User tasks       2. Office tasks"}};
    for (auto& screen : lines) {
        // Each screen fills one zeroed slot of the edition's size. The indexing below has no
        // bounds check, so a TN slot must hold at least 4332 bytes, the end of the second field
        // record.
        std::vector<std::uint8_t> r(e.screenSlotSize, 0);
        // Text starts at byte 80 of the slot, with a row stride of 80 bytes for VT and 128 for TN.
        // Row 2 thus begins at 240 for VT and at 336 for TN. Empty rows write nothing and stay
        // zero.
        for (int row = 0; row < 4; ++row)
            for (std::size_t c = 0; c < std::strlen(screen[row]) && c < 80; ++c)
                r[80 + std::size_t(row) * (vt ? 80 : 128) + c] = std::uint8_t(screen[row][c]);
        if (!vt) {
            // Field records lie 24 bytes apart from offset 4304, so the second starts at 4328.
            // Four bytes of each are set and the other 20 stay zero.
            const std::uint8_t fields[2][4] = {{1, 0, 20, 3}, {2, 0, 20, 4}};
            for (std::size_t i = 0; i < 2; ++i) std::memcpy(&r[4304 + i * 24], fields[i], 4);
        }
        out.insert(out.end(), r.begin(), r.end());
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller loads the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

class ScreenPicture : public testing::TestWithParam<bool> {
protected:
    forms::qt::QtDesktop desktop;
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv userDir{"CORVANE_USER_DIR", dir.str()};
    // The test's own sheet and state are locals and already gone here; the desktop member still
    // exists while windows are closed.
    ~ScreenPicture() override {
        forms::qt::closeWindows();
        forms::resetInstances();
    }
};

TEST_P(ScreenPicture, PageWithCapturedScreens) {
    const bool vt = GetParam();
    emucfg::ScopedState state(vt ? emucfg::VtEdition() : emucfg::Tn5250Edition());
    emucfg::ResetSettingsToDefaults(emucfg::State(), 1);
    writeCapture(dir.path() / "host.SCR", emucfg::State().edition);
    // Two pages match the two slots written by writeCapture; any other count ends the test before
    // a picture is taken.
    ASSERT_EQ(emucfg::LoadCapturedScreens(emucfg::State(), dir.path() / "host.SCR").pages, 2);
    emucfg::SetTerminalLineText(emucfg::State(), 0, 0, "Sign On", 19);
    emucfg::SetTerminalLineText(emucfg::State(), 0, 1, "User:", 19);
    emucfg::SetLinePosition(emucfg::State(), 0, 1, vt ? 4 : 3, 20);
    emucfg::ui::SettingsSheet sheet;
    sheet.Show();
    sheet.get<forms::TabControl>("tab1").userChooseTab(static_cast<int>(emucfg::ui::SheetPageId::Screen));
    QApplication::processEvents();
    const fs::path picture = pictureDir() / (vt ? "page-screen-loaded-vt.png" : "page-screen-loaded-tn.png");
    ASSERT_TRUE(forms::qt::grabToPng(sheet, QString::fromStdString(picture.string())));
    // Reads the picture back from disk, since a QImage is null when its file is missing or cannot
    // be decoded.
    EXPECT_FALSE(QImage(QString::fromStdString(picture.string())).isNull());
    sheet.Hide();
}

INSTANTIATE_TEST_SUITE_P(Both, ScreenPicture, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "VT" : "TN5250"; });

} // namespace
