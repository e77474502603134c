// Each program of the suite on a real X server (Xvfb), driven through xdotool: its main window and
// one dialog come up with their titles, and each is taken as a picture in
// <build>/pictures/x11/. DataLoomcraft's work area switches pages by a mouse click on its tab.
// Skips when Xvfb or xdotool is missing (scripts/setup installs both).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "TempDir.h"
#include "dbmanager/model/settings.h"
#include "dbmanager/model/tests/TemplateBytes.h"
#include "emucfg/core/accessors.h"
#include "emucfg/core/document.h"
#include "tools/wlanread/settings.h"
#include "tests/peers/vt_host.h"
#include "x_session.h"

namespace {

using namespace corvane::x11;

class ProgramUnderX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onPath("Xvfb") || !onPath("xdotool") || !onPath("timeout"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup)";
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        fs::create_directories(home());
        fs::create_directories(work());
    }
    fs::path home() const { return tmp.path() / "home"; }
    fs::path work() const { return tmp.path() / "work"; }
    fs::path userDir(const std::string& program) const { return home() / ".config" / "corvane" / program; }

    // The programs' environment: their own home and user folders, this display, the X platform.
    std::map<std::string, std::string> env(std::map<std::string, std::string> more = {}) const {
        std::map<std::string, std::string> e{{"HOME", home().string()},
                                             {"DISPLAY", x.name()},
                                             {"QT_QPA_PLATFORM", "xcb"},
                                             {"XDG_CONFIG_HOME", (home() / ".config").string()},
                                             {"XDG_DATA_HOME", (home() / ".local" / "share").string()},
                                             {"XDG_RUNTIME_DIR", tmp.path().string()},
                                             {"CORVANE_USER_DIR", ""},
                                             {"CORVANE_PROGRAM_DIR", ""}};
        // The X keyboard library reads its atom names with strndup past their ends: a strict string
        // check in a sanitized build would stop the program inside the system library.
        if (const char* asan = std::getenv("ASAN_OPTIONS")) {
            std::string options = asan;
            if (auto at = options.find("strict_string_checks=1"); at != std::string::npos)
                options.replace(at, std::strlen("strict_string_checks=1"), "strict_string_checks=0");
            e["ASAN_OPTIONS"] = options;
        }
        for (auto& [k, v] : more) e[k] = v;
        return e;
    }

    // Waits (bounded) for a window of `p` titled `title`; fails the test when none comes.
    unsigned long awaitWindow(Program& p, const std::string& title, std::chrono::seconds limit = 90s) {
        unsigned long id = 0;
        const bool shown = waitFor([&] { return p.exited() || (id = x.windowNamed(p.pid(), title)) != 0; }, limit);
        EXPECT_TRUE(shown && id != 0) << "no window \"" << title << "\"" << (p.exited() ? " (the program ended)" : "")
                                      << "; shown: " << titles(p);
        return id;
    }
    std::string titles(Program& p) const {
        std::string all;
        for (const auto& [id, name] : x.windowsOf(p.pid())) all += "\"" + name + "\" ";
        return all;
    }
    // The screen once the windows have painted (two grabs alike, bounded).
    QImage settled() {
        QImage shot;
        waitFor(
            [&] {
                QImage now = x.grab();
                const bool same = !shot.isNull() && now == shot;
                shot = now;
                return same;
            },
            10s);
        return shot;
    }
    // A picture of the whole screen once the windows have painted.
    void picture(const std::string& name) {
        const QImage shot = settled();
        const fs::path file = pictureDir() / name;
        ASSERT_TRUE(shot.save(QString::fromStdString(file.string()))) << file;
    }
    // Clicks at (x, y) in `window` until a window of `p` titled `title` comes (bounded); its id.
    unsigned long clickUntilShown(Program& p, unsigned long window, int x0, int y0, const std::string& title) {
        unsigned long shown = 0;
        for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
            x.clickIn(window, x0, y0);
            waitFor([&] { return (shown = x.windowNamed(p.pid(), title)) != 0; }, 10s);
        }
        EXPECT_NE(shown, 0u) << "no window \"" << title << "\"; shown: " << titles(p);
        return shown;
    }
    // A click in the text box at (x, y) of `window`, its text deleted, then `text` typed.
    void typeIntoEmptied(unsigned long window, int x0, int y0, const std::string& text) {
        x.clickIn(window, x0, y0);
        x.xdo("key --clearmodifiers End shift+Home BackSpace");
        x.type(text);
    }
    // The focused box's whole text, selected and copied as a user would.
    std::string copiedText() {
        x.xdo("key --clearmodifiers End shift+Home ctrl+c");
        return x.clipboard();
    }

    // Work/Store.crw: a template whose form 1 uses lookup 1 ("Code", "Qty", comma-separated), and
    // with `rfForm` an RF Reading form 2.
    fs::path storeTemplate(bool rfForm) const {
        dbm::test::TemplateBytes t;
        t.useForm(1, 1, {1, 2});
        t.useLookup(1, {5, 6});
        t.lookup(1, 2) = ',';
        t.setText(&t.lookup(1, 21), "Code");
        t.setText(&t.lookup(1, 41), "Qty");
        if (rfForm) t.useForm(2, 4, {1});
        const fs::path crw = work() / "Store.crw";
        std::ofstream(crw, std::ios::binary).write(reinterpret_cast<const char*>(t.b.data()), std::streamsize(t.b.size()));
        return crw;
    }
    // The configurator shows its About box over its main window at start; Enter (OK) closes it.
    void dismissAbout(Program& p) {
        const std::string aboutTitle = "The Emulation Loomcraft";
        for (int attempt = 0; attempt < 5 && x.windowNamed(p.pid(), aboutTitle); ++attempt) {
            x.keys(x.windowNamed(p.pid(), aboutTitle), "Return");
            waitFor([&] { return x.windowNamed(p.pid(), aboutTitle) == 0; }, 5s);
        }
        EXPECT_EQ(x.windowNamed(p.pid(), aboutTitle), 0u);
    }

    // Closes the window as a window manager would and waits for the program's end (bounded).
    void closeAndAwaitEnd(Program& p, unsigned long window) {
        x.askToClose(window);
        EXPECT_TRUE(waitFor([&] { return p.exited(); }, 60s)) << "the program did not end when its window was closed";
        EXPECT_EQ(p.exitCode(), 0);
    }

    // The configurator, its About box gone, with a product chosen and the settings sheet open on
    // its first page (System).
    unsigned long configuratorSheet(Program& p, const std::string& title) {
        const unsigned long main = awaitWindow(p, title);
        if (!main || !awaitWindow(p, "The Emulation Loomcraft")) return 0;
        dismissAbout(p);
        settled();
        x.clickIn(main, 650, 28);   // the product box
        settled();
        x.clickIn(main, 625, 47);   // its first product
        settled();
        x.clickIn(main, 160, 30);   // Configure
        settled();
        return main;
    }
    // The box at (x, y) after `typed` was typed over its whole text (a number box that is emptied
    // shows a number again at once), then `stray` (a key it must refuse): the text it shows.
    std::string typedThenStray(unsigned long window, int x0, int y0, const std::string& typed, const std::string& stray) {
        x.clickIn(window, x0, y0);
        x.xdo("key --clearmodifiers End shift+Home");
        x.type(typed);
        x.type(stray);
        return copiedText();
    }
    // Puts `text` on the clipboard through a text box of the program (at x, y of `window`), as a
    // user copies it, then empties that box again.
    void copyThroughBox(unsigned long window, int x0, int y0, const std::string& text) {
        typeIntoEmptied(window, x0, y0, text);
        ASSERT_EQ(copiedText(), text);
        x.xdo("key --clearmodifiers End shift+Home BackSpace");
    }
    // Pastes the clipboard at the end of the box at (x, y): the text the box shows then.
    std::string pastedAtEnd(unsigned long window, int x0, int y0) {
        x.clickIn(window, x0, y0);
        x.xdo("key --clearmodifiers End ctrl+v");
        return copiedText();
    }
    // Saves the configurator's new document as `file` through the Save As dialog (Ctrl+S).
    void saveDocumentAs(Program& p, unsigned long main, const fs::path& file) {
        unsigned long dialog = 0;
        for (int attempt = 0; attempt < 5 && !dialog; ++attempt) {
            x.keys(main, "ctrl+s");
            waitFor([&] { return (dialog = x.windowNamed(p.pid(), "Save As")) != 0; }, 10s);
        }
        ASSERT_NE(dialog, 0u) << "no Save As dialog; shown: " << titles(p);
        settled();
        x.focus(dialog);
        x.type(file.string());
        x.xdo("key --clearmodifiers Return");
        EXPECT_TRUE(waitFor([&] { return fs::exists(file) && x.windowNamed(p.pid(), "Save As") == 0; }, 30s))
            << "the document was not saved; shown: " << titles(p);
    }

    // The configurator shows its About box over its main window at start; Enter (OK) closes it.
    void configurator(const char* program, const std::string& title, const std::string& edition) {
        const std::string aboutTitle = "The Emulation Loomcraft";
        Program p(program, {}, env());
        const unsigned long main = awaitWindow(p, title);
        ASSERT_NE(main, 0u);
        const unsigned long about = awaitWindow(p, aboutTitle);
        ASSERT_NE(about, 0u);
        picture("emucfg-" + edition + "-about.png");
        dismissAbout(p);
        picture("emucfg-" + edition + "-main.png");
        closeAndAwaitEnd(p, main);
    }

    corvane::test::TempDir tmp;
    XServer x;
};

