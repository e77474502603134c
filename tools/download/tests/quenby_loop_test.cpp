// Quenby's main loop with scripted dialogs against the simulated terminal, over a pseudo-terminal
// named by CORVANE_SERIAL_COM<n> and over loopback UDP.
#include "tools/download/app/app.h"

#include "tests/peers/download_terminal.h"

#include "Pty.h"
#include "TempDir.h"
#include "srec_build.h"
#include "tests/support/TypedNames.h"

#include "platform/forms/test.h"
#include "platform/forms/utf8.h"
#include "platform/serial/recording_port.h"

#include <gtest/gtest.h>

#include <fstream>
#include <pty.h>
#include <unistd.h>

using namespace quenby;
using download::test::ramp;
using download::test::srec;
using peers::DownloadTerminal;
namespace ft = forms::test;

namespace {

using corvane::test::Pty;

// Returns the same bytes on every call, so a test can write one copy and compare the received file
// with another. The zeros are appended as single characters because the string literal "\0" would
// append nothing.
std::string tbo() {
    std::string f = ramp(8, 0x40);
    f += '\x02';
    f += '\0';
    f += ramp(64 * 3, 1);
    f += '\x01';
    f += '\0';
    f += ramp(64, 9);
    return f;
}

// Runs the whole App against a simulated terminal. The program and user folders are both the
// test's own, so Quenby.ini is read and written there. The dialogs' answers are queued before
// run(), which shows the dialog, downloads, and shows the dialog again until it is left without
// OK.
class Loop : public ::testing::Test {
protected:
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv programDir{"CORVANE_PROGRAM_DIR", dir.str()};
    corvane::test::ScopedEnv userDir{"CORVANE_USER_DIR", dir.str()};
    ft::ScriptedServices services;
    // The expected flash content, one entry for each address, in the form that the terminal's
    // flash() returns.
    std::map<std::uint32_t, std::uint8_t> data;
    std::string tmxPath;

