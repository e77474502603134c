// The File menu driven through the main window as a user would: scripted save question, file
// dialogs and message boxes; the files checked byte for byte.
#include <cstring>
#include <fstream>
#include <iterator>

#include "designer/project/records.h"
#include "shell_fixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Files.h"

namespace designer::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using corvane::test::readBytes;

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// program opens it. A file already there is cut down to the new content.
void writeFile(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Copies the raw image of a record, padding included, so two results compare equal only when the
// records match byte for byte. R must be trivially copyable for the memcpy to be valid.
template <class R>
Bytes bytesOf(const R& r) {
    Bytes v(sizeof r);
    std::memcpy(v.data(), &r, sizeof r);
    return v;
}

// The min keeps the end iterator inside b: asking for 10 bytes of a 6-byte file gives those 6, and
// the comparison then fails instead of reading past the end.
Bytes prefix(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + long(std::min(n, b.size()))); }
// The length is passed because a tag may end in NUL, which a plain C string would lose: the 10
// bytes of "CrwS-1.12\0" are nine characters and the NUL. n must stay within the literal.
Bytes text(const char* s, std::size_t n) { return Bytes(s, s + n); }

class FileCommands : public ShellTest {
public:
    // Public because lambdas in the tests call it through a FileCommands reference. Each test body
    // belongs to a derived class, and C++ refuses protected access through a reference to the
    // base.
    std::filesystem::path file(const std::string& name) const { return tmp_.path() / name; }

protected:

    // Save As into `name` through the dialog.
    void saveAs(const std::filesystem::path& p) {
        // The answer is queued before the command, as the command runs to its end inside
        // userChoose and its dialog takes the answer from the queue.
        services_.answerFile(p.string());
        w().menuSaveas.userChoose();
    }
    void open(const std::filesystem::path& p) {
        services_.answerFile(p.string());
        w().menuOpen.userChoose();
    }
    // A new project of `type` in the running window, saved as `name`.
    std::filesystem::path newProjectFile(const char* type, const std::string& name) {
        // The type is set before PjtInit, which builds the new project for the type it finds in
        // the state.
        State().TerminalType = type;
        w().PjtInit();
        saveAs(file(name));
        // Returns the path the save recorded rather than the one asked for, so a caller gets the
        // name with any extension the save added.
        return State().PjtPath;
    }
    // What must not change when a command is refused or stops.
    struct Snapshot {
        // Raw images of both records, so a change in either family shows, also in the one the
        // current terminal type does not use.
        Bytes sx, wl;
        std::string type, name, path, caption;
        std::uint8_t modified, saved;
        std::int16_t hasFile;
        // Compares member by member. A field added here takes part in the tests of refused
        // commands without a change to them.
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() {
        const DesignerState& s = State();
        // The values must stand in the order in which Snapshot declares its members, since this is
        // aggregate initialisation. Swapping two of the same type, such as name and path, would
        // still compile.
        return {bytesOf(s.SX), bytesOf(s.W), s.TerminalType, s.PjtName, s.PjtPath, w().Caption(),
                s.PjtModified, s.PjtSaved, s.HasFile};
    }
    // back() on an empty list is undefined, so a caller first asserts that a message was shown.
    // The reference is good only until the message list changes.
    const forms::MessageBoxRequest& lastMessage() const { return services_.messages.back().request; }
};

// ---- saving and reopening ----------------------------------------------------------------------

TEST_F(FileCommands, NewProjectOfEachTypeSavedReopenedAndSavedAgainIsIdentical) {
    // The expected result for one terminal type. The file size also decides the extension used
    // below: 18942 bytes means crv, otherwise crw.
    struct Case {
        const char* type;
        const char* filter;
        std::size_t size;
        Bytes tag;
        int nodes;
    };
    // The two families end the 10-byte tag in the file differently: a blank for the crv types, a
    // NUL for the crw types. That is why the tags are given with a length.
    const Case cases[] = {
        {"Corvane S", "Loomcraft Program (*.crv)|*.crv;*.CRV", 18942, text("CrvS-1.12 ", 10), 33},
        {"Corvane R", "Loomcraft Program (*.crv)|*.crv;*.CRV", 18942, text("CrvX-1.12 ", 10), 33},
        {"Corvane S WLAN", "Loomcraft Program (*.crw)|*.crw;*.CRW", 4881, text("CrwS-1.12\0", 10), 14},
        {"Corvane R WLAN", "Loomcraft Program (*.crw)|*.crw;*.CRW", 4881, text("CrwX-1.12\0", 10), 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        settingsType(c.type);
        // The dialogs are counted from zero for each type, so the record left by the type before
        // must go first.
        services_.fileDialogs.clear();
        frmQuornwork& win = start();
        std::filesystem::create_directories(file(c.type));
        // A folder for each type lets them share the name Store1 without one save meeting the file
        // of another and asking to replace it.
        const auto p = file(c.type) / (std::string("Store1.") + (c.size == 18942 ? "crv" : "crw"));
        saveAs(p);
        ASSERT_EQ(services_.fileDialogs.size(), 1u);
        EXPECT_TRUE(services_.fileDialogs[0].save);
        EXPECT_EQ(services_.fileDialogs[0].filter, c.filter);
        EXPECT_EQ(services_.fileDialogs[0].fileName, "untitled");
        EXPECT_TRUE(services_.messages.empty()) << services_.messages[0].request.prompt;
        // These bytes are the reference for the round trip: after the reopen and second save the
        // file must equal them exactly.
        const Bytes first = readBytes(p);
        ASSERT_EQ(first.size(), c.size);
        EXPECT_EQ(prefix(first, 10), c.tag);
        EXPECT_EQ(State().PjtPath, p.string());
        EXPECT_EQ(State().PjtName, "Store1");
        EXPECT_EQ(State().PjtSaved, 1);
        EXPECT_EQ(State().HasFile, kTrue);
        EXPECT_EQ(win.Caption(), std::string("Store1(") + c.type + ") - Loomcraft");

        // Opened into a fresh project and saved again without a dialog.
        w().PjtInit();
        // PjtInit has just replaced the project, so what is checked from here on was read from the
        // file and is not left over from the save.
        open(p);
        EXPECT_EQ(State().TerminalType, c.type);
        EXPECT_EQ(win.TreeView1.NodeCount(), c.nodes);
        EXPECT_EQ(State().PjtModified, 0);
        // Raised by hand so that the 0 expected after the save is the work of that save; the open
        // had already cleared it.
        State().PjtModified = 1;
        win.menuSave.userChoose();
        // One dialog from Save As and one from Open. A third would mean that Save asked for a name
        // although the project has a path.
        EXPECT_EQ(services_.fileDialogs.size(), 2u);
        EXPECT_EQ(State().PjtModified, 0);
        EXPECT_EQ(readBytes(p), first);
        EXPECT_TRUE(services_.messages.empty());
    }
}

// Both marks are raised again before each of the two commands, so each command has to clear them
// itself.
TEST_F(FileCommands, OpenAndSaveClearThePromptMarks) {
    settingsType("Corvane S");
    start();
    const auto p = file("Marks.crv");
    State().PromptsImported = kTrue;
    State().PromptsEdited = true;
    saveAs(p);
    EXPECT_EQ(State().PromptsImported, kFalse);
    EXPECT_FALSE(State().PromptsEdited) << "a save keeps the user's prompts as the file's own";

    State().PromptsImported = kTrue;
    State().PromptsEdited = true;
    open(p);
    EXPECT_EQ(State().PromptsImported, kFalse);
    EXPECT_FALSE(State().PromptsEdited);
}

TEST_F(FileCommands, OpenDialogFilterAndFlags) {
    frmQuornwork& win = start();
    // The file need not exist, because the test looks at the request the dialog received and not
    // at the outcome of the open.
    open(file("nothing.crv"));  // the scripted dialog returns it; it does not exist
    ASSERT_EQ(services_.fileDialogs.size(), 1u);
    const forms::FileDialogRequest& r = services_.fileDialogs[0];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.fileName, "");
    // The request carries upper-case patterns beside the lower-case ones, so Shop.CRV is listed
    // too where file names are case-sensitive. The control itself keeps the text without them, as
    // checked at the end.
    EXPECT_EQ(r.filter,
              "Loomcraft Program (*.crv;*.crw)|*.crv;*.crw;*.CRV;*.CRW|Tessado2 Program (*.atx) |*.atx;*.ATX");
    EXPECT_EQ(r.flags & forms::CommonDialog::FileMustExist, forms::CommonDialog::FileMustExist);
    // The flag goes out with the request but is off on the control afterwards, so it does not stay
    // behind for a dialog that names a new file.
    EXPECT_EQ(win.cdQuornX.Flags & forms::CommonDialog::FileMustExist, 0);
    // The dialog keeps the text of the filter for the next use.
    EXPECT_EQ(win.cdQuornX.Filter, "Loomcraft Program (*.crv;*.crw)|*.crv;*.crw|Tessado2 Program (*.atx) |*.atx");
}

TEST_F(FileCommands, OpeningTheOtherFamilySwitchesTypeTreeAndMenus) {
    frmQuornwork& win = start();
    // Both files are made first, the crw before the crv, so the window is left with an S project
    // and the first open has to change family.
    const auto crw = newProjectFile(kTypeRWlan, "Field.crw");
    const auto crv = newProjectFile(kTypeS, "Shop.crv");

    w().PjtInit();  // a new S project
    open(crw);
    EXPECT_EQ(State().TerminalType, kTypeRWlan);
    EXPECT_TRUE(win.TerminalTypeW.Checked());
    // The four type entries behave as one choice: with the opened type checked, the other three
    // must be unchecked. The || makes the line fail if one of them is still on.
    EXPECT_FALSE(win.TerminalTypeS.Checked() || win.TerminalTypeX.Checked() || win.TerminalTypeSW.Checked());
    EXPECT_EQ(State().LineWidth, (std::array<std::int16_t, 2>{20, 15}));
    EXPECT_EQ(win.TreeView1.NodeCount(), 14);
    EXPECT_TRUE(win.menuRFDBMan.Visible());
    EXPECT_FALSE(win.menuLookup.Visible() || win.menuReceiveData.Visible());
    EXPECT_EQ(win.Caption(), "Field(Corvane R WLAN) - Loomcraft");
    // The length is given so that the closing NUL is part of the comparison; a view made from the
    // bare literal would stop at nine characters.
    EXPECT_EQ(State().W.Tag.raw(), std::string_view("CrwX-1.12\0", 10));
    EXPECT_FALSE(win.pb1.Visible());

    // Limits callsSinceMark to the second open, so the Init_tvPrompt call found below cannot come
    // from the start or from an earlier project.
    mark();
    open(crv);
    EXPECT_EQ(State().TerminalType, kTypeS);
    EXPECT_TRUE(win.TerminalTypeS.Checked());
    EXPECT_FALSE(win.TerminalTypeW.Checked());
    EXPECT_EQ(State().LineWidth, (std::array<std::int16_t, 2>{16, 12}));
    EXPECT_EQ(win.TreeView1.NodeCount(), 33);
    EXPECT_FALSE(win.menuRFDBMan.Visible());
    EXPECT_TRUE(win.menuLookup.Visible() && win.menuReceiveData.Visible());
    // In memory the tag ends in NUL after an open, while the saved crv file holds a blank in that
    // place.
    EXPECT_EQ(State().SX.Tag.raw(), std::string_view("CrvS-1.12\0", 10));
    EXPECT_EQ(State().PjtPath, crv.string());
    const auto after = callsSinceMark();
    EXPECT_NE(std::find(after.begin(), after.end(), "ucStartup.Init_tvPrompt"), after.end());
}

// An 18000-byte file is read over the defaults of a new project, so the last 942 of the 18942
// bytes keep their default values. The next save writes the full size with the current tag.
TEST_F(FileCommands, OlderVersionIsRetaggedAndAShortFileKeepsTheDefaults) {
    start();
    const auto p = newProjectFile(kTypeS, "Old.crv");
    const Bytes fresh = readBytes(p);
    Bytes old = prefix(fresh, 18000);
    std::memcpy(old.data(), "CrvS-1.05 ", 10);
    // Differs from the default at the very edge of the short file, which shows that reading goes
    // up to its last byte and stops there.
    old[17999] = 0x5A;  // the last byte the older file holds
    writeFile(p, old);

    w().PjtInit();
    open(p);
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_EQ(State().TerminalType, kTypeS);
    EXPECT_EQ(State().PjtTag, "CrvS-1.12");
    State().PjtModified = 1;
    w().menuSave.userChoose();
    Bytes want = fresh;
    // The expected file is the fresh one with a single byte changed. It covers the new tag, the
    // kept byte and the default tail in one comparison.
    want[17999] = 0x5A;
    EXPECT_EQ(readBytes(p), want);
}

// Used counts rebuilt by Open, and the tree's look that follows them.
TEST_F(FileCommands, UsedCountsAfterOpen) {
    frmQuornwork& win = start();
    DesignerState& s = State();
    s.SX.Form[3].Data_Type[0] = FdtText;
    s.SX.Form[3].Data_Type[5] = FdtTime;
    // Three ways to be empty: blanks, 21 NULs, and blanks up to a NUL. Menus 0 and 1 therefore
    // count 0, while menu 2 counts 2 for its items 4 and 9.
    s.SX.Menu[0].Item_Caption[0].set("   ");
    std::memset(s.SX.Menu[0].Item_Caption[1].bytes, 0, 21);
    s.SX.Menu[1].Item_Caption[0].set("  \0x");
    s.SX.Menu[2].Item_Caption[4].set("  Pick");
    s.SX.Menu[2].Item_Caption[9].set("Last");
    // A lookup table's used count is its own number of fields, so 3 is expected back as it stands.
    s.SX.Lookup[1].Number_of_Fields = 3;
    saveAs(file("Used.crv"));
    w().PjtInit();
    open(file("Used.crv"));
    EXPECT_EQ(s.FormUsed[3], 2);
    EXPECT_EQ(s.FormUsed[0], 0);
    EXPECT_EQ((std::array<int, 3>{s.MenuUsed[0], s.MenuUsed[1], s.MenuUsed[2]}), (std::array<int, 3>{0, 0, 2}));
    EXPECT_EQ((std::array<int, 3>{s.LookupUsed[0], s.LookupUsed[1], s.LookupUsed[2]}), (std::array<int, 3>{0, 3, 0}));
    // Node keys count from 1 and the arrays from 0: Form4 is Form[3], Menu1 is Menu[0] and Menu3
    // is Menu[2].
    EXPECT_TRUE(usedLook(win.TreeView1.Nodes("Form4")));
    EXPECT_TRUE(unusedLook(win.TreeView1.Nodes("Menu1")));
    EXPECT_TRUE(usedLook(win.TreeView1.Nodes("Menu3")));

    // Wireless: an item counts unless it is blanks only (NUL characters count as text).
    s.TerminalType = kTypeSWlan;
    w().PjtInit();
    // Eight items of blanks count as nothing. Item 2 is then filled with NULs and item 6 gets
    // text, which makes the count 2; in the other family the item of NULs would not have counted.
    for (int i = 0; i < 8; ++i) std::memset(s.W.Startup.Item_Caption[i].bytes, ' ', 21);
    std::memset(s.W.Startup.Item_Caption[2].bytes, 0, 21);
    std::memcpy(s.W.Startup.Item_Caption[6].bytes, "  Go", 4);
    s.W.Form[4].Data_Type[1] = WdtLookup;
    s.W.Lookup[2].Number_of_Fields = 5;
    saveAs(file("Used.crw"));
    w().PjtInit();
    open(file("Used.crw"));
    EXPECT_EQ(s.FormUsed[4], 1);
    // The one count of the start-up items is expected in each of the first five MenuUsed entries.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.MenuUsed[std::size_t(i)], 2) << i;
    EXPECT_EQ(s.LookupUsed[2], 5);
}

// ---- the wireless field fix-up on save -----------------------------------------------------------

TEST_F(FileCommands, WirelessFieldFixUpThroughASave) {
    // Five forms, each set up for one rule, go through a single save. The bytes of the file are
    // then checked together with the used counts in the state.
    settingsType(kTypeSWlan);
    start();
    DesignerState& s = State();
    auto& f0 = s.W.Form[0];  // unused form with a stale count
    // Must come out as 0, since the form has no lines. Its Max_Len value must survive, as an
    // unused form gets no other tidying.
    f0.Number_of_Fields = 5;
    f0.Max_Len[2] = 9;       // left as it is
    s.FormUsed[0] = 0;

    auto& f4 = s.W.Form[4];  // lines but a stale used flag: in use all the same
    s.FormUsed[4] = 0;
    // Prompt and Lookup lines hold no data, so there is no last data line to count to. The count
    // falls back to the last used line, index 2, and 3 is written.
    f4.Data_Type[0] = WdtPrompt;
    f4.Data_Type[2] = WdtLookup;
    f4.Lookup_Field[0] = 4;

    auto& f1 = s.W.Form[1];  // large font: only fields 1 to 4 kept
    s.FormUsed[1] = 4;
    f1.Font = 1;
    // Within the four fields that the large font keeps, the Boolean at index 3 is the last data
    // line, giving a count of 4. The types after it are there to be dropped.
    const std::uint8_t types1[8] = {WdtText, WdtPrompt, WdtInteger, WdtBoolean, WdtText, WdtText, WdtReal, WdtLetter};
    for (int k = 0; k < 8; ++k) {
        f1.Data_Type[k] = types1[k];
        f1.Lookup_Field[k] = 3;
        f1.Max_Len[k] = 9;
    }

    auto& f2 = s.W.Form[2];  // small font: count is the last data line, a Pause line included
    s.FormUsed[2] = 6;
    // Six of the eight lines are used, which is the used count, but the Pause line stands last at
    // index 7, so the count written is 8.
    const std::uint8_t types2[8] = {WdtNull, WdtText, WdtLetter, WdtBoolean, WdtLookup, WdtNull, WdtExtension, WdtPause};
    for (int k = 0; k < 8; ++k) {
        f2.Data_Type[k] = types2[k];
        f2.Max_Len[k] = 9;
    }

    auto& f3 = s.W.Form[3];  // a font byte past 1 from a file: read as the large font
    s.FormUsed[3] = 1;
    f3.Font = 2;
    f3.Data_Type[0] = WdtText;
    // The fifth field lies beyond the four that a large font keeps. It must vanish, leaving a
    // count of 1 for the line at index 0.
    f3.Data_Type[4] = WdtText;

    mark();
    saveAs(file("Fix.crw"));
    const Bytes b = readBytes(file("Fix.crw"));
    ASSERT_EQ(b.size(), 4881u);
    // Reads one byte of the saved file: the forms begin at byte 258 and take 567 bytes each, so
    // at(1, 565) is byte 258 + 567 + 565 = 1390. The int makes a failure print a number, not a
    // character.
    auto at = [&](int form, int off) { return int(b[std::size_t(258 + 567 * form + off)]); };
    EXPECT_EQ(at(0, 565), 0);
    EXPECT_EQ(at(0, 204 + 2), 9);
    EXPECT_EQ(at(4, 565), 3);  // no data line: the last used line
    EXPECT_EQ(at(4, 4 + 0), 0);
    // The stale 0 set before the save has been replaced by the real number of used lines, Prompt
    // and Lookup.
    EXPECT_EQ(s.FormUsed[4], 2);

    EXPECT_EQ(at(1, 565), 4);  // the Boolean line counts
    EXPECT_EQ(s.FormUsed[1], 4);
    EXPECT_EQ(at(1, 4 + 1), 0);  // the Prompt field's lookup link
    // The Text field beside it keeps its link of 3, so the link is cleared by field type and not
    // for the whole form.
    EXPECT_EQ(at(1, 4 + 0), 3);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(at(1, 204 + k), 9) << k;
    for (int k = 4; k < 8; ++k) {  // fields 5 to 8 back to their defaults
        EXPECT_EQ(at(1, 12 + k), 0) << k;
        EXPECT_EQ(at(1, 4 + k), 0) << k;
        EXPECT_EQ(at(1, 188 + k), 2) << k;
        EXPECT_EQ(at(1, 204 + k), 50) << k;
        EXPECT_EQ(at(1, 492 + k), 20) << k;
        EXPECT_EQ(at(1, 556 + k), 1) << k;
    }

    EXPECT_EQ(at(2, 565), 8);  // the Pause line
    EXPECT_EQ(s.FormUsed[2], 6);
    EXPECT_EQ(at(2, 204 + 0), 50);  // no data type: reset
    EXPECT_EQ(at(2, 204 + 5), 50);
    for (int k : {1, 2, 3, 4, 6, 7}) EXPECT_EQ(at(2, 204 + k), 9) << k;
    EXPECT_EQ(at(2, 12 + 7), WdtPause);

    EXPECT_EQ(at(3, 565), 1);
    EXPECT_EQ(at(3, 12 + 4), 0);
    EXPECT_EQ(s.FormUsed[3], 1);

    // The user menu is tidied before the write, the start-up page shown again after it.
    const auto calls = callsSinceMark();
    const auto tidy = std::find(calls.begin(), calls.end(), "ucWMenu.BeforeWrite");
    const auto bind = std::find(calls.begin(), calls.end(), "ucWStartup.BindValue");
    // Both calls must have been found before their order means anything: a missing bind would give
    // end(), and tidy < end() would then hold by itself.
    EXPECT_TRUE(tidy != calls.end() && bind != calls.end() && tidy < bind);
}

// ---- names, extensions, overwriting ----------------------------------------------------------

TEST_F(FileCommands, ProjectNameAndDefaultExtension) {
    struct Case {
        const char* chosen;
        const char* written;
        const char* name;
    };
    // Only the last extension comes off, so a.b.crv is named a.b, and an upper-case one is
    // recognised and not doubled. The name abcd is as long as ".crv", so cutting four characters
    // unchecked would leave nothing.
    const Case cases[] = {
        {"Store1.crv", "Store1.crv", "Store1"},
        {"Store1", "Store1.crv", "Store1"},
        {"a.b.crv", "a.b.crv", "a.b"},
        {"Shop.CRV", "Shop.CRV", "Shop"},
        {"abcd", "abcd.crv", "abcd"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        saveAs(file(c.chosen));
        EXPECT_TRUE(std::filesystem::exists(file(c.written)));
        EXPECT_EQ(State().PjtName, c.name);
        EXPECT_EQ(State().PjtPath, file(c.written).string());
    }
    EXPECT_EQ(services_.fileDialogs.back().defaultExt, "crv");
    w().PjtInit();
    // Opening must derive the project name by the same rule as saving, upper-case extension
    // included.
    open(file("Shop.CRV"));
    EXPECT_EQ(State().PjtName, "Shop");
}

TEST_F(FileCommands, SaveAsAsksBeforeReplacingAFile) {
    start();
    // Three bytes cannot be mistaken for a project of 18942, so the size alone tells whether the
    // file was replaced.
    const Bytes other = {1, 2, 3};
    writeFile(file("Taken.crv"), other);
    // No: the dialog comes again and another name is chosen; the old file stays.
    services_.answerFile(file("Taken").string());
    services_.answerMessage(forms::mb::No);
    services_.answerFile(file("Free.crv").string());
    w().menuSaveas.userChoose();
    ASSERT_EQ(services_.messages.size(), 1u);
    // The name was chosen without an extension, yet the question names Taken.crv. The extension is
    // therefore added before the check, or the existing file would be missed.
    EXPECT_NE(lastMessage().prompt.find(file("Taken.crv").string() + " already exists."), std::string::npos);
    EXPECT_EQ(services_.fileDialogs.size(), 2u);
    EXPECT_EQ(readBytes(file("Taken.crv")), other);
    EXPECT_EQ(State().PjtPath, file("Free.crv").string());
    // Yes replaces it.
    services_.answerMessage(forms::mb::Yes);
    saveAs(file("Taken.crv"));
    EXPECT_EQ(readBytes(file("Taken.crv")).size(), 18942u);
    EXPECT_EQ(State().PjtPath, file("Taken.crv").string());
}

// ---- the save question -------------------------------------------------------------------------

TEST_F(FileCommands, SaveQuestionOfANewProjectUsesTheFilterTheDialogHolds) {
    frmQuornwork& win = start();
    State().PjtModified = 1;
    services_.answerMessage(forms::mb::Yes);
    services_.answerFile(file("Kept").string());
    win.menuNew.userChoose();
    ASSERT_EQ(services_.messages.size(), 1u);
    const auto& box = services_.messages[0].request;
    EXPECT_EQ(box.prompt, "The project has changed.\r\nDo you want to save the changes?");
    EXPECT_EQ(box.title, "Loomcraft for Corvane Halverdun");
    EXPECT_EQ(box.buttons, forms::mb::YesNoCancel);
    EXPECT_EQ(box.icon, forms::mb::Exclamation);
    ASSERT_EQ(services_.fileDialogs.size(), 1u);
    // Differs from the Save As filter, which offers one family, and from the Open filter in its
    // last entry.
    EXPECT_EQ(services_.fileDialogs[0].filter,
              "Loomcraft Program (*.crv;*.crw)|*.crv;*.crw;*.CRV;*.CRW|Loomcraft Program (*.ATX)|*.ATX;*.atx");
    EXPECT_EQ(services_.fileDialogs[0].fileName, "untitled");
    EXPECT_EQ(readBytes(file("Kept.crv")).size(), 18942u);
    // New went on: a new untitled project without a path.
    EXPECT_EQ(State().PjtPath, "");
    EXPECT_EQ(State().PjtSaved, 0);
    EXPECT_EQ(State().PjtModified, 0);
}

// Yes to the save question and Cancel in the save dialog stops the command.
TEST_F(FileCommands, YesThenCancelStopsTheCommand) {
    struct Case {
        const char* name;
        std::function<void(frmQuornwork&)> run;
    };
    const Case cases[] = {
        {"New", [](frmQuornwork& w) { w.menuNew.userChoose(); }},
        {"Open", [](frmQuornwork& w) { w.menuOpen.userChoose(); }},
        {"toolbar Open", [](frmQuornwork& w) { w.Toolbar1.userClickButton(2); }},
        {"Exit", [](frmQuornwork& w) { w.menuExit.userChoose(); }},
        {"close box", [](frmQuornwork& w) { forms::test::close(w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the window of the case before, so start() gives each command a fresh one and
        // nothing carries over.
        window_.reset();
        services_.fileDialogs.clear();
        frmQuornwork& win = start();
        State().PjtModified = 1;
        // A name that a new project would not have, so a New that went on in spite of the Cancel
        // would show in the snapshot.
        State().PjtName = "orders";
        const Snapshot before = snapshot();
        services_.answerMessage(forms::mb::Yes);
        // No file name stands for Cancel in the dialog.
        services_.answerFile(std::nullopt);
        c.run(win);
        EXPECT_TRUE(win.Loaded());
        EXPECT_EQ(ended_, 0);
        EXPECT_EQ(services_.fileDialogs.size(), 1u);  // only the save dialog
        EXPECT_TRUE(snapshot() == before);
    }
}

// Yes, a file chosen, then Cancel in the open dialog: the old project stays, saved to that file.
TEST_F(FileCommands, SavedByTheQuestionThenOpenCancelled) {
    // The queued answers are used in turn: Yes to the question, Draft.crv for the save dialog,
    // Cancel for the open dialog.
    frmQuornwork& win = start();
    State().PjtModified = 1;
    services_.answerMessage(forms::mb::Yes);
    services_.answerFile(file("Draft.crv").string());
    services_.answerFile(std::nullopt);
    win.menuOpen.userChoose();
    EXPECT_EQ(State().PjtModified, 0);
    EXPECT_EQ(State().PjtPath, file("Draft.crv").string());
    EXPECT_EQ(win.Caption(), "Draft(Corvane S) - Loomcraft");
    // With the file removed, its return after Save proves that Save wrote to the remembered path.
    // The dialog count staying at 2 proves that it did not ask.
    std::filesystem::remove(file("Draft.crv"));
    win.menuSave.userChoose();
    EXPECT_EQ(services_.fileDialogs.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(file("Draft.crv")));
}

TEST_F(FileCommands, ReadOnlyFileAsksForAnotherFile) {
    frmQuornwork& win = start();
    saveAs(file("Locked.crv"));
    std::filesystem::permissions(file("Locked.crv"), std::filesystem::perms::owner_read);
    const Bytes locked = readBytes(file("Locked.crv"));
    // Changes the record so that a write to the locked file would alter its bytes and fail the
    // comparison below.
    State().SX.Menu[0].Font = 1;
    State().PjtModified = 1;
    // Cancel: nothing happens.
    services_.answerFile(std::nullopt);
    win.menuSave.userChoose();
    // The first dialog was the Save As at the start; the second comes from Save itself, which
    // offers the locked file's path as its suggestion.
    ASSERT_EQ(services_.fileDialogs.size(), 2u);
    EXPECT_EQ(services_.fileDialogs[1].fileName, file("Locked.crv").string());
    EXPECT_EQ(State().PjtModified, 1);
    // Another file: it becomes the project's; the next Save writes there without a dialog.
    services_.answerFile(file("Copy.crv").string());
    win.menuSave.userChoose();
    EXPECT_EQ(State().PjtPath, file("Copy.crv").string());
    EXPECT_EQ(State().PjtName, "Copy");
    EXPECT_EQ(readBytes(file("Locked.crv")), locked);
    std::filesystem::remove(file("Copy.crv"));
    win.menuSave.userChoose();
    // Save As, the cancelled dialog and the one answered with Copy.crv make three; the last Save
    // adds none.
    EXPECT_EQ(services_.fileDialogs.size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(file("Copy.crv")));
}

// ---- a save that fails -------------------------------------------------------------------------

using corvane::test::FileSizeLimit;

TEST_F(FileCommands, FailedSaveIsReportedAndChangesNothing) {
    struct Case {
        const char* name;
        // Prepares the folder or the file in its place, then returns the path to save to. It gets
        // the fixture because it needs file().
        std::function<std::filesystem::path(FileCommands&)> target;  // a path that cannot be written
        bool fullDisk;
    };
    const Case cases[] = {
        {"vanished folder", [](FileCommands& t) {
             std::filesystem::create_directories(t.file("gone"));
             return t.file("gone") / "P.crv";
         }, false},
        {"folder is a file", [](FileCommands& t) {
             writeFile(t.file("plain"), {1});
             return t.file("plain") / "P.crv";
         }, false},
        {"full disk", [](FileCommands& t) {
             std::filesystem::create_directories(t.file("disk"));
             return t.file("disk") / "Full.crv";
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        services_.messages.clear();
        frmQuornwork& win = start();
        // A project saved once, then changed.
        const std::filesystem::path p = c.target(*this);
        // Where the folder exists, a real save sets up the project. Where a plain file stands in
        // its place no save can succeed, so the state of a saved project is written by hand.
        if (std::filesystem::is_directory(p.parent_path())) {
            saveAs(p);
        } else {
            State().PjtSaved = 1;
            State().PjtPath = p.string();
            State().PjtName = "P";
        }
        // Must follow the save above, which needs the folder to succeed.
        if (c.name == std::string("vanished folder")) std::filesystem::remove_all(p.parent_path());
        const Bytes old = readBytes(p);
        State().SX.Menu[0].Font = 1;
        State().PjtModified = 1;
        // A successful save sets this to kTrue, so starting from kFalse shows whether a failed one
        // touches it.
        State().HasFile = kFalse;
        const Snapshot before = snapshot();
        {
            // The limit lives only inside this block: it is lifted before the checks run. An empty
            // optional leaves the other cases without one.
            std::optional<FileSizeLimit> limit;
            // Less than the 18942 bytes of a project, so the write starts and then fails partway,
            // as on a disk that fills up.
            if (c.fullDisk) limit.emplace(4096);
            services_.messages.clear();
            win.menuSave.userChoose();
        }
        ASSERT_EQ(services_.messages.size(), 1u);
        EXPECT_EQ(lastMessage().icon, forms::mb::Critical);
        EXPECT_NE(lastMessage().prompt.find(p.string()), std::string::npos) << lastMessage().prompt;
        EXPECT_NE(lastMessage().prompt.find(": "), std::string::npos);  // and the reason
        Snapshot after = snapshot();
        after.sx = before.sx;  // the preparation before the write may touch the record (tag, packing)
        EXPECT_TRUE(after == before);
        EXPECT_EQ(readBytes(p), old);  // the old file survives whole
        // Only the full-disk case still has its folder here. It must hold the project file and
        // nothing else, so no partly written file may remain.
        if (std::filesystem::is_directory(p.parent_path())) {
            for (const auto& e : std::filesystem::directory_iterator(p.parent_path())) {
                EXPECT_EQ(e.path(), p) << "left behind: " << e.path();
            }
        }
    }
}

// The save that the question asked for fails: New, Open and Exit stop.
TEST_F(FileCommands, FailedSaveStopsTheAskingCommand) {
    struct Case {
        const char* name;
        std::function<void(frmQuornwork&)> run;
    };
    const Case cases[] = {
        {"New", [](frmQuornwork& w) { w.menuNew.userChoose(); }},
        {"Open", [](frmQuornwork& w) { w.menuOpen.userChoose(); }},
        {"Exit", [](frmQuornwork& w) { w.menuExit.userChoose(); }},
        {"close box", [](frmQuornwork& w) { forms::test::close(w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        services_.fileDialogs.clear();
        services_.messages.clear();
        frmQuornwork& win = start();
        State().PjtSaved = 1;
        // The folder does not exist. As the project counts as saved and has a path, Yes goes
        // straight to the write, which fails without a dialog.
        State().PjtPath = (tmp_.path() / "gone" / "P.crv").string();
        State().PjtName = "P";
        State().PjtModified = 1;
        const Snapshot before = snapshot();
        services_.answerMessage(forms::mb::Yes);
        c.run(win);
        EXPECT_TRUE(win.Loaded());
        EXPECT_EQ(ended_, 0);
        // Neither a save dialog nor, in the Open case, the open dialog may appear, so the command
        // stopped at the failed save.
        EXPECT_TRUE(services_.fileDialogs.empty());
        ASSERT_EQ(services_.messages.size(), 2u);  // the question, then the failure
        Snapshot after = snapshot();
        after.sx = before.sx;
        EXPECT_TRUE(after == before);
    }
}

TEST_F(FileCommands, LookupTableTooLongForItsRecordIsNotSaved) {
    frmQuornwork& win = start();
    SXLookupRecord& t = State().SX.Lookup[0];
    t.Delimiter = ',';
    t.Number_of_Fields = 8;
    // Eight fields of 40 make 320 characters a line even before the delimiters, which is more than
    // the save accepts.
    for (auto& len : t.FieldLength) len = 40;
    services_.answerFile(file("Long.crv").string());
    win.menuSaveas.userChoose();
    ASSERT_EQ(services_.messages.size(), 1u);
    // The message counts tables from 1, so Lookup[0] is reported as table 1.
    EXPECT_NE(lastMessage().prompt.find("lookup table 1"), std::string::npos);
    // The table is checked before the file is created, so the refusal leaves no file under the
    // chosen name.
    EXPECT_FALSE(std::filesystem::exists(file("Long.crv")));
    EXPECT_EQ(State().PjtSaved, 0);
}

// ---- an open that cannot read the file ---------------------------------------------------------

TEST_F(FileCommands, OpenLeavesTheProjectWhenTheFileCannotBeTaken) {
    struct Case {
        const char* name;
        std::function<std::filesystem::path(FileCommands&)> make;
        const char* message;  // the prompt, or a part of it that names the reason
    };
    const Case cases[] = {
        {"a folder", [](FileCommands& t) {
             std::filesystem::create_directories(t.file("Folder.crv"));
             return t.file("Folder.crv");
         }, "not a file"},
        {"missing", [](FileCommands& t) { return t.file("Missing.crv"); }, "No such file"},
        {"shorter than its tag", [](FileCommands& t) {
             writeFile(t.file("Short.crv"), text("CrvS-1", 6));
             return t.file("Short.crv");
         }, "too short"},
        {"empty", [](FileCommands& t) {
             writeFile(t.file("Empty.crv"), {});
             return t.file("Empty.crv");
         }, "too short"},
        {"short template", [](FileCommands& t) {
             writeFile(t.file("Short.atx"), text("7xx-1", 5));
             return t.file("Short.atx");
         }, "too short"},
    };
    frmQuornwork& win = start();
    State().PjtName = "orders";
    // Marks the record so that a project reset to its defaults would differ from the snapshot.
    State().SX.Menu[4].Font = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services_.messages.clear();
        // Taken anew for each case, as one window and one project serve them all and must come
        // through each failure unchanged.
        const Snapshot before = snapshot();
        const auto p = c.make(*this);
        open(p);
        ASSERT_EQ(services_.messages.size(), 1u);
        EXPECT_NE(lastMessage().prompt.find(p.string()), std::string::npos) << lastMessage().prompt;
        EXPECT_NE(lastMessage().prompt.find(c.message), std::string::npos) << lastMessage().prompt;
        EXPECT_TRUE(services_.modalForms.empty());
        EXPECT_TRUE(snapshot() == before);
    }
    EXPECT_EQ(win.TreeView1.NodeCount(), 33);
}

TEST_F(FileCommands, ForeignFileIsRefused) {
    frmQuornwork& win = start();
    // At 31 bytes the file is longer than the 10-byte tag, so it is refused for its content and
    // not as too short.
    writeFile(file("notes.crv"), text("Hello there, this is no project", 31));
    State().PjtName = "orders";
    const Snapshot before = snapshot();
    open(file("notes.crv"));
    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_EQ(lastMessage().prompt, "Wrong Template formate!!");
    EXPECT_EQ(lastMessage().title, "Loomcraft");
    EXPECT_EQ(lastMessage().buttons, forms::mb::OKOnly);
    EXPECT_EQ(lastMessage().icon, 0);
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(win.TreeView1.NodeCount(), 33);
}

// Open, Save and Save As commit an edit left open on the page in front first.
TEST_F(FileCommands, RefusedOpenEditStopsTheCommand) {
    const std::pair<const char*, std::function<void(frmQuornwork&)>> cases[] = {
        {"Open", [](frmQuornwork& w) { w.menuOpen.userChoose(); }},
        {"Save", [](frmQuornwork& w) { w.menuSave.userChoose(); }},
        {"Save As", [](frmQuornwork& w) { w.menuSaveas.userChoose(); }},
        {"toolbar Save", [](frmQuornwork& w) { w.Toolbar1.userClickButton(3); }},
    };
    frmQuornwork& win = start();
    forms::test::clickNode(win.TreeView1, "Form2");
    standin(PageId::ucForm).commitResult = false;
    for (const auto& [name, run] : cases) {
        run(win);
        // The list is not cleared between commands, since it must stay empty throughout. The first
        // name reported is the command that went on, and later ones may only repeat its dialog.
        EXPECT_TRUE(services_.fileDialogs.empty()) << name;
    }
}

} // namespace
} // namespace designer::testing