TEST_F(ProgramUnderX, LoomcraftMainWindowAndAboutBox) {
    Program p(LOOMCRAFT_PROGRAM, {}, env());
    const unsigned long main = awaitWindow(p, "untitled(Corvane S) - Loomcraft");
    ASSERT_NE(main, 0u);
    picture("loomcraft-main.png");
    // Help > About Loomcraft..., by its access keys.
    unsigned long about = 0;
    for (int attempt = 0; attempt < 5 && !about; ++attempt) {
        x.keys(main, "alt+h");
        waitFor([&] { return x.countNamed(p.pid(), "untitled(Corvane S) - Loomcraft") > 0; }, 1s);
        x.xdo("key a");
        waitFor([&] { return (about = x.windowNamed(p.pid(), "About Loomcraft")) != 0; }, 10s);
        if (!about) x.xdo("key Escape Escape");
    }
    ASSERT_NE(about, 0u) << "the About box did not open; shown: " << titles(p);
    picture("loomcraft-about.png");
    x.keys(about, "Return");
    EXPECT_TRUE(waitFor([&] { return x.windowNamed(p.pid(), "About Loomcraft") == 0; }, 30s));
    closeAndAwaitEnd(p, main);
}

// The designer's window has one size: under a window manager (openbox) it offers no maximise
// action, and a maximise request as wmctrl sends it leaves it at 12435 x 8580 twips (829 pixels
// wide; the menu bar comes on top of the 572 pixels of the form).
TEST_F(ProgramUnderX, LoomcraftStaysItsSizeWhenAWindowManagerIsAskedToMaximiseIt) {
    if (!onPath("openbox") || !onPath("wmctrl")) GTEST_SKIP() << "openbox or wmctrl is not installed (scripts/setup)";
    std::string openbox = output("command -v openbox");
    while (!openbox.empty() && openbox.back() == '\n') openbox.pop_back();
    Program wm(openbox, {"--sm-disable"}, env());
    Display* d = x.display();
    const Atom supporting = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    auto property = [d](Window w, Atom name) {
        std::vector<unsigned long> out;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, name, 0, 64, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data && format == 32)
            for (unsigned long i = 0; i < count; ++i) out.push_back(reinterpret_cast<unsigned long*>(data)[i]);
        if (data) XFree(data);
        return out;
    };
    ASSERT_TRUE(waitFor([&] { return !property(DefaultRootWindow(d), supporting).empty(); }, 60s)) << "openbox did not start";

    Program p(LOOMCRAFT_PROGRAM, {}, env());
    const unsigned long main = awaitWindow(p, "untitled(Corvane S) - Loomcraft");
    ASSERT_NE(main, 0u);
    x.xdo("windowactivate --sync " + std::to_string(main)); // :ACTIVE: is the window the manager activated
    auto size = [&] {
        XWindowAttributes a{};
        XGetWindowAttributes(d, main, &a);
        return QSize(a.width, a.height);
    };
    const QSize before = size();
    EXPECT_EQ(before.width(), 12435 / 15);
    EXPECT_GE(before.height(), 8580 / 15);
    const Atom maxHorz = XInternAtom(d, "_NET_WM_ACTION_MAXIMIZE_HORZ", False);
    const Atom maxVert = XInternAtom(d, "_NET_WM_ACTION_MAXIMIZE_VERT", False);
    const Atom allowed = XInternAtom(d, "_NET_WM_ALLOWED_ACTIONS", False);
    ASSERT_TRUE(waitFor([&] { return !property(main, allowed).empty(); }, 30s)) << "openbox did not manage the window";
    for (unsigned long a : property(main, allowed)) EXPECT_TRUE(a != maxHorz && a != maxVert) << "the window manager offers to maximise";
    picture("loomcraft-window-manager-frame.png");

    const std::string wmctrl = "DISPLAY=" + x.name() + " timeout 10 wmctrl -r :ACTIVE: -b ";
    ASSERT_EQ(std::system((wmctrl + "add,maximized_vert,maximized_horz").c_str()), 0);
    // The window manager takes requests in order: once the next one shows, the maximise request
    // has been dealt with.
    ASSERT_EQ(std::system((wmctrl + "add,above").c_str()), 0);
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    const Atom maximizedHorz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    ASSERT_TRUE(waitFor([&] {
        const auto s = property(main, state);
        return std::find(s.begin(), s.end(), above) != s.end();
    }, 30s));
    EXPECT_TRUE(waitFor([&] {
        const auto s = property(main, state);
        return size() == before && std::find(s.begin(), s.end(), maximizedHorz) == s.end();
    }, 10s)) << "now " << size().width() << " x " << size().height() << ", was " << before.width() << " x " << before.height();
    picture("loomcraft-after-maximise-request.png");
    closeAndAwaitEnd(p, main);
}

