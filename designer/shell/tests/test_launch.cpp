// Starting DataLoomcraft, the program download and the sibling programs, with stand-in programs
// in Communication/ that record their arguments and copy the file they are given.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <thread>

#include "designer/shell/launch.h"
#include "platform/forms/services.h"
#include "tests/support/Files.h"
#include "shell_fixture.h"

namespace designer::testing {
namespace {

namespace fs = std::filesystem;
using corvane::test::readText;

// Gives the record's memory as it stands, sizeof bytes long, so that a copied file can be compared
// with it byte for byte. This suits plain records only; one holding pointers or strings would
// yield addresses and not contents.
template <class Record> std::string bytesOf(const Record& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Runs the launch commands against small shell scripts. prog() holds the programs, user() the
// settings and the temporary project copies, and rec() what the scripts write down. Keeping rec()
// apart lets userFiles show exactly what the designer leaves behind. A test usually calls standIn,
// startAs and draws, chooses the menu item, and then reads the records.
class LaunchTest : public ShellTest {
protected:
    LaunchTest() {
        fs::create_directories(prog() / "Communication");
        fs::create_directories(user());
        fs::create_directories(rec());
    }
    // The random source and the wait pump are set by free functions and would outlive the test.
    // The pump one test installs refers to that test's local variables, so it must not be called
    // after the test ends.
    ~LaunchTest() override {
        launch::SetRandomSource({});
        forms::SetWaitPump({});
    }

    // Folders with blanks in their names: a path must stay one argument.
    fs::path prog() const { return tmp_ / "prog dir"; }
    fs::path user() const { return tmp_ / "user dir"; }
    fs::path rec() const { return tmp_ / "record"; }

    // Opens a fresh window for one terminal type. The reference it returns is good until the next
    // call, which destroys that window, so a loop has to fetch it again in each pass.
    frmQuornwork& startAs(const std::string& type) {
        // The old window goes before the settings are written, so nothing it does while closing
        // can come after the new file.
        window_.reset();
        std::ofstream(user() / "Loomcraft.ini", std::ios::binary) << "[Terminal Option]\nCurrent TerminalType=" << type
                                                                  << "\n";
        window_ = std::make_unique<frmQuornwork>(ShellFolders{prog(), user()});
        window_->EndProgram = [this] { ++ended_; };
        window_->Show();
        // Form 1 gets fields because the wireless commands refuse a project whose first form has
        // none. Tests of that refusal set the number back to 0 after this call.
        State().W.Form[0].Number_of_Fields = 2;
        return *window_;
    }

    // A stand-in program: records how often it ran, its argument count and arguments, and copies
    // the file its first argument names (after a "1," or "2,") with its mode. With `hold` it runs
    // until the test creates <name>.release.
    void standIn(const std::string& name, bool hold = false, bool executable = true) {
        // The script appends one line for each run, writes one line for each argument and makes
        // its copy before it waits, so a test can see the copy while the program is still held.
        // For "1,/dir/12345" it strips two characters and copies /dir/12345. The waiting loop ends
        // by itself after 2000 rounds of 0.01 s, about 20 seconds, so a forgotten release slows a
        // test but does not hang it.
        const fs::path p = prog() / "Communication" / name;
        // The stream is a temporary and closes at the end of this statement. The script must be
        // closed before it is started, because Linux refuses to execute a file that is still open
        // for writing.
        std::ofstream(p, std::ios::binary) << "#!/bin/sh\n"
                                              "rec='" << (rec() / name).string() << "'\n"
                                              "echo run >> \"$rec.runs\"\n"
                                              "echo $# > \"$rec.argc\"\n"
                                              ": > \"$rec.args\"\n"
                                              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$rec.args\"; done\n"
                                              "f=\"$1\"\n"
                                              "case \"$f\" in [12],*) f=\"${f#??}\" ;; esac\n"
                                              "if [ -n \"$f\" ]; then cp \"$f\" \"$rec.copy\"; stat -c %a \"$f\" > \"$rec.mode\"; fi\n"
                                              "if [ -e \"$rec.hold\" ]; then\n"
                                              "  i=0\n"
                                              "  while [ ! -e \"$rec.release\" ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i+1)); done\n"
                                              "fi\n";
        // Without the execute bits the file is found but cannot be started, which is a different
        // case from a missing program.
        fs::permissions(p, executable ? fs::perms(0755) : fs::perms(0644));
        // Holding is switched by a marker file that the script looks for when it runs, so a test
        // can change it without writing the script again.
        if (hold) std::ofstream(rec() / (name + ".hold"));
    }
    // The marker stays in place, so later runs of the same program are not held either until the
    // record folder is emptied.
    void release(const std::string& name) { std::ofstream(rec() / (name + ".release")); }

    // Counts lines, one for each start. Where a test expects 0 the script has written no file, so
    // this relies on readText giving an empty text for a missing one.
    int runs(const std::string& name) const {
        std::string text = readText(rec() / (name + ".runs"));
        return int(std::count(text.begin(), text.end(), '\n'));
    }
    // One line is one argument, so a path with blanks comes back whole, and a path wrongly split
    // at its blanks would show as several entries. A program that never ran gives an empty list.
    std::vector<std::string> args(const std::string& name) const {
        std::vector<std::string> out;
        std::ifstream in(rec() / (name + ".args"));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // The contents as the program saw them. The designer deletes its own copy afterwards, so this
    // is the only place left to look.
    std::string copyOf(const std::string& name) const { return readText(rec() / (name + ".copy")); }
    std::string modeOf(const std::string& name) const { return readText(rec() / (name + ".mode")); }

    // Every name in the user folder, sorted.
    std::vector<std::string> userFiles() const {
        std::vector<std::string> names;
        // Lists links by their own names, including dangling ones, so a leftover link is counted
        // like a file. The order of a directory listing is unspecified, hence the sort.
        for (const auto& e : fs::directory_iterator(user())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The random numbers the next draws take, in order.
    void draws(std::vector<double> values) {
        // The source outlives this call, so the queue is held by a shared pointer; copies of the
        // function also share one position in it.
        auto queue = std::make_shared<std::deque<double>>(values.begin(), values.end());
        launch::SetRandomSource([queue] {
            // Once the list is used up each draw is high, giving 1099 in the range from 1000 to
            // 1099. A draw the test did not plan for then shows as a wrong file name.
            if (queue->empty()) return 0.999;
            const double r = queue->front();
            queue->pop_front();
            return r;
        });
    }

    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : services_.messages) out.push_back(m.request.prompt);
        return out;
    }
};

// DataLoomcraft gets one argument, the copy's path, and the copy holds the prepared wireless
// record, readable by the user alone; the copy is gone afterwards.
TEST_F(LaunchTest, DataLoomcraftGetsTheCopyOfTheWirelessProject) {
    struct Case {
        const char* type;
        const char* name;
        std::int16_t hasFile;
        const char* expected;
    };
    // The copy is named after the project, then ".crw" if the project has a file, then the drawn
    // number. With 0.4201 the number is 1000 + 42 = 1042.
    const Case cases[] = {
        {"Corvane S WLAN", "untitled", kFalse, "untitled.1042"},
        {"Corvane R WLAN", "Store1", kTrue, "Store1.crw.1042"},
        // A name from a language file never leads out of the folder.
        {"Corvane S WLAN", "../up", kFalse, ".._up.1042"},
        // A name beyond ASCII names the copy by its characters (UTF-8).
        {"Corvane R WLAN", "\xE8\xA1\xA8\xE3\x82\xBD\xC3\xA9\xE2\x82\xAC", kTrue, "\xE8\xA1\xA8\xE3\x82\xBD\xC3\xA9\xE2\x82\xAC.crw.1042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Emptying the record folder in each pass makes sure that the run count, arguments and
        // copy belong to this case and not to the one before.
        fs::remove_all(rec());
        fs::create_directories(rec());
        standIn("DataLoomcraft");
        frmQuornwork& win = startAs(c.type);
        State().PjtName = c.name;
        State().HasFile = c.hasFile;
        State().W.Options.OptionA = 9; // out of range: the check brings it to 1 before the copy
        draws({0.4201});
        StandinCalls().clear();

        win.menuRFDBMan.userChoose();

        EXPECT_EQ(runs("DataLoomcraft"), 1);
        EXPECT_EQ(args("DataLoomcraft"), std::vector<std::string>{(user() / c.expected).string()});
        // Compares with the record as it is after the command. Together with the corrected option
        // this shows that the checks ran before the copy was written, since a copy made earlier
        // would still hold 9.
        EXPECT_EQ(copyOf("DataLoomcraft"), bytesOf(State().W));
        EXPECT_EQ(copyOf("DataLoomcraft").size(), 4881u);
        EXPECT_EQ(State().W.Options.OptionA, 1);
        EXPECT_EQ(modeOf("DataLoomcraft"), "600\n");
        // The order counts, because a refusal by one page keeps the later ones from being asked.
        EXPECT_EQ(calls(), (std::vector<std::string>{"ucWMenu.BeforeWrite", "ucWLookup.BeforeWrite",
                                                      "ucWForm.BeforeWrite"}));
        // The settings file alone remains, so the copy was removed once the program had ended.
        EXPECT_EQ(userFiles(), std::vector<std::string>{"Loomcraft.ini"});
        EXPECT_EQ(win.windowState(), forms::WindowState::Normal);
        EXPECT_TRUE(services_.messages.empty());
    }
}

// Vantry gets "1," (batch) or "2," (WLAN) and the copy's path as one argument; the copy holds the
// batch record after its preparation or the wireless record.
TEST_F(LaunchTest, DownloadProgramGetsTypeAndCopy) {
    struct Case {
        const char* type;
        const char* prefix;
        std::size_t size;
    };
    // The sizes are written out and not taken from sizeof, so a change in the layout of either
    // record fails here even though the copy would still match the memory.
    const Case cases[] = {
        {"Corvane S", "1,", 18942},
        {"Corvane R", "1,", 18942},
        {"Corvane S WLAN", "2,", 4881},
        {"Corvane R WLAN", "2,", 4881},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        fs::remove_all(rec());
        fs::create_directories(rec());
        standIn("Vantry");
        frmQuornwork& win = startAs(c.type);
        // For the download the range starts at 10000 and has 10000 numbers: 0.2345 gives 10000 +
        // 2345 = 12345. The number alone is the file's name, without the project name.
        draws({0.2345});
        win.menuDwPrg.userChoose();

        // The prefix and the path, blanks included, must arrive as a single argument.
        EXPECT_EQ(args("Vantry"), std::vector<std::string>{c.prefix + (user() / "12345").string()});
        const std::string copy = copyOf("Vantry");
        EXPECT_EQ(copy.size(), c.size);
        EXPECT_EQ(copy, State().IsWireless() ? bytesOf(State().W) : bytesOf(State().SX));
        if (!State().IsWireless()) {
            // The batch record begins with the project tag and a blank, ten characters in all.
            EXPECT_EQ(copy.substr(0, 10), State().PjtTag + " ");
        }
        EXPECT_EQ(modeOf("Vantry"), "600\n");
        EXPECT_EQ(userFiles(), std::vector<std::string>{"Loomcraft.ini"});
        EXPECT_TRUE(services_.messages.empty());
    }
}

// A name still taken by a leftover is drawn again; a dangling link under the name is never
// written through.
TEST_F(LaunchTest, TakenCopyNamesAreDrawnAgain) {
    // The folder has to exist: a write through the link would then succeed and create the file, so
    // its absence below means something.
    fs::create_directories(tmp_ / "elsewhere");
    struct Case {
        const char* type;
        const char* program;
        std::vector<std::string> leftovers;
        std::vector<double> draws;
        std::string expected;
    };
    // In the first row 0.4201 gives the taken 1042 twice, and 0.0501 then gives 1005. For Vantry
    // the extension does not matter: 12345.txt alone rules out 12345, and 0.5 gives 15000. For
    // DataLoomcraft the whole name counts, so another project's 1042 is no obstacle.
    const Case cases[] = {
        {"Corvane S WLAN", "DataLoomcraft", {"untitled.1042"}, {0.4201, 0.4201, 0.0501}, "untitled.1005"},
        // Another project's leftover does not keep the number from this one.
        {"Corvane S WLAN", "DataLoomcraft", {"Store1.crw.1042"}, {0.4201}, "untitled.1042"},
        {"Corvane S WLAN", "DataLoomcraft", {"link:untitled.1042"}, {0.4201, 0.0501}, "untitled.1005"},
        {"Corvane R", "Vantry", {"12345.txt"}, {0.2345, 0.5}, "15000"},
        {"Corvane R", "Vantry", {"15000"}, {0.5, 0.2345}, "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        fs::remove_all(rec());
        fs::create_directories(rec());
        // Clears what the last case left. userFiles returns a finished list, so deleting while
        // going through it does no harm.
        for (const std::string& name : userFiles())
            if (name != "Loomcraft.ini") fs::remove(user() / name);
        std::vector<std::string> before{"Loomcraft.ini"};
        for (const std::string& left : c.leftovers) {
            if (left.starts_with("link:")) {
                // The target is never created, so a plain existence test, which follows links,
                // would call this name free. The name has to be refused because of the link
                // itself.
                fs::create_symlink(tmp_ / "elsewhere" / "victim", user() / left.substr(5));
                before.push_back(left.substr(5));
            } else {
                std::ofstream(user() / left) << "left";
                before.push_back(left);
            }
        }
        std::sort(before.begin(), before.end());
        standIn(c.program);
        frmQuornwork& win = startAs(c.type);
        draws(c.draws);
        (c.program == std::string("Vantry") ? win.menuDwPrg : win.menuRFDBMan).userChoose();

        // If the program did not run there is no first argument; the empty text makes the next
        // check fail with a message where indexing would be undefined.
        const std::string arg = args(c.program).empty() ? "" : args(c.program)[0];
        // The slash ties the match to the whole file name, so one that merely ends in the same
        // characters does not pass.
        EXPECT_TRUE(arg.ends_with("/" + c.expected)) << arg;
        EXPECT_FALSE(fs::exists(tmp_ / "elsewhere" / "victim"));
        // The leftovers are still there and the new copy is gone: cleaning up removes only the
        // file this launch made.
        EXPECT_EQ(userFiles(), before);
    }
}

// The numbers come from an unseeded source: the same sequence in every run, each in its range.
TEST_F(LaunchTest, DrawnNumbersRepeatFromRunToRunAndStayInRange) {
    launch::SetRandomSource({});
    std::vector<int> first;
    // The last argument tells whether a number is taken. It always says no here, so each call has
    // a result and may be dereferenced.
    for (int i = 0; i < 50; ++i) first.push_back(*launch::DrawNumber(1000, 100, [](int) { return false; }));
    // Setting the empty source again starts the built-in sequence from its beginning, which stands
    // in for a second run of the program.
    launch::SetRandomSource({});
    for (int i = 0; i < 50; ++i) EXPECT_EQ(*launch::DrawNumber(1000, 100, [](int) { return false; }), first[i]);
    for (int n : first) EXPECT_TRUE(n >= 1000 && n <= 1099) << n;

    // Values at or past the ends stay inside the range; a folder where every name is taken gives up.
    draws({0.0, 0.99999999, 1.0, -0.5});
    std::vector<int> edges;
    for (int i = 0; i < 4; ++i) edges.push_back(*launch::DrawNumber(10000, 10000, [](int) { return false; }));
    // Results are held to the range at both ends: 1.0 would give 20000 and becomes 19999, and -0.5
    // would give 5000 and becomes 10000.
    EXPECT_EQ(edges, (std::vector<int>{10000, 19999, 19999, 10000}));
    // The planned draws are used up, so the source repeats 0.999 and the same number is refused
    // each time. The search has to end with no value and not go on for ever.
    EXPECT_FALSE(launch::DrawNumber(1000, 100, [](int) { return true; }).has_value());
}

// Checks that refuse the project start nothing and leave no copy.
TEST_F(LaunchTest, RefusedProjectsStartNothing) {
    // Each row changes a project that would otherwise launch, and names the messages and the page
    // checks expected. The list of checks shows how far the command got: it stops at the page that
    // refuses, whereas the test for fields in form 1 comes after all three pages.
    struct Case {
        const char* what;
        const char* type;
        bool download;
        std::function<void(frmQuornwork&)> setup;
        std::vector<std::string> messages;
        std::vector<std::string> checks;
    };
    const std::string noFormDb = "DataLoomcraft can't open when the form properties doesn't yet set.";
    const std::string noFormDl = "Download Program can't open when the form properties doesn't yet set.";
    const std::vector<std::string> allChecks = {"ucWMenu.BeforeWrite", "ucWLookup.BeforeWrite", "ucWForm.BeforeWrite"};
    const Case cases[] = {
        {"lookup page refuses", "Corvane S WLAN", false,
         [](frmQuornwork& w) { AsStandin(w.page(PageId::ucWLookup))->beforeWriteResult = false; }, {},
         {"ucWMenu.BeforeWrite", "ucWLookup.BeforeWrite"}},
        {"menu page refuses the download", "Corvane R WLAN", true,
         [](frmQuornwork& w) { AsStandin(w.page(PageId::ucWMenu))->beforeWriteResult = false; }, {}, {"ucWMenu.BeforeWrite"}},
        {"form 1 without fields", "Corvane S WLAN", false, [](frmQuornwork&) { State().W.Form[0].Number_of_Fields = 0; },
         {noFormDb}, allChecks},
        {"form 1 without fields, form 2 with", "Corvane R WLAN", true,
         [](frmQuornwork&) {
             // Form 1 alone decides. Fields in form 2 do not make up for an empty first form.
             State().W.Form[0].Number_of_Fields = 0;
             State().W.Form[1].Number_of_Fields = 3;
         },
         {noFormDl}, allChecks},
        {"open edit refused", "Corvane S WLAN", false,
         [](frmQuornwork& w) {
             // The open edit is committed on the page in front, so the form page has to be brought
             // there first. Its refusal ends the command before any page is asked to prepare its
             // data.
             w.BringToFront(w.page(PageId::ucWForm));
             AsStandin(w.page(PageId::ucWForm))->commitResult = false;
         },
         {}, {"ucWForm.CommitOpenEdit"}},
        {"delimited lookup table too long", "Corvane S", true,
         [](frmQuornwork&) {
             // Index 1 is the table the message calls 2. Eight fields of 40 characters make 320,
             // past the limit of 255 even before the delimiters are added.
             SXLookupRecord& table = State().SX.Lookup[1];
             table.Delimiter = ',';
             table.Number_of_Fields = 8;
             for (auto& len : table.FieldLength) len = 40;
         },
         {"Download Program can't open: the records of lookup table 2 would be longer than 255 characters."}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(rec());
        fs::create_directories(rec());
        services_.messages.clear();
        const std::string program = c.download ? "Vantry" : "DataLoomcraft";
        standIn(program);
        frmQuornwork& win = startAs(c.type);
        // Runs after startAs, which sets form 1's fields, and before the calls are cleared, so
        // that bringing a page to the front leaves nothing in the list.
        c.setup(win);
        StandinCalls().clear();
        (c.download ? win.menuDwPrg : win.menuRFDBMan).userChoose();

        EXPECT_EQ(runs(program), 0);
        EXPECT_EQ(messageTexts(), c.messages);
        for (const auto& m : services_.messages) {
            EXPECT_EQ(m.request.buttons, forms::mb::OKOnly);
            EXPECT_EQ(m.request.title, "Loomcraft");
        }
        std::vector<std::string> checks;
        // Calls of other kinds are left out, since only the checks and their order matter here.
        for (const std::string& call : calls())
            if (call.ends_with(".BeforeWrite") || call.ends_with(".CommitOpenEdit")) checks.push_back(call);
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(userFiles(), std::vector<std::string>{"Loomcraft.ini"});
    }
}

// The language file's text for the empty form 1 replaces the built-in one.
TEST_F(LaunchTest, EmptyFormMessageFromTheLanguageFile) {
    fs::create_directories(prog() / "Language" / "Deutsch");
    // The text's "vbCrLf" is expected as a real line break in the message. The literals are split
    // after each \xFC because a hex escape takes in all the hex digits that follow it, and the
    // "be" and "fe" after it would be read as part of the number.
    std::ofstream(prog() / "Language" / "Deutsch" / "Deutsch.lng", std::ios::binary)
        << "[Quornwork]\nMsgBox Error Open DataLoomcraft=Keine Felder:vbCrLfFormular 1 \xFC" "berpr\xFC" "fen\n";
    standIn("DataLoomcraft");
    // Written here and not by startAs, because the settings must name a language as well as a
    // terminal type and startAs would overwrite them.
    std::ofstream(user() / "Loomcraft.ini", std::ios::binary)
        << "[Language Option]\nCurrent Language=Deutsch\n[Terminal Option]\nCurrent TerminalType=Corvane S WLAN\n";
    window_ = std::make_unique<frmQuornwork>(ShellFolders{prog(), user()});
    window_->EndProgram = [this] { ++ended_; };
    window_->Show();
    State().W.Form[0].Number_of_Fields = 0;
    w().menuRFDBMan.userChoose();
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Keine Felder:\r\nFormular 1 \u00fcberpr\u00fcfen"});
}

// A program missing from Communication/ names itself and the folder; nothing is started or written.
TEST_F(LaunchTest, MissingProgramIsNamed) {
    fs::create_directories(prog() / "Communication" / "Sorbel"); // a folder is not a program
    struct Case {
        const char* type;
        // A function that picks the item from the window it is given. Every case opens a new
        // window, so a reference to a menu item stored in the table would not last.
        forms::MenuItem& (*item)(frmQuornwork&);
        const char* program;
    };
    const Case cases[] = {
        {"Corvane S WLAN", [](frmQuornwork& w) -> forms::MenuItem& { return w.menuRFDBMan; }, "DataLoomcraft"},
        {"Corvane S", [](frmQuornwork& w) -> forms::MenuItem& { return w.menuDwPrg; }, "Vantry"},
        {"Corvane S", [](frmQuornwork& w) -> forms::MenuItem& { return w.menuLookup; }, "Sorbel"},
        {"Corvane R", [](frmQuornwork& w) -> forms::MenuItem& { return w.menuReceiveData; }, "Keddlin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        services_.messages.clear();
        frmQuornwork& win = startAs(c.type);
        StandinCalls().clear();
        c.item(win).userChoose();
        // An assertion and not an expectation, since the next line reads the first message.
        ASSERT_EQ(services_.messages.size(), 1u);
        const auto& m = services_.messages[0].request;
        // The message adds ".exe" to the name although the file looked for has no extension, and
        // gives the folder with its closing slash.
        EXPECT_EQ(m.prompt, std::string(c.program) + ".exe can't found in " + prog().string() + "/Communication/");
        EXPECT_EQ(m.title, "Loomcraft");
        EXPECT_EQ(m.buttons, forms::mb::OKOnly);
        EXPECT_EQ(m.icon, 0);
        EXPECT_EQ(userFiles(), std::vector<std::string>{"Loomcraft.ini"});
    }
}

// A program that cannot be started: Sorbel and Keddlin say so; the two waited-for programs come
// back at once without a message and leave no copy.
TEST_F(LaunchTest, ProgramThatFailsToStart) {
    // The program is there but may not be executed, so the search for it succeeds and only the
    // start fails. For the two programs that get a copy, the copy has already been written by then
    // and must still be removed.
    struct Case {
        const char* type;
        forms::MenuItem& (*item)(frmQuornwork&);
        const char* program;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"Corvane S WLAN", [](frmQuornwork& w) -> forms::MenuItem& { return w.menuRFDBMan; }, "DataLoomcraft", {}},
        {"Corvane R", [](frmQuornwork& w) -> forms::MenuItem& { return w.menuDwPrg; }, "Vantry", {}},
        {"Corvane S", [](frmQuornwork& w) -> forms::MenuItem& { return w.menuLookup; }, "Sorbel",
         {"Run Sorbel.exe error !"}},
        {"Corvane R", [](frmQuornwork& w) -> forms::MenuItem& { return w.menuReceiveData; }, "Keddlin",
         {"Run Keddlin.exe error !"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        services_.messages.clear();
        standIn(c.program, false, /*executable=*/false);
        frmQuornwork& win = startAs(c.type);
        c.item(win).userChoose();
        EXPECT_EQ(messageTexts(), c.messages);
        for (const auto& m : services_.messages) EXPECT_EQ(m.request.title, "Loomcraft");
        EXPECT_EQ(runs(c.program), 0);
        EXPECT_EQ(win.windowState(), forms::WindowState::Normal);
        EXPECT_EQ(userFiles(), std::vector<std::string>{"Loomcraft.ini"});
        // A failed start must not leave the child marked as started.
        EXPECT_FALSE(win.SorbelChild.started());
        EXPECT_FALSE(win.KeddlinChild.started());
    }
}

// Sorbel and Keddlin run beside the designer, without arguments; choosing the command while the
// one started last still runs starts no second one; after it has ended the next choice does.
TEST_F(LaunchTest, SiblingToolStartsOnceWhileItRuns) {
    struct Case {
        const char* program;
        forms::MenuItem& (*item)(frmQuornwork&);
        // Picks the process handle that belongs to the menu item, for the same window.
        platform::process::Child& (*child)(frmQuornwork&);
    };
    const Case cases[] = {
        {"Sorbel", [](frmQuornwork& w) -> forms::MenuItem& { return w.menuLookup; },
         [](frmQuornwork& w) -> platform::process::Child& { return w.SorbelChild; }},
        {"Keddlin", [](frmQuornwork& w) -> forms::MenuItem& { return w.menuReceiveData; },
         [](frmQuornwork& w) -> platform::process::Child& { return w.KeddlinChild; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        standIn(c.program, /*hold=*/true);
        frmQuornwork& win = startAs("Corvane S");
        c.item(win).userChoose();
        // Has to hold before the second choice, or that choice would rightly start the program
        // again and the count below would prove nothing.
        ASSERT_TRUE(c.child(win).running());
        c.item(win).userChoose();
        release(c.program);
        // Waiting also makes sure the script has finished writing before its records are read.
        EXPECT_EQ(c.child(win).wait(), 0);
        EXPECT_EQ(runs(c.program), 1);
        EXPECT_EQ(args(c.program), std::vector<std::string>{});
        EXPECT_EQ(readText(rec() / (std::string(c.program) + ".argc")), "0\n");

        c.item(win).userChoose(); // held no longer: ends at once
        EXPECT_EQ(c.child(win).wait(), 0);
        // The records are not emptied between the choices, so the count goes on from 1 to 2.
        EXPECT_EQ(runs(c.program), 2);
        EXPECT_TRUE(services_.messages.empty());
    }
}

// While the program runs the window is minimised and only pumped (it paints, takes no input); it
// comes back in the normal state even when it was maximised before.
TEST_F(LaunchTest, WindowWaitsMinimisedAndComesBackNormal) {
    struct Case {
        const char* type;
        const char* program;
    };
    for (const Case& c : {Case{"Corvane S WLAN", "DataLoomcraft"}, Case{"Corvane R", "Vantry"}}) {
        SCOPED_TRACE(c.program);
        standIn(c.program, /*hold=*/true);
        frmQuornwork& win = startAs(c.type);
        // Starting from the maximised state shows that Normal at the end is set by the command and
        // is not simply the state from before.
        win.setWindowState(forms::WindowState::Maximized);
        std::vector<forms::WindowState> seen;
        std::vector<bool> copyThere;
        // Runs each time the waiting window is pumped. It notes the window's state and lets the
        // program end once the copy has appeared, so the held program is released from inside the
        // wait; code after userChoose could not do it, because that call does not return until the
        // program has ended.
        forms::SetWaitPump([&] {
            seen.push_back(win.windowState());
            copyThere.push_back(fs::exists(rec() / (std::string(c.program) + ".copy")));
            if (copyThere.back()) release(c.program);
        });
        (c.program == std::string("Vantry") ? win.menuDwPrg : win.menuRFDBMan).userChoose();

        ASSERT_FALSE(seen.empty());
        for (auto s : seen) EXPECT_EQ(s, forms::WindowState::Minimized);
        // The last pass saw the copy, so the program ended by the release and not by its own time
        // limit. Both lists grow together, so the assertion above also covers this access.
        EXPECT_TRUE(copyThere.back());
        EXPECT_EQ(runs(c.program), 1);
        EXPECT_EQ(win.windowState(), forms::WindowState::Normal);
        EXPECT_EQ(win.Width(), 12435);
        EXPECT_EQ(userFiles(), std::vector<std::string>{"Loomcraft.ini"});
        // The pump refers to variables of this pass of the loop and must be gone before they are.
        forms::SetWaitPump({});
        fs::remove(rec() / (std::string(c.program) + ".hold"));
    }
}

} // namespace
} // namespace designer::testing