    // Builds an S-record file with a header, twelve data records of 32 bytes and an end record,
    // and fills the expected flash alongside. The records follow each other without gaps from
    // 0x8000: the last one, i = 11, starts at 0x8160 and ends at 0x817F.
    void SetUp() override {
        std::string file = srec('0', 0, "q");
        for (int i = 0; i < 12; ++i) {
            const std::string d = ramp(32, i);
            file += srec('3', 0x8000 + 32 * i, d);
            // The cast turns a char, which may be signed, into the byte value that the terminal
            // stores.
            for (int k = 0; k < 32; ++k) data[0x8000 + 32 * i + k] = std::uint8_t(d[k]);
        }
        file += srec('7', 0);
        tmxPath = write("prog.TMX", file);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        const auto p = dir / name;
        // Names may include subfolders, such as "build.v2/prog.ini", and opening a stream does not
        // create them.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // The settings reach the App through Quenby.ini, so the file has to be saved before the App is
    // made. EXPECT is used because ASSERT returns without a value and cannot be used in a function
    // that returns one. A test can pass its own opener to replace the real COM port.
    std::unique_ptr<App> makeApp(const Settings& s, download::QuenbyLink::PortOpener opener = platform::serial::openComPort) {
        EXPECT_TRUE(saveSettings(settingsPath(), s));
        AppOptions o;
        o.openPort = std::move(opener);
        return std::make_unique<App>(std::move(o));
    }
    // The user presses OK in the next `n` showings of the dialog (then closes it: Exit).
    void pressOk(int n) {
        // Each queued action serves one showing, in the order queued. A test that expects n
        // downloads started from the dialog queues n of them, and the showing after those ends the
        // run.
        for (int i = 0; i < n; ++i) services.onModal("MainFormDlg", [](forms::Form& f) { ft::click(*f.control("cmdOK")); });
    }
    // Gives the texts of the messages in the order they were shown, so one comparison checks the
    // texts, their number and their order.
    std::vector<std::string> prompts() const {
        std::vector<std::string> out;
        for (const auto& m : services.messages) out.push_back(m.request.prompt);
        return out;
    }
};

// The comm type keeps its default, which is plain serial. The rate is a position in the baud rate
// list: 0 is 115200 and 1 is 57600.
Settings serial(const std::string& path, int com, int rate = 0) {
    Settings s;
    s.programPath = path;
    s.comPort = com;
    s.rateIndex = rate;
    return s;
}

// The COM port and rate keep their defaults, since a network link does not use them.
Settings network(const std::string& path, const std::string& ip, int port, int fileType = TmxFile) {
    Settings s;
    s.programPath = path;
    s.commType = TcpIp;
    s.targetIp = ip;
    s.port = port;
    s.fileType = fileType;
    return s;
}

} // namespace

TEST_F(Loop, TmxOverAPseudoTerminalNamedByTheEnvironment) {
    Pty pty;
    // Makes COM3 stand for the pseudo-terminal. The number has to match the COM port in the
    // settings below.
    corvane::test::ScopedEnv com("CORVANE_SERIAL_COM3", pty.path);
    auto terminal = DownloadTerminal::onPty(pty.master);
    // Scripts the erase reply as FB and FA with 100 ms between them, so the download has to get
    // past FB and wait for FA.
    terminal->script(DownloadTerminal::Step::Erase, {{"FB\r", std::chrono::milliseconds(100), "FA\r"}});
    terminal->start();
    auto app = makeApp(serial(tmxPath, 3, 1));
    pressOk(1);
    EXPECT_EQ(app->run(), 0);
    // The terminal is stopped before its flash and line rate are read, so they no longer change
    // during the checks.
    terminal->stop();
    EXPECT_EQ(prompts(), std::vector<std::string>{"Downloaded successfully!"});
    // The second showing is the return to the dialog after the download. It has no queued action,
    // so it closes and run() ends.
    EXPECT_EQ(services.modalForms, (std::vector<std::string>{"MainFormDlg", "MainFormDlg"}));
    EXPECT_EQ(terminal->flash(), data);
    EXPECT_EQ(terminal->lineRate(), 57600u);
    EXPECT_FALSE(app->progress.Visible());
    EXPECT_FALSE(app->erase.Visible());
    EXPECT_TRUE(services.errors.empty());
}

// The companion's name is the program's file name up to its first dot: prog.v2.TBO goes with
// prog.ini in the same folder. The dot in the folder name must not count, since cutting the whole
// path there would give build.ini, which is filled with other text to expose that.
TEST_F(Loop, TboOverUdpWithItsCompanionBesideIt) {
    auto terminal = DownloadTerminal::onUdp();
    terminal->setCheckedMode(true);
    terminal->start();
    const std::string program = write("build.v2/prog.v2.TBO", tbo());
    const std::string header = "[Basic]\r\nName=prog\r\n";
    write("build.v2/prog.ini", header);
    write("build.ini", "the wrong file");
    // "127.0.0.1.9" reaches the terminal at 127.0.0.1.
    auto app = makeApp(network(program, "127.0.0.1.9", terminal->udpPort(), TboFile));
    pressOk(1);
    app->run();
    terminal->stop();
    EXPECT_EQ(prompts(), std::vector<std::string>{"Downloaded successfully!"});
    EXPECT_EQ(terminal->basicFile(), tbo());
    // The terminal receives the header filled up with zeros to 100 bytes. This one has 20
    // characters, so 80 zeros follow.
    EXPECT_EQ(terminal->basicHeader(), header + std::string(100 - header.size(), '\0'));
}

// A program and its companion file in a folder, both named beyond ASCII, chosen with Browse in a
// session of each code page: both are read by their UTF-8 names, and Quenby.ini keeps the path as
// it has always kept it, in UTF-8.
TEST_F(Loop, ProgramChosenByATypedNameIsFoundByItsUtf8Name) {
    for (const auto& n : corvane::test::kTypedNames) {
        SCOPED_TRACE(n.codePage);
        // Pinned for this pass only, so each name is tried under its own code page.
        corvane::test::ScopedCodePage pinned(n.codePage);
        services.messages.clear();
        auto terminal = DownloadTerminal::onUdp();
        terminal->start();
        const std::string name = std::string("P-") + n.text;
        const std::string program = write("B-" + std::string(n.text) + "/" + name + ".TBO", tbo());
        const std::string header = "[Basic]\r\nName=" + std::string(n.text) + "\r\n";
        write("B-" + std::string(n.text) + "/" + name + ".ini", header);
        // Starts with no path and the other file type, so the program and its type can come only
        // from Browse.
        auto app = makeApp(network("", "127.0.0.1", terminal->udpPort(), TmxFile));
        // The action runs inside run(), while program is still in scope, so capturing by reference
        // is sound. Browse has to come before OK, which is disabled as long as there is no file
        // name.
        services.onModal("MainFormDlg", [&](forms::Form& f) {
            services.answerFile(program, 2);
            ft::click(*f.control("cmdBrowse"));
            ft::click(*f.control("cmdOK"));
        });
        app->run();
        terminal->stop();
        EXPECT_EQ(prompts(), std::vector<std::string>{"Downloaded successfully!"});
        EXPECT_EQ(terminal->basicFile(), tbo());
        EXPECT_EQ(terminal->basicHeader(), header + std::string(100 - header.size(), '\0'));
        // Read back from disk, so this checks the path as it was saved and not the App's copy in
        // memory.
        EXPECT_EQ(loadSettings(settingsPath()).programPath, program);
    }
}

TEST_F(Loop, AFailedAttemptTellsWhyAndYesSendsTheFileAgain) {
    auto terminal = DownloadTerminal::onUdp();
    // The first packet is answered with FA and the second with FF, which ends the attempt with
    // data already sent. The script is then used up, so the second attempt gets the terminal's
    // ordinary replies.
    terminal->script(DownloadTerminal::Step::Packet, {DownloadTerminal::reply("FA"), DownloadTerminal::reply("FF")});
    terminal->start();
    auto app = makeApp(network(tmxPath, "127.0.0.1", terminal->udpPort()));
    pressOk(1);
    // Answers are taken in the order the messages appear: the reason first, then the question,
    // then the result of the retry.
    services.answerMessage(forms::mb::OK);    // "Error on downloading!"
    services.answerMessage(forms::mb::Yes);   // retry
    services.answerMessage(forms::mb::OK);    // success
    app->run();
    terminal->stop();
    const std::vector<std::string> expected = {"Error on downloading!", "Failed to download, would you like to retry?",
                                               "Downloaded successfully!"};
    EXPECT_EQ(prompts(), expected);
    EXPECT_EQ(terminal->flash(), data);
    // The retry starts again with the handshake and the first packet.
    const auto received = terminal->received();
    std::vector<std::string> starts;
    // Takes the entry two after each CR, the first packet of that attempt. The bound i + 2 keeps
    // this inside the list if a CR comes near its end.
    for (std::size_t i = 0; i + 2 < received.size(); ++i)
        if (received[i] == "CR") starts.push_back(received[i + 2]);
    EXPECT_EQ(starts, (std::vector<std::string>{"S3 00008000 96", "S3 00008000 96"}));
    // Yes repeats the download without showing the dialog: the two showings are the first one and
    // the one after the success.
    EXPECT_EQ(services.modalForms.size(), 2u);
}

TEST_F(Loop, NoReturnsToTheDialog) {
    auto terminal = DownloadTerminal::onUdp();
    // Erasing fails however often it is tried, so the run ends only because No goes back to the
    // dialog, which then closes.
    terminal->always(DownloadTerminal::Step::Erase, DownloadTerminal::reply("FF"));
    terminal->start();
    auto app = makeApp(network(tmxPath, "127.0.0.1", terminal->udpPort()));
    pressOk(1);
    services.answerMessage(forms::mb::OK);
    services.answerMessage(forms::mb::No);
    app->run();
    EXPECT_EQ(prompts(), (std::vector<std::string>{"Can not erase the flash memory!",
                                                   "Failed to download, would you like to retry?"}));
    EXPECT_EQ(services.modalForms.size(), 2u);
}

// A missing program and a missing companion each give one message and no question about a retry.
// The run then goes back to the dialog.
TEST_F(Loop, MissingFiles) {
    const struct {
        Settings settings;
        const char* prompt;
    } cases[] = {
        {serial((dir / "nothing.TMX").string(), 1), "Can't open the file!"},
        {[&] {
             // serial() has no parameter for the file type, so the lambda sets it afterwards. A
             // TBO program needs its companion, and none is written beside lonely.TBO.
             Settings s = serial(write("lonely.TBO", tbo()), 1);
             s.fileType = TboFile;
             return s;
         }(),
         "Can't open the initial setting file (*.INI)!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        services.messages.clear();
        // The title outlives each App, so without this the second case would find the one set by
        // the first and prove nothing.
        forms::setAppTitle("");
        auto app = makeApp(c.settings);
        EXPECT_EQ(forms::AppTitle(), kCaption) << "the start gives title-less boxes the program's title";
        pressOk(1);
        app->run();
        EXPECT_EQ(prompts(), std::vector<std::string>{c.prompt});
        EXPECT_EQ(services.messages.at(0).request.title, kCaption);
    }
}

// A device that does not exist and one that is already in use give the same message.
TEST_F(Loop, PortErrors) {
    corvane::test::ScopedEnv missing("CORVANE_SERIAL_COM5", (dir / "no-such-device").string());
    Pty pty;
    corvane::test::ScopedEnv busy("CORVANE_SERIAL_COM6", pty.path);
    // Holds the device for the whole loop, which is what makes COM6 busy. Were this to fail, the
    // second case would test nothing, so it is asserted.
    auto held = platform::serial::openDevice(pty.path);
    ASSERT_TRUE(held.port);
    for (int com : {5, 6}) {
        services.messages.clear();
        auto app = makeApp(serial(tmxPath, com));
        pressOk(1);
        app->run();
        EXPECT_EQ(prompts(), std::vector<std::string>{"Can't open the COM port!"}) << com;
    }
}

TEST_F(Loop, RememberedIrRateIsUsedAndForgottenAfterAChange) {
    platform::serial::VirtualClock clock;
    // A cradle that starts at 19200 and switches on digit + 'Q'; it logs the rate of every probe.
    struct Cradle {
        unsigned rate = 19200;
        bool open = false;
        char digit = 0;
        std::vector<unsigned> probes;
    } cradle;
    // Plays the cradle one byte at a time. It is silent while RTS is set, and it answers a 0x0F
    // probe only when the line runs at its own rate. Probes are logged before that check, so
    // failed ones count as well.
    auto respond = [&cradle](std::uint8_t b, const platform::serial::LineState& line) -> std::string {
        if (line.rts) return {};
        if (b == 0x0F) {
            cradle.probes.push_back(line.baud);
            return line.baud == cradle.rate ? "\x0F" : "";
        }
        if (line.baud != cradle.rate) return {};
        // The rate changes in three steps: 0x07 opens the cradle, a digit picks the rate and Q
        // applies it. Digit '6' gives position 4 in the table, which is 115200. Bytes sent at
        // another rate never get this far.
        if (b == 0x07) cradle.open = true;
        else if (cradle.open && b >= '2' && b <= '6') cradle.digit = static_cast<char>(b);
        else if (cradle.open && b == 'Q') {
            static const unsigned rates[] = {9600, 19200, 38400, 57600, 115200};
            cradle.rate = rates[cradle.digit - '2'];
        }
        return {};
    };
    // Each opening gets a new port, whatever the COM number, but all of them talk to the one
    // cradle, so its rate carries over from one download to the next.
    auto opener = [&](int) {
        return platform::serial::OpenResult{std::make_unique<platform::serial::RecordingPort>(clock, respond), {}};
    };
    Settings s = serial(tmxPath, 4, 0);
    s.commType = SerialIR;
    auto app = makeApp(s, opener);
    // No terminal behind the cradle: each attempt ends with -111 and the user says No.
    pressOk(2);
    // The third showing retypes the COM port before OK, and that change makes the dialog forget
    // the remembered rate.
    services.onModal("MainFormDlg", [](forms::Form& f) {
        auto& com = static_cast<forms::TextBox&>(*f.control("txtComPort"));
        ft::focus(com);
        com.userSetSelection(0, forms::utf8::length(com.Text()));
        ft::type(f, "7");
        ft::click(*f.control("cmdOK"));
    });
    // One pair for each of the three attempts: the error message, then the question about a retry.
    for (int i = 0; i < 3; ++i) {
        services.answerMessage(forms::mb::OK);
        services.answerMessage(forms::mb::No);
    }
    app->run();
    EXPECT_EQ(prompts().front(), "Terminal is not ready!");
    // A sweep stops at the first rate that is answered. The last one needs two probes because the
    // cradle is still at 115200 from the first download.
    const std::vector<unsigned> expected = {
        9600, 115200, 38400, 57600, 19200,   // first download: the sweep finds 19200, switched to 115200
        115200,                               // next: the remembered rate answers at once
        9600, 115200};                        // COM port changed: forgotten, the sweep again
    EXPECT_EQ(cradle.probes, expected);
    // The last sweep found the rate again, so it is remembered once more after having been
    // cleared.
    EXPECT_EQ(app->rememberedIrRate, 115200u);
    EXPECT_EQ(app->settings.comPort, 7);
}
