// The wireless start-up page beside a project tree: the prompt tree and lines, typed prompts, the
// time-out box and its arrows, the three lists, Import and Reset All, and the keyboard path out.
#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <optional>
#include <memory>

#include "designer/pages/tests/page_fixture.h"
#include "designer/pages/wireless/ucwstartup.h"
#include "designer/project/construction.h"
#include "designer/project/record_io.h"
#include "platform/core/codepage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypedNames.h"

namespace designer::wireless_tests {
namespace {

namespace ft = forms::test;
using namespace designer::pagetest;

// Runs the wireless start-up page over a project record in memory, with simulated clicks, keys and
// pastes, and checks the outcome mostly in the record's raw bytes. A test opens the page for a
// terminal type before it touches any control, acts on one, then compares the record, the flags in
// the shared state and what the controls show. Bytes written straight into the record reach the
// controls only by a new bind, which Rebind does. Dialog answers are queued in services before the
// click that asks for them.
std::string Nuls(std::size_t n) { return std::string(n, '\0'); }
std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// ".crw" offsets.
constexpr std::size_t kStartFrom = 12, kDelimiter = 236, kTimeOut = 237, kPrompts = 3696, kPromptsEnd = 4781,
                      kLanguage = 4785;

class WStartupPage : public PageFixture<ucWStartup, PageId::ucWStartup> {
protected:
    corvane::test::TempDir dir;
    // The prompt-width test switches the code page through a global setter, so it is set again
    // here, also after a failed assertion.
    ~WStartupPage() override { platform::codepage::setCurrent(""); }

