// The two download commands chosen from the main window's menu, with the driver the programs
// install, against simulated terminals on a pseudo-terminal (COM1) and over loopback TCP; the
// dialogs answered through the scripted services.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <memory>

#include "emucfg/core/state.h"
#include "emucfg/ui/downloaddialogs.h"
#include "emucfg/ui/mainwindow.h"
#include "platform/forms/test.h"
#include "platform/serial/port.h"
#include "tests/peers/download_terminal.h"
#include "tests/support/FreePort.h"
#include "tests/support/Permissions.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"
#include "tools/download/tests/srec_build.h"
#include "tests/support/TypedNames.h"

namespace emucfg {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of EditionKind. Without it a failing case would not show the edition's name.
inline void PrintTo(EditionKind k, std::ostream* os) { *os << (k == EditionKind::VT ? "VT" : "TN5250"); }
} // namespace emucfg

namespace emucfg::ui {
namespace {

using ::download::test::ramp;
using ::download::test::srec;
using corvane::test::Pty;
using corvane::test::ScopedEnv;
using peers::DownloadTerminal;

// Scripted services that also note the modeless windows shown, with what the progress dialog says.
struct Services : forms::test::ScriptedServices {
    std::vector<std::string> shown;
    // Reads the labels at the moment the form is shown, so a maximum or terminal caption set later
    // is missing from the line.
    void showForm(forms::Form& f) override {
        std::string line = f.Name();
        if (f.Name() == "ProgressDlg") {
            const auto& terminal = f.get<forms::Label>("label2");
            line += " " + std::to_string(f.get<forms::ProgressBar>("progress1").Max());
            if (terminal.Visible()) line += " " + terminal.Caption();
        }
        shown.push_back(line);
    }
    // Joins text and title, so one comparison with a list checks the wording, the number and the
    // order of the messages.
    std::vector<std::string> prompts() const {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.request.prompt + " / " + m.request.title);
        return out;
    }
    // The link dialog answered with a link, COM port and rate (list indexes), or Cancel.
    void link(int link, int com = 0, int rate = 0) {
        // Captured by value: the handler runs when the dialog opens, and by then link() has
        // returned and its parameters are gone.
        onModal("DownloadDlg", [=](forms::Form& f) {
            forms::test::choose(f.get<forms::ComboBox>("combo1"), link);
            forms::test::choose(f.get<forms::ComboBox>("combo2"), com);
            forms::test::choose(f.get<forms::ComboBox>("combo3"), rate);
            forms::test::click(f.get<forms::CommandButton>("button1"));
        });
    }
    void cancelLink() {
        onModal("DownloadDlg", [](forms::Form& f) { forms::test::click(f.get<forms::CommandButton>("button2")); });
    }
};

class MenuDownload : public testing::TestWithParam<EditionKind> {
protected:
    bool vt() const { return GetParam() == EditionKind::VT; }
    void SetUp() override {
        ASSERT_FALSE(pty.path.empty());
        // Comes before the window and the record loop below, which needs State(). It is left out
        // of TearDown() and goes with the fixture's members, after the window.
        scoped_ = std::make_unique<ScopedState>(vt() ? VtEdition() : Tn5250Edition());
        // The driver is shared by the whole process, so the one replaced is kept and put back in
        // TearDown() for the tests that follow.
        previous_ = SetDownloadDriver([](int command) { return RunDownloadCommand(command); });
        window_ = std::make_unique<MainWindow>();
        forms::Load(*window_);
        forms::test::choose(window_->modelCombo(), 1);
        // Something of every byte value in the record.
        for (std::size_t i = 0; i < State().Record.size(); i += 7) State().Record[i] = static_cast<std::uint8_t>(i / 7);
    }
    // The window goes first, while the state and the driver it was used with are still in place;
    // only then are the driver restored and the form instances cleared.
    void TearDown() override {
        window_.reset();
        SetDownloadDriver(std::move(previous_));
        forms::resetInstances();
    }
    void choose(int id) { window_->menuItem(id).userChoose(); }
    std::string record() const { return std::string(State().Record.begin(), State().Record.end()); }
    std::string blocks() const { return vt() ? "597" : "598"; }
    // Builds an S-record file and, when given `flash`, the memory image it should leave, one map
    // entry for each data byte. Header and end record bypass `add`, so they reach the file and not
    // the image.
    std::string programFile(const std::string& name, std::map<std::uint32_t, std::uint8_t>* flash = nullptr) {
        std::string file = srec('0', 0, "menu");
        auto add = [&](char type, std::uint32_t a, const std::string& d) {
            file += srec(type, a, d);
            if (flash)
                for (std::size_t i = 0; i < d.size(); ++i) (*flash)[a + std::uint32_t(i)] = std::uint8_t(d[i]);
        };
        for (int i = 0; i < 6; ++i) add('3', 0x00200000 + 24 * i, ramp(24, 3 * i));
        // A type 2 record, with a 24-bit address well below the others, so that the file mixes
        // address widths and jumps backwards.
        add('2', 0x030000, ramp(30, 90));
        file += srec('9', 0);
        const auto path = dir / name;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << file;
        return path.string();
    }

