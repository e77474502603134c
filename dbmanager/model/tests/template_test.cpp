/*
 * Exercises OpenATF, which reads a template file into the model behind M(), by building the file's
 * bytes in memory, changing a few of them and opening the result. The fixture writes the bytes to
 * app.crw in the user folder; OpenATF gives back the path when it accepts the file and an empty
 * string when it refuses. Refusals are told apart by the message caught in ui->messages, where
 * texts appear as ids such as T129. Loops that count messages clear them before each open, so that
 * a count of one belongs to the current case. The last test opens a file written by the designer's
 * own code instead of hand-made bytes.
 */
#include "dbmanager/model/template_reader.h"

#include "dbmanager/core/tests/DbmFixture.h"
#include "dbmanager/model/model.h"
#include "dbmanager/model/settings.h"
#include "dbmanager/model/tests/TemplateBytes.h"

#include <cstring>
#include <vector>

namespace dbm {
namespace {

using test::TemplateBytes;

class Template : public test::DbmTest {
protected:
    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
        ResetModel();
    }
    // Writes at most `size` bytes of the template, so a smaller size gives a truncated file; a
    // size beyond the buffer is held to the buffer's length. Each call overwrites the same
    // app.crw.
    std::string open(const TemplateBytes& t, std::size_t size = 3696) {
        const auto path = userDir / "app.crw";
        test::writeFile(path, std::string_view(reinterpret_cast<const char*>(t.b.data()), std::min(size, t.b.size())));
        return OpenATF(path.string());
    }
    // The smallest template the tests build on: form 1 on table 1 with two fields, and lookup 1
    // with field lengths 5 and 6. It must stay acceptable as it is, since the failure cases change
    // one thing in it and expect that change alone to cause the refusal.
    static TemplateBytes simple(std::string_view tag = "CrwS-1.12") {
        TemplateBytes t(tag);
        t.useForm(1, 1, {1, 2});
        t.useLookup(1, {5, 6});
        return t;
    }
};

// The first letter must be a capital C, and the version is not a plain minimum over all tags:
// CZZZ-0.00 opens while CrwS-1.10 does not.
TEST_F(Template, Tags) {
    struct Case {
        const char* tag;
        bool ok;
    } cases[] = {
        {"CrwS-1.12", true}, {"CrwX-1.12", true}, {"CrwS-1.11", true}, {"CZZZ-0.00", true},
        {"CrwS-1.10", false}, {"CrwX-1.09", false}, {"XrwS-1.12", false}, {"crwS-1.12", false},
    };
    for (const auto& c : cases) {
        ui->messages.clear();
        const std::string got = open(simple(c.tag));
        EXPECT_EQ(!got.empty(), c.ok) << c.tag;
        if (c.ok) {
            EXPECT_EQ(M().Atf.AtfTag, c.tag);
        } else {
            // ASSERT rather than EXPECT, because the next lines index messages[0].
            ASSERT_EQ(ui->messages.size(), 1u);
            EXPECT_EQ(ui->messages[0].request.prompt, (userDir / "app.crw").string() + "T129");
            EXPECT_EQ(ui->messages[0].request.title, "T128");
        }
    }
    // An empty file, a file shorter than its tag: no template.
    EXPECT_EQ(open(simple(), 0), "");
    // Five bytes are fewer than the nine characters of a tag such as CrwS-1.12.
    EXPECT_EQ(open(simple(), 5), "");
    EXPECT_EQ(ui->messages.back().request.prompt, (userDir / "app.crw").string() + "T129");
    // A file cut inside lookup 1 reads as zeros beyond its end.
    EXPECT_NE(open(simple(), 3100), "");
    // The count and the lengths lie before byte 3100 and survive; the field type lies after it and
    // reads as 0. A short file is thus accepted as long as what remains passes the checks.
    EXPECT_EQ(M().Lookup[1].FieldCount, 2);
    EXPECT_EQ(M().Lookup[1].FieldLength[2], 6);
    EXPECT_EQ(M().Lookup[1].FieldType[1], 0);
}

// The tag is checked before the model is touched, so the template opened earlier stays in use.
// Failures found later, as in FailureTable, leave defaults instead.
TEST_F(Template, ARefusedTagLeavesTheModelAsItWas) {
    ASSERT_NE(open(simple()), "");
    // `auto` makes a copy here; a reference would compare the form with itself.
    const auto before = M().Form[1];
    EXPECT_EQ(open(simple("CrwS-1.01")), "");
    EXPECT_EQ(M().Form[1], before);
    EXPECT_EQ(M().Atf.AtfFormCount, 1);
}

TEST_F(Template, LookupCodes) {
    // One byte holds both a column and an action, in three runs of eight: 1-8 give action 1, 9-16
    // action 3 and 17-24 action 2, with the column counted from 1 inside each run. So 12 is 12 - 8
    // = column 4 with action 3. Note that the middle run is action 3, not 2. Zero and anything
    // from 25 up decode to no column and no action.
    struct Case {
        std::uint8_t code, field, action;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {8, 8, 1}, {9, 1, 3}, {12, 4, 3}, {16, 8, 3}, {17, 1, 2}, {24, 8, 2}, {25, 0, 0}, {30, 0, 0}, {255, 0, 0}};
    for (const auto& c : cases) {
        auto got = DecodeLookupCode(c.code);
        EXPECT_EQ(got.field, c.field) << int(c.code);
        EXPECT_EQ(got.action, c.action) << int(c.code);
    }
}

TEST_F(Template, FormsAndLookupsAsTheReaderTakesThem) {
    auto t = simple();
    t.form(1, 4) = 12;   // field 1: column 4, subtract
    t.form(1, 5) = 24;   // field 2: column 8, add
    t.form(1, 564) = 2;
    t.form(1, 566) = 0xAB;
    t.setText(&t.form(1, 20), "Item");
    t.setText(&t.form(1, 220), "0123456789");   // a full run has no terminator
    t.setText(&t.lookup(1, 21), "Code");
    // The key field is stored counting from 0 and held in the model counting from 1, so 0 here is
    // read as KeyField 1.
    t.lookup(1, 1) = 0;
    t.lookup(1, 2) = ',';
    // The two stamp bytes are codes and not lengths: 12 comes out as DateLength 8, and the 7 below
    // as TimeLength 6.
    t.lookup(1, 3) = 12;
    t.lookup(1, 4) = 7;
    // Form 2 unused (byte 565 = 0) though filled.
    t.form(2, 12) = 1;
    t.form(2, 4) = 1;
    t.b[236] = 7;   // delimiter index over 4
    ASSERT_NE(open(t), "");
    const auto& f = M().Form[1];
    EXPECT_EQ(f.LookupField[1], 4);
    EXPECT_EQ(f.UpdateAction[1], 3);
    EXPECT_EQ(f.LookupField[2], 8);
    EXPECT_EQ(f.UpdateAction[2], 2);
    EXPECT_EQ(f.Table, 1);
    EXPECT_EQ(f.FieldCount, 2);
    EXPECT_EQ(f.NoMatchAction, 2);
    EXPECT_EQ(f.TrailByte, 0xAB);
    EXPECT_EQ(f.Prompt[1], "Item");
    EXPECT_EQ(f.InitialValue[1], "0123456789");
    // An unused form is skipped whole: the bytes set in form 2 do not reach the model, and the
    // form is not counted in AtfFormCount.
    EXPECT_FALSE(M().Atf.AtfFormEnabled[2]);
    EXPECT_EQ(M().Form[2].DataType[1], 0);
    EXPECT_EQ(M().Atf.AtfFormCount, 1);
    const auto& l = M().Lookup[1];
    EXPECT_EQ(l.KeyField, 1);
    EXPECT_EQ(l.FieldName[1], "Code");
    EXPECT_EQ(l.DateLength, 8);
    EXPECT_EQ(l.TimeLength, 6);
    // A delimiter index out of range falls back to 0; it does not refuse the file.
    EXPECT_EQ(M().Atf.AtfDelimiterIndex, 0);
    EXPECT_EQ(M().Atf.AtfPath, (userDir / "app.crw").string());
}

// The template is opened by the characters of its path; the model keeps the path in the code page
// (as Atf.ini does), and a path the code page cannot hold is refused with a message.
TEST_F(Template, APathIsOpenedAsTypedAndKeptInTheCodePage) {
    // In the cp932 row two characters have 0x5C, the backslash, as their second byte, so code that
    // splits the held path at backslashes byte by byte would break it. The cp1252 literal is split
    // after \xE9 because the following "e" would be read as another hex digit.
    struct Case {
        const char* codePage;
        const char* folder;
        const char* held;   // the folder's code-page bytes; nullptr: refused
    } cases[] = {
        {"cp1252", "Donn\u00E9es \u20AC", "Donn\xE9""es \x80"},
        {"cp932", "\u8868\u30BD\u65E5\u672C", "\x95\x5C\x83\x5C\x93\xFA\x96\x7B"},
        {"cp1252", "\u8868", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.folder);
        platform::codepage::setCurrent(c.codePage);
        ResetModel();
        ui->messages.clear();
        const auto dir = userDir / std::filesystem::path(c.folder);
        // The folder and a valid template exist even in the refused case, so the refusal can only
        // come from the characters of the path.
        std::filesystem::create_directories(dir);
        const auto path = dir / "app.crw";
        const TemplateBytes t = simple();
        test::writeFile(path, std::string_view(reinterpret_cast<const char*>(t.b.data()), t.b.size()));
        const std::string got = OpenATF(path.string());
        if (!c.held) {
            EXPECT_EQ(got, "");
            ASSERT_EQ(ui->messages.size(), 1u);
            EXPECT_EQ(ui->messages[0].request.prompt, path.string() + "T468");
            EXPECT_EQ(M().Atf.AtfPath, "");
            continue;
        }
        EXPECT_EQ(got, path.string());
        // Only userDir is converted here, as `held` is already in code-page bytes. The return
        // value above keeps the path as it was passed in.
        EXPECT_EQ(M().Atf.AtfPath, platform::codepage::fromUtf8(userDir.str()) + "/" + c.held + "/app.crw");
    }
}

TEST_F(Template, FailureTable) {
    // Each change is applied to a fresh simple(). In the messages the 1 between two text ids
    // matches form 1 or lookup 1, the block being changed. In the second row only two lengths are
    // nonzero against a count of 3, which is why it fails.
    struct Case {
        const char* what;
        std::function<void(TemplateBytes&)> change;
        std::string message;
    } cases[] = {
        {"text field without column", [](TemplateBytes& t) { t.form(1, 5) = 0; }, "T1301T131"},
        {"lengths 5,0,7,0 for 3 fields", [](TemplateBytes& t) { t.useLookup(1, {5, 0, 7, 0}); t.lookup(1, 0) = 3; }, "T1321T133"},
        {"date stamp 13", [](TemplateBytes& t) { t.lookup(1, 3) = 13; }, "T1321T133"},
        {"time stamp 9", [](TemplateBytes& t) { t.lookup(1, 4) = 9; }, "T1321T133"},
        {"no form in use", [](TemplateBytes& t) { t.form(1, 565) = 0; }, "PATHT134"},
        {"form with a table, no lookup", [](TemplateBytes& t) { t.lookup(1, 0) = 0; t.lookup(1, 5) = t.lookup(1, 6) = 0; }, "PATHT134"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui->messages.clear();
        auto t = simple();
        c.change(t);
        EXPECT_EQ(open(t), "");
        ASSERT_EQ(ui->messages.size(), 1u);
        std::string expected = c.message;
        // PATH at the start of a message stands for the full path of app.crw, known only at run
        // time: "PATHT134" becomes that path followed by "T134".
        if (expected.rfind("PATH", 0) == 0) expected = (userDir / "app.crw").string() + expected.substr(4);
        EXPECT_EQ(ui->messages[0].request.prompt, expected);
        EXPECT_EQ(ui->messages[0].request.title, "T128");
        // Defaults after a failure.
        EXPECT_EQ(M().Atf.AtfFormCount, 0);
        EXPECT_EQ(M().Form[1].Next, 1);
    }
}

TEST_F(Template, AcceptedShapes) {
    // Lengths 5, 0, 7, 9 for three fields among the first four... counted over all eight.
    auto t = simple();
    // The gap at the second length does no harm: three nonzero lengths make three fields. With the
    // fourth length at 0, as in FailureTable, the count of 3 no longer fits.
    t.useLookup(1, {5, 0, 7, 9});
    EXPECT_NE(open(t), "");
    EXPECT_EQ(M().Lookup[1].FieldCount, 3);

    // An RF Reading form only, no lookup: opens; bound to a table it is refused.
    TemplateBytes rf;
    rf.useForm(1, 4, {1, 1});
    rf.form(1, 4) = rf.form(1, 5) = 0; // no columns: not tested on a form without table
    EXPECT_NE(open(rf), "");
    EXPECT_TRUE(M().Atf.AtfRFReadingForm);
    // FieldCount is 0 although the form was filled with two fields, and table 4 is accepted
    // without any lookup behind it.
    EXPECT_EQ(M().Form[1].FieldCount, 0);
    EXPECT_EQ(M().Form[1].Table, 4);
    TemplateBytes bound;
    bound.useForm(1, 1, {1, 1});
    EXPECT_EQ(open(bound), "");
    EXPECT_EQ(ui->messages.back().request.prompt, (userDir / "app.crw").string() + "T134");

    // Out-of-range key field and empty or duplicate names are taken as they are.
    auto k = simple();
    k.lookup(1, 1) = 9;
    k.setText(&k.lookup(1, 21), "A");
    k.setText(&k.lookup(1, 41), "A");
    EXPECT_NE(open(k), "");
    // The stored 9 becomes 10, past the eight fields of a lookup: the reader adds one and does not
    // clamp, so code using KeyField cannot rely on its range.
    EXPECT_EQ(M().Lookup[1].KeyField, 10);
}

// Byte 565 tells how many lines of the form are in use. For types 1, 1, 5, 9 the last line is 4,
// the last of type 1-5 is 3 and the last of type 1-4 is 2; these three values open and others are
// refused.
TEST_F(Template, ByteFiveSixtyFive) {
    // Text, Text, Boolean, Pause on a form with a table.
    struct Case {
        int used;
        bool ok;
        const char* why;
    } cases[] = {
        {4, true, "the rule: the Pause line"},
        {3, true, "the older count of the last field of type 1-5 (Boolean)"},
        {2, true, "the older count of the last field of type 1-4 (Text)"},
        {1, false, "another line"},
        {5, false, "past the fields"},
        {8, false, "the last line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ui->messages.clear();
        TemplateBytes t;
        t.useForm(1, 1, {1, 1, 5, 9}, c.used);
        t.form(1, 4 + 3) = 0; // the Pause needs no column
        t.useLookup(1, {4, 4, 1});
        EXPECT_EQ(!open(t).empty(), c.ok);
        if (c.ok) {
            // The value is kept as stored: a file that says 3 gives UsedFields 3 and is not raised
            // to 4.
            EXPECT_EQ(M().Form[1].UsedFields, c.used);
        } else {
            ASSERT_EQ(ui->messages.size(), 1u);
            EXPECT_EQ(ui->messages[0].request.prompt, "T1301T131");
        }
    }
}

TEST_F(Template, PromptsAndNamesByCodePage) {
    // There is no terminator, so only the length passed in stops the read. The last byte is a lead
    // byte without a partner, which has to be dropped when pairs are on.
    std::uint8_t twenty[21];
    std::memset(twenty, 'a', 20);
    twenty[20] = 0x82;
    const std::uint8_t kata[] = {0xB1, 'x', 0x82, 0xA0, 0};
    const std::uint8_t latin[] = {'G', 0xF6, 't', 'z', 0};
    struct Case {
        const std::uint8_t* bytes;
        std::size_t n;
        bool pair, half;
        std::string text;
    } cases[] = {
        {twenty, 21, true, false, std::string(20, 'a')},
        {kata, 5, true, true, "\xB1x\x82\xA0"},
        {kata, 5, true, false, "\xB1x\x82\xA0"},
        {latin, 5, false, false, "G\xF6tz"},
        {latin, 5, true, false, "G\xF6t" "z"},  // pair rule takes "t" with 0xF6
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeBlockText(c.bytes, c.n, c.pair, c.half), c.text);
    // Here the lead byte is followed by the terminator: it is dropped, and the "b" after the zero
    // is not reached although the length covers it.
    const std::uint8_t dangling[] = {'a', 0x82, 0, 'b'};
    EXPECT_EQ(DecodeBlockText(dangling, 4, true, false), "a");

    // Through the reader: on cp932 a prompt cut in a pair loses its lead byte; on cp1252 a name with
    // "ö" keeps its letters.
    auto t = simple();
    std::memset(&t.form(1, 20), 'p', 20);
    t.form(1, 40) = 0x82;
    t.setText(&t.lookup(1, 21), "G\xF6tz");
    // The texts are decoded while the file is opened, so the code page has to be set before each
    // open. The same bytes are read twice: 0x82 is half a character in cp932 and a whole one in
    // cp1252.
    platform::codepage::setCurrent("cp932");
    ASSERT_NE(open(t), "");
    EXPECT_EQ(M().Form[1].Prompt[1], std::string(20, 'p'));
    platform::codepage::setCurrent("cp1252");
    ASSERT_NE(open(t), "");
    EXPECT_EQ(M().Lookup[1].FieldName[1], "G\xF6tz");
    EXPECT_EQ(M().Form[1].Prompt[1], std::string(20, 'p') + "\x82");
}

TEST_F(Template, TheOpenDialogAsksWhenNoPathIsGiven) {
    // No answer has been queued, so the dialog yields no file. That counts as a cancel: an empty
    // result and no error message.
    EXPECT_EQ(OpenATF(""), "");
    ASSERT_EQ(ui->fileDialogs.size(), 1u);
    EXPECT_EQ(ui->fileDialogs[0].title, "T128");
    EXPECT_EQ(ui->fileDialogs[0].filter, "Application Template Files (.crw)|*.crw");
    EXPECT_TRUE(ui->messages.empty());
    const auto path = userDir / "picked.crw";
    auto t = simple();
    test::writeFile(path, std::string_view(reinterpret_cast<const char*>(t.b.data()), t.b.size()));
    ui->answerFile(path.string());
    EXPECT_EQ(OpenATF(""), path.string());
}

} // namespace
} // namespace dbm

#include "designer/project/construction.h"
#include "designer/project/record_io.h"

namespace dbm {
namespace {

// Ties the designer's writer to this reader. The designer counts forms and lookups from 0, so its
// Form[0] and Lookup[0] are Form[1] and Lookup[1] in the model.
TEST_F(Template, AProjectTheDesignerSavesOpens) {
    for (const char* type : {designer::kTypeSWlan, designer::kTypeRWlan}) {
        SCOPED_TRACE(type);
        auto state = std::make_unique<designer::DesignerState>();
        state->TerminalType = type;
        designer::PjtInit(*state, nullptr);
        auto& w = state->W;
        // Form 1 on lookup 1: Text, Integer, Boolean and a Pause, as the form page makes them.
        auto& f = w.Form[0];
        f.Lookup = 0;
        const std::uint8_t types[] = {designer::WdtText, designer::WdtInteger, designer::WdtBoolean, designer::WdtPause};
        for (int i = 0; i < 4; ++i) {
            f.Data_Type[i] = types[i];
            // Columns count from 1 and 0 means none, which only the Pause may have here.
            f.Lookup_Field[i] = types[i] == designer::WdtPause ? 0 : static_cast<std::uint8_t>(i + 1);
        }
        // Must follow the loop, since the rule looks at the types just set. It has to give 4, the
        // Pause line, for the UsedFields check below.
        f.Number_of_Fields = designer::FormLastLineRule(f);
        auto& l = w.Lookup[0];
        l.Number_of_Fields = 3;
        const auto path = userDir / "designer.crw";
        // Writes the lengths 10, 5 and 1 straight into the record, starting at byte 5, where the
        // reader looks for them. The size of 3 leaves out the literal's terminator.
        std::memcpy(reinterpret_cast<std::uint8_t*>(&l) + 5, "\x0a\x05\x01", 3);
        ASSERT_TRUE(designer::WriteProjectFile(path, w).ok);
        EXPECT_EQ(OpenATF(path.string()), path.string());
        EXPECT_EQ(M().Form[1].UsedFields, 4);
        EXPECT_EQ(M().Atf.AtfTag.substr(0, 4), std::string(type == designer::kTypeSWlan ? "CrwS" : "CrwX"));
    }
}

} // namespace
} // namespace dbm