// A template with a lookup and an RF Reading form: both pages of the work area are enabled.
TEST_F(ProgramUnderX, DataLoomcraftRFReadingSetUpThenItsTabsSwitchByMouse) {
    const fs::path crw = storeTemplate(true);
    // Where RF Reading records go: the set-up dialog shows it, the user confirms.
    fs::create_directories(userDir("dataloomcraft"));
    dbm::RFReadingSettingsRecord rf;
    rf.Directory = work().string();
    rf.FileName = "Readings.txt";
    rf.FileMode = 1;
    std::ofstream(userDir("dataloomcraft") / "Rfreading.ini", std::ios::binary) << dbm::RFReadingIniText(rf);

    // Native child windows: the tab bar is then a window of its own that the test can find.
    Program p(DATALOOMCRAFT_PROGRAM, {crw.string()}, env({{"QT_USE_NATIVE_WINDOWS", "1"}}));
    const unsigned long setUp = awaitWindow(p, "RF Reading Settings");
    ASSERT_NE(setUp, 0u);
    picture("dataloomcraft-rf-reading-settings.png");
    for (int attempt = 0; attempt < 5 && x.windowNamed(p.pid(), "RF Reading Settings"); ++attempt) {
        x.keys(setUp, "Return");
        waitFor([&] { return x.windowNamed(p.pid(), "RF Reading Settings") == 0; }, 5s);
    }
    const unsigned long main = awaitWindow(p, "DataLoomcraft");
    ASSERT_NE(main, 0u);

    // The tab control: a bar at its top over the whole width, and the page's frame just below it.
    std::optional<XServer::Child> bar, pane;
    waitFor(
        [&] {
            const auto all = x.tree(main);
            for (const auto& a : all) {
                if (!a.viewable || a.inParent.topLeft() != QPoint(0, 0) || a.inParent.height() < 12 || a.inParent.height() > 60)
                    continue;
                for (const auto& b : all)
                    if (b.parent == a.parent && b.id != a.id && b.viewable && b.inParent.width() == a.inParent.width() &&
                        b.inParent.top() == a.inParent.height() - 1 && b.inParent.height() > 100 && a.inParent.width() > 200) {
                        bar = a;
                        pane = b;
                        return true;
                    }
            }
            return false;
        },
        60s);
    ASSERT_TRUE(bar && pane) << "no tab control in the window";
    picture("dataloomcraft-database-page.png");
    const QImage databasePage = x.grab(pane->onScreen);

    // A click on the second tab, wherever it begins: a click on the first (the page shown) changes
    // nothing; one on the second shows the other page.
    bool switched = false;
    for (int dx = 10; dx < std::min(bar->onScreen.width(), 400) && !switched; dx += 15) {
        x.click(bar->onScreen.left() + dx, bar->onScreen.center().y());
        switched = waitFor([&] { return x.grab(pane->onScreen) != databasePage; }, 3s);
    }
    EXPECT_TRUE(switched) << "a click on the RF Reading tab did not switch the page";
    picture("dataloomcraft-rf-reading-page.png");
    closeAndAwaitEnd(p, main);
}

