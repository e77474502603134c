// The report without drawing: millimetre boxes, the column placement, the title and person rules,
// the query with its sort, and frmPrintAdoDB's proposals and stored values.
#include "DbFixture.h"

#include "dbmanager/tables/print_dialog.h"
#include "dbmanager/tables/report_layout.h"
#include "dbmanager/tables/work_area.h"

namespace dbm::test {
namespace {

// The two tables are near inverses of each other: 170 twips are 2.998 mm, shown as "3", and "3"
// gives 170.1, stored as 170. A box that is shown and stored again unchanged therefore keeps its
// setting.
TEST(ReportMeasures, MillimetreBoxes) {
    // Shown: twips / 56.7 with at most two decimals, no trailing zeros.
    const std::pair<int, const char*> shown[] = {
        {20, "0.35"}, {100, "1.76"}, {200, "3.53"}, {450, "7.94"}, {170, "3"}, {1150, "20.28"}, {345, "6.08"},
        {0, "0"},     {567, "10"},   {32767, "577.9"},
    };
    // The exact multiple 567 / 56.7 has to come out as "10", so only zeros after the decimal point
    // may be trimmed.
    for (const auto& [twips, text] : shown) EXPECT_EQ(MillimetreText(twips), text) << twips;
    // Stored: the leading number x 56.7, half to even; 0 without a number; kept in 0..32767.
    const std::pair<const char*, int> stored[] = {
        {"12.5", 709}, {"abc", 0},  {"", 0},       {"3", 170},     {"5", 284},      {"15", 850},
        {"1.76", 100}, {"0.35", 20}, {"20.28abc", 1150}, {"-5", 0}, {"578", 32767},
        {" 3.53", 200},
    };
    // "5" gives 283.5 and "15" gives 850.5; half to even makes them 284 and 850, where plain
    // rounding up would give 851. "578" gives 32772.6 and is held at 32767.
    for (const auto& [text, twips] : stored) EXPECT_EQ(TwipsOfMillimetreText(text), twips) << text;
}

class ReportLayoutTest : public DbmTest {
protected:
    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
    }
};

// With the default settings each column is 1150 wide and the next starts 20 further on, so the
// left edges are multiples of 1170. The gap of 20 is the same one the dialog test adds to its own
// width.
TEST_F(ReportLayoutTest, ThreeFieldsWithTheDefaults) {
    const ReportLayout l = MakeReportLayout(PrintSettingsRecord{}, {"Code", "Qty", "Name"}, 11906);
    const int left[] = {0, 1170, 2340};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l.headings[i].left, left[i]);
        EXPECT_EQ(l.values[i].left, left[i]);
        EXPECT_EQ(l.headings[i].width, 1150);
        EXPECT_EQ(l.values[i].width, 1150);
        EXPECT_EQ(l.values[i].height, 345);
        EXPECT_TRUE(l.headings[i].visible && l.values[i].visible);
        // Field numbers count from 1, while the column arrays count from 0.
        EXPECT_EQ(l.values[i].field, i + 1);
    }
    EXPECT_EQ(l.headings[1].caption, "Qty");
    // Columns beyond the fields are hidden but still bound, going round the fields again: column j
    // gets field j % 3 + 1, so index 3 is bound to field 1 and index 9 to field 1 again.
    const int bound[] = {1, 2, 3, 1, 2, 3, 1};
    for (int j = 3; j < 10; ++j) {
        SCOPED_TRACE(j);
        EXPECT_FALSE(l.headings[j].visible);
        EXPECT_FALSE(l.values[j].visible);
        EXPECT_EQ(l.headings[j].field, bound[j - 3]);
        EXPECT_EQ(l.values[j].field, bound[j - 3]);
    }
    EXPECT_EQ(l.lineHeight, 100);
    EXPECT_EQ((std::array<int, 4>{l.top, l.bottom, l.left, l.right}), (std::array<int, 4>{200, 450, 100, 170}));
    // W = |report width - Right|, the report width being the page less the left margin.
    EXPECT_EQ(l.reportWidth, 11806);
    // The page of 11906 less the left margin of 100 leaves 11806, and less the right margin of 170
    // leaves 11636.
    EXPECT_EQ(l.ruleWidth, 11636);
    EXPECT_EQ(l.pageLabelLeft, 11636 - kPageLabelWidth);
}