    corvane::test::TempDir dir;
    Pty pty;
    // Takes its value from pty.path, so it must be declared after pty; likewise tcp after tcpPort.
    ScopedEnv com1{"CORVANE_SERIAL_COM1", pty.path};
    std::uint16_t tcpPort = corvane::test::freeListenPort();
    ScopedEnv tcp{"CORVANE_EMUCFG_DOWNLOAD_PORT", std::to_string(tcpPort)};
    Services services;
    std::unique_ptr<ScopedState> scoped_;
    std::unique_ptr<MainWindow> window_;
    DownloadDriver previous_;
};

// The simulated terminal on COM1 (the pseudo-terminal) or connecting to the window's listener.
std::unique_ptr<DownloadTerminal> terminalOn(bool tcp, Pty& pty, std::uint16_t port) {
    // The simulated terminal holds the master side, while the program opens the other by the path
    // that COM1 stands for.
    return tcp ? DownloadTerminal::onTcp(port) : DownloadTerminal::onPty(pty.master);
}

TEST_P(MenuDownload, SettingsOverThePtyAndTcp) {
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "TCP" : "pty");
        services.shown.clear();
        services.messages.clear();
        auto terminal = terminalOn(tcp, pty, tcpPort);
        terminal->expectSettings(record().size());
        // Has to be running before the command is chosen, and is stopped before its record and
        // faults are read.
        terminal->start();
        services.link(tcp ? 3 : 1, 0, 0);
        choose(kCmdDownloadSettings);
        terminal->stop();
        ASSERT_EQ(services.shown.size(), 1u);
        // Over TCP the progress names the terminal that took the record.
        const std::string progress = "ProgressDlg " + blocks();
        // Compares only the beginning, as the port number after the colon changes with the
        // connection.
        if (tcp)
            EXPECT_EQ(services.shown[0].rfind(progress + " Terminal: 127.0.0.1:", 0), 0u) << services.shown[0];
        else
            EXPECT_EQ(services.shown[0], progress);
        EXPECT_EQ(services.prompts(), (std::vector<std::string>{"Downloaded completely! / Download"}));
        EXPECT_EQ(services.messages[0].request.icon, forms::mb::Exclamation);
        EXPECT_EQ(terminal->settingsRecord(), record());
        EXPECT_TRUE(terminal->faults().empty());
    }
}

