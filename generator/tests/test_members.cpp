// What each put member stores, and what an index outside its table does: looked at in the
// project itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "generator/tests/kit_object.h"
#include "platform/com/ansi.h"

namespace generator::test {
namespace {

// Drives the put members of a kit object and then reads the project behind kit() directly, so a
// member is judged by what it stored and not by a matching get. SetUp calls resetKit() before
// making q, because the project lives outside the object and would carry values over from an
// earlier test. The parameterized tests further down derive from this fixture and check that a bad
// index is refused and leaves the project as it was.
class KitMembers : public ::testing::Test {
protected:
    void SetUp() override {
        resetKit();
        q = makeKit();
        // A fatal failure in SetUp keeps the test body from running, so the tests use q without
        // checking it.
        ASSERT_TRUE(q);
    }
    // The temporary lives to the end of the full expression, so b("x").get() is valid for the
    // whole call it is passed to, but not after that statement.
    static com::Bstr b(std::string_view s) { return com::Bstr(s); }
    com::Ptr<IQuornKit> q;
};

// The nineteen values all differ, so two swapped arguments cannot cancel out. Three of them do not
// fit 16 bits: a Time_Out cut to a SHORT would come back as 70002 - 65536 = 4466.
TEST_F(KitMembers, BarcodeArgumentsEachGoToTheirOwnMember) {
    ASSERT_EQ(q->putProject_Barcode(1, 70002, 3, 70004, 70005, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19),
              S_OK);
    const KitBarcode& c = kit().Barcode;
    const std::vector<long> got = {c.Scan_Mode, c.Time_Out, c.Read_Redundancy, c.UPCEAN, c.CodeSupplements,
                                   c.TimeToFindSupplement, c.Code3993, c.I2of5, c.I2of5Lock1, c.I2of5Lock2,
                                   c.I2of5Min, c.S2of5Lock, c.Code128, c.Codabar, c.MSIUKPlessey,
                                   c.opMSIUKPlessey, c.Code11Telepen, c.opCode11Telepen, c.RSS};
    EXPECT_EQ(got, (std::vector<long>{1, 70002, 3, 70004, 70005, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                      19}));
}

TEST_F(KitMembers, BlocksGoToTheirMembers) {
    ASSERT_EQ(q->putProject(1, 2, 3), S_OK);
    ASSERT_EQ(q->putProject_Startup(14, 1, 2, b("desc").get(), 4, 5, 6), S_OK);
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int.
    ASSERT_EQ(q->putProject_Setting(b("pw").get(), 1, -2147483647 - 1), S_OK);
    ASSERT_EQ(q->putProject_Startup_Delimiter_ASCII(2, 59), S_OK);
    // Row 16 and column 11 are the last ones accepted; the refused cases below begin at 17 and 12.
    // Swapped, they would fall outside the table.
    ASSERT_EQ(q->putProject_Startup_PromptsMessages(16, 11, b("last").get()), S_OK);
    ASSERT_EQ(q->putProject_Startup_PromptsMessages(9, 0, b("first error").get()), S_OK);
    ASSERT_EQ(q->put_TestEnabled(1), S_OK);
    ASSERT_EQ(q->put_TestSchedule(5000), S_OK);
    ASSERT_EQ(q->put_TestRepeat(3), S_OK);
    ASSERT_EQ(q->put_QuornworkVer(b("2.1").get()), S_OK);

    const KitProject& k = kit();
    EXPECT_EQ((std::vector<int>{k.Major, k.Minor, k.Revision}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ((std::vector<int>{k.Startup.Start_From, k.Startup.AuthEnabled, k.Startup.Delimiter, k.Startup.Major,
                                k.Startup.Minor, k.Startup.Revision}),
              (std::vector<int>{14, 1, 2, 4, 5, 6}));
    EXPECT_EQ(k.Startup.Description, "desc");
    EXPECT_EQ(k.Setting.Password, "pw");
    EXPECT_EQ(k.Setting.W_Save_into_Different_Table, 1);
    EXPECT_EQ(k.Setting.Selection, -2147483647 - 1);
    EXPECT_EQ(k.Startup.Delimiter_ASCII[2], 59);
    EXPECT_EQ(k.Startup.PromptsMessages[16][11], "last");
    EXPECT_EQ(k.Startup.PromptsMessages[9][0], "first error");
    EXPECT_EQ(k.TestEnabled, 1);
    EXPECT_EQ(k.TestSchedule, 5000);
    EXPECT_EQ(k.TestRepeat, 3);
    EXPECT_EQ(k.QuornworkVer, "2.1");
}

// The codes go in first, then their line, then the form head, so that each later put has something
// it could wipe out. In the opposite order a member that cleared the whole line or form would go
// unnoticed.
TEST_F(KitMembers, FormLineAndHeadAreKeptApart) {
    ASSERT_EQ(q->putProject_Fo_Lin_Prefix(3, 7, 9, 65), S_OK);
    ASSERT_EQ(q->putProject_Fo_Lin_Suffix(3, 7, 0, 66), S_OK);
    ASSERT_EQ(q->putProject_Fo_Lin(3, 7, 1, b("Qty").get(), 2, 3, 4, 5, 6, 7, 8, 9, b("init").get(), 10, 11, 12, 13,
                                   b("LC").get(), 14),
              S_OK);
    ASSERT_EQ(q->putProject_Fo(3, b("Stock").get(), 1, 2, 3, 4, 5, 6, 7, 8), S_OK);
    ASSERT_EQ(q->putProject_Fo(3, b("Count").get(), 11, 12, 13, 14, 15, 16, 17, 18), S_OK);

    const KitForm& f = kit().Forms[3];
    EXPECT_EQ(f.FormName, "Count");
    EXPECT_EQ((std::vector<int>{f.Esc, f.Next_Screen, f.DateStamp, f.TimeStamp, f.Record, f.Font, f.FontType,
                                f.Lookup}),
              (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18}));
    const KitFormLine& l = f.Lines[7];
    EXPECT_EQ(l.Prompt, "Qty");
    EXPECT_EQ(l.Value_or_Text, "init");
    EXPECT_EQ(l.Leading_Code, "LC");
    EXPECT_EQ((std::vector<int>{l.Data_Type, l.Input_Type, l.Min_Len, l.Max_Len, l.Lookup, l.W_FixDataLength,
                                l.FixDataLength, l.FixDataAlignment, l.W_Initial_Value_or_Text,
                                l.W_Read_Partial_Code, l.Start_Position, l.Maximum_Length, l.W_Check_Leading_Code,
                                l.AutoEnter}),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    // The line put after its codes keeps them.
    EXPECT_EQ(l.Prefix[9], 65);
    EXPECT_EQ(l.Suffix[0], 66);
    EXPECT_EQ(kit().Forms[3].Lines[6], KitFormLine{});
}

TEST_F(KitMembers, MenusAndLookupsGoToTheirMembers) {
    // The item goes in before its menu, so the menu put that follows has to leave Items alone.
    // Menu 9 and item 9 are the last of their tables.
    ASSERT_EQ(q->putProject_Men_Menu_Ite(9, 9, b("Ten").get(), 20), S_OK);
    ASSERT_EQ(q->putProject_Men(9, b("Main").get(), 1, 1, b("Pick").get(), 2, 1, 1, 0), S_OK);
    ASSERT_EQ(q->putProject_Lookup_Lookup_Fiel(2, 7, b("Price").get(), 12), S_OK);
    ASSERT_EQ(q->putProject_Lookup_DelimiterASCII(2, 1, 44), S_OK);
    ASSERT_EQ(q->putProject_Lookup(2, b("Items").get(), 8, 1, 7, b("/data/items.txt").get(), 2), S_OK);

    const KitMenu& m = kit().Menus[9];
    EXPECT_EQ(m.MenuName, "Main");
    EXPECT_EQ(m.Menu_Caption, "Pick");
    EXPECT_EQ((std::vector<int>{m.Esc, m.W_Menu_Caption, m.Font, m.FontType, m.W_PassDownCaption,
                                m.W_PassDownSelectedItem}),
              (std::vector<int>{1, 1, 2, 1, 1, 0}));
    EXPECT_EQ(m.Items[9].Item_Caption, "Ten");
    EXPECT_EQ(m.Items[9].Goto_Widget, 20);
    const KitLookup& t = kit().Lookups[2];
    EXPECT_EQ(t.TableName, "Items");
    EXPECT_EQ(t.SourceFilePath, "/data/items.txt");
    EXPECT_EQ((std::vector<int>{t.Number_of_Fields, t.Action_When_No_Match, t.Primary_Key, t.Delimiter}),
              (std::vector<int>{8, 1, 7, 2}));
    EXPECT_EQ(t.Fields[7].FieldName, "Price");
    EXPECT_EQ(t.Fields[7].Size, 12);
    EXPECT_EQ(t.DelimiterASCII[1], 44);
}

TEST_F(KitMembers, TextsAreCutAtTheirFirstNul) {
    // The length 5 is passed because a constructor given only the pointer would stop at the NUL
    // and keep just ab.
    const std::u16string withNul(u"ab\0cd", 5);
    com::Bstr name(withNul);
    ASSERT_EQ(q->putProject_Fo(0, name.get(), 0, 0, 0, 0, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(kit().Forms[0].FormName, "ab");
    ASSERT_EQ(q->put_AppPath(name.get()), S_OK);
    EXPECT_EQ(kit().AppPath, "ab");
}

// Only indexes are held to the table sizes. Other numbers are stored unchanged: Delimiter is 7
// although Delimiter_ASCII has three slots, and Number_of_Fields is 30 although a table has eight.
// Code that walks a table by one of these values cannot take it as a bound.
TEST_F(KitMembers, CountsAboveTheirRoomAreStoredAsGiven) {
    ASSERT_EQ(q->putProject_Startup(0, 0, 7, b("").get(), 0, 0, 0), S_OK);
    ASSERT_EQ(q->putProject_Lookup(0, b("T").get(), 30, 0, -4, b("").get(), 9), S_OK);
    EXPECT_EQ(kit().Startup.Delimiter, 7);
    EXPECT_EQ(kit().Lookups[0].Number_of_Fields, 30);
    EXPECT_EQ(kit().Lookups[0].Delimiter, 9);
    EXPECT_EQ(kit().Lookups[0].Primary_Key, -4);
}

// One call that must be refused. The name becomes part of the test name, where GoogleTest accepts
// only letters, digits and underscores, without duplicates.
struct BadIndex {
    const char* name;
    std::function<HRESULT(IQuornKit*)> call;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadIndex. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BadIndex& b, std::ostream* os) { *os << b.name; }

class OutOfRange : public KitMembers, public ::testing::WithParamInterface<BadIndex> {};

// Makes the one bad call between two looks at the whole project. A member must therefore check its
// indexes before it stores anything: setting one field and then refusing would fail here even with
// the right result code.
TEST_P(OutOfRange, RefusedAndNothingChanges) {
    // Something in every table first, so that a stray write would show.
    ASSERT_EQ(q->put_FontArray(5, b("font").get()), S_OK);
    ASSERT_EQ(q->put_InputFlag(9, 9, 7), S_OK);
    ASSERT_EQ(q->putProject_Fo_Lin(9, 7, 1, b("p").get(), 0, 0, 0, 0, 0, 0, 0, 0, b("").get(), 0, 0, 0, 0,
                                   b("").get(), 0),
              S_OK);
    // This has to be a copy. A reference to kit() would follow a stray write, and the comparison
    // below would hold regardless.
    const KitProject before = kit();
    EXPECT_EQ(GetParam().call(q.get()), E_INVALIDARG);
    EXPECT_TRUE(kit() == before);
}

// The lowest SHORT has no positive counterpart in 16 bits, so it also catches a bounds check that
// works on the negated index.
const SHORT kMin = -32768;
com::Bstr text("x");

// The cases sit just past the ends of the tables: -1 or kMin at the low end and the table size at
// the high end, such as 6 for the fonts or 8 for the lines of a form. A case has one bad index and
// keeps the others valid, so the refusal can only come from that one. When a table grows, its high
// case here turns into a valid call and has to move along.
INSTANTIATE_TEST_SUITE_P(
    EveryIndexedMember, OutOfRange,
    ::testing::Values(
        BadIndex{"FontArrayPutLow", [](IQuornKit* q) { return q->put_FontArray(-1, text.get()); }},
        BadIndex{"FontArrayPutHigh", [](IQuornKit* q) { return q->put_FontArray(6, text.get()); }},
        BadIndex{"DelimiterAsciiLow", [](IQuornKit* q) { return q->putProject_Startup_Delimiter_ASCII(-1, 1); }},
        BadIndex{"DelimiterAsciiHigh", [](IQuornKit* q) { return q->putProject_Startup_Delimiter_ASCII(3, 1); }},
        BadIndex{"PromptRow", [](IQuornKit* q) { return q->putProject_Startup_PromptsMessages(17, 0, text.get()); }},
        BadIndex{"PromptRowLow", [](IQuornKit* q) { return q->putProject_Startup_PromptsMessages(kMin, 0, text.get()); }},
        BadIndex{"PromptColumn", [](IQuornKit* q) { return q->putProject_Startup_PromptsMessages(0, 12, text.get()); }},
        BadIndex{"PromptColumnLow", [](IQuornKit* q) { return q->putProject_Startup_PromptsMessages(0, -1, text.get()); }},
        BadIndex{"LineForm", [](IQuornKit* q) { return q->putProject_Fo_Lin(10, 0, 1, text.get(), 0, 0, 0, 0, 0, 0, 0, 0, text.get(), 0, 0, 0, 0, text.get(), 0); }},
        BadIndex{"LineFormLow", [](IQuornKit* q) { return q->putProject_Fo_Lin(-1, 0, 1, text.get(), 0, 0, 0, 0, 0, 0, 0, 0, text.get(), 0, 0, 0, 0, text.get(), 0); }},
        BadIndex{"LineLine", [](IQuornKit* q) { return q->putProject_Fo_Lin(0, 8, 1, text.get(), 0, 0, 0, 0, 0, 0, 0, 0, text.get(), 0, 0, 0, 0, text.get(), 0); }},
        BadIndex{"PrefixForm", [](IQuornKit* q) { return q->putProject_Fo_Lin_Prefix(10, 0, 0, 1); }},
        BadIndex{"PrefixLine", [](IQuornKit* q) { return q->putProject_Fo_Lin_Prefix(0, -1, 0, 1); }},
        BadIndex{"PrefixIndex", [](IQuornKit* q) { return q->putProject_Fo_Lin_Prefix(0, 0, 10, 1); }},
        BadIndex{"SuffixForm", [](IQuornKit* q) { return q->putProject_Fo_Lin_Suffix(-1, 0, 0, 1); }},
        BadIndex{"SuffixLine", [](IQuornKit* q) { return q->putProject_Fo_Lin_Suffix(0, 8, 0, 1); }},
        BadIndex{"SuffixIndex", [](IQuornKit* q) { return q->putProject_Fo_Lin_Suffix(0, 0, -1, 1); }},
        BadIndex{"FormHead", [](IQuornKit* q) { return q->putProject_Fo(10, text.get(), 0, 0, 0, 0, 0, 0, 0, 0); }},
        BadIndex{"FormHeadLow", [](IQuornKit* q) { return q->putProject_Fo(kMin, text.get(), 0, 0, 0, 0, 0, 0, 0, 0); }},
        BadIndex{"MenuItemMenu", [](IQuornKit* q) { return q->putProject_Men_Menu_Ite(10, 0, text.get(), 0); }},
        BadIndex{"MenuItemItem", [](IQuornKit* q) { return q->putProject_Men_Menu_Ite(0, 10, text.get(), 0); }},
        BadIndex{"MenuItemItemLow", [](IQuornKit* q) { return q->putProject_Men_Menu_Ite(0, -1, text.get(), 0); }},
        BadIndex{"MenuHead", [](IQuornKit* q) { return q->putProject_Men(-1, text.get(), 0, 0, text.get(), 0, 0, 0, 0); }},
        BadIndex{"MenuHeadHigh", [](IQuornKit* q) { return q->putProject_Men(10, text.get(), 0, 0, text.get(), 0, 0, 0, 0); }},
        BadIndex{"FieldTable", [](IQuornKit* q) { return q->putProject_Lookup_Lookup_Fiel(3, 0, text.get(), 1); }},
        BadIndex{"FieldField", [](IQuornKit* q) { return q->putProject_Lookup_Lookup_Fiel(0, 8, text.get(), 1); }},
        BadIndex{"FieldFieldLow", [](IQuornKit* q) { return q->putProject_Lookup_Lookup_Fiel(0, -1, text.get(), 1); }},
        BadIndex{"LookupHead", [](IQuornKit* q) { return q->putProject_Lookup(3, text.get(), 1, 0, 0, text.get(), 0); }},
        BadIndex{"LookupHeadLow", [](IQuornKit* q) { return q->putProject_Lookup(-1, text.get(), 1, 0, 0, text.get(), 0); }},
        BadIndex{"LookupDelimiterTable", [](IQuornKit* q) { return q->putProject_Lookup_DelimiterASCII(3, 0, 1); }},
        BadIndex{"LookupDelimiterIndex", [](IQuornKit* q) { return q->putProject_Lookup_DelimiterASCII(0, 3, 1); }},
        BadIndex{"InputFlagPutRow", [](IQuornKit* q) { return q->put_InputFlag(10, 0, 1); }},
        BadIndex{"InputFlagPutColumn", [](IQuornKit* q) { return q->put_InputFlag(0, 10, 1); }},
        BadIndex{"InputFlagPutLow", [](IQuornKit* q) { return q->put_InputFlag(0, -1, 1); }},
        BadIndex{"FontArrayGet", [](IQuornKit* q) {
            // The address of out itself serves as a value that is surely not null. It is no
            // allocated string, so the member has to overwrite it without freeing it.
            BSTR out = reinterpret_cast<BSTR>(&out);   // a stale value the member must clear
            const HRESULT hr = q->get_FontArray(6, &out);
            // Checked although the call fails, so that a caller who frees the string without
            // looking at the result finds null. ASSERT would not compile in a lambda that returns
            // a value.
            EXPECT_EQ(out, nullptr);
            return hr;
        }},
        BadIndex{"FontArrayGetLow", [](IQuornKit* q) {
            BSTR out = nullptr;
            return q->get_FontArray(-1, &out);
        }},
        BadIndex{"InputFlagGetRow", [](IQuornKit* q) {
            // Unlike the font text, the flag is left untouched on a refusal, and 1234 is there to
            // show it.
            SHORT out = 1234;
            const HRESULT hr = q->get_InputFlag(10, 0, &out);
            EXPECT_EQ(out, 1234);
            return hr;
        }},
        BadIndex{"InputFlagGetColumn", [](IQuornKit* q) {
            SHORT out = 1234;
            const HRESULT hr = q->get_InputFlag(0, -1, &out);
            EXPECT_EQ(out, 1234);
            return hr;
        }}),
    [](const ::testing::TestParamInfo<BadIndex>& i) { return std::string(i.param.name); });

} // namespace
} // namespace generator::test