TEST_F(ProgramUnderX, EmulationConfiguratorTN5250MainWindowAndAboutBox) {
    configurator(EMUCFG_TN_PROGRAM, "Emulation Loomcraft - TN5250", "tn");
}

TEST_F(ProgramUnderX, EmulationConfiguratorVTMainWindowAndAboutBox) {
    configurator(EMUCFG_VT_PROGRAM, "Emulation Loomcraft - VT", "vt");
}

// Typed characters reach the boxes and the host as typed: the shifted punctuation of a US keyboard,
// accented letters and the euro sign, sent by xdotool as an X keyboard sends them.
const std::string kTypedAscii = "a:b!c@d#e$f%g^h&i*j(k)l_m+n{o}p|q~r<s>t?u\"v";
const std::string kTypedAccented = "a\u00E9b\u00F6c\u00DFd\u20ACe";
// The keys of a keyboard that types them.
const std::vector<std::string> kAccentedKeys = {"eacute", "odiaeresis", "ssharp", "EuroSign"};

// The designer's Startup page: the "1.Run Prog." prompt box of the main menu holds 16 bytes for this
// terminal type and cuts longer text, so the ASCII line goes in pieces, each into an emptied box.
// What the box shows is read back through the clipboard (its whole text selected and copied).
TEST_F(ProgramUnderX, LoomcraftPromptBoxShowsWhatWasTyped) {
    ASSERT_TRUE(x.addKeys(kAccentedKeys));
    Program p(LOOMCRAFT_PROGRAM, {}, env());
    const unsigned long main = awaitWindow(p, "untitled(Corvane S) - Loomcraft");
    ASSERT_NE(main, 0u);
    // The project tree has the focus on its root: Down shows the Startup page.
    x.keys(main, "Down");
    settled();
    const std::vector<std::string> pieces = {kTypedAscii.substr(0, 16), kTypedAscii.substr(16, 16), kTypedAscii.substr(32),
                                             kTypedAccented};
    for (const std::string& piece : pieces) {
        SCOPED_TRACE(piece);
        std::string shown;
        for (int attempt = 0; attempt < 3 && shown != piece; ++attempt) {
            typeIntoEmptied(main, 702, 205, piece);   // the "1.Run Prog." box
            shown = copiedText();
        }
        EXPECT_EQ(shown, piece);
    }
    picture("loomcraft-typed-prompt.png");
    p.terminate();
}