    // A writable reference into the live record: a write here bypasses the page, so the controls
    // stay stale and PjtModified stays as it was until Rebind.
    std::uint8_t& Byte(std::size_t offset) { return reinterpret_cast<std::uint8_t*>(&s.W)[offset]; }
    std::string Bytes(std::size_t offset, std::size_t n) const {
        return {reinterpret_cast<const char*>(&s.W) + offset, n};
    }
    std::string Record() const { return Bytes(0, sizeof(WProjectRecord)); }
    // The flag is cleared after the bind, so a later check of PjtModified sees only what the next
    // action did.
    void Rebind() {
        page->BindValue();
        s.PjtModified = 0;
    }
    void Node(const std::string& key) { ft::clickNode(page->tvPrompt, key); }
    int VisibleLines() {
        int n = 0;
        for (int i = 0; i < ucWStartup::kPromptLines; ++i) n += page->txtPrompt(i).Visible() ? 1 : 0;
        return n;
    }
    // The temporary stream closes at the end of its statement, so the file is complete before its
    // path is used.
    std::string Language(const std::string& text) {
        const auto file = dir / "Test.lng";
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    // A wireless project file of `type` whose prompts are all `fill` bytes.
    std::string ProjectFile(const char* type, char fill) {
        ScopedState other;
        DesignerState& o = other.get();
        o.TerminalType = type;
        PjtInit(o, nullptr);
        auto record = std::make_unique<WProjectRecord>(o.W);
        record->Tag.set(type == std::string(kTypeRWlan) ? "CrwX-1.12" : "CrwS-1.12");
        std::memset(static_cast<void*>(&record->Prompts), fill, sizeof(WPromptsArea));
        record->Start_From = 1;
        const auto path = dir / (std::string("W") + fill + ".crw");
        EXPECT_TRUE(WriteProjectFile(path, *record).ok);
        return path.string();
    }

public:
    // Keys go to the window and land in the focused box, so the focus comes first. The tests count
    // on the typed text replacing the old line, not adding to it.
    void TypeInto(forms::TextBox& box, const std::string& text) {
        ft::focus(box);
        ft::type(Win(), text);
    }
    // The text arrives as one change. Typed key by key, 150 would pass through 1 and 15, which are
    // valid times of their own.
    void PasteInto(forms::TextBox& box, const std::string& text) {
        ft::focus(box);
        ft::paste(Win(), text);
    }
};

TEST_F(WStartupPage, ANewProjectShowsTheMainMenuAtTheTypesWidth) {
    struct Case {
        const char* type;
        const char* caption;
        std::string line0;
    };
    // The text has 13 characters and is padded to the type's width: 13 + 3 = 16 and 13 + 7 = 20.
    const Case cases[] = {
        {kTypeSWlan, "Main Menu (2 x 16)", "1.Run Program" + Blanks(3)},
        {kTypeRWlan, "Main Menu (2 x 20)", "1.Run Program" + Blanks(7)},
    };
    for (const Case& c : cases) {
        Open(c.type);
        EXPECT_EQ(page->Prmfra.Caption(), c.caption) << c.type;
        EXPECT_EQ(VisibleLines(), 2) << c.type;
        EXPECT_EQ(page->lblPrompt(0).Caption(), c.line0) << c.type;
        EXPECT_EQ(page->txtPrompt(0).Text(), c.line0) << c.type;
        EXPECT_EQ(page->txtPrompt(0).MaxBytes(), std::string(c.caption) == "Main Menu (2 x 16)" ? 16 : 20);
        EXPECT_EQ(s.PjtModified, 0);
    }
}

TEST_F(WStartupPage, TheTreeShowsEachGroupAndTheNodesWithoutLines) {
    Open(kTypeSWlan);
    // The 14 keys in the table below, plus Util and MainMenu.
    EXPECT_EQ(page->tvPrompt.NodeCount(), 16);
    struct Case {
        const char* key;
        int lines;
        const char* caption;
    };
    // A node with prompts has its line count and width in the caption; one without shows its bare
    // text. The doubled ampersand stands for one on screen, so the date item is 16 characters
    // long, the full width.
    const Case cases[] = {
        {"TCPIPSet", 8, "1.Net Settings (8 x 16)"},
        {"Backlight", 4, "2.Backlight (4 x 16)"},
        {"Battery", 3, "3.Battery Info (3 x 16)"},
        {"BaudRate", 5, "7.Transmit Speed (5 x 16)"},
        {"Connect", 3, "Connection (3 x 16)"},
        {"ErrorMsg", 6, "Error Messages (6 x 16)"},
        {"Misc_Con", 4, "Other (4 x 16)"},
        {"DownloadPort", 8, "6.Download Meth. (8 x 16)"},
        {"R", 0, "Prompt Items"},
        {"Misc", 0, "Miscellaneous"},
        {"Collect", 0, "1.Run Program"},
        {"ReaderTest", 0, "4.Reader Test"},
        {"DateTime", 0, "5.Set Date && Tim"},
        {"LoadProg", 0, "8.Get Program"},
    };
    for (const Case& c : cases) {
        Node(c.key);
        EXPECT_EQ(VisibleLines(), c.lines) << c.key;
        EXPECT_EQ(page->lblNoMsg.Visible(), c.lines == 0) << c.key;
        EXPECT_EQ(page->Prmfra.Caption(), c.caption) << c.key;
    }
    EXPECT_EQ(page->tvPrompt.Nodes("Util").Text(), "2.Utilities");
    Node("Util");
    EXPECT_EQ(page->Prmfra.Caption(), "2.Utilities (8 x 16)");
    EXPECT_EQ(page->lblPrompt(4).Caption(), "5.Set Date && Tim") << "the ampersand shows";
}

TEST_F(WStartupPage, UtilLabelsDoubleOnlyASingleAmpersand) {
    // The stored lines are 20 bytes wide. C & D has 5 characters and gets 15 blanks, and doubling
    // its ampersand makes the caption 21 long; A && B has 6, gets 14 and is left alone, so it
    // stays at 20.
    Open(kTypeRWlan, 0, Language("[XWPrompts]\nDefault Util Item0=A && B\nDefault Util Item1=C & D\n"));
    Node("Util");
    EXPECT_EQ(page->lblPrompt(0).Caption(), "A && B" + Blanks(14));
    EXPECT_EQ(page->lblPrompt(1).Caption(), "C && D" + Blanks(15));
    Node("MainMenu");
    EXPECT_EQ(page->tvPrompt.Nodes("R").Text(), "Prompt Items");
}

// One typed line: node and line pick the text box, offset is where its 21-byte field starts in the
// record, and stored is that whole field afterwards.
struct PromptCase {
    const char* name;
    const char* codePage;
    const char* type;
    const char* node;
    int line;
    const char* typed;
    std::size_t offset;
    std::string stored;
};

TEST_F(WStartupPage, TypedPromptsAreCutToTheWidthAndMarkTheProject) {
    // Nine characters take 18 bytes in code page 932, two more than the width of 16, so the ninth
    // is dropped whole and the eight in sjis8 fill the line.
    const std::string hiragana9 = "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88\xe3\x81\x8a\xe3\x81\x8b\xe3\x81\x8d"
                                  "\xe3\x81\x8f\xe3\x81\x91";
    const std::string sjis8 = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad";
    const PromptCase cases[] = {
        {"a short line", "cp1252", kTypeSWlan, "MainMenu", 0, "Go", kPrompts, "Go" + Blanks(14) + Nuls(5)},
        {"a long line", "cp1252", kTypeRWlan, "ErrorMsg", 1, "abcdefghijklmnopqrstuvwxyz", kPrompts + 26 * 21,
         "abcdefghijklmnopqrst" + Nuls(1)},
        {"a cleared line", "cp1252", kTypeSWlan, "DownloadPort", 0, "\b", kPrompts + 43 * 21, Nuls(21)},
        {"double-byte, cut whole", "cp932", kTypeSWlan, "Backlight", 2, hiragana9.c_str(), kPrompts + 12 * 21,
         sjis8 + Nuls(5)},
    };
    for (const PromptCase& c : cases) {
        platform::codepage::setCurrent(c.codePage);
        Open(c.type);
        Node(c.node);
        std::string before = Record();
        TypeInto(page->txtPrompt(c.line), c.typed);
        EXPECT_EQ(Bytes(c.offset, 21), c.stored) << c.name;
        // Only the one field is replaced in the earlier copy, so the comparison also fails if a
        // neighbouring field or another part of the record changed.
        before.replace(c.offset, 21, c.stored);
        EXPECT_EQ(Record(), before) << c.name;
        EXPECT_EQ(s.PjtModified, 1) << c.name;
        EXPECT_TRUE(s.PromptsEdited) << c.name;
    }
}

TEST_F(WStartupPage, ShowingNodesAndBindingStoreNothing) {
    Open(kTypeSWlan);
    // Longer than the 16 bytes the box takes, so a display that wrote its text back would shorten
    // the line and change the record.
    s.W.Prompts.MainMenu[0].set("a line longer than sixteen");
    Rebind();
    ft::focus(page->txtPrompt(0));
    const std::string before = Record();
    page->BindValue();
    page->RefreshtvPrompt();
    EXPECT_EQ(Record(), before);
    EXPECT_EQ(s.PjtModified, 0);
}

struct TimeCase {
    const char* typed;
    const char* shown;
    int stored;
    int modified;
};

TEST_F(WStartupPage, TheTimeOutBoxKeepsItsValueWithinOneTo99) {
    // From a start of 10: text below the range or not a number gives 1, halves go to the even
    // neighbour (2.5 to 2, 3.5 to 4) while the text stays, and 150 puts the old 10 back without
    // marking the project.
    const TimeCase cases[] = {
        {"0", "1", 1, 1},      {"", "1", 1, 1},       {"x", "1", 1, 1},     {"2.5", "2.5", 2, 1},
        {"3.5", "3.5", 4, 1}, {"25", "25", 25, 1},   {"150", "10", 10, 0}, {"10", "10", 10, 0},
    };
    for (const TimeCase& c : cases) {
        Open(kTypeSWlan);
        ASSERT_EQ(Byte(kTimeOut), 10);
        PasteInto(page->txtComTime, c.typed);
        if (std::string(c.typed).empty()) ft::pressKey(Win(), forms::key::Delete);
        EXPECT_EQ(page->txtComTime.Text(), c.shown) << c.typed;
        EXPECT_EQ(Byte(kTimeOut), c.stored) << c.typed;
        EXPECT_EQ(page->udComTime.Value(), c.stored) << c.typed;
        EXPECT_EQ(s.PjtModified, c.modified) << c.typed;
    }
}

TEST_F(WStartupPage, TheArrowsStepTheTimeOutAndStopAtBothEnds) {
    Open(kTypeSWlan);
    Byte(kTimeOut) = 1;
    Rebind();
    ft::clickDown(page->udComTime);
    EXPECT_EQ(page->udComTime.Value(), 1);
    EXPECT_EQ(Byte(kTimeOut), 1);
    EXPECT_EQ(page->focusName(), "udComTime");
    ft::clickUp(page->udComTime);
    EXPECT_EQ(Byte(kTimeOut), 2);
    EXPECT_EQ(page->txtComTime.Text(), "2");
    EXPECT_EQ(s.PjtModified, 1);

    Byte(kTimeOut) = 99;
    Rebind();
    ft::clickUp(page->udComTime);
    EXPECT_EQ(Byte(kTimeOut), 99);
    EXPECT_EQ(page->txtComTime.Text(), "99");
    EXPECT_EQ(s.PjtModified, 0);
}

TEST_F(WStartupPage, ListsStoreAChangedChoiceAndKeepBytesTheyCannotShow) {
    Open(kTypeSWlan);
    // The second language entry is stored as 16, not as its index; the other two lists store the
    // index itself.
    ft::choose(page->cmbLangOpt, 1);
    EXPECT_EQ(Byte(kLanguage), 16);
    EXPECT_EQ(s.PjtModified, 1);
    s.PjtModified = 0;
    ft::choose(page->cmbLangOpt, 1);
    EXPECT_EQ(s.PjtModified, 0) << "the stored entry again";
    ft::choose(page->cmbLangOpt, 0);
    EXPECT_EQ(Byte(kLanguage), 0);
    ft::choose(page->cmbDelimiter, 3);
    EXPECT_EQ(Byte(kDelimiter), 3);
    ft::choose(page->cmbStart, 1);
    EXPECT_EQ(Byte(kStartFrom), 1);

    Byte(kLanguage) = 16;
    Rebind();
    EXPECT_EQ(page->cmbLangOpt.ListIndex(), 1);
    EXPECT_EQ(page->cmbDelimiter.ListIndex(), 3);
    EXPECT_EQ(s.PjtModified, 0);

    // Values with no entry in their list: each list shows nothing chosen, and binding must not
    // replace the byte by one it could show.
    Byte(kStartFrom) = 2;
    Byte(kDelimiter) = 5;
    Byte(kLanguage) = 15;
    const std::string before = Record();
    Rebind();
    EXPECT_EQ(page->cmbStart.ListIndex(), -1);
    EXPECT_EQ(page->cmbDelimiter.ListIndex(), -1);
    EXPECT_EQ(page->cmbLangOpt.ListIndex(), -1);
    EXPECT_EQ(Record(), before);
}

TEST_F(WStartupPage, ImportTakesOnlyThePromptsOfAWirelessFile) {
    const std::string file = ProjectFile(kTypeRWlan, 'q');
    Open(kTypeSWlan);
    Node("Util");
    std::string expected = Record();
    // The area is 4781 - 3696 = 1085 bytes: 51 lines of 21 bytes, 1071, and the 14 reserved ones.
    expected.replace(kPrompts, kPromptsEnd - kPrompts, std::string(kPromptsEnd - kPrompts, 'q'));
    services.answerFile(file);
    ft::click(page->cmdImp);
    ASSERT_EQ(services.fileDialogs.size(), 1u);
    EXPECT_EQ(services.fileDialogs[0].filter, "Loomcraft Program (*.crw)|*.crw");
    EXPECT_NE(services.fileDialogs[0].flags & forms::CommonDialog::FileMustExist, 0);
    EXPECT_EQ(Record(), expected) << "the bytes as they are, the 14 reserved ones included";
    EXPECT_EQ(s.PromptsImported, kTrue);
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(page->txtPrompt(0).Text().substr(0, 3), "qqq") << "the shown node is redisplayed";
}

TEST_F(WStartupPage, ARefusedOrCancelledImportChangesNothing) {
    // The tag is a wireless one, but 9 + 3000 = 3009 bytes end before the prompts begin at 3696.
    const auto shortFile = dir / "short.crw";
    std::ofstream(shortFile, std::ios::binary) << "CrwS-1.12" << std::string(3000, 'z');
    const auto batch = dir / "batch.crv";
    std::ofstream(batch, std::ios::binary) << "CrvS-1.12" << std::string(19000, 'z');
    const std::optional<std::string> answers[] = {std::nullopt, shortFile.string(), batch.string(),
                                                  (dir / "missing.crw").string()};
    for (const auto& answer : answers) {
        Open(kTypeSWlan);
        const std::string before = Record();
        services.messages.clear();
        services.answerFile(answer);
        ft::click(page->cmdImp);
        EXPECT_EQ(Record(), before) << answer.value_or("Cancel");
        EXPECT_EQ(s.PromptsImported, kFalse);
        EXPECT_EQ(s.PjtModified, 0);
        if (answer) {
            ASSERT_EQ(services.messages.size(), 1u) << *answer;
            EXPECT_NE(services.messages[0].request.prompt.find(*answer), std::string::npos)
                << services.messages[0].request.prompt;
        } else {
            EXPECT_TRUE(services.messages.empty());
        }
    }
}

// A project file named beyond ASCII, in a session of each code page: its prompts are imported by
// its UTF-8 name, and a refused one is named in the message as typed.
TEST_F(WStartupPage, ImportFromATypedNameIsFoundByItsUtf8Name) {
    for (const auto& n : corvane::test::kTypedNames) {
        SCOPED_TRACE(n.codePage);
        corvane::test::ScopedCodePage pinned(n.codePage);
        const auto file = dir / (std::string("W-") + n.text + ".crw");
        std::filesystem::rename(ProjectFile(kTypeRWlan, 'q'), file);
        const auto refused = dir / (std::string("R-") + n.text + ".crw");
        std::ofstream(refused, std::ios::binary) << "CrwS-1.12" << std::string(3000, 'z');
        Open(kTypeSWlan);
        services.messages.clear();
        services.answerFile(file.string());
        ft::click(page->cmdImp);
        EXPECT_EQ(Bytes(kPrompts, 3), "qqq");
        EXPECT_TRUE(services.messages.empty());
        services.answerFile(refused.string());
        ft::click(page->cmdImp);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_NE(services.messages[0].request.prompt.find(refused.string()), std::string::npos)
            << services.messages[0].request.prompt;
    }
}

TEST_F(WStartupPage, ResetAllBringsBackTheLastSaveOrTheDefaults) {
    Open(kTypeSWlan);
    // Taken from a new project before any edit; with no file behind the project, Reset All must
    // come back to these bytes.
    const std::string defaults = Bytes(kPrompts, kPromptsEnd - kPrompts);
    TypeInto(page->txtPrompt(0), "Mine");
    s.PromptsImported = kTrue;
    s.PjtModified = 0;
    ft::click(page->cmdReset);
    EXPECT_EQ(Bytes(kPrompts, kPromptsEnd - kPrompts), defaults);
    EXPECT_EQ(s.PromptsImported, kFalse);
    EXPECT_FALSE(s.PromptsEdited);
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(page->txtPrompt(0).Text(), "1.Run Program" + Blanks(3));

    // As after an open: the backup comes back, even after several edits.
    s.HasFile = kTrue;
    s.W.Prompts.MainMenu[1].fit("Saved", 16);
    // With HasFile set, Reset All takes this copy and no longer the defaults. Two edits follow, as
    // a backup renewed by an edit would bring back the wrong text.
    s.WPromptsBackup = s.W.Prompts;
    Rebind();
    TypeInto(page->txtPrompt(1), "one");
    TypeInto(page->txtPrompt(0), "two");
    ft::click(page->cmdReset);
    EXPECT_EQ(std::memcmp(&s.W.Prompts, &s.WPromptsBackup, sizeof(WPromptsArea)), 0);
}

TEST_F(WStartupPage, TheButtonsActOnlyForTheUsersClickAndTabLeavesForTheTree) {
    Open(kTypeSWlan);
    const std::string before = Record();
    // press runs the button without a user's click, and then neither the file dialog nor the reset
    // may start.
    page->cmdImp.press();
    page->cmdReset.press();
    EXPECT_TRUE(services.fileDialogs.empty());
    EXPECT_EQ(Record(), before);

    Node("Battery");
    // Battery has three lines, so from the second one Tab reaches the third, skips the hidden
    // boxes and goes on to Reset All, then leaves the page for the project tree.
    ft::focus(page->txtPrompt(1));
    ft::tab(Win());
    EXPECT_EQ(Focused(), &page->txtPrompt(2));
    ft::tab(Win());
    EXPECT_EQ(Focused(), &page->cmdReset);
    ft::tab(Win());
    EXPECT_EQ(Focused(), &host->TreeView1);
}

TEST_F(WStartupPage, TheLanguageBindingRenewsOnlyUntouchedPrompts) {
    const std::string lng = Language("[SWPrompts]\nDefault MainMenu Item0=1.Start\n");
    Open(kTypeSWlan);
    s.LangFile = lng;
    page->Bind_Language();
    EXPECT_EQ(Bytes(kPrompts, 21), "1.Start" + Blanks(9) + Nuls(5));
    EXPECT_EQ(page->tvPrompt.Nodes("Collect").Text(), "1.Start");

    // Each of these alone keeps the prompts from being renewed: a file behind the project, an
    // import, a typed line. They run after Open in the loop, so they act on the newly opened page.
    const std::function<void()> touches[] = {[&] { s.HasFile = kTrue; }, [&] { s.PromptsImported = kTrue; },
                                             [&] { TypeInto(page->txtPrompt(0), "Mine"); }};
    for (const auto& touch : touches) {
        Open(kTypeSWlan);
        touch();
        const std::string before = Bytes(kPrompts, 21);
        s.LangFile = lng;
        page->Bind_Language();
        EXPECT_EQ(Bytes(kPrompts, 21), before);
    }

    // A batch type: nothing of the wireless record changes.
    Open(kTypeS);
    const std::string before = Record();
    page->Bind_WStartup();
    EXPECT_EQ(Record(), before);
}

} // namespace
} // namespace designer::wireless_tests
