// The prompt tree and the prompt editor: node captions from the defaults and the language file,
// the lookup-download node, which lines each node shows at which width, and what typing stores.
#include <filesystem>
#include <fstream>
#include <vector>

#include "designer/project/text.h"
#include "designer/pages/startup/tests/startup_page_fixture.h"
#include "tests/support/TempDir.h"

namespace designer::startuppage_tests {
namespace {

namespace cp = platform::codepage;

// Helpers for tests of the tree: a language file written on the spot, a lookup table's field count
// set the way the tree learns of it, and a node's direct children in order.
class PromptTreeTest : public StartupPageTest {
protected:
    corvane::test::TempDir dir;

    std::string Language(const std::string& text) {
        const auto file = dir / "Test.lng";
        // Binary mode keeps the line ends as the test wrote them. The file name is fixed, so a
        // second call within a test overwrites the first file.
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    void Fields(int table, int count) {
        s.SX.Lookup[table].Number_of_Fields = static_cast<std::uint8_t>(count);
        // Changing the count alone does not touch the tree; this call adds or removes the
        // LoadLookup node to match the counts of the tables.
        page->SetLookupPromt();
    }
    std::vector<std::string> Children(const std::string& key) {
        std::vector<std::string> keys;
        for (const forms::Node* n : page->tvPrompt.Nodes(key).children()) keys.push_back(n->Key());
        return keys;
    }
};

TEST_F(PromptTreeTest, TheTreeHasItsNodesInOrderAndShowsMainMenuFirst) {
    Open(kTypeS);
    // LoadLookup is not among the 31, since a new project has no lookup fields; it would be the
    // thirty-second.
    EXPECT_EQ(page->tvPrompt.NodeCount(), 31);
    EXPECT_EQ(page->tvPrompt.roots().size(), 1u);
    EXPECT_EQ(Children("R"), (std::vector<std::string>{"MainMenu", "Misc"}));
    EXPECT_EQ(Children("Util"), (std::vector<std::string>{"TransFile", "BroData", "DelData", "RTest", "Settings"}));
    EXPECT_EQ(Children("Settings"), (std::vector<std::string>{"ViewSet", "UpPort", "DlPort", "BRate", "Backlight",
                                                              "DataDel", "EntOpt", "SetDate"}));
    EXPECT_EQ(Children("Misc"), (std::vector<std::string>{"SetPhoneNo", "ModemCon", "Connecting", "Confirm",
                                                          "SysFault", "SetPWD", "Misc_Con"}));
    EXPECT_EQ(page->tvPrompt.SelectedItem()->Key(), "MainMenu");
    EXPECT_EQ(page->Prmfra.Caption(), "Main Menu (2 x 16)");
}

TEST_F(PromptTreeTest, CaptionsFollowTheDefaultsOfTypeAndFont) {
    struct Case {
        const char* key;
        const char *s, *x;
    };
    const Case cases[] = {
        {"Collect", "1.Run Prog.", "1.Run Program"},
        {"Util", "2.Utilities", "2.Utilities"},
        {"TransFile", "1.Transfer Files", "1.Transfer Files"},
        {"LoadPro", "1 Get Program", "1.Get Program"},
        {"Upload", "2 Send Data", "2.Send Data"},
        {"LoadLookup", "3 Get Lookup", "3.Get Lookup"},
        {"BroData", "2.Browse Records", "2.Browse Records"},
        {"DelData", "3.Clear Records", "3.Clear Records"},
        {"RTest", "4.Reader Test", "4.Reader Test"},
        {"Settings", "5.Settings", "5.Settings"},
        {"ViewSet", "1.View Settings", "1.View Settings"},
        {"UpPort", "2.Upload Method", "2.Upload Method"},
        {"DlPort", "3.Download Metho", "3.Download Method"},
        {"BRate", "4.Transmit speed", "4.Transmit speed"},
        {"Backlight", "5.Backlight", "5.Backlight"},
        {"DataDel", "6.Data Deletion", "6.Data Deletion"},
        {"EntOpt", "7.Record Prompts", "7.Record Prompts"},
        {"SetDate", "8.Set Date/Time", "8.Set Date/Time"},
    };
    for (const char* type : {kTypeS, kTypeR}) {
        Open(type);
        // One field in a table makes the LoadLookup node exist, so that its caption can be checked
        // with the others.
        Fields(0, 1);
        // The comparison of `type` with kTypeS is one of addresses, not of characters. It holds
        // because the loop takes its values from these same two constants.
        for (const Case& c : cases) EXPECT_EQ(NodeText(c.key), type == kTypeS ? c.s : c.x) << type << " " << c.key;
    }

    // The large font on the S terminal.
    Open(kTypeS);
    // The project has no file, so the switch loads the large-font defaults, which have shorter
    // texts, and the captions follow them.
    ft::click(page->chkfont);
    EXPECT_EQ(NodeText("SetDate"), "8.Set Time");
    EXPECT_EQ(NodeText("TransFile"), "1.Trans File");
}

TEST_F(PromptTreeTest, TheLanguageFileRenamesTheRootAndAnEmptyDefaultGivesAnEmptyCaption) {
    Open(kTypeS);
    EXPECT_EQ(NodeText("R"), "Prompt Items");
    // The key for the first transfer prompt is present but empty. That is taken as an empty text
    // and does not fall back to "1.Transfer Files", unlike a key that is absent.
    Open(kTypeS, 0, Language("[Startup]\nTreeView Root=Texts & more\n[SPrompts]\nDefault small Util Item1=\n"));
    EXPECT_EQ(NodeText("R"), "Texts & more");
    EXPECT_EQ(NodeText("TransFile"), "");
    Node("R");
    EXPECT_EQ(page->Prmfra.Caption(), "Texts && more") << "a single ampersand is shown, not an access key";
}

TEST_F(PromptTreeTest, TheLookupNodeFollowsTheFieldCountsAndIsNeverDoubled) {
    Open(kTypeS);
    EXPECT_FALSE(HasNode("LoadLookup"));
    Fields(1, 3);
    EXPECT_EQ(Children("TransFile"), (std::vector<std::string>{"LoadPro", "Upload", "LoadLookup"}));
    EXPECT_EQ(NodeText("LoadLookup"), "3 Get Lookup");
    page->SetLookupPromt();
    Fields(0, 2);
    // Two tables have fields now and the node was asked for three times, but TransFile still has
    // LoadPro, Upload and one LoadLookup.
    EXPECT_EQ(Children("TransFile").size(), 3u) << "one node however often it is asked";
    // The table at index 0 still has its two fields, so the node has to stay; it goes only when
    // that count drops to 0 as well.
    Fields(1, 0);
    EXPECT_TRUE(HasNode("LoadLookup")) << "table 1 still has fields";
    Fields(0, 0);
    EXPECT_FALSE(HasNode("LoadLookup"));
    EXPECT_EQ(s.PjtModified, 0);
}

TEST_F(PromptTreeTest, TheTransferLinesAreShownAgainOnlyWhileTheirNodeIsSelected) {
    Open(kTypeS);
    Node("TransFile");
    EXPECT_EQ(VisibleLines(), 2);
    Fields(2, 1);
    EXPECT_EQ(VisibleLines(), 3);
    EXPECT_EQ(page->Prmfra.Caption(), "1.Transfer Files (3 x 16)");
    // The third line of this menu is element 7 of Util, not element 2. The record holds it in the
    // code page, so it is converted to UTF-8 before the comparison with the box.
    EXPECT_EQ(page->txtPrompt(2).Text(), cp::toUtf8(s.SX.Prompts.Util[7].text()));
    Fields(2, 0);
    EXPECT_EQ(VisibleLines(), 2);

    Node("Settings");
    // The count changes while Settings is shown. Its eight lines must stay and the selection must
    // not jump to the transfer menu, although the tree gains a node.
    Fields(2, 1);
    EXPECT_EQ(VisibleLines(), 8);
    EXPECT_EQ(page->tvPrompt.SelectedItem()->Key(), "Settings");
}

TEST_F(PromptTreeTest, RemovingTheSelectedLookupNodeShowsTheTransferMenu) {
    Open(kTypeS);
    Fields(0, 4);
    Node("LoadLookup");
    // Seven lines are shown here against two for the menu that takes over, so five boxes have to
    // be hidden again.
    EXPECT_EQ(VisibleLines(), 7);
    Fields(0, 0);
    // Removing the selected node could leave nothing selected; the ASSERT stops the test before
    // the null pointer is used.
    ASSERT_NE(page->tvPrompt.SelectedItem(), nullptr);
    EXPECT_EQ(page->tvPrompt.SelectedItem()->Key(), "TransFile");
    EXPECT_EQ(VisibleLines(), 2);
    EXPECT_FALSE(page->txtPrompt(6).Visible()) << "no box is left for a line the node does not have";
    EXPECT_EQ(page->Prmfra.Caption(), "1.Transfer Files (2 x 16)");
}

TEST_F(PromptTreeTest, SetTransPromptShowsThePortLinesAgain) {
    Open(kTypeS);
    for (const char* key : {"UpPort", "DlPort"}) {
        Node(key);
        // A reference, so that the text goes straight into the record as if another page had set
        // it; a copy would leave the project unchanged. The two elements are the last lines that
        // these nodes show in the small S font, 4 of five and 5 of six.
        FixStr<21>& line = std::string(key) == "UpPort" ? s.SX.Prompts.UpldPort[4] : s.SX.Prompts.DwldPort[5];
        line.fit("3. Bluetooth SPP", 16);
        page->SetTransPrompt();
        EXPECT_EQ(page->txtPrompt(std::string(key) == "UpPort" ? 4 : 5).Text(), "3. Bluetooth SPP") << key;
    }
    // The counterexample: BRate is not one of the two port nodes, so its box keeps the old text
    // although the record has changed underneath.
    Node("BRate");
    const std::string shown = page->txtPrompt(0).Text();
    s.SX.Prompts.BaudRate[0].fit("changed", 16);
    page->SetTransPrompt();
    EXPECT_EQ(page->txtPrompt(0).Text(), shown) << "another node is not shown again";
}

// ---- the editor ------------------------------------------------------------------------------

struct NodeCase {
    const char* type;
    bool large;
    const char* node;
    // The number of prompt boxes the node shows; 0 stands for a node without prompts, where the
    // page shows its "No Prompts" label instead.
    int lines;
    // The caption ends with lines x width when the node has lines, and is the bare node name when
    // it has none.
    const char* caption;
};

TEST_F(PromptTreeTest, EachNodeShowsItsLinesAtItsWidth) {
    // The width depends on the type, the font and the node. On the S it is 16 or 15 in the small
    // font and 12 in the large one; on the X it is 20 or 15 in the small font and 15 in the large
    // one. The number of lines can change with them too: UpPort has five on a small S, four on a
    // large S and six on an X.
    const NodeCase cases[] = {
        {kTypeS, false, "SaveRec", 5, "Save Record (5 x 15)"},
        {kTypeS, true, "SaveRec", 5, "Save Record (5 x 12)"},
        {kTypeR, false, "SaveRec", 5, "Save Record (5 x 15)"},
        {kTypeR, true, "SaveRec", 5, "Save Record (5 x 15)"},
        {kTypeR, false, "MainMenu", 2, "Main Menu (2 x 20)"},
        {kTypeR, true, "MainMenu", 2, "Main Menu (2 x 15)"},
        {kTypeS, false, "UpPort", 5, "2.Upload Method (5 x 16)"},
        {kTypeS, true, "UpPort", 4, "2.Upload (4 x 12)"},
        {kTypeR, false, "UpPort", 6, "2.Upload Method (6 x 20)"},
        {kTypeR, true, "UpPort", 6, "2.Upload (6 x 15)"},
        {kTypeS, false, "DlPort", 6, "3.Download Metho (6 x 16)"},
        {kTypeS, true, "DlPort", 4, "3.Download (4 x 12)"},
        {kTypeR, true, "DlPort", 4, "3.Download (4 x 15)"},
        {kTypeS, false, "EntOpt", 6, "7.Record Prompts (6 x 16)"},
        {kTypeS, true, "EntOpt", 4, "7.RecordProm (4 x 12)"},
        {kTypeS, false, "SetPhoneNo", 3, "Set Phone Number (3 x 15)"},
        {kTypeS, true, "SetPhoneNo", 2, "Set Phone Number (2 x 12)"},
        {kTypeS, false, "ErrorMsg", 6, "Error Messages (6 x 16)"},
        {kTypeS, false, "Upload", 5, "2 Send Data (5 x 16)"},
        {kTypeS, false, "Util", 5, "2.Utilities (5 x 16)"},
        {kTypeS, false, "Settings", 8, "5.Settings (8 x 16)"},
        {kTypeS, false, "BRate", 5, "4.Transmit speed (5 x 16)"},
        {kTypeS, false, "Backlight", 4, "5.Backlight (4 x 16)"},
        {kTypeS, false, "DataDel", 4, "6.Data Deletion (4 x 16)"},
        {kTypeS, false, "AutoDelMsg", 3, "Auto Delete Data (3 x 15)"},
        {kTypeS, false, "ViewSet", 8, "1.View Settings (8 x 16)"},
        {kTypeS, false, "DelData", 4, "3.Clear Records (4 x 16)"},
        {kTypeS, false, "DelRec", 5, "Delete Record (5 x 16)"},
        {kTypeS, false, "Misc", 8, "Miscellaneous (8 x 15)"},
        {kTypeS, false, "ModemCon", 3, "Modem Connection (3 x 15)"},
        {kTypeS, false, "Connecting", 3, "Connecting (3 x 15)"},
        {kTypeS, false, "Confirm", 3, "Confirm (3 x 16)"},
        {kTypeS, false, "SysFault", 3, "System Fault (3 x 15)"},
        {kTypeS, false, "SetPWD", 2, "Set Password (2 x 15)"},
        {kTypeS, false, "Misc_Con", 3, "Other (3 x 16)"},
        {kTypeS, false, "R", 0, "Prompt Items"},
        {kTypeS, false, "Collect", 0, "1.Run Prog."},
        {kTypeS, false, "LoadPro", 0, "1 Get Program"},
        {kTypeS, false, "BroData", 0, "2.Browse Records"},
        {kTypeS, false, "RTest", 0, "4.Reader Test"},
        {kTypeS, false, "SetDate", 0, "8.Set Date/Time"},
    };
    for (const NodeCase& c : cases) {
        Open(c.type);
        // A new project starts in the small font, so one click gives the large one. It comes
        // before the node is selected, and the node's name in the caption is then the large-font
        // text.
        if (c.large) ft::click(page->chkfont);
        Node(c.node);
        const std::string name = std::string(c.type) + (c.large ? " large " : " small ") + c.node;
        EXPECT_EQ(VisibleLines(), c.lines) << name;
        EXPECT_EQ(page->Prmfra.Caption(), c.caption) << name;
        EXPECT_EQ(page->lblNoMsg.Visible(), c.lines == 0) << name;
        for (int i = 0; i < c.lines; ++i) EXPECT_TRUE(page->lblPrompt(i).Visible()) << name << " label " << i;
    }
}

TEST_F(PromptTreeTest, LabelsShowTheDefaultsAndBoxesTheProjectLines) {
    Open(kTypeS);
    // The first line of this node is element 1 of the Settings prompts. The eighth is not stored
    // with them but is the first of the extended lines in the start-up part of the record.
    s.SX.Prompts.Settings[1].set("Mine");
    s.SX.Startup.ExtendedSettingLines[0].set("8.Clock");
    Rebind();
    Node("Settings");
    // The label keeps the default although the project has its own text; the 15 characters are
    // padded with one blank to the width of 16.
    EXPECT_EQ(page->lblPrompt(0).Caption(), "1.View Settings" + Blanks(1));
    EXPECT_EQ(page->txtPrompt(0).Text(), "Mine");
    EXPECT_EQ(page->lblPrompt(7).Caption(), "8.Set Date/Time" + Blanks(1)) << "the extended default, fitted";
    EXPECT_EQ(page->txtPrompt(7).Text(), "8.Clock");
}

// Typing into line `line` of `node`, and the field it lands in.
struct TypeCase {
    const char* name;
    const char* codePage;
    const char* type;
    bool large;
    const char* node;
    int line;
    const char* typed;
    // Where the field lies in the record and how many bytes it takes, which is more than the width
    // shown: 21 bytes for a width of 16 or 20, for example.
    std::size_t offset, length;
    // A std::string because the stored bytes contain NULs, at which a plain C string would end.
    std::string stored;
    const char* shown;
};

TEST_F(PromptTreeTest, TypedLinesAreCutToTheWidthAndStoredIntoTheirField) {
    // Three UTF-8 bytes for each character, 27 in all. These strings are declared ahead of the
    // table because its rows keep pointers into them.
    const std::string dbc9 = "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88\xe3\x81\x8a\xe3\x81\x8b\xe3\x81\x8d"
                             "\xe3\x81\x8f\xe3\x81\x91"; // nine hiragana
    const std::string dbc8 = dbc9.substr(0, 24), dbc7 = dbc9.substr(0, 21);
    // The first eight characters in cp932, two bytes each, which is exactly the width of 16.
    const std::string sjis8 = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad";
    // A typed text is cut to the width, padded with blanks up to it and followed by NULs to the
    // end of the field. "Go" thus becomes two characters, 14 blanks and five NULs, while the box
    // goes on showing "Go". A cleared line gets no blanks and is stored as NULs throughout. A
    // double-byte character is not split: at width 15 seven of them take 14 bytes and one blank
    // fills the last place.
    const TypeCase cases[] = {
        {"21-character line, small S", "cp1252", kTypeS, false, "MainMenu", 1, "12345678901234567890", 16051 + 21, 21,
         "1234567890123456" + Nuls(5), "1234567890123456"},
        {"a short text gets blanks", "cp1252", kTypeS, false, "MainMenu", 0, "Go", 16051, 21, "Go" + Blanks(14) + Nuls(5),
         "Go"},
        {"error message line 2", "cp1252", kTypeS, false, "ErrorMsg", 1, "Too short", 18210, 21,
         "Too short" + Blanks(7) + Nuls(5), "Too short"},
        {"16-character line, small S", "cp1252", kTypeS, false, "SaveRec", 0, "Saved and stored!", 17828, 16,
         "Saved and store" + Nuls(1), "Saved and store"},
        {"large font S", "cp1252", kTypeS, true, "Misc", 7, "Time is out!!", 18315 + 7 * 16, 16,
         "Time is out!" + Nuls(4), "Time is out!"},
        {"X small", "cp1252", kTypeR, false, "Misc_Con", 2, "Esc cancels the choice", 18443 + 42, 21,
         "Esc cancels the choi" + Nuls(1), "Esc cancels the choi"},
        {"transfer line 3", "cp1252", kTypeS, false, "TransFile", 1, "2 Send", 16114 + 6 * 21, 21,
         "2 Send" + Blanks(10) + Nuls(5), "2 Send"},
        {"settings line 1 is element 1", "cp1252", kTypeS, false, "Settings", 0, "1.View", 16640 + 21, 21,
         "1.View" + Blanks(10) + Nuls(5), "1.View"},
        {"settings line 8 is the first extended line", "cp1252", kTypeS, false, "Settings", 7, "8.Clock", kExtended, 21,
         "8.Clock" + Blanks(9) + Nuls(5), "8.Clock"},
        {"a cleared line", "cp1252", kTypeS, false, "Confirm", 0, "\b", 16366, 21, Nuls(21), ""},
        {"double-byte cut whole, width 16", "cp932", kTypeS, false, "MainMenu", 0, dbc9.c_str(), 16051, 21,
         sjis8 + Nuls(5), dbc8.c_str()},
        {"double-byte cut whole, width 15", "cp932", kTypeS, false, "SaveRec", 0, dbc9.c_str(), 17828, 16,
         sjis8.substr(0, 14) + " " + Nuls(1), dbc7.c_str()},
    };
    for (const TypeCase& c : cases) {
        // Set before Open so that binding, typing and cutting use the same code page; it decides
        // how many bytes a character takes.
        platform::codepage::setCurrent(c.codePage);
        Open(c.type);
        if (c.large) ft::click(page->chkfont);
        Node(c.node);
        // The click on the font switch marks the project, so the mark is cleared to leave only
        // what typing does.
        s.PjtModified = 0;
        std::string before = Record();
        TypeInto(page->txtPrompt(c.line), c.typed);
        EXPECT_EQ(Bytes(c.offset, c.length), c.stored) << c.name;
        EXPECT_EQ(page->txtPrompt(c.line).Text(), c.shown) << c.name;
        // The expected record is the old one with this single field replaced, so a write to a
        // neighbouring line or to an unrelated byte fails the comparison below.
        before.replace(c.offset, c.length, c.stored);
        EXPECT_EQ(Record(), before) << c.name << ": nothing else changes";
        EXPECT_EQ(s.PjtModified, 1) << c.name;
        EXPECT_TRUE(s.PromptsEdited) << c.name;
    }
}

TEST_F(PromptTreeTest, ShowingANodeStoresNothing) {
    Open(kTypeS);
    // The text is longer than the 16 characters of this node. If showing the line stored it again,
    // it would come back cut or padded and the record would differ.
    s.SX.Prompts.ErrMsg[2].set("a line far too long for it");
    s.PjtModified = 0;
    const std::string before = Record();
    Node("ErrorMsg");
    // Selecting the node fills the prompt boxes while the tree is the recorded focus, so the page
    // can tell this from typing.
    EXPECT_EQ(page->focusName(), "tvPrompt");
    EXPECT_EQ(Record(), before);

    // Also when a prompt box had the focus last and the page is bound again.
    ft::focus(page->txtPrompt(0));
    page->BindValue();
    page->SetTransPrompt();
    EXPECT_EQ(Record(), before);
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_FALSE(s.PromptsEdited);
}

TEST_F(PromptTreeTest, TabRunsDownTheShownLinesToResetAllAndOnToTheTree) {
    Open(kTypeS);
    // Confirm shows three lines, so after the third box Tab must pass over the hidden ones and go
    // to the Reset All button.
    Node("Confirm");
    ft::focus(page->txtPrompt(0));
    ft::tab(Win());
    EXPECT_EQ(Focused(), &page->txtPrompt(1));
    ft::tab(Win());
    EXPECT_EQ(Focused(), &page->txtPrompt(2));
    ft::tab(Win());
    EXPECT_EQ(Focused(), &page->cmdReset);
    ft::tab(Win());
    // This is the project tree of the host beside the page, not the page's own prompt tree: after
    // the last control the focus leaves the page.
    EXPECT_EQ(Focused(), &host->TreeView1);
}

} // namespace
} // namespace designer::startuppage_tests