// DataLoomcraft's Find box over a table imported from a text file: it shows what was typed.
TEST_F(ProgramUnderX, DataLoomcraftFindBoxShowsWhatWasTyped) {
    ASSERT_TRUE(x.addKeys(kAccentedKeys));
    const fs::path crw = storeTemplate(false);
    const fs::path text = work() / "Stock.txt";
    std::ofstream(text, std::ios::binary) << "A1,5\r\nB2,6\r\n";

    Program p(DATALOOMCRAFT_PROGRAM, {crw.string()}, env());
    const unsigned long main = awaitWindow(p, "DataLoomcraft");
    ASSERT_NE(main, 0u);
    settled();
    // Convert: the lookup's records from the text file, shown with the first one current.
    const unsigned long chooser = clickUntilShown(p, main, 88, 30, "Lookup Import 1 - Select a Text File");
    ASSERT_NE(chooser, 0u);
    x.focus(chooser);
    x.type(text.string());
    x.xdo("key --clearmodifiers Return");
    ASSERT_TRUE(waitFor([&] { return x.windowNamed(p.pid(), "Lookup Import 1 - Select a Text File") == 0; }, 30s));
    settled();
    const unsigned long find = clickUntilShown(p, main, 285, 30, "Find Record");
    ASSERT_NE(find, 0u);
    settled();
    for (const std::string& typed : {kTypedAscii, kTypedAccented}) {
        SCOPED_TRACE(typed);
        typeIntoEmptied(find, 220, 58, typed);   // the value box
        EXPECT_EQ(copiedText(), typed);
    }
    picture("dataloomcraft-typed-find.png");
    p.terminate();
}