TEST_F(ReportLayoutTest, WideMarginsElevenColumnsAndMeasuresOutOfRange) {
    PrintSettingsRecord s;
    s.Right = 12000;
    s.Width = 40000; // beyond 16 bits
    s.Field = -20;
    std::vector<std::string> fields;
    for (int i = 1; i <= 11; ++i) fields.push_back("F" + std::to_string(i));
    const ReportLayout l = MakeReportLayout(s, fields, 11906);
    // The right margin is larger than the report width here, so the difference is -194 and the
    // rule takes its absolute value, 194.
    EXPECT_EQ(l.ruleWidth, 12000 - 11806);
    EXPECT_EQ(l.values[0].width, kMaxTwips);
    // The second column's left edge stops at the same limit as the width, even with a negative
    // gap.
    EXPECT_EQ(l.values[1].left, kMaxTwips);
    for (int j = 0; j < 10; ++j) EXPECT_TRUE(l.values[j].visible) << j;
    // There are ten columns at most: the eleventh field gets none, and the last one shown is F10.
    EXPECT_EQ(l.headings[9].caption, "F10");
}

TEST_F(ReportLayoutTest, TitleAndPerson) {
    PrintSettingsRecord s;
    // Without a title the report falls back to text 173, and without a person that line is hidden.
    ReportLayout l = MakeReportLayout(s, {"A"}, 11906);
    EXPECT_EQ(l.title, "T173");
    EXPECT_FALSE(l.personVisible);
    s.Title = "Stock list";
    s.Person = "Ann";
    l = MakeReportLayout(s, {"A"}, 11906);
    EXPECT_EQ(l.title, "Stock list");
    EXPECT_TRUE(l.personVisible);
    // Text 469 is put directly before the name, with nothing added between them.
    EXPECT_EQ(l.person, "T469Ann");
}

