// The main dialog driven as a user would, through the forms model.
#include "tools/download/app/windows.h"

#include "TempDir.h"

#include "platform/forms/test.h"
#include "platform/forms/utf8.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace quenby;
namespace ft = forms::test;

namespace {

// Selects the whole text first, so what is typed replaces it instead of being inserted. Typing an
// empty string would leave the old text in place, so an empty text deletes the selection instead.
void retype(forms::Form& f, forms::TextBox& box, const std::string& text) {
    ft::focus(box);
    box.userSetSelection(0, forms::utf8::length(box.Text()));
    if (text.empty()) box.userDelete();
    else ft::type(f, text);
}

// Each test gets its own folder, scripted services and dialog. The dialog is shown with open() and
// then driven by the test, so its boxes and its ok and settings members can be read between steps.
// dir has to be declared before programDir, whose initialiser builds a path from it.
class Dialog : public ::testing::Test {
protected:
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv programDir{"CORVANE_PROGRAM_DIR", (dir / "prog").string()};
    ft::ScriptedServices services;
    MainFormDlg dlg;
    // Starts above zero so that the dialog's reset to 0 can be seen.
    unsigned remembered = 115200;

    // Creates the folder that CORVANE_PROGRAM_DIR already names, and points the dialog at this
    // test's settings file and rate, so that nothing is written outside the temporary folder.
    void SetUp() override {
        std::filesystem::create_directories(dir / "prog");
        dlg.settingsFile = dir / "Quenby.ini";
        dlg.rememberedIrRate = &remembered;
    }
    // The settings go in before Show, because the boxes are filled from them when the dialog is
    // shown.
    void open(const Settings& s) {
        dlg.settings = s;
        dlg.Show();
    }
    // Writes the file and returns its full path. A second call with the same name writes the same
    // file again and gives the same path. The default content only has to be non-empty, since
    // Browse handles an empty file differently. The stream is a temporary, so the bytes are
    // flushed and the file is closed before the path is returned.
    std::string file(const std::string& name, const std::string& bytes = "S9030000FC\r\n") {
        const auto p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

} // namespace

TEST_F(Dialog, CaptionsAndAccessKeys) {
    open({});
    EXPECT_EQ(dlg.Caption(), "Program download  (Ver. 1.22)");
    const std::pair<forms::Control*, const char*> captions[] = {
        {&dlg.fraComm, "Comm settings"}, {&dlg.lblCommType, "Comm &type :"}, {&dlg.lblComPort, "&COM port :"},
        {&dlg.lblComRange, "(1~255)"}, {&dlg.lblBaudRate, "&Baud rate :"}, {&dlg.lblTargetIp, "Target &IP :"},
        {&dlg.lblPortNumber, "&Port number :"}, {&dlg.fraFile, "File option"}, {&dlg.lblFileType, "&File type :"},
        {&dlg.cmdBrowse, "Bro&wse"}, {&dlg.lblFileName, "File &name :"}, {&dlg.cmdOK, "&OK"}, {&dlg.cmdExit, "Exit"}};
    // The control's name is added to the message because the captions alone would not tell which
    // pair failed.
    for (auto [c, caption] : captions) EXPECT_EQ(c->Caption(), caption) << c->Name();
    // The list positions count from 0, so the fourth entry, 19200 bps, is position 3.
    EXPECT_EQ(dlg.cmbBaudRate.ListCount(), 5);
    EXPECT_EQ(dlg.cmbBaudRate.List(3), "19200 bps");
    EXPECT_EQ(dlg.cmbCommType.List(2), "TCP / IP");
    EXPECT_EQ(dlg.cmbFileType.List(1), ".TBO file");
    // No file yet: the file name shows the program folder.
    EXPECT_EQ(dlg.txtFileName.Text(), (dir / "prog").string() + "/");
}

// The number boxes correct their text as it is typed: 256 becomes 255 in the COM box and 65536
// becomes 65535 in the port box. A letter typed over the whole COM number leaves 1. The IP box
// stops at 15 characters, enough for four parts of three digits and their dots, so the last three
// of the 18 typed are dropped.
TEST_F(Dialog, FieldRulesWhileTyping) {
    const struct {
        const char* box;
        std::string typed, shown;
    } cases[] = {
        {"txtComPort", "256", "255"},   {"txtComPort", "12", "12"},
        {"txtComPort", "x", "1"},       {"txtPortNumber", "65536", "65535"},
        {"txtPortNumber", "8080", "8080"},
        {"txtTargetIp", "123456789012345678", "123456789012345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Settings s;
        // The comm type decides which pair of boxes is visible, so it is set to the one that shows
        // the box under test.
        s.commType = std::string(c.box) == "txtComPort" ? RS232IrDA : TcpIp;
        open(s);
        // The cast is unchecked and holds because the table names only text boxes.
        auto& box = static_cast<forms::TextBox&>(*dlg.control(c.box));
        retype(dlg, box, c.typed);
        EXPECT_EQ(box.Text(), c.shown);
        // Unloading makes the next case start from newly filled boxes, not from the text typed
        // here.
        forms::Unload(dlg);
    }
}

// An emptied number box waits for the next digit; leaving it, or OK, shows and saves its 1. The
// keys are pressed at the end of the box: Backspace ('\b'), digits, Tab ('\t'), Enter ('\r').
TEST_F(Dialog, EmptiedNumberBoxesTakeTheNextDigit) {
    const struct {
        const char* box;
        std::string keys;
        std::string shown;  // after the keys
        int saved;          // the box's value in the settings after OK
    } cases[] = {
        {"txtComPort", "\b7", "7", 7},         {"txtComPort", "\b12", "12", 12},
        {"txtComPort", "\b", "", 1},           {"txtComPort", "\b\t", "1", 1},
        {"txtComPort", "\b0", "0", 1},         {"txtComPort", "\b05", "5", 5},
        {"txtComPort", "\b0\t", "1", 1},       {"txtComPort", "\b300", "255", 255},
        {"txtComPort", "\b\r", "1", 1},        {"txtComPort", "\b9\t", "9", 9},
        {"txtPortNumber", "\b\b\b\b7", "7", 7}, {"txtPortNumber", "\b\b\b\b\t", "1", 1},
        {"txtPortNumber", "\b\b\b\b0\t", "1", 1}, {"txtPortNumber", "\b\b\b\b70000", "65535", 65535},
    };
    for (const auto& c : cases) {
        // The keys contain control characters, so the trace gives their number instead: "\b7" is
        // reported as 2.
        SCOPED_TRACE(std::string(c.box) + " keys of " + std::to_string(c.keys.size()));
        Settings s;
        // OK stays disabled without a file name, and for TCP / IP without an address, so both are
        // filled in although neither is under test.
        s.programPath = "/p.TMX";
        // The start values match the backspaces in the table: one empties "1", four empty "3000".
        s.comPort = 1;
        s.port = 3000;
        s.commType = std::string(c.box) == "txtComPort" ? RS232IrDA : TcpIp;
        s.targetIp = "10.0.0.1";
        open(s);
        auto& box = static_cast<forms::TextBox&>(*dlg.control(c.box));
        ft::focus(box);
        // Puts the caret after the last digit with nothing selected, so that each Backspace
        // removes one digit and not the whole number.
        box.userSetSelection(forms::utf8::length(box.Text()), 0);
        // Keys go in one at a time because the box applies its rule after each. With "\b300" the
        // box holds nothing, 3, 30, and then 300 is cut to 255. With "\b05" the lone 0 is kept
        // until the 5 arrives, and then the leading zero goes.
        for (char k : c.keys) {
            if (k == '\t') ft::tab(dlg);
            else if (k == '\r') ft::pressKey(dlg, forms::key::Return);
            else ft::type(dlg, std::string(1, k));
        }
        EXPECT_EQ(box.Text(), c.shown);
        // Enter has already pressed OK and closed the dialog in the "\b\r" case, so OK is clicked
        // only when the dialog is still showing.
        if (dlg.Visible()) {
            // OK waits for a port number; the COM port's OK settles the emptied box itself.
            if (box.Text().empty() && &box == &dlg.txtPortNumber) {
                EXPECT_FALSE(dlg.cmdOK.Enabled());
                ft::tab(dlg);
                EXPECT_EQ(box.Text(), "1");
            }
            ft::click(dlg.cmdOK);
        }
        EXPECT_TRUE(dlg.ok);
        // Comparing addresses tells which setting belongs to the box of this case. A box still
        // showing "0" or nothing is saved as 1, so shown and saved can differ.
        EXPECT_EQ(&box == &dlg.txtComPort ? dlg.settings.comPort : dlg.settings.port, c.saved);
        forms::Unload(dlg);
    }
}

// The arrows stop at the ends of the range and do not wrap round: up from 255 stays at 255 and
// down from 1 stays at 1.
TEST_F(Dialog, LeadingZeroAndUpDown) {
    open({});
    retype(dlg, dlg.txtComPort, "5");
    // Moves the caret in front of the 5 with nothing selected, so that the zero is inserted and
    // does not replace the digit.
    dlg.txtComPort.userSetSelection(0, 0);
    ft::type(dlg, "0");   // "05"
    EXPECT_EQ(dlg.txtComPort.Text(), "5");
    ft::clickUp(dlg.udComPort);
    EXPECT_EQ(dlg.txtComPort.Text(), "6");
    retype(dlg, dlg.txtComPort, "255");
    ft::clickUp(dlg.udComPort);
    EXPECT_EQ(dlg.txtComPort.Text(), "255");
    retype(dlg, dlg.txtComPort, "1");
    ft::clickDown(dlg.udComPort);
    EXPECT_EQ(dlg.txtComPort.Text(), "1");
}

// The remembered IR rate belongs to one port and link, so a user's change of comm type or COM port
// sets it to 0.
TEST_F(Dialog, CommTypeSwapsThePairAndForgetsTheIrRate) {
    Settings s;
    s.comPort = 4;
    open(s);
    EXPECT_EQ(remembered, 115200u);   // filling the dialog forgets nothing
    EXPECT_TRUE(dlg.txtComPort.Visible());
    EXPECT_FALSE(dlg.txtTargetIp.Visible());
    ft::choose(dlg.cmbCommType, TcpIp);
    EXPECT_EQ(remembered, 0u);
    // The casts give the list a single element type, which a braced list in a range-for must have.
    for (forms::Control* c : {(forms::Control*)&dlg.txtComPort, (forms::Control*)&dlg.udComPort,
                              (forms::Control*)&dlg.cmbBaudRate, (forms::Control*)&dlg.lblComRange})
        EXPECT_FALSE(c->Visible()) << c->Name();
    for (forms::Control* c : {(forms::Control*)&dlg.txtTargetIp, (forms::Control*)&dlg.txtPortNumber,
                              (forms::Control*)&dlg.lblTargetIp, (forms::Control*)&dlg.lblPortNumber})
        EXPECT_TRUE(c->Visible()) << c->Name();
    // The first change already left 0 here, so a new value is needed to show that the second
    // change clears it again. The same is done before the COM port is retyped.
    remembered = 57600;
    ft::choose(dlg.cmbCommType, SerialIR);
    EXPECT_EQ(remembered, 0u);
    EXPECT_TRUE(dlg.txtComPort.Visible());
    remembered = 57600;
    retype(dlg, dlg.txtComPort, "5");
    EXPECT_EQ(remembered, 0u);
}

// OK follows the boxes as they change. Serial needs only a file name here, since the COM port has
// a default.
TEST_F(Dialog, OkNeedsAFileAndForTcpAnAddressAndPort) {
    Settings s;
    s.programPath = file("p.TMX");
    open(s);
    EXPECT_TRUE(dlg.cmdOK.Enabled());
    retype(dlg, dlg.txtFileName, "");
    EXPECT_FALSE(dlg.cmdOK.Enabled());
    // The test never creates this file: OK is enabled by a name being present, not by the file
    // existing.
    retype(dlg, dlg.txtFileName, "/x.TMX");
    EXPECT_TRUE(dlg.cmdOK.Enabled());
    ft::choose(dlg.cmbCommType, TcpIp);
    EXPECT_FALSE(dlg.cmdOK.Enabled());   // no IP yet
    retype(dlg, dlg.txtTargetIp, "10.0.0.1");
    EXPECT_TRUE(dlg.cmdOK.Enabled());
}

// Addresses with three parts or with a part above 255 are refused, and so are letters. A fifth
// part is accepted, and "1.2.3.4.5" is stored exactly as typed.
TEST_F(Dialog, IpCheckOnOk) {
    const struct {
        const char* ip;
        bool accepted;
    } cases[] = {{"1.2.3", false}, {"10.20.30", false}, {"1.2.3.256", false}, {"1.2.3.4444", false},
                 {"a.b.c.d.e", false}, {"10.0.0.1", true}, {"1.2.3.4.5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        Settings s;
        s.programPath = "/p.TMX";
        s.commType = TcpIp;
        // Starts from an acceptable address, so that the outcome depends only on the one typed
        // over it.
        s.targetIp = "9.9.9.9";
        open(s);
        retype(dlg, dlg.txtTargetIp, c.ip);
        // The services are shared by all cases, so earlier messages are dropped before the click
        // for the count to be of this case alone.
        services.messages.clear();
        ft::click(dlg.cmdOK);
        if (c.accepted) {
            EXPECT_TRUE(dlg.ok);
            EXPECT_FALSE(dlg.Visible());
            EXPECT_TRUE(services.messages.empty());
            EXPECT_EQ(dlg.settings.targetIp, c.ip);
        } else {
            // This has to be an ASSERT because the next lines index the first message.
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(services.messages[0].request.prompt, "Invalid IP address!!");
            EXPECT_EQ(services.messages[0].request.title, "Program download  (Ver. 1.22)");
            EXPECT_EQ(services.messages[0].request.icon, forms::mb::Exclamation);
            // A refused address is removed from its box and the dialog stays open, so the user can
            // type another.
            EXPECT_EQ(dlg.txtTargetIp.Text(), "");
            EXPECT_TRUE(dlg.Visible());
            EXPECT_FALSE(dlg.ok);
            forms::Unload(dlg);
        }
    }
}

// The file holds the path, the comm type, two values for the link and the file type. Comm type and
// rate are written one higher than their list positions: SerialIR, position 1, becomes 2 and rate
// position 3 becomes 4. The file type is written as it is.
TEST_F(Dialog, OkWritesTheSettingsFile) {
    Settings s;
    s.programPath = "/home/u/prog.TMX";
    open(s);
    ft::choose(dlg.cmbCommType, SerialIR);
    retype(dlg, dlg.txtComPort, "12");
    ft::choose(dlg.cmbBaudRate, 3);
    ft::click(dlg.cmdOK);
    // Binary mode keeps each \r\n as two characters on every platform, so the comparison covers
    // the line ends too.
    std::ifstream in(dlg.settingsFile, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written, "/home/u/prog.TMX\r\n2\r\n12\r\n4\r\n0\r\n");

    // Carries the accepted settings into a second showing, so that the path is still there and
    // only the link and file type change.
    Settings t = dlg.settings;
    forms::Unload(dlg);
    open(t);
    ft::choose(dlg.cmbCommType, TcpIp);
    // For TCP / IP the address and port take the two lines that held the COM port and rate, so the
    // file still has five lines.
    retype(dlg, dlg.txtTargetIp, "192.168.0.7");
    retype(dlg, dlg.txtPortNumber, "4001");
    ft::choose(dlg.cmbFileType, TboFile);
    ft::click(dlg.cmdOK);
    std::ifstream in2(dlg.settingsFile, std::ios::binary);
    const std::string written2{std::istreambuf_iterator<char>(in2), {}};
    EXPECT_EQ(written2, "/home/u/prog.TMX\r\n3\r\n192.168.0.7\r\n4001\r\n1\r\n");
}

// The folder in this path is never created, so the save fails. OK still counts, and the accepted
// settings remain in the dialog for the download.
TEST_F(Dialog, OkGoesOnWhenTheSettingsFileCannotBeWritten) {
    dlg.settingsFile = dir / "no-such-folder" / "Quenby.ini";
    Settings s;
    s.programPath = "/p.TMX";
    open(s);
    ft::click(dlg.cmdOK);
    EXPECT_TRUE(dlg.ok);
}

// Leaving by the Exit button and closing the window both leave ok false, which is how a caller
// tells them from OK.
TEST_F(Dialog, ExitAndClose) {
    open({});
    ft::click(dlg.cmdExit);
    EXPECT_FALSE(dlg.ok);
    EXPECT_FALSE(dlg.Visible());
    forms::Unload(dlg);
    open({});
    ft::close(dlg);
    EXPECT_FALSE(dlg.ok);
}

TEST_F(Dialog, BrowseProposesAndTakesTheFileType) {
    open({});
    const std::string tbo = file("prog.TBO");
    // The answer is queued before the click because the file dialog is asked for and answered
    // inside it. Filters count from 1, so filter 2 is the .TBO one and selects position 1 in the
    // file type list.
    services.answerFile(tbo, 2);
    ft::click(dlg.cmdBrowse);
    ASSERT_EQ(services.fileDialogs.size(), 1u);
    // The reference is used only until the next Browse, which adds to the same list.
    const forms::FileDialogRequest& r = services.fileDialogs[0];
    EXPECT_EQ(r.filter, "Absolute object programs {*.TMX}|*.TMX|BASIC object programs {*.TBO}|*.TBO");
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.defaultExt, "TMX");
    // With no file chosen yet, the proposed name is in the program folder and has the extension of
    // the current type.
    EXPECT_EQ(r.fileName, (dir / "prog" / "Quenby.TMX").string());
    EXPECT_EQ(r.flags, forms::CommonDialog::HideReadOnly | forms::CommonDialog::FileMustExist |
                           forms::CommonDialog::PathMustExist);
    EXPECT_EQ(dlg.txtFileName.Text(), tbo);
    EXPECT_EQ(dlg.cmbFileType.ListIndex(), TboFile);

    // An existing, non-empty file: the dialog opens with an empty name, filter from the type.
    services.answerFile(std::nullopt);
    ft::click(dlg.cmdBrowse);
    EXPECT_EQ(services.fileDialogs[1].fileName, "");
    EXPECT_EQ(services.fileDialogs[1].filterIndex, 2);
    EXPECT_EQ(services.fileDialogs[1].defaultExt, "TBO");
    EXPECT_EQ(dlg.txtFileName.Text(), tbo);   // Cancel keeps it

    // The type is the chosen filter's, whatever the file is called.
    const struct {
        const char* name;
        int filter;
        int type;
    } chosen[] = {{"other.tmx", 1, TmxFile}, {"basic.bin", 2, TboFile}, {"named.TBO", 1, TmxFile}};
    for (const auto& c : chosen) {
        services.answerFile(file(c.name), c.filter);
        ft::click(dlg.cmdBrowse);
        EXPECT_EQ(dlg.cmbFileType.ListIndex(), c.type) << c.name;
        // Calling file() again rewrites the same file and gives the path that Browse should have
        // put in the box.
        EXPECT_EQ(dlg.txtFileName.Text(), file(c.name));
    }

    // An empty current file is cleared and the proposal follows the type.
    ft::choose(dlg.cmbFileType, TboFile);
    // The file exists but has no bytes, which is the case that Browse treats as having no file. No
    // answer is queued for this showing, so no chosen name fills the box again.
    retype(dlg, dlg.txtFileName, file("empty.TBO", ""));
    ft::click(dlg.cmdBrowse);
    EXPECT_EQ(services.fileDialogs.back().fileName, (dir / "prog" / "Quenby.TBO").string());
    EXPECT_EQ(dlg.txtFileName.Text(), "");
}

// Only 100 is a success and gets the information icon. The negative codes are failures, and -153
// is the one that asks a question, so it alone has Yes and No buttons.
TEST(QuenbyResults, TextsAndIcons) {
    ft::ScriptedServices services;
    const struct {
        int code;
        const char* text;
        int icon;
    } cases[] = {
        {100, "Downloaded successfully!", forms::mb::Information},
        {-100, "Can't open the COM port!", forms::mb::Exclamation},
        {-101, "Can not configure the IR device!", forms::mb::Exclamation},
        {-102, "Failed to set communication state", forms::mb::Exclamation},
        {-104, "Can not create socket", forms::mb::Exclamation},
        {-105, "Can not establish connection", forms::mb::Exclamation},
        {-106, "Error on downloading!", forms::mb::Exclamation},
        {-108, "Can not erase the flash memory!", forms::mb::Exclamation},
        {-109, "Error on downloading!\nPlease reset the terminal and try again!", forms::mb::Exclamation},
        {-111, "Terminal is not ready!", forms::mb::Exclamation},
        {-151, "Can't open the file!", forms::mb::Exclamation},
        {-152, "Can't open the initial setting file (*.INI)!", forms::mb::Exclamation},
        {-153, "Failed to download, would you like to retry?", forms::mb::Question},
    };
    for (const auto& c : cases) {
        showResult(c.code);
        // The list grows with each call and is never cleared, so the newest message is the one for
        // this code.
        const auto& m = services.messages.back().request;
        EXPECT_EQ(m.prompt, c.text);
        EXPECT_EQ(m.icon, c.icon) << c.code;
        EXPECT_EQ(m.title, kCaption);
        EXPECT_EQ(m.buttons, c.code == -153 ? forms::mb::YesNo : forms::mb::OKOnly);
        EXPECT_TRUE(m.alwaysOnTop) << c.code;
    }
}