// The VT edition connected to the simulated host: the port set on the settings sheet, the address
// in the host dialog; what is typed in the terminal view reaches the host byte for byte.
TEST_F(ProgramUnderX, EmulationConfiguratorVTSendsWhatWasTyped) {
    auto host = peers::VtHost::start();
    Program p(EMUCFG_VT_PROGRAM, {}, env());
    // A product's settings sheet, then its Wireless LAN page: the host's port.
    const unsigned long main = configuratorSheet(p, "Emulation Loomcraft - VT");
    ASSERT_NE(main, 0u);
    x.clickIn(main, 285, 150);  // the Wireless LAN tab
    settled();
    typeIntoEmptied(main, 574, 216, std::to_string(host->port()));   // Telnet Port
    settled();
    picture("emucfg-vt-port.png");
    x.clickIn(main, 719, 566);  // OK
    settled();
    // Connect: the host dialog takes the address in four boxes.
    const unsigned long dialog = clickUntilShown(p, main, 283, 30, "Host IP");
    ASSERT_NE(dialog, 0u);
    settled();
    const int boxes[] = {37, 97, 157, 217};
    const char* octets[] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) typeIntoEmptied(dialog, boxes[i], 50, octets[i]);
    x.clickIn(dialog, 299, 19);   // OK
    ASSERT_TRUE(host->waitFor([](const peers::VtHost::Seen& s) { return s.loginPrompt; }, 60s))
        << "the configurator did not connect";
    settled();
    x.type(kTypedAscii);
    EXPECT_TRUE(host->waitFor([&](const peers::VtHost::Seen& s) { return s.data.size() >= kTypedAscii.size(); }, 30s));
    EXPECT_EQ(host->seen().data, kTypedAscii);
    picture("emucfg-vt-typed.png");
    p.terminate();
}

// Quenby's main dialog, and the box of a program file that cannot be read.
TEST_F(ProgramUnderX, QuenbyMainDialogAndItsMessageBox) {
    const std::string title = "Program download  (Ver. 1.22)";
    Program p(QUENBY_PROGRAM, {}, env());
    const unsigned long main = awaitWindow(p, title);
    ASSERT_NE(main, 0u);
    picture("quenby-main.png");
    // OK with no program file chosen: the dialog goes and the program says it cannot open the
    // file, in a box under its title.
    unsigned long box = 0;
    for (int attempt = 0; attempt < 5 && !box; ++attempt) {
        if (x.windowNamed(p.pid(), title) == main) x.keys(main, "Return");
        waitFor([&] { return (box = x.otherNamed(p.pid(), title, main)) != 0; }, 5s);
    }
    ASSERT_NE(box, 0u) << "no message box; shown: " << titles(p);
    picture("quenby-message.png");
    // The box answered, the dialog comes again; its Exit ends the program.
    x.keys(box, "Return");
    for (int attempt = 0; attempt < 5 && !p.exited(); ++attempt) {
        unsigned long dialog = 0;
        waitFor([&] { return p.exited() || ((dialog = x.windowNamed(p.pid(), title)) != 0 && dialog != box); }, 10s);
        if (dialog && dialog != box) x.keys(dialog, "Escape");
        waitFor([&] { return p.exited(); }, 10s);
    }
    EXPECT_TRUE(p.exited()) << "the dialog's Cancel did not end the program; shown: " << titles(p);
    EXPECT_EQ(p.exitCode(), 0);
}

// Ostrel's properties dialog, then its server dialog after Start.
TEST_F(ProgramUnderX, OstrelPropertiesThenTheServerDialog) {
    const std::string title = "WLAN Reading (V1.00)";
    ostrel::Settings s = ostrel::defaults(work().string());
    // A port no socket here uses, below the ephemeral range (32768 up) from which other tests'
    // connections take theirs, and no viewer at the end of the run.
    s.localPort = 0;
    for (int candidate = 20000 + int(::getpid() % 12000); s.localPort == 0 && candidate < 32768; ++candidate) {
        const std::string free = output("ss -tanH 'sport = :" + std::to_string(candidate) + "' 2>/dev/null");
        if (free.empty()) s.localPort = candidate;
    }
    ASSERT_NE(s.localPort, 0) << "no free port below 32768";
    s.fileName = "Readings.TXT";
    s.viewAtEnd = false;
    fs::create_directories(userDir("ostrel"));
    ASSERT_TRUE(ostrel::saveIni(userDir("ostrel") / "Ostrel.ini", s));

    Program p(OSTREL_PROGRAM, {}, env());
    const unsigned long properties = awaitWindow(p, title);
    ASSERT_NE(properties, 0u);
    picture("ostrel-properties.png");
    // Start (Alt+S): the properties dialog goes and the server's dialog comes under the same title
    // (a box over the properties would mean the start failed).
    auto serverShown = [&] {
        bool propertiesShown = false, otherShown = false;
        for (const auto& [id, name] : x.windowsOf(p.pid())) {
            propertiesShown = propertiesShown || id == properties;
            otherShown = otherShown || (id != properties && name == title);
        }
        return otherShown && !propertiesShown;
    };
    for (int attempt = 0; attempt < 5 && !serverShown(); ++attempt) {
        x.keys(properties, "alt+s");
        waitFor(serverShown, 5s);
    }
    EXPECT_TRUE(waitFor(serverShown, 60s)) << "the server dialog did not come; shown: " << titles(p);
    picture("ostrel-server.png");
    EXPECT_TRUE(fs::exists(work() / s.fileName));
    // The end of the session ends the run; the box that says no data came is answered.
    p.terminate();
    for (int attempt = 0; attempt < 10 && !p.exited(); ++attempt) {
        if (unsigned long box = x.windowNamed(p.pid(), title)) x.keys(box, "Return");
        waitFor([&] { return p.exited(); }, 5s);
    }
    EXPECT_TRUE(p.exited()) << "shown: " << titles(p);
    EXPECT_EQ(p.exitCode(), 0);
}