TEST_P(MenuDownload, ProgramOverThePtyAndTcpWithTheEraseNotice) {
    std::map<std::uint32_t, std::uint8_t> flash;
    const std::string path = programFile("MENU.TMX", &flash);
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "TCP" : "pty");
        services.shown.clear();
        services.messages.clear();
        auto terminal = terminalOn(tcp, pty, tcpPort);
        terminal->script(DownloadTerminal::Step::Erase,
                         {DownloadTerminal::Answer{"FB\r", std::chrono::milliseconds(200), "FA\r", false}});
        terminal->start();
        // The program command asks for the file first and the link second, so both answers are
        // prepared before it is chosen.
        services.answerFile(path);
        services.link(tcp ? 3 : 2, 0, 3);
        choose(kCmdDownloadProgram);
        terminal->stop();
        ASSERT_EQ(services.shown.size(), 2u);
        EXPECT_EQ(services.shown[0], "EraseDlg");
        EXPECT_EQ(services.shown[1].rfind(tcp ? "ProgressDlg 100 Terminal: 127.0.0.1:" : "ProgressDlg 100", 0), 0u);
        EXPECT_EQ(services.prompts(), (std::vector<std::string>{"Downloaded completely! / Download"}));
        // Rate index 3 is 9600 in the list; a TCP link has no line rate to compare.
        if (!tcp) EXPECT_EQ(terminal->lineRate(), 9600u);
        EXPECT_EQ(terminal->flash(), flash);
        EXPECT_TRUE(terminal->faults().empty());
    }
}

// A program file named beyond ASCII, in a session of each code page, is read by its UTF-8 name.
TEST_P(MenuDownload, ProgramFileFromATypedNameIsFoundByItsUtf8Name) {
    for (const auto& n : corvane::test::kTypedNames) {
        SCOPED_TRACE(n.codePage);
        // Pinned for the whole pass, so the file is written, looked up and downloaded under the
        // same code page.
        corvane::test::ScopedCodePage pinned(n.codePage);
        std::map<std::uint32_t, std::uint8_t> flash;
        const std::string path = programFile(std::string("P-") + n.text + ".TMX", &flash);
        services.shown.clear();
        services.messages.clear();
        auto terminal = terminalOn(true, pty, tcpPort);
        terminal->start();
        services.answerFile(path);
        services.link(3, 0, 3);
        choose(kCmdDownloadProgram);
        terminal->stop();
        EXPECT_EQ(services.prompts(), (std::vector<std::string>{"Downloaded completely! / Download"}));
        EXPECT_EQ(terminal->flash(), flash);
    }
}

TEST_P(MenuDownload, CancelInEachDialog) {
    const std::string path = programFile("MENU.TMX");
    // The program file dialog.
    choose(kCmdDownloadProgram);
    // The link dialog, after a program file and for the settings.
    services.answerFile(path);
    services.cancelLink();
    choose(kCmdDownloadProgram);
    services.cancelLink();
    choose(kCmdDownloadSettings);
    // The two program commands each open the file dialog, the settings command none; the link
    // dialog comes up only in the second and third command.
    EXPECT_EQ(services.fileDialogs.size(), 2u);
    EXPECT_EQ(services.modalForms, (std::vector<std::string>{"DownloadDlg", "DownloadDlg"}));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(services.shown.empty());
}

TEST_P(MenuDownload, BusyPortAndUnreadableProgramFile) {
    // Keeps the device open, so that both downloads fail to open it, until the reset below.
    auto held = platform::serial::openDevice(pty.path);
    ASSERT_TRUE(held.port);
    services.link(1, 0, 0);
    choose(kCmdDownloadSettings);
    const std::string path = programFile("LOCKED.TMX");
    services.answerFile(path);
    services.link(1, 0, 0);
    choose(kCmdDownloadProgram);
    EXPECT_EQ(services.prompts(), (std::vector<std::string>{"Can't open the COM port! / Download",
                                                            "Can't open the COM port! / Download"}));
    held.port.reset();

    // Mode 0 does not stop a process running as root, so the checks have to apply for the opening
    // to fail.
    corvane::test::ScopedPermissionChecks permissions;
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    services.messages.clear();
    services.modalForms.clear();
    services.answerFile(path);
    choose(kCmdDownloadProgram);
    EXPECT_EQ(services.prompts(), (std::vector<std::string>{"Can't open the file! / Download"}));
    EXPECT_TRUE(services.modalForms.empty());   // no link dialog after the file failed
}

INSTANTIATE_TEST_SUITE_P(Editions, MenuDownload, testing::Values(EditionKind::TN5250, EditionKind::VT));

} // namespace
} // namespace emucfg::ui