// Runs each case on both engines. The work area, the form instances and the print settings are
// global, so they are put back after each test; otherwise one test's title or shown table would
// reach the next.
class ReportSource : public DbEngineTest {
protected:
    void TearDown() override {
        // Unloading comes before the work area is replaced and before the base class tears down,
        // so the shown recordset is let go while the rest of the fixture still stands.
        frmRFManager().Form_Unload();
        frmRFManager() = WorkArea{};
        forms::resetInstances();
        G().PrintSettings = {};
        DbEngineTest::TearDown();
    }
    // Sets up lookup 2 alone, with a select list in another order than the table's columns and
    // without "Other". A report that ignored the select list would show up at once.
    void stock() {
        auto& l = M().Lookup[2];
        l.TableName = "Stock";
        l.FieldCount = 2;
        l.SelectList = SelectSpec::of({"Qty", "Code"});
        l.SortOrder = {"Qty", true};
        M().Atf.AtfLookupEnabled[2] = true;
        M().Atf.AtfLookupCount = 2;
        db().exec("CREATE TABLE \"Stock\" (\"Code\" VARCHAR(5), \"Qty\" INTEGER, \"Other\" VARCHAR(3))");
        for (auto [code, qty] : {std::pair{"A1", 5}, {"B2", 9}, {"C3", 7}})
            db().exec("INSERT INTO \"Stock\" VALUES (?, ?, 'o')", {code, qty});
        M().Atf.ConnectionString = connection;
        frmRFManager() = WorkArea{};
        // This needs the table and the connection string in place, because it lists only the
        // lookups whose tables it finds in the database.
        frmRFManager().DatabaseConnection();
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, ReportSource, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

TEST_P(ReportSource, SelectListAndSortOrderTheReport) {
    stock();
    // Names as the engine never reads a text: backticks on SQLite, double quotes on PostgreSQL,
    // the quote inside doubled.
    const bool sqlite = GetParam() == Engine::SQLite;
    EXPECT_TRUE(ReportQuery(db(), "Stock", M().Lookup[2].SelectList, M().Lookup[2].SortOrder)
                    .endsWith(sqlite ? " ORDER BY `Qty` DESC" : " ORDER BY \"Qty\" DESC"));
    // Each engine doubles only its own quote character, so the backtick is doubled on SQLite and
    // the double quote on PostgreSQL. The other one passes through as it is.
    EXPECT_EQ(ReportQuery(db(), "S\"x`y", SelectSpec::everything(), {}),
              sqlite ? "SELECT * FROM `S\"x``y`" : "SELECT * FROM \"S\"\"x`y\"");
    const auto d = ReadReportData(connection, 2, "Stock");
    EXPECT_EQ(d.fields, (std::vector<std::string>{"Qty", "Code"}));
    ASSERT_EQ(d.rows.size(), 3u);
    // Sorted by Qty downwards the rows are 9, 7, 5, so B2 comes first and A1 last.
    EXPECT_EQ(d.rows[0], (std::vector<std::string>{"9", "B2"}));
    EXPECT_EQ(d.rows[2], (std::vector<std::string>{"5", "A1"}));
}

// The report shows every character the database holds, also one the session's code page lacks
// (a linked database's text), and the field names as stored.
TEST_P(ReportSource, TheReportShowsTheStoredCharacters) {
    stock();
    db().exec("ALTER TABLE \"Stock\" ADD COLUMN \"R\u00E9f\" VARCHAR(8)");
    db().exec("UPDATE \"Stock\" SET \"Code\" = ?, \"R\u00E9f\" = ? WHERE \"Qty\" = 9",
              {QString::fromUtf8("X\u00C9\u20AC\u00FC:"), QString::fromUtf8("\u8868 25\u00B0C")});
    // The model holds the name in a single-byte code page, where \xE9 is one character, yet it
    // must find the column stored as Unicode. The literal is split because the f would otherwise
    // be read as part of the hex escape.
    M().Lookup[2].SelectList = SelectSpec::of({"Code", "R\xE9" "f"});
    const auto d = ReadReportData(connection, 2, "Stock");
    EXPECT_EQ(d.fields, (std::vector<std::string>{"Code", "R\u00E9f"}));
    ASSERT_EQ(d.rows.size(), 3u);
    // Qty still orders the rows although it is not in the select list, so the row updated above,
    // the one with 9, comes first.
    EXPECT_EQ(d.rows[0], (std::vector<std::string>{"X\u00C9\u20AC\u00FC:", "\u8868 25\u00B0C"}));
}

TEST_P(ReportSource, DialogProposesTheTableAndStoresTheBoxes) {
    stock();
    struct Recorder : ReportPrinter {
        std::vector<std::string> calls;
        ReportDocument last;
        void preview(const ReportDocument& d, forms::Form&) override {
            calls.push_back("preview");
            last = d;
        }
        void print(const ReportDocument& d, forms::Form&) override {
            calls.push_back("print");
            last = d;
        }
    } printer;
    SetReportPrinter(&printer);
    auto& f = forms::instance<frmPrintAdoDB>();
    forms::Load(f);
    EXPECT_EQ(f.Caption(), "T332");
    EXPECT_EQ(f.txtTitle.Text(), "Stock");
    EXPECT_EQ(f.txtPerson.Text(), "");
    // These are the defaults 1150 and 170 twips, shown in millimetres.
    EXPECT_EQ(f.txtWidth.Text(), "20.28");
    EXPECT_EQ(f.txtRight.Text(), "3");
    f.txtTitle.setText("");
    f.txtWidth.setText("12.5");
    f.txtLine.setText("abc");
    forms::test::click(f.cmdPreview);
    // Preview stores the boxes, closes the form and hands the document to the printer in one
    // click.
    EXPECT_FALSE(f.Loaded());
    ASSERT_EQ(printer.calls, std::vector<std::string>{"preview"});
    EXPECT_EQ(G().PrintSettings.Width, 709);
    EXPECT_EQ(G().PrintSettings.Line, 0);
    const auto l = printer.last.layout({11906, 16838});
    // The emptied title was stored as empty, so the report takes the fallback text and not the
    // table name the dialog had proposed.
    EXPECT_EQ(l.title, "T173");
    EXPECT_FALSE(l.personVisible);
    EXPECT_EQ(l.values[1].left, 709 + 20);
    EXPECT_EQ(printer.last.data().rows.size(), 3u);

    // Emptied, the title is proposed from the table again; a stored one is shown again.
    forms::Load(f);
    EXPECT_EQ(f.txtTitle.Text(), "Stock");
    // 709 / 56.7 is 12.504, so the stored width is shown again just as it was typed.
    EXPECT_EQ(f.txtWidth.Text(), "12.5");
    f.txtTitle.setText("Counted");
    f.txtPerson.setText("Ann");
    forms::test::click(f.cmdPrint);
    EXPECT_EQ(printer.calls.back(), "print");
    EXPECT_EQ(printer.last.layout({11906, 16838}).person, "T469Ann");
    forms::Load(f);
    EXPECT_EQ(f.txtTitle.Text(), "Counted");
    // Cancel stores nothing.
    f.txtPerson.setText("Bob");
    forms::test::click(f.cmdCancel);
    EXPECT_EQ(G().PrintSettings.Person, "Ann");
    SetReportPrinter(nullptr);
}

} // namespace
} // namespace dbm::test