// Number boxes refuse what is not a digit, typed or pasted, and keep their number; what is saved
// is the number the box shows.
TEST_F(ProgramUnderX, EmulationConfiguratorNumberBoxesRefuseLetters) {
    Program p(EMUCFG_TN_PROGRAM, {}, env());
    const unsigned long main = configuratorSheet(p, "Emulation Loomcraft - TN5250");
    ASSERT_NE(main, 0u);
    // The System page: Auto Power Off, and a menu text box that takes any text.
    EXPECT_EQ(typedThenStray(main, 270, 230, "240", "x"), "240");
    copyThroughBox(main, 696, 216, "12a");
    EXPECT_EQ(pastedAtEnd(main, 270, 230), "240");
    picture("emucfg-tn-auto-power-off.png");
    // The Wireless LAN page: Telnet Port.
    x.clickIn(main, 285, 150);
    settled();
    EXPECT_EQ(typedThenStray(main, 574, 216, "9000", "x"), "9000");
    picture("emucfg-tn-telnet-port.png");
    x.clickIn(main, 719, 566);   // OK
    settled();
    const fs::path file = work() / "Settings.TVN";
    saveDocumentAs(p, main, file);
    emucfg::ConfiguratorState saved(emucfg::Tn5250Edition());
    std::string error;
    ASSERT_EQ(emucfg::ReadSettingsDocument(saved, file, error), emucfg::DocumentRead::Read) << error;
    EXPECT_EQ(emucfg::AutoPowerOffSeconds(saved), 240);
    EXPECT_EQ(emucfg::TelnetPort(saved), 9000);
    p.terminate();
}

// The host dialog's boxes refuse a letter too: the address typed is the one the host is reached at.
TEST_F(ProgramUnderX, EmulationConfiguratorHostAddressBoxesRefuseLetters) {
    auto host = peers::VtHost::start();
    Program p(EMUCFG_VT_PROGRAM, {}, env());
    const unsigned long main = configuratorSheet(p, "Emulation Loomcraft - VT");
    ASSERT_NE(main, 0u);
    x.clickIn(main, 285, 150);  // the Wireless LAN tab
    settled();
    typeIntoEmptied(main, 574, 216, std::to_string(host->port()));   // Telnet Port
    x.clickIn(main, 719, 566);  // OK
    settled();
    const unsigned long dialog = clickUntilShown(p, main, 283, 30, "Host IP");
    ASSERT_NE(dialog, 0u);
    settled();
    const int boxes[] = {37, 97, 157, 217};
    const char* octets[] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(octets[i]);
        EXPECT_EQ(typedThenStray(dialog, boxes[i], 50, octets[i], "x"), octets[i]);
    }
    picture("emucfg-vt-host-address.png");
    x.clickIn(dialog, 299, 19);   // OK
    EXPECT_TRUE(host->waitFor([](const peers::VtHost::Seen& s) { return s.loginPrompt; }, 60s))
        << "the configurator did not connect to 127.0.0.1";
    p.terminate();
}

