// The program's run: start-up without the dialog, the server dialog with its tray icon and count
// notice, messages, closing the hidden main window and the end of the run. Terminals are
// simulated on their own threads over loopback while the program runs on this thread's loop.
#include "tools/wlanread/app/app.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Files.h"
#include "TempDir.h"
#include "platform/forms/test.h"
#include "tests/peers/wireless_terminal.h"
#include "tests/support/TypedNames.h"
#include "tests/support/WaitUntil.h"
#include "tools/wlanread/tests/test_app_support.h"
#include "tools/wlanread/tests/test_loop.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using app_tests::FakeTray;
using corvane::test::readText;
using forms::test::ScriptedServices;
using ostrel::Settings;
using corvane::test::waitUntil;
using ostrel_test::withClient;
using peers::WirelessTerminal;

// Gives the box texts in the order they were shown, so that comparing the whole list catches an
// extra box as well as a missing one.
std::vector<std::string> prompts(const ScriptedServices& s) {
    std::vector<std::string> out;
    for (const auto& m : s.messages) out.push_back(m.request.prompt);
    return out;
}

// A typical test saves Ostrel.ini, calls start(), sends readings from a simulated terminal and
// ends the run by a click or a tray command. The app is given a pointer to `tray`, so it is
// declared last and dropped in TearDown, before the members it works with.
class AppRun : public ::testing::Test {
protected:
    corvane::test::TempDir dir;
    ScriptedServices services;
    FakeTray tray;
    forms::FixedDesktop screen{1280, 1024, 8};
    forms::ScopedDesktop desk{screen};
    quint16 port = app_tests::freePort();
    std::unique_ptr<ostrel::App> app;

    void TearDown() override { app.reset(); }

    // Settings of a run without the dialog, writing `file` in the temporary folder.
    Settings settings(const std::string& file = "data.TXT") const {
        // The dialog flag is turned off because start() opens the properties dialog when the
        // settings file has it on. The port is the free one picked for this test, not the default
        // 3000.
        Settings s = ostrel::defaults(dir.str());
        s.fileName = file;
        s.localPort = port;
        s.alwaysShowDialog = false;
        return s;
    }
    // ASSERT_TRUE returns from this helper and not from its caller: a failed save is reported, but
    // the calling test goes on.
    void writeIni(const Settings& s) { ASSERT_TRUE(ostrel::saveIni(dir / "Ostrel.ini", s)); }
    bool start(std::vector<std::string> args = {}) {
        // The clock is fixed at 5 March 2009, 14:07:09, which makes the date and time stamps in
        // the output file predictable.
        app = std::make_unique<ostrel::App>(
            ostrel::AppConfig{dir.path(), std::move(args), [] { return rfline::DateTime{2009, 3, 5, 14, 7, 9}; }, &tray});
        return app->start();
    }
    // One terminal hands over `readings` and hangs up; the counts its answers follow are then
    // taken from the server's queue.
    bool send(std::vector<std::string> readings) {
        // The port is copied to a local because the lambda runs on the client's thread. Capturing
        // the member would capture `this` and reach into the fixture from there.
        const quint16 p = port;
        const bool ok = withClient([p, readings] {
            WirelessTerminal t;
            if (!t.connect(p)) return false;
            // A reading goes out only after the one before it got the expected answer, so the
            // records arrive in the given order. The first wrong answer makes send() return false.
            for (const auto& r : readings)
                if (t.transact('1', r) != peers::readingAnswer('1', true)) return false;
            t.close();
            return true;
        });
        // The terminal can have its answers before this side has handled the matching counts.
        // Polling here lets a test check the captions and the notice right after send(). The guard
        // covers an app without a run, where run() is null.
        if (app && app->run()) app->run()->server().pollEvents();
        return ok;
    }
};

