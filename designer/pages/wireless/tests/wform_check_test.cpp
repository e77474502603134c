// The check of the wireless forms before a hand-over, on the record alone: resets, prompts, the
// incomplete lines with their messages, byte 565, the used counts and the redisplay of the form
// shown.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "designer/pages/wireless/wform_check.h"
#include "designer/project/construction.h"
#include "designer/project/defaults_w.h"
#include "platform/forms/test.h"
#include "tests/peers/template_acceptance.h"
#include "tests/support/TempDir.h"

namespace designer {
namespace {

// Tests CheckWForms without the main window, on forms written straight into the record. The
// fixture starts a new project and gives it a tree with the form nodes and a host that notes node
// clicks; Line and Table fill the record, then the check runs and its changes are read back from
// the record, FormUsed, PjtModified and the messages. Forms and lines count from 0 in the code and
// from 1 in the messages. A refused line stops the check, so the forms before it are tidied and
// those after it are not.
struct RecordingHost : PageHost {
    std::vector<std::string> clicked;
    void TreeView1_NodeClick(forms::Node* node) override { clicked.push_back(node ? node->Key() : ""); }
    Page& HostedPage(PageId) override { throw std::logic_error("not hosted"); }
    StartupPage* Startup() override { return nullptr; }
    WStartupPage* WStartup() override { return nullptr; }
};

// The window's tree as far as the check looks at it: forms at positions 7-11.
struct Tree : forms::Form {
    forms::TreeView& TreeView1 = add<forms::TreeView>("TreeView1", {0, 0, 2500, 6000});
    Tree() {
        // The order matters: six keys come before Form1, which puts the five forms at positions 7
        // to 11.
        const char* keys[] = {"R", "St", "B", "M", "L", "F", "Form1", "Form2", "Form3", "Form4", "Form5",
                              "Lookup1", "Lookup2", "Lookup3"};
        for (const char* k : keys) TreeView1.AddRoot(k, k);
    }
};

using FormBytes = std::vector<std::uint8_t>;

class FormCheck : public ::testing::Test {
public:
    forms::test::ScriptedServices services;
    ScopedState scoped;
    DesignerState& s = scoped.get();
    RecordingHost host;
    Tree tree;

    FormCheck() {
        s.TerminalType = kTypeSWlan;
        PjtInit(s, nullptr);
        // PjtInit runs after the type is set, and the flag is cleared after that, so a test sees
        // only the check's own mark.
        s.PjtModified = 0;
        s.PjtTree = &tree.TreeView1;
    }
    WFormRecord& F(int i) { return s.W.Form[i]; }
    FormBytes Bytes(int i) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&F(i));
        return FormBytes(p, p + sizeof(WFormRecord));
    }
    // Line l of form i: a data type, a prompt, a lookup code.
    void Line(int i, int l, int type, const std::string& prompt = "P", int lookup = 1) {
        F(i).Data_Type[l] = std::uint8_t(type);
        F(i).Prompt[l].set(prompt);
        F(i).Lookup_Field[l] = std::uint8_t(lookup);
        // Kept in step with the lines after each call; a test that writes Data_Type itself has to
        // set FormUsed too.
        s.FormUsed[std::size_t(i)] = std::uint8_t(F(i).usedFields());
    }
    void Table(int t, int fields) {
        s.W.Lookup[t].Number_of_Fields = std::uint8_t(fields);
        for (int f = 0; f < fields; ++f) {
            s.W.Lookup[t].FieldLength[f] = 4;
            s.W.Lookup[t].FieldName[f].set("F" + std::to_string(f + 1));
        }
    }
    std::string Message() { return services.messages.empty() ? "" : services.messages.back().request.prompt; }
    // The text is compared whole, so it has to match the program's message to the letter, line
    // break included.
    std::string Message(int form, int line) {
        return "Form" + std::to_string(form) + " was setted incompletely at Line" + std::to_string(line) +
               ".\r\nDownload Program or DataLoomcraft can't open.";
    }
};