// Quenby's COM port box: a letter typed or pasted is refused; Quenby.ini keeps the number.
TEST_F(ProgramUnderX, QuenbyComPortRefusesLetters) {
    const std::string title = "Program download  (Ver. 1.22)";
    Program p(QUENBY_PROGRAM, {}, env());
    const unsigned long main = awaitWindow(p, title);
    ASSERT_NE(main, 0u);
    settled();
    EXPECT_EQ(typedThenStray(main, 150, 66, "15", "x"), "15");
    copyThroughBox(main, 172, 204, "12a");   // the file name box takes any text
    EXPECT_EQ(pastedAtEnd(main, 150, 66), "15");
    picture("quenby-com-port.png");
    // OK writes the settings before it opens the (missing) program file.
    typeIntoEmptied(main, 172, 204, (work() / "Missing.TMX").string());
    const fs::path ini = userDir("quenby") / "Quenby.ini";
    for (int attempt = 0; attempt < 5 && !fs::exists(ini); ++attempt) {
        x.keys(main, "Return");
        waitFor([&] { return fs::exists(ini); }, 10s);
    }
    std::ifstream in(ini, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u) << "Quenby.ini was not written";
    EXPECT_EQ(lines[2], "15\r");
    p.terminate();
}

// Quenby's COM port emptied with End and Backspace takes the digits typed next; OK (Enter, the
// focus still in the box) writes them to Quenby.ini. Left empty with Tab, the box shows 1.
TEST_F(ProgramUnderX, QuenbyEmptiedComPortTakesTheNextDigits) {
    const std::string title = "Program download  (Ver. 1.22)";
    const fs::path ini = userDir("quenby") / "Quenby.ini";
    for (const std::string typed : {"7", "12", ""}) {
        SCOPED_TRACE("typed \"" + typed + "\"");
        fs::remove(ini);
        Program p(QUENBY_PROGRAM, {}, env());
        const unsigned long main = awaitWindow(p, title);
        ASSERT_NE(main, 0u);
        settled();
        typeIntoEmptied(main, 172, 204, (work() / "Missing.TMX").string());
        x.clickIn(main, 150, 66);   // the COM port, showing 1
        x.xdo("key --clearmodifiers End BackSpace");
        x.type(typed);
        if (!typed.empty()) EXPECT_EQ(copiedText(), typed);   // an empty box copies nothing
        if (typed.empty()) {
            x.xdo("key --clearmodifiers Tab");
            x.clickIn(main, 150, 66);
            EXPECT_EQ(copiedText(), "1");
        }
        for (int attempt = 0; attempt < 5 && !fs::exists(ini); ++attempt) {
            x.keys(main, "Return");
            waitFor([&] { return fs::exists(ini); }, 10s);
        }
        std::ifstream in(ini, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_GE(lines.size(), 3u) << "Quenby.ini was not written";
        EXPECT_EQ(lines[2], (typed.empty() ? "1" : typed) + "\r");
        p.terminate();
    }
}

// The configurator's Auto Power Off, emptied and typed 300, saves 300; "Turn off if idle for",
// Backspace then 5, shows 5; emptied and left with Tab, it shows and saves 1.
TEST_F(ProgramUnderX, EmulationConfiguratorEmptiedNumberBoxesTakeTheNextDigits) {
    Program p(EMUCFG_TN_PROGRAM, {}, env());
    const unsigned long main = configuratorSheet(p, "Emulation Loomcraft - TN5250");
    ASSERT_NE(main, 0u);
    x.clickIn(main, 270, 230);   // Auto Power Off
    x.xdo("key --clearmodifiers End shift+Home BackSpace");
    x.type("300");
    EXPECT_EQ(copiedText(), "300");
    x.clickIn(main, 264, 446);   // Turn off if idle for, showing 2
    x.xdo("key --clearmodifiers End BackSpace");
    x.type("5");
    EXPECT_EQ(copiedText(), "5");
    x.xdo("key --clearmodifiers End BackSpace Tab");
    x.clickIn(main, 264, 446);
    EXPECT_EQ(copiedText(), "1");
    picture("emucfg-tn-emptied-number-boxes.png");
    x.clickIn(main, 719, 566);   // OK
    settled();
    const fs::path file = work() / "Emptied.TVN";
    saveDocumentAs(p, main, file);
    emucfg::ConfiguratorState saved(emucfg::Tn5250Edition());
    std::string error;
    ASSERT_EQ(emucfg::ReadSettingsDocument(saved, file, error), emucfg::DocumentRead::Read) << error;
    EXPECT_EQ(emucfg::AutoPowerOffSeconds(saved), 300);
    EXPECT_EQ(saved.byte(emucfg::Field::BacklightIdle), 1);
    p.terminate();
}

} // namespace