TEST_F(AppRun, CommandLineOfAFileNameTakesTheRestFromTheSettingsFile) {
    Settings ini = settings("unused.TXT");
    // Left on to show that a file name on the command line skips the dialog even then.
    ini.alwaysShowDialog = true;
    ini.delimiterIndex = 2;
    ini.addStamps = true;
    writeIni(ini);
    // The arguments are joined with blanks: one path holding a blank.
    ASSERT_TRUE(start({(dir / "my").string(), "data.TXT"}));
    EXPECT_TRUE(services.modalForms.empty());
    Settings expected = ini;
    // The path from the command line goes whole into fileName, and the stored directory is
    // emptied, so the file does not end up below the folder from the settings.
    expected.directory.clear();
    expected.fileName = (dir / "my data.TXT").string();
    EXPECT_EQ(app->settings(), expected);
    EXPECT_TRUE(app->run()->output().isOpen());
    EXPECT_TRUE(app->run()->server().listening());
    EXPECT_TRUE(send({"ABC"}));
    // Delimiter index 2 is the semicolon. It stands after the date and after the time, and CR LF
    // ends the record.
    EXPECT_EQ(readText(dir / "my data.TXT"), "2009/03/05;14:07:09;ABC\r\n");
}

TEST_F(AppRun, CommandLineWithoutSettingsFileUsesTheDefaultsAndAServerThatCannotListenEndsTheRun) {
    // The default port is held here, on loopback, so the run cannot listen on it.
    QTcpServer holder;
    // This is false when the port is already taken. The start is expected to fail in that case
    // too, but the boxes are compared only when the test itself holds the port.
    const bool held = holder.listen(QHostAddress::LocalHost, 3000);
    EXPECT_FALSE(start({(dir / "out.TXT").string()}));
    EXPECT_TRUE(services.modalForms.empty());
    Settings expected = ostrel::defaults(dir.str());
    expected.directory.clear();
    expected.fileName = (dir / "out.TXT").string();
    EXPECT_EQ(app->settings(), expected);
    EXPECT_TRUE(app->finished());
    EXPECT_FALSE(app->progress().Visible());
    EXPECT_FALSE(tray.shown());
    if (held) {
        // The second box shows that a failed bind ends like a run without records: the message
        // comes, and the empty file goes.
        EXPECT_EQ(prompts(services), (std::vector<std::string>{"Error in Binding socket !!", "No data received!"}));
    }
    // The file opened for the run was empty: the delete rule took it away.
    EXPECT_FALSE(fs::exists(dir / "out.TXT"));
}

TEST_F(AppRun, SettingsFileWithTheDialogOffSkipsIt) {
    writeIni(settings());
    ASSERT_TRUE(start());
    EXPECT_TRUE(services.modalForms.empty());
    EXPECT_TRUE(fs::exists(dir / "data.TXT"));
    EXPECT_TRUE(app->progress().Visible());
    EXPECT_EQ(app->progress().Caption(), "WLAN Reading (V1.00)");
    EXPECT_EQ(app->progress().lblStatus.Caption(), "Wait for connecting...");
    EXPECT_EQ(app->progress().cmdCancel.Caption(), "&Cancel");
    EXPECT_TRUE(send({"A", "B"}));
    // Counts that follow each other closely are shown together, the latest one at most 50 ms later.
    services.advance(ostrel::ProgressDlg::kRepaintMs);
    EXPECT_EQ(app->progress().lblStatus.Caption(), "Received : 2 record.");
}

