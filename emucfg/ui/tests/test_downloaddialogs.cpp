// The windows of the download commands, driven through the scripted services.
#include <gtest/gtest.h>

#include "emucfg/core/defaults.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/downloaddialogs.h"
#include "platform/forms/test.h"

namespace emucfg::ui {
namespace {

using forms::test::ScriptedServices;

// Each onModal handler serves one showing of the dialog, in the order queued, and runs while
// ShowDownloadDlg is waiting. The first accepts new choices and the second cancels.
TEST(DownloadDialogs, LinkDialogPresetsOkAndCancel) {
    ScopedState state(VtEdition());
    ResetSettingsToDefaults(State(), 1);
    // These codes become list positions: 3 presets combo1 and 2 presets combo3, while combo2
    // starts at 0, so the handler sees {3, 0, 2}.
    State().byte(Field::DownloadPortCode) = 3;
    State().byte(Field::DownloadBaudCode) = 2;
    ScriptedServices services;
    DownloadChoice seen;
    services.onModal("DownloadDlg", [&](forms::Form& f) {
        EXPECT_EQ(f.Caption(), "Download Properties");
        EXPECT_EQ(f.get<forms::Label>("label3").Caption(), "&Baur rate :");
        auto& link = f.get<forms::ComboBox>("combo1");
        auto& port = f.get<forms::ComboBox>("combo2");
        auto& rate = f.get<forms::ComboBox>("combo3");
        // The presets are kept before the choices below overwrite them, and are compared after the
        // dialog has returned.
        seen = {link.ListIndex(), port.ListIndex(), rate.ListIndex()};
        // Lists count from 0, so COM9 is entry 8.
        EXPECT_EQ(port.List(8), "COM9");
        EXPECT_EQ(rate.List(3), "9600 bps");
        forms::test::choose(link, 1);
        forms::test::choose(port, 4);
        forms::test::choose(rate, 3);
        forms::test::click(f.get<forms::CommandButton>("button1"));
    });
    services.onModal("DownloadDlg", [&](forms::Form& f) {
        // A choice is changed and then cancelled, so c must still hold {1, 4, 3} from the first
        // run.
        forms::test::choose(f.get<forms::ComboBox>("combo1"), 0);
        forms::test::click(f.get<forms::CommandButton>("button2"));
    });
    DownloadChoice c;
    EXPECT_TRUE(ShowDownloadDlg(c));
    EXPECT_EQ(seen, (DownloadChoice{3, 0, 2}));
    EXPECT_EQ(c, (DownloadChoice{1, 4, 3}));
    EXPECT_FALSE(ShowDownloadDlg(c));
    EXPECT_EQ(c, (DownloadChoice{1, 4, 3}));
    // A code outside the list presets the first entry.
    State().byte(Field::DownloadPortCode) = 200;
    services.onModal("DownloadDlg", [&](forms::Form& f) {
        EXPECT_EQ(f.get<forms::ComboBox>("combo1").ListIndex(), 0);
        // Closing the window without a button answers false, as the cancel button does.
        forms::test::close(f);
    });
    EXPECT_FALSE(ShowDownloadDlg(c));
}

TEST(DownloadDialogs, RetryQuestionCaptions) {
    struct Case {
        EditionKind edition;
        bool tcp;
        // Only TN5250 over TCP is titled "Error"; the other three combinations use "Download".
        const char* caption;
    } cases[] = {{EditionKind::TN5250, false, "Download"}, {EditionKind::TN5250, true, "Error"},
                 {EditionKind::VT, false, "Download"}, {EditionKind::VT, true, "Download"}};
    for (const Case& c : cases) {
        ScriptedServices services;
        // Answers are used in order: Yes makes the first call return true, No makes the second
        // return false.
        services.answerMessage(forms::mb::Yes);
        services.answerMessage(forms::mb::No);
        EXPECT_TRUE(AskDownloadRetry(c.edition, c.tcp));
        EXPECT_FALSE(AskDownloadRetry(c.edition, c.tcp));
        ASSERT_EQ(services.messages.size(), 2u);
        const auto& r = services.messages[0].request;
        EXPECT_EQ(r.prompt, "Failed to download, would you like to retry?");
        EXPECT_EQ(r.title, c.caption);
        EXPECT_EQ(r.buttons, forms::mb::YesNo);
        EXPECT_EQ(r.icon, forms::mb::Question);
    }
}

TEST(DownloadDialogs, ProgressEraseAndMessages) {
    ScriptedServices services;
    DownloadWindows windows(598, "192.168.1.241:40112");
    // The events act on the windows object, so it must outlive them.
    auto events = windows.events();
    events.eraseStarted();
    EXPECT_TRUE(windows.erase().Visible());
    events.eraseEnded();
    EXPECT_FALSE(windows.erase().Visible());
    events.transferStarting();
    ASSERT_TRUE(windows.progress().Visible());
    EXPECT_EQ(windows.progress().Caption(), "Progress");
    EXPECT_EQ(windows.progress().get<forms::Label>("label1").Caption(), "Downloading...");
    EXPECT_EQ(windows.progress().get<forms::Label>("label2").Caption(), "Terminal: 192.168.1.241:40112");
    EXPECT_EQ(windows.progress().bar().Max(), 598);
    // One below the maximum of 598, so the jump to 9999 next visibly moves the bar and stops it at
    // 598.
    events.progress(597);
    EXPECT_EQ(windows.progress().bar().Value(), 597);
    events.progress(9999); // never past the range
    EXPECT_EQ(windows.progress().bar().Value(), 598);
    // A failure hides the progress window and shows the given text and title; together with the
    // completion message that makes the two messages counted below.
    events.failed({"Error on downloading!", "Error"});
    EXPECT_FALSE(windows.progress().Visible());
    ShowDownloadComplete();
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0].request.prompt, "Error on downloading!");
    EXPECT_EQ(services.messages[0].request.title, "Error");
    EXPECT_EQ(services.messages[1].request.prompt, "Downloaded completely!");
    EXPECT_EQ(services.messages[1].request.title, "Download");
    EXPECT_EQ(services.messages[1].request.icon, forms::mb::Exclamation);

    // A serial link shows no address.
    DownloadWindows serial(100);
    serial.events().transferStarting();
    EXPECT_FALSE(serial.progress().get<forms::Label>("label2").Visible());
}

TEST(DownloadDialogs, ProgramFileDialog) {
    ScriptedServices services;
    services.answerFile("/tmp/SCAN.TMX");
    EXPECT_EQ(ChooseProgramFile(), std::optional<std::string>("/tmp/SCAN.TMX"));
    // The single queued answer is used up, so this dialog is cancelled and yields nullopt; both
    // calls are still recorded.
    EXPECT_EQ(ChooseProgramFile(), std::nullopt);
    ASSERT_EQ(services.fileDialogs.size(), 2u);
    EXPECT_EQ(services.fileDialogs[0].filter, "Absolute object programs {*.TMX}|*.TMX");
    EXPECT_EQ(services.fileDialogs[0].flags, forms::CommonDialog::FileMustExist | forms::CommonDialog::HideReadOnly);
    EXPECT_FALSE(services.fileDialogs[0].save);
}

} // namespace
} // namespace emucfg::ui
