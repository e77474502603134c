// The check of the wireless forms through the main window, run by the form page's BeforeWrite. A save and the check agree on byte 565 and the used counts; what the
// check passes, the database manager takes; a refusal starts nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "designer/pages/wireless/tests/hosted_wireless.h"
#include "designer/pages/wireless/ucwlookup.h"
#include "designer/pages/wireless/ucwform.h"
#include "platform/forms/test.h"
#include "tests/peers/template_acceptance.h"
#include "tests/support/Files.h"

namespace designer::wireless_tests {
namespace {

class HostedFormCheck : public HostedWirelessPage<ucWLookup, PageId::ucWLookup> {
protected:
    // Held as a member so that the scoped factory stays alive through the whole test body,
    // including the second window that StartWithPrograms opens.
    std::unique_ptr<ScopedPageFactory> menu = Standin(PageId::ucWMenu);

    std::filesystem::path Records() { return tmp / "record"; }
    void StartWithPrograms() {
        win.reset();
        InstallStandInProgram(tmp / "program", Records(), "DataLoomcraft");
        Start(kTypeSWlan);
    }
    // Counts line ends, so a last line without a newline would not be counted. The number is
    // cumulative over a test: a start is seen as a rise, not as a flag.
    int Runs() {
        const std::string text = corvane::test::readText(Records() / "DataLoomcraft.runs");
        return int(std::count(text.begin(), text.end(), '\n'));
    }
    // Forms are blocks of 567 bytes from offset 258: form 1 (index 0) starts at 258, form 2 at
    // 825. A file too short for the offset makes substr throw.
    std::string FormBlock(const std::string& file, int i) { return file.substr(258 + 567 * std::size_t(i), 567); }
    std::string RecordBytes() { return std::string(reinterpret_cast<const char*>(&s.W), sizeof s.W); }
};

struct LineSpec {
    int type;
    std::string prompt;
    int lookup;
};
struct FormSpec {
    const char* what;
    int font;
    int table; // 0-2, 3 none
    std::vector<LineSpec> lines;
};

// Writes straight into the record, past the page's handlers. Lines beyond f.lines keep what they
// held, as do lengths and input types, so a test can set those separately.
void Put(DesignerState& s, int i, const FormSpec& f) {
    WFormRecord& r = s.W.Form[i];
    r.Font = std::uint8_t(f.font);
    r.Lookup = std::uint8_t(f.table);
    for (std::size_t l = 0; l < f.lines.size(); ++l) {
        r.Data_Type[l] = std::uint8_t(f.lines[l].type);
        r.Prompt[l].set(f.lines[l].prompt);
        r.Lookup_Field[l] = std::uint8_t(f.lines[l].lookup);
    }
    // The page keeps this count up to date as types change; a direct write has to recompute it.
    s.FormUsed[std::size_t(i)] = std::uint8_t(r.usedFields());
}

TEST_F(HostedFormCheck, SaveAndCheckAgreeAndTheManagerTakesWhatPasses) {
    // The cases vary the type of the last line, the font and the table. In the fifth, code 17 sits
    // on a Text line, whose list on the form page ends at 8; font byte 5 lies outside the two
    // option values.
    const FormSpec forms[] = {
        {"Text, Lookup, Pause with a table", 0, 0, {{WdtText, "A", 1}, {WdtLookup, "B", 0}, {WdtPause, "C", 0}}},
        {"ending in a Boolean line", 0, 0, {{WdtInteger, "A", 2}, {WdtPrompt, "P", 3}, {WdtBoolean, "B", 9}}},
        {"Prompt and Extension only, no table", 0, 3, {{WdtPrompt, "P", 0}, {WdtExtension, "", 0}}},
        {"large font with data only in lines 5-8", 1, 3,
         {{WdtNull, "", 0}, {WdtNull, "", 0}, {WdtNull, "", 0}, {WdtNull, "", 0}, {WdtText, "A", 0}, {WdtPause, "B", 0}}},
        {"large font, a Null line between", 1, 0, {{WdtText, "A", 17}, {WdtNull, "", 0}, {WdtReal, "B", 1}, {WdtText, "C", 2}, {WdtText, "D", 1}}},
        {"font byte 5", 5, 3, {{WdtText, "A", 0}, {WdtText, "B", 0}, {WdtText, "C", 0}, {WdtText, "D", 0}, {WdtText, "E", 0}}},
        {"unused", 0, 0, {}},
        {"a Lookup line last, no table", 0, 3, {{WdtText, "A", 0}, {WdtLookup, "B", 0}}},
    };
    for (const FormSpec& f : forms) {
        SCOPED_TRACE(f.what);
        StartWithPrograms();
        s.W.Lookup[0].Number_of_Fields = 3;
        for (int k = 0; k < 3; ++k) {
            s.W.Lookup[0].FieldLength[k] = 5;
            s.W.Lookup[0].FieldName[k].set("K" + std::to_string(k));
        }
        // Form 1 a plain form, so that the manager always has one; the case in form 2.
        Put(s, 0, {"", 0, 3, {{WdtText, "Key", 0}}});
        Put(s, 1, f);

        const auto saved = tmp / "Saved.crw";
        // The answer must be queued before the menu is chosen, because the save asks for its file
        // name within userChoose.
        services.answerFile(saved.string());
        ft::focus(win->TreeView1);
        win->menuSaveas.userChoose();
        const std::string file = corvane::test::readText(saved);
        // An assertion rather than an expectation, since fixed offsets into the file are read
        // below.
        ASSERT_EQ(file.size(), kWRecordSize);
        const auto usedAfterSave = s.FormUsed;

        ASSERT_TRUE(Validate()) << LastMessage();
        const std::string checked = RecordBytes();
        // Offset 1390: byte 565 of form 2, which starts at 825. The cast keeps a byte above 127
        // from comparing as negative.
        EXPECT_EQ(static_cast<unsigned char>(file[258 + 567 + 565]), s.W.Form[1].Number_of_Fields)
            << "the save and the check write one count";
        EXPECT_EQ(s.W.Form[1].Number_of_Fields, FormLastLineRule(s.W.Form[1]));
        EXPECT_EQ(s.FormUsed, usedAfterSave);
        EXPECT_EQ(s.FormUsed[1], s.W.Form[1].usedFields());
        // A form whose lines were all reset is no longer in use.
        EXPECT_EQ(peers::FormResult(FormBlock(checked, 1)), s.W.Form[1].usedFields() == 0 ? 0 : 1);
        // The file was written before the check ran, so this judges what the save wrote and not
        // the record as the check left it.
        const peers::TemplateVerdict v = peers::CheckTemplate(file);
        EXPECT_TRUE(v.accepted) << v.reason;
    }
}

TEST_F(HostedFormCheck, ThroughTheDatabaseManagerCommand) {
    StartWithPrograms();
    // Form 1 passes after a reset; form 2 has a Text line without a prompt.
    Put(s, 0, {"", 0, 3, {{WdtText, "A", 0}, {WdtNull, "", 0}, {WdtText, "  B", 0}}});
    // A marker on the Null line: finding 50 there later proves that the line was reset.
    s.W.Form[0].Max_Len[1] = 9;
    Put(s, 1, {"", 0, 3, {{WdtText, "", 0}}});
    services.messages.clear();
    win->menuRFDBMan.userChoose();
    EXPECT_EQ(LastMessage(), "Form2 was setted incompletely at Line1.\r\nDownload Program or DataLoomcraft can't open.");
    EXPECT_EQ(Runs(), 0) << "a refused project starts nothing";
    EXPECT_EQ(s.W.Form[0].Max_Len[1], 50) << "form 1 tidied before the refusal";

    // Mended, the project goes over as a copy holding the tidied forms.
    s.W.Form[1].Prompt[0].set("Qty");
    services.messages.clear();
    win->menuRFDBMan.userChoose();
    EXPECT_TRUE(services.messages.empty()) << LastMessage();
    ASSERT_EQ(Runs(), 1);
    const std::string copy = corvane::test::readText(Records() / "DataLoomcraft.copy");
    ASSERT_EQ(copy.size(), kWRecordSize);
    EXPECT_EQ(copy.substr(258, 2 * 567), RecordBytes().substr(258, 2 * 567));
    // The lines are Text, Null, Text, and the count is 3: it reaches to the last line in use and
    // does not leave out the Null line between.
    EXPECT_EQ(static_cast<unsigned char>(copy[258 + 565]), 3);
    EXPECT_EQ(copy.substr(258 + 20 + 42, 21), "B" + std::string(18, '\0') + "  ");
    EXPECT_TRUE(peers::CheckTemplate(copy).accepted) << peers::CheckTemplate(copy).reason;
}

TEST_F(HostedFormCheck, RedisplaysTheSelectedFormNode) {
    StartWithPrograms();
    Put(s, 2, {"", 0, 3, {{WdtNull, "", 0}, {WdtText, "A", 0}}});
    ChooseNode("Form3");
    StandinCalls().clear();
    ucWForm& page = dynamic_cast<ucWForm&>(win->page(PageId::ucWForm));
    page.Form_Index = 0; // the window's click sets it again
    ASSERT_TRUE(Validate());
    EXPECT_EQ(page.Form_Index, 2) << "the window showed the form's node again";
    page.Form_Index = 0;
    ChooseNode("Form1");
    // Neither form 1 (index 0) nor form 3 (index 2), so a redisplay of either would show as a
    // change.
    page.Form_Index = 4;
    s.W.Form[2].Data_Type[0] = WdtNull;
    // Gives form 3 a Null line with a changed length, so there is a line to tidy although its node
    // is no longer selected.
    s.W.Form[2].Max_Len[0] = 9;
    ASSERT_TRUE(Validate());
    EXPECT_EQ(page.Form_Index, 4) << "another node selected: no redisplay";
}

} // namespace
} // namespace designer::wireless_tests