TEST_F(FormCheck, NewProjectPasses) {
    // A count with no lines behind it is put back to 0, yet that alone does not mark the project
    // as changed.
    for (int i = 0; i < 5; ++i) F(i).Number_of_Fields = 3;
    EXPECT_TRUE(CheckWForms(s, &host));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(F(i).Number_of_Fields, 0) << i;
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(FormCheck, ResetsLinesTheTerminalWillNotUse) {
    // Large font: lines 5-8 reset even with data; small font with a Null line between.
    F(0).Font = 1;
    for (int l = 0; l < 8; ++l) Line(0, l, WdtText, "Line", 0);
    F(0).Max_Len[6] = 9;
    F(1).Font = 5; // any non-zero font byte is large
    Line(1, 0, WdtText, "A", 0);
    Line(1, 5, WdtInteger, "B", 0);
    Line(2, 0, WdtText, "A", 0);
    F(2).Max_Len[1] = 7; // a Null line with a stray byte
    Line(2, 2, WdtInteger, "C", 0);
    ASSERT_TRUE(CheckWForms(s, &host)) << Message();
    for (int l = 4; l < 8; ++l) {
        EXPECT_EQ(F(0).Data_Type[l], 0) << l;
        EXPECT_EQ(F(0).Max_Len[l], 50) << l;
        EXPECT_EQ(F(0).FieldProperties.AutoEnter[l], 1) << l;
    }
    EXPECT_EQ(F(0).Number_of_Fields, 4);
    EXPECT_EQ(s.FormUsed[0], 4);
    EXPECT_EQ(F(1).Number_of_Fields, 1);
    EXPECT_EQ(F(1).Data_Type[5], 0);
    EXPECT_EQ(s.FormUsed[1], 1);
    EXPECT_EQ(F(2).Max_Len[1], 50);
    EXPECT_EQ(F(2).Number_of_Fields, 3);
    EXPECT_EQ(s.PjtModified, 1);
}

TEST_F(FormCheck, PromptsAreTrimmedAndPromptLinesLoseTheirLink) {
    Line(0, 0, WdtText, "   Qty  ", 0);
    Line(0, 1, WdtPrompt, "  Hello", 5);
    F(0).Prompt[2].fit("  x", 21); // blanks to the field's end
    F(0).Data_Type[2] = WdtExtension;
    s.FormUsed[0] = 3;
    ASSERT_TRUE(CheckWForms(s, &host)) << Message();
    // The 21 bytes shift left by the number of leading blanks, and as many blanks fill the end.
    // Here 3 blanks, Qty, 2 blanks and 13 NULs become Qty, 2 blanks, 13 NULs and 3 blanks; the
    // blanks after the text stay.
    std::string expected = "Qty  " + std::string(13, '\0') + "   ";
    EXPECT_EQ(std::string(F(0).Prompt[0].raw()), expected);
    EXPECT_EQ(std::string(F(0).Prompt[1].raw()), "Hello" + std::string(14, '\0') + "  ");
    // The field's last NUL is no blank: it moves up with the text.
    EXPECT_EQ(std::string(F(0).Prompt[2].raw()), "x" + std::string(17, ' ') + '\0' + "  ");
    EXPECT_EQ(F(0).Lookup_Field[1], 0);
}

TEST_F(FormCheck, IncompleteLines) {
    struct Case {
        const char* what;
        std::function<void(FormCheck&)> make; // form 1 (index 0) and its table
        bool passes;
        int line; // failing line, 1-8
    };
    // Lookup codes 1 to 8 name a field of the table, and the variants add to it: minus is 8 more,
    // so 10 is field 2, and plus is 16 more, so 24 is field 8. That leaves 30 with no field. The
    // field must also lie within the table's count, here 2. Extension lines may have no prompt,
    // and Lookup lines may lack a code.
    const Case cases[] = {
        {"Text with an empty prompt", [](FormCheck& t) { t.Line(0, 0, WdtText, "A", 0); t.Line(0, 2, WdtText, "", 0); }, false, 3},
        {"Extension with an empty prompt", [](FormCheck& t) { t.Line(0, 0, WdtText, "A", 0); t.Line(0, 2, WdtExtension, "", 0); }, true, 0},
        {"prompt of blanks", [](FormCheck& t) { t.Line(0, 0, WdtInteger, "   ", 0); }, false, 1},
        {"prompt starting with a NUL after blanks",
         [](FormCheck& t) { t.Line(0, 0, WdtInteger, "", 0); t.F(0).Prompt[0].bytes[0] = ' '; t.F(0).Prompt[0].bytes[2] = 'x'; }, false, 1},
        {"table: Text line without a field", [](FormCheck& t) { t.Table(0, 2); t.F(0).Lookup = 0; t.Line(0, 0, WdtText, "A", 0); }, false, 1},
        {"table: Lookup line without a field", [](FormCheck& t) { t.Table(0, 2); t.F(0).Lookup = 0; t.Line(0, 0, WdtText, "A", 1); t.Line(0, 1, WdtLookup, "B", 0); }, true, 0},
        {"table: code 30", [](FormCheck& t) { t.Table(0, 2); t.F(0).Lookup = 0; t.Line(0, 0, WdtText, "A", 30); }, false, 1},
        {"table: field beyond the count", [](FormCheck& t) { t.Table(1, 2); t.F(0).Lookup = 1; t.Line(0, 0, WdtText, "A", 2); t.Line(0, 1, WdtReal, "B", 3); }, false, 2},
        {"table: minus variant of field 2", [](FormCheck& t) { t.Table(1, 2); t.F(0).Lookup = 1; t.Line(0, 0, WdtInteger, "A", 10); }, true, 0},
        {"table: plus variant of field 8 on 2 fields", [](FormCheck& t) { t.Table(1, 2); t.F(0).Lookup = 1; t.Line(0, 0, WdtInteger, "A", 24); }, false, 1},
        {"table without fields", [](FormCheck& t) { t.F(0).Lookup = 2; t.Line(0, 1, WdtPrompt, "A", 0); t.Line(0, 3, WdtText, "B", 1); }, false, 2},
        {"no table: no field needed", [](FormCheck& t) { t.Line(0, 0, WdtText, "A", 0); }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PjtInit(s, nullptr);
        services.messages.clear();
        c.make(*this);
        EXPECT_EQ(CheckWForms(s, &host), c.passes);
        if (c.passes) {
            EXPECT_TRUE(services.messages.empty()) << Message();
        } else {
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(Message(), Message(1, c.line));
            EXPECT_EQ(services.messages.back().request.icon, forms::mb::Critical);
            EXPECT_EQ(services.messages.back().request.buttons, forms::mb::OKOnly);
        }
    }
}

TEST_F(FormCheck, ARefusalLeavesLaterFormsAsTheyWere) {
    Line(0, 0, WdtText, "A", 0);
    Line(0, 3, WdtInteger, "B", 0); // lines 2 and 3 Null: reset
    F(0).Max_Len[1] = 9;
    Line(1, 0, WdtText, "A", 0);
    Line(1, 1, WdtText, "", 0); // fails
    Line(1, 2, WdtPause, "C", 0);
    F(1).Max_Len[5] = 9; // after the failing line: not reset
    for (int i = 2; i < 5; ++i) {
        Line(i, 0, WdtText, "  untouched", 0);
        F(i).Font = 1;
        Line(i, 6, WdtText, "x", 0);
        F(i).Number_of_Fields = 5;
    }
    std::vector<FormBytes> later;
    for (int i = 2; i < 5; ++i) later.push_back(Bytes(i));
    EXPECT_FALSE(CheckWForms(s, &host));
    EXPECT_EQ(Message(), Message(2, 2));
    EXPECT_EQ(F(0).Max_Len[1], 50) << "form 1 tidied";
    EXPECT_EQ(F(0).Number_of_Fields, 4);
    EXPECT_EQ(F(1).Max_Len[5], 9);
    EXPECT_EQ(F(1).Number_of_Fields, 3) << "the rule over the lines as they stand: the Pause line";
    for (int i = 2; i < 5; ++i) EXPECT_EQ(Bytes(i), later[std::size_t(i - 2)]) << "form " << i + 1;
}

TEST_F(FormCheck, UsedLineCountFollowsTheRule) {
    struct Case {
        std::vector<int> types;
        int expected;
    };
    // The count is the place of the last line that is neither Prompt nor Extension. Prompt, Lookup
    // gives 2, as the Prompt before it is included; Text, Prompt, Extension gives 1. FormUsed goes
    // up to the last line of whichever type, 3 in that case.
    const Case cases[] = {
        {{WdtText, WdtLookup, WdtPause}, 3},
        {{WdtText, WdtBoolean}, 2},
        {{WdtPrompt, WdtLookup}, 2},
        {{WdtText, WdtPrompt, WdtExtension}, 1},
    };
    for (const Case& c : cases) {
        PjtInit(s, nullptr);
        for (std::size_t l = 0; l < c.types.size(); ++l) Line(0, int(l), c.types[l], "P", 0);
        s.FormUsed[0] = 0; // a stale used count: the lines decide
        ASSERT_TRUE(CheckWForms(s, &host)) << Message();
        EXPECT_EQ(F(0).Number_of_Fields, c.expected);
        EXPECT_EQ(s.FormUsed[0], c.types.size());
    }
}

TEST_F(FormCheck, RedisplaysTheShownFormOnlyWhenItsLinesWereReset) {
    Line(1, 1, WdtText, "A", 0); // line 1 Null: reset
    tree.TreeView1.setSelectedItem(&tree.TreeView1.Nodes(std::string("Form2")));
    ASSERT_TRUE(CheckWForms(s, &host));
    EXPECT_EQ(host.clicked, std::vector<std::string>{"Form2"});

    host.clicked.clear();
    tree.TreeView1.setSelectedItem(&tree.TreeView1.Nodes(std::string("Form1")));
    ASSERT_TRUE(CheckWForms(s, &host));
    EXPECT_TRUE(host.clicked.empty()) << "another form's node";

    host.clicked.clear();
    // Above, a Form1 with no line in use gave no click; one used line is enough to have the Null
    // lines after it reset and the form shown again.
    Line(0, 0, WdtText, "A", 0); // nothing to reset in form 1... but lines 2-8 are Null
    ASSERT_TRUE(CheckWForms(s, &host));
    EXPECT_EQ(host.clicked, std::vector<std::string>{"Form1"});
}

TEST_F(FormCheck, MessageTakesItsLineMarkInExactCase) {
    corvane::test::TempDir dir;
    const auto lng = dir / "Texts.lng";
    // In small letters vbcrlf stays plain text, since the line mark is known only in its exact
    // case. The message joins the name and form number, F1, the word at, the line text and number,
    // L1, a full stop and the last text.
    std::ofstream(lng) << "[WForm]\nDefault Form Name=F\nProperty Set Error1=at\nMSHFlexGrid Line=L\n"
                          "Property Set Error2=- one vbcrlf two\n";
    // The language is set after PjtInit, so the check has to read the texts when it runs.
    s.LangFile = lng.string();
    Line(0, 0, WdtText, "", 0);
    EXPECT_FALSE(CheckWForms(s, &host));
    EXPECT_EQ(Message(), "F1 at L1.- one vbcrlf two");
}

} // namespace
} // namespace designer