TEST_F(AppRun, CountsOfABurstAreShownAtMostOncePerRepaintInterval) {
    writeIni(settings());
    ASSERT_TRUE(start());
    ostrel::ProgressDlg& dlg = app->progress();
    // The repaint timer follows services.advance() and not the wall clock, so however long the ten
    // transfers take, no interval passes during them.
    ASSERT_TRUE(send({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // The first count of the burst at once; the others wait for the timer, which shows the latest.
    EXPECT_EQ(dlg.lblStatus.Caption(), "Received : 1 record.");
    // One millisecond short of the interval the label still shows 1. The next millisecond brings
    // 10 directly, and the counts 2 to 9 are skipped.
    services.advance(ostrel::ProgressDlg::kRepaintMs - 1);
    EXPECT_EQ(dlg.lblStatus.Caption(), "Received : 1 record.");
    services.advance(1);
    EXPECT_EQ(dlg.lblStatus.Caption(), "Received : 10 record.");
    // A quiet interval ends the burst: the next count is shown at once again.
    services.advance(ostrel::ProgressDlg::kRepaintMs);
    // After showing 10 the timer ran one more interval, had nothing new to show and switched
    // itself off. With the timer idle, count 11 does not have to wait.
    EXPECT_FALSE(dlg.tmrRepaint.Enabled());
    ASSERT_TRUE(send({"11"}));
    EXPECT_EQ(dlg.lblStatus.Caption(), "Received : 11 record.");
}

TEST_F(AppRun, OutputFileThatCannotBeOpenedEndsWithItsMessage) {
    Settings s = settings();
    // This folder does not exist, so the open fails before there is a run: run() stays null, and
    // no "No data received!" follows as it does after a failed bind.
    s.directory = (dir / "missing").string();
    writeIni(s);
    EXPECT_FALSE(start());
    EXPECT_TRUE(app->finished());
    EXPECT_EQ(prompts(services), std::vector<std::string>{"File open/create failed !!"});
    EXPECT_FALSE(app->progress().Visible());
    EXPECT_EQ(app->run(), nullptr);
}

TEST_F(AppRun, SixthClientIsTurnedAwayWithItsMessageOnlyWhenMessagesAreOn) {
    for (bool messages : {true, false}) {
        SCOPED_TRACE(messages);
        services.messages.clear();
        Settings s = settings();
        s.showMessages = messages;
        s.viewAtEnd = false;
        writeIni(s);
        ASSERT_TRUE(start());
        const quint16 p = port;
        const bool ok = withClient([p] {
            // Five terminals keep their connections open. Each gets an answer before the next one
            // connects, so the server has surely admitted all five by the time the sixth arrives.
            std::vector<std::unique_ptr<WirelessTerminal>> five;
            for (int i = 0; i < 5; ++i) {
                five.push_back(std::make_unique<WirelessTerminal>());
                if (!five.back()->connect(p) || five.back()->transact('1', "R") != peers::readingAnswer('1', true))
                    return false;
            }
            WirelessTerminal sixth;
            // The sixth can still connect at TCP level; the refusal shows as the server closing
            // the connection. The last exchange checks that an admitted client is still served
            // afterwards.
            return sixth.connect(p) && sixth.waitClosedByPeer() &&
                   five[0]->transact('1', "S") == peers::readingAnswer('1', true);
        });
        EXPECT_TRUE(ok);
        // The refusal was queued before the answer to "S": it is taken now. Its box would come after
        // the event at hand, and so before a marker box posted after it.
        app->run()->server().pollEvents();
        // The marker goes through a second queue whose settings have messages on, so it appears in
        // both passes. Once it is there, a box for the refusal would have come already, which is
        // how the test can tell that none was shown.
        Settings on = s;
        on.showMessages = true;
        ostrel::FormsMessagePresenter presenter;
        ostrel::MessageQueue markers(on, &presenter);
        markers.post(ostrel::Msg::StateError);
        const std::string marker = ostrel::messageText(ostrel::Msg::StateError);
        EXPECT_TRUE(waitUntil("the marker box", [&] {
            const auto shown = prompts(services);
            return !shown.empty() && shown.back() == marker;
        }));
        // With messages on, the list is the refusal and then the marker; with messages off, the
        // marker stands alone.
        std::vector<std::string> expected{marker};
        if (messages) expected.insert(expected.begin(), "No more server connection available !!");
        EXPECT_EQ(prompts(services), expected);
        // The app is dropped here because the next pass starts a new one on the same port and
        // output file.
        app.reset();
    }
}

TEST_F(AppRun, EndOfRunYesStartsTheViewerWithTheAbsolutePathAsItsOneArgument) {
    const fs::path viewer = dir / "viewer";
    {
        // The inner block closes the stream, so the whole script is on disk before it is made
        // executable and started.
        std::ofstream out(viewer);
        // The script writes the number of its arguments, then each argument on a line of its own,
        // to viewer.args beside itself. A count of 1 shows that the blank in "my data.TXT" did not
        // split the path.
        out << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args\"\n";
    }
    ::chmod(viewer.c_str(), 0755);
    corvane::test::ScopedEnv env("CORVANE_VIEWER", viewer.string());
    writeIni(settings("my data.TXT"));
    ASSERT_TRUE(start());
    ASSERT_TRUE(send({"ABC"}));
    // Queued before the click, because the question is asked while the click is being handled.
    services.answerMessage(forms::mb::Yes);
    forms::test::click(app->progress().cmdCancel);
    ASSERT_EQ(services.messages.size(), 1u);
    const forms::MessageBoxRequest& q = services.messages[0].request;
    EXPECT_EQ(q.prompt, "Done : 1 records received.\nView the received data ??");
    EXPECT_EQ(q.title, "WLAN Reading (V1.00)");
    EXPECT_EQ(q.buttons, forms::mb::YesNo);
    ASSERT_TRUE(app->viewer().started());
    // The viewer is a process of its own. Waiting for its end makes sure that viewer.args is
    // complete before it is read.
    EXPECT_EQ(app->viewer().wait(), 0);
    EXPECT_EQ(readText(dir / "viewer.args"), "1\n" + (dir / "my data.TXT").string() + "\n");
    EXPECT_EQ(readText(dir / "my data.TXT"), "ABC\r\n");
}

// The output file's folder and name, typed in the dialog, kept in Ostrel.ini or given on the
// command line, in a session of each code page: the line goes to the file found by its UTF-8
// name, Ostrel.ini keeps the names in UTF-8, and the viewer gets that name too.
TEST_F(AppRun, OutputFileFromATypedOrStoredNameIsFoundByItsUtf8Name) {
    enum class Way { Dialog, SettingsFile, CommandLine };
    const fs::path viewer = dir / "viewer";
    {
        std::ofstream out(viewer);
        out << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n";
    }
    ::chmod(viewer.c_str(), 0755);
    corvane::test::ScopedEnv env("CORVANE_VIEWER", viewer.string());
    for (const auto& n : corvane::test::kTypedNames) {
        for (const Way way : {Way::Dialog, Way::SettingsFile, Way::CommandLine}) {
            SCOPED_TRACE(std::string(n.codePage) + " " + std::to_string(int(way)));
            // Pinned before a name of this pass is used. As a local of the loop body it goes at
            // the end of the pass, before the next code page is set.
            corvane::test::ScopedCodePage pinned(n.codePage);
            const std::string folder = (dir / (std::string("D-") + n.text)).string();
            const std::string file = std::string("rf-") + n.text + ".txt";
            const fs::path expected = fs::path(folder) / file;
            // The three ways share the folder, the file name and Ostrel.ini. What an earlier pass
            // left is removed, so the contents checked below must come from this one.
            fs::remove_all(folder);
            fs::create_directories(folder);
            fs::remove(dir / "Ostrel.ini");
            services.messages.clear();
            Settings s = settings("unused.TXT");
            std::vector<std::string> args;
            switch (way) {
            case Way::Dialog:
                // The settings file is there to supply the port. The flag has to be on for the
                // dialog to open, or the run would start with "unused.TXT".
                s.alwaysShowDialog = true;
                writeIni(s);
                services.onModal("PropertiesDlg", [&](forms::Form& f) {
                    auto& dlg = static_cast<ostrel::PropertiesDlg&>(f);
                    app_tests::retype(dlg, dlg.txtDirectory, folder);
                    app_tests::retype(dlg, dlg.txtFileName, file);
                    forms::test::click(dlg.cmdStart);
                });
                break;
            case Way::SettingsFile:
                s.directory = folder;
                s.fileName = file;
                writeIni(s);
                break;
            case Way::CommandLine:
                // The settings file gives the port; the command line the output file.
                s.alwaysShowDialog = true;
                writeIni(s);
                args = {expected.string()};
                break;
            }
            ASSERT_TRUE(start(args));
            ASSERT_TRUE(send({"ABC"}));
            services.answerMessage(forms::mb::Yes);
            forms::test::click(app->progress().cmdCancel);
            EXPECT_EQ(readText(expected), "ABC\r\n");
            ASSERT_TRUE(app->viewer().started());
            EXPECT_EQ(app->viewer().wait(), 0);
            // The script empties viewer.args each time it starts, so a match cannot be left over
            // from an earlier pass.
            EXPECT_EQ(readText(dir / "viewer.args"), expected.string() + "\n");
            if (way == Way::Dialog) {
                // As the settings file has always kept them: UTF-8.
                const std::string ini = readText(dir / "Ostrel.ini");
                // rfind with start position 0 tests whether the text begins with the given string:
                // the folder and the file name must be the first two lines, both ended by CR LF.
                EXPECT_EQ(ini.rfind(folder + "\r\n" + file + "\r\n", 0), 0u);
            }
            // Ends the app while the code page is still pinned, and frees the port for the next
            // pass.
            app.reset();
        }
    }
}

// An opener that cannot be started, or that ends with an error, is told in a box naming the file.
TEST_F(AppRun, EndOfRunYesWithAFailingOpenerSaysSoAndNamesTheFile) {
    // Two ways to fail: a path that cannot be started at all, and the standard command `false`,
    // which starts but exits with a non-zero code.
    const struct { const char* name; std::string viewer; } cases[] = {
        {"missing", (dir / "no-such-viewer").string()},
        {"ends with an error", "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::test::ScopedEnv env("CORVANE_VIEWER", c.viewer);
        services.messages.clear();
        writeIni(settings("my data.TXT"));
        // Cleared so that the title checked after start() was set by this start and not by an
        // earlier pass.
        forms::setAppTitle("");
        ASSERT_TRUE(start());
        EXPECT_EQ(forms::AppTitle(), "WLAN Reading (V1.00)") << "the start gives title-less boxes the program's title";
        ASSERT_TRUE(send({"ABC"}));
        services.answerMessage(forms::mb::Yes);
        forms::test::click(app->progress().cmdCancel);
        // The first box asks whether to view the data; the second, checked below, reports the
        // failure. The run still finishes after it.
        ASSERT_EQ(services.messages.size(), 2u);
        const forms::MessageBoxRequest& box = services.messages[1].request;
        EXPECT_EQ(box.prompt, "Failed to open the received data !!\n\n" + (dir / "my data.TXT").string());
        EXPECT_EQ(box.title, "WLAN Reading (V1.00)");
        EXPECT_EQ(box.icon, forms::mb::Exclamation);
        EXPECT_TRUE(app->finished());
        app.reset();
    }
}

TEST_F(AppRun, EndOfRunNoStartsNothing) {
    // This viewer cannot be started, so an attempt would add a failure box. A single box, the
    // question itself, means that no attempt was made.
    corvane::test::ScopedEnv env("CORVANE_VIEWER", (dir / "no-such-viewer").string());
    writeIni(settings());
    ASSERT_TRUE(start());
    ASSERT_TRUE(send({"ABC"}));
    services.answerMessage(forms::mb::No);
    forms::test::click(app->progress().cmdCancel);
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_FALSE(app->viewer().started());
    EXPECT_TRUE(app->finished());
}

TEST_F(AppRun, RunWithoutRecordsFollowsTheDeleteRule) {
    // The view flag decides about the empty file, and both flags together decide about the box.
    // With view on the file is deleted, silently if messages are off; with view off the file stays
    // and nothing is said, even with messages on.
    struct Case { bool messages, view; std::vector<std::string> shown; bool fileKept; };
    const Case cases[] = {
        {true, true, {"No data received!"}, false},
        {false, true, {}, false},
        {true, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.messages << c.view);
        services.messages.clear();
        fs::remove(dir / "data.TXT");
        Settings s = settings();
        s.showMessages = c.messages;
        s.viewAtEnd = c.view;
        writeIni(s);
        ASSERT_TRUE(start());
        // The file was removed above, so finding it here proves that this start created it.
        // Without the check, a file that was never made would pass as deleted.
        ASSERT_TRUE(fs::exists(dir / "data.TXT"));
        forms::test::click(app->progress().cmdCancel);
        EXPECT_EQ(prompts(services), c.shown);
        EXPECT_EQ(fs::exists(dir / "data.TXT"), c.fileKept);
        app.reset();
    }
}

TEST_F(AppRun, CancelWhileClientsAreConnectedClosesThemAndTheFile) {
    Settings s = settings();
    s.viewAtEnd = false;
    writeIni(s);
    ASSERT_TRUE(start());
    const quint16 p = port;
    // send() cannot be used here: it waits for its terminal to finish, while these terminals wait
    // for the close that the Cancel click brings. They therefore run beside this thread until the
    // click has been made.
    auto clients = std::async(std::launch::async, [p] {
        // The second terminal sends only after the first has its answer, which fixes the order of
        // the records in the file as A, then B.
        WirelessTerminal a, b;
        // Half a record that never ends, sent with a whole one and so read with it: it is not written.
        const bool sent = a.connect(p) && b.connect(p) && a.send(peers::readingRecord('1', "A") + "I41HAL") &&
                          a.readAnswer() == peers::readingAnswer('1', true) &&
                          b.transact('2', "B") == peers::readingAnswer('2', true);
        return sent && a.waitClosedByPeer() && b.waitClosedByPeer();
    });
    ASSERT_TRUE(waitUntil("two records", [&] { return app->run()->server().recordCount() == 2; }));
    forms::test::click(app->progress().cmdCancel);
    // Checking the future in small steps leaves this thread free to run its loop. A plain get()
    // would block it while the terminals wait to be closed.
    ASSERT_TRUE(waitUntil("both terminals closed", [&] { return clients.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_TRUE(clients.get());
    EXPECT_FALSE(app->run()->output().isOpen());
    EXPECT_FALSE(app->run()->server().listening());
    EXPECT_EQ(readText(dir / "data.TXT"), "A\r\nB\r\n");
    EXPECT_TRUE(app->finished());
    EXPECT_FALSE(app->progress().Visible());
}

TEST_F(AppRun, TrayIconBringsTheHiddenDialogBackAndTheNoticeShowsMeanwhile) {
    Settings s = settings();
    s.viewAtEnd = false;
    writeIni(s);
    ASSERT_TRUE(start());
    ostrel::ProgressDlg& dlg = app->progress();
    EXPECT_TRUE(tray.shown());
    EXPECT_EQ(tray.icon, "Ostrel");
    EXPECT_EQ(tray.tip, "WLAN Reading (V1.00)");
    ASSERT_EQ(tray.menu.size(), 2u);
    EXPECT_EQ(tray.menu[0].caption, "&Open...");
    EXPECT_EQ(tray.menu[1].caption, "&Close");

    // Minimised, the dialog hides; a record then shows the notice, which goes after 350 ms.
    dlg.userSetWindowState(forms::WindowState::Minimized);
    EXPECT_FALSE(dlg.Visible());
    ASSERT_TRUE(send({"A"}));
    EXPECT_TRUE(app->notice().Visible());
    EXPECT_EQ(app->notice().lblText.Caption(), "Received : 1 record.");
    // The label of the hidden dialog is updated along with the notice, so it is already right when
    // the tray icon brings the dialog back.
    EXPECT_EQ(dlg.lblStatus.Caption(), "Received : 1 record.");
    services.advance(349);
    EXPECT_TRUE(app->notice().Visible());
    services.advance(1);
    EXPECT_FALSE(app->notice().Visible());

    struct Step { const char* what; std::function<void()> act; };
    const Step back[] = {
        {"double-click", [&] { tray.userDblClick(); }},
        {"Open", [&] { tray.userChoose(ostrel::kTrayOpen); }},
    };
    for (const Step& step : back) {
        SCOPED_TRACE(step.what);
        dlg.userSetWindowState(forms::WindowState::Minimized);
        ASSERT_FALSE(dlg.Visible());
        // Compared with the number before the step, since the dialog may have asked for the front
        // earlier. Each way back has to ask exactly once.
        const int front = dlg.frontRequests();
        step.act();
        EXPECT_TRUE(dlg.Visible());
        EXPECT_EQ(dlg.windowState(), forms::WindowState::Normal);
        EXPECT_EQ(dlg.frontRequests(), front + 1);
    }
    // A record while the dialog is on view shows no notice.
    ASSERT_TRUE(send({"B"}));
    EXPECT_FALSE(app->notice().Visible());

    // The view setting is off, so closing from the tray ends the run without a question.
    tray.userChoose(ostrel::kTrayClose);
    EXPECT_TRUE(app->finished());
    EXPECT_FALSE(tray.shown());
    // Counting the removals catches a second one, which shown() alone would not reveal.
    EXPECT_EQ(tray.removes, 1);
    EXPECT_FALSE(app->run()->server().listening());
    EXPECT_FALSE(app->run()->output().isOpen());
}

TEST_F(AppRun, WithoutATrayMinimisingKeepsTheDialogReachable) {
    tray.desktopHasOne = false;
    Settings s = settings();
    s.showMessages = false; // starts minimised
    writeIni(s);
    ASSERT_TRUE(start());
    EXPECT_FALSE(tray.shown());
    EXPECT_TRUE(app->progress().Visible());
    // Hiding relies on the tray icon to bring the dialog back. Without one the dialog stays
    // visible as a minimised window, and because it counts as visible, the record sent next brings
    // up no notice.
    EXPECT_EQ(app->progress().windowState(), forms::WindowState::Minimized);
    ASSERT_TRUE(send({"A"}));
    EXPECT_FALSE(app->notice().Visible());
}

TEST_F(AppRun, MessagesOffStartsTheDialogMinimisedIntoTheTray) {
    Settings s = settings();
    s.showMessages = false;
    writeIni(s);
    ASSERT_TRUE(start());
    EXPECT_TRUE(tray.shown());
    // The same setting with a tray present hides the dialog altogether. The server listens all the
    // same, so records are taken from the start.
    EXPECT_FALSE(app->progress().Visible());
    EXPECT_TRUE(app->run()->server().listening());
}

TEST_F(AppRun, ClosingTheHiddenMainWindowEndsTheRun) {
    writeIni(settings());
    ASSERT_TRUE(start());
    ASSERT_TRUE(send({"A"}));
    int finished = 0;
    app->onFinished = [&] { ++finished; };
    // Queued before the close, which asks the question itself. No keeps the viewer out of this
    // test.
    services.answerMessage(forms::mb::No);
    forms::test::close(app->mainWindow());
    app->closeMainWindow(); // a second signal changes nothing
    // The end is reported for the first close alone. The single question in the list at the end
    // shows that the second close did not ask again.
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(app->run()->server().listening());
    EXPECT_FALSE(app->run()->output().isOpen());
    EXPECT_FALSE(tray.shown());
    EXPECT_FALSE(app->progress().Visible());
    EXPECT_EQ(prompts(services), std::vector<std::string>{"Done : 1 records received.\nView the received data ??"});
}

// A signal ends the run as closing the main window does, with the view and the messages on, but
// asks nothing and shows no box: nobody may be there to answer.
TEST_F(AppRun, EndingWithoutAskingShowsNoBoxAndKeepsTheDeleteRule) {
    struct Case {
        const char* name;
        std::vector<std::string> readings;
        bool fileKept;
        const char* contents;
    };
    const Case cases[] = {
        {"records answered", {"ABC", "DEF"}, true, "ABC\r\nDEF\r\n"},
        {"no record: the empty file goes, no message", {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.messages.clear();
        fs::remove(dir / "data.TXT");
        const Settings s = settings();
        // Both flags must be on, or a missing box could come from the settings instead of from
        // endWithoutAsking().
        ASSERT_TRUE(s.viewAtEnd && s.showMessages);
        writeIni(s);
        ASSERT_TRUE(start());
        if (!c.readings.empty()) ASSERT_TRUE(send(c.readings));
        int finished = 0;
        app->onFinished = [&] { ++finished; };
        app->run()->messages().post(ostrel::Msg::SendData); // a box waiting for its turn: stderr instead
        app->endWithoutAsking();
        app->closeMainWindow(); // a second signal changes nothing
        EXPECT_EQ(finished, 1);
        EXPECT_TRUE(app->finished());
        // The part after << is evaluated only when the check fails. The list then has at least one
        // entry, so front() is valid.
        EXPECT_TRUE(services.messages.empty()) << prompts(services).front();
        EXPECT_FALSE(app->viewer().started());
        EXPECT_FALSE(app->run()->server().listening());
        EXPECT_FALSE(app->run()->output().isOpen());
        EXPECT_FALSE(tray.shown());
        EXPECT_EQ(fs::exists(dir / "data.TXT"), c.fileKept);
        if (c.fileKept) EXPECT_EQ(readText(dir / "data.TXT"), c.contents);
        app.reset();
    }
}

TEST_F(AppRun, ClosingTheMainWindowDuringThePropertiesDialogIsCancel) {
    // Registered before start() has made the app. The lambda looks up `app` through the fixture
    // when the dialog runs, and by then it is set.
    services.onModal("PropertiesDlg", [&](forms::Form&) { app->closeMainWindow(); });
    EXPECT_FALSE(start());
    EXPECT_TRUE(app->finished());
    EXPECT_EQ(app->run(), nullptr);
    EXPECT_TRUE(services.messages.empty());
}

TEST(Notice, SizeAndPlaceFollowTheTextAndTheScreen) {
    // The width in pixels is the number of characters times the character width, plus 40.
    // "Received : 7 record." has 20 characters, so 20 * 8 + 40 = 200. The last case is the largest
    // 32-bit count: ten digits, 29 characters, 29 * 9 + 40 = 301.
    struct Case { int screenW, screenH, charW; unsigned count; int width; };
    const Case cases[] = {
        {1280, 1024, 8, 7, 20 * 8 + 40},      // "Received : 7 record."
        {800, 600, 6, 12345, 24 * 6 + 40},    // "Received : 12345 record."
        {1920, 1080, 9, 4294967295u, 29 * 9 + 40},
    };
    ScriptedServices services;
    ostrel::NoticeWnd notice;
    for (const Case& c : cases) {
        // The desktop changes while the notice stays the same object, so showCount has to measure
        // the text and the screen anew on each call.
        forms::FixedDesktop d(c.screenW, c.screenH, c.charW);
        forms::ScopedDesktop scope(d);
        notice.showCount(c.count);
        EXPECT_EQ(notice.lblText.Caption(), ostrel::receivedText(c.count));
        // Halving is done in whole pixels before the conversion to units. For the third case (1920
        // - 301) / 2 is 809, so left is 809 * 15 = 12135; multiplying first would give 12142,
        // which is not on a pixel. The top edge lies 50 pixels above the middle of the screen.
        EXPECT_EQ(notice.geometry(),
                  (forms::Rect{(c.screenW - c.width) / 2 * 15, (c.screenH / 2 - 50) * 15, c.width * 15, 40 * 15}));
        // The label starts at pixel 12 and is 16 high, which leaves 12 below it in the 40-pixel
        // window: the line sits in the middle.
        EXPECT_EQ(notice.lblText.geometry(), (forms::Rect{0, 12 * 15, c.width * 15, 16 * 15})); // 16-pixel lines
        EXPECT_EQ(notice.lblText.Alignment(), forms::Align::Center);
    }
    EXPECT_EQ(notice.BackColor(), forms::RGB(255, 255, 100));
    EXPECT_TRUE(notice.windowStyle().frameless && notice.windowStyle().alwaysOnTop && notice.windowStyle().noActivate);
}

TEST(Notice, ClosesAfter350MsAndStartsOverWithEachCount) {
    ScriptedServices services;
    ostrel::NoticeWnd notice;
    notice.showCount(1);
    services.advance(300);
    notice.showCount(2); // reused: the same window, its time anew
    // By now 600 ms have passed since the first count but only 300 since the second, so a notice
    // still on view proves that the time was restarted. The 50 ms that follow complete the 350.
    services.advance(300);
    EXPECT_TRUE(notice.Visible());
    EXPECT_EQ(notice.lblText.Caption(), "Received : 2 record.");
    services.advance(50);
    EXPECT_FALSE(notice.Visible());
    services.advance(1000);
    EXPECT_FALSE(notice.Visible());
}

} // namespace
