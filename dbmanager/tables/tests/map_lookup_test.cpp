// The lookup-to-table mapping dialog driven as a user would, over SQLite and PostgreSQL: the rows
// and their type names, the lists and their handlers, the first fill's progress, the checks of OK in
// their order, Cancel and the closing rule.
#include "DbFixture.h"

#include "dbmanager/model/model.h"
#include "dbmanager/tables/map_lookup.h"
#include "dbmanager/tables/map_lookup_dialog.h"

namespace dbm {
namespace {

using test::DbEngineTest;

// One lookup field as a test states it; type is the number written to FieldType, 0 if omitted.
struct Field {
    std::string name;
    int type = 0;
};

// Runs the dialog against a real database on either engine. A test describes lookups in the model,
// creates tables through sql(), and then calls open(); tables created later would miss the first
// fill.
class MapLookup : public DbEngineTest {
protected:
    forms::Form host;
    // Refers to a control owned by host, so host must stay declared before it.
    forms::ProgressBar& bar = host.add<forms::ProgressBar>("prgProcess");
    std::unique_ptr<frmMapLookupFile> dialog;

    // The dialog holds a plain pointer to the bar and is destroyed first, before the form
    // instances and the base fixture's state.
    void TearDown() override {
        dialog.reset();
        forms::resetInstances();
        DbEngineTest::TearDown();
    }
    // Lookup k in use with these fields and stamps.
    void lookup(int k, std::vector<Field> fields, int date = 0, int time = 0) {
        M().Atf.AtfLookupEnabled[static_cast<std::size_t>(k)] = true;
        // Keeps the highest number seen, so lookups may be described in any order and the count
        // still covers them all.
        M().Atf.AtfLookupCount = static_cast<std::int16_t>(std::max<int>(M().Atf.AtfLookupCount, k));
        auto& l = M().Lookup[static_cast<std::size_t>(k)];
        l.FieldCount = static_cast<std::uint8_t>(fields.size());
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // Model slots count from 1, the vector from 0: the first field goes to slot 1.
            l.FieldName[f + 1] = fields[f].name;
            l.FieldType[f + 1] = static_cast<std::uint8_t>(fields[f].type);
            l.FieldLength[f + 1] = 10;
        }
        l.DateStamp = static_cast<std::uint8_t>(date);
        l.DateLength = 10;
        l.TimeStamp = static_cast<std::uint8_t>(time);
        l.TimeLength = 8;
    }
    void sql(const std::string& statement) { db().exec(QString::fromStdString(statement)); }
    // Shows a new dialog on the fixture's database. The connection string is set each time because
    // a test may have reset the model. A previous dialog is destroyed here, so references from an
    // earlier call must not be used afterwards.
    frmMapLookupFile& open() {
        M().Atf.ConnectionString = connection;
        if (!host.Loaded()) forms::Load(host);
        dialog.reset();
        dialog = std::make_unique<frmMapLookupFile>();
        // Must come before Show, because showing the dialog performs the first fill, which drives
        // this bar.
        dialog->prgProcess = &bar;
        dialog->Show();
        return *dialog;
    }
    std::vector<std::string> prompts() const {
        std::vector<std::string> p;
        for (const auto& m : ui->messages) p.push_back(m.request.prompt);
        return p;
    }
    // An empty name means that no control has the focus.
    std::string focused(frmMapLookupFile& f) const { return f.ActiveControl() ? f.ActiveControl()->Name() : ""; }
    // Gives -1 when nothing has the focus, and also for a control outside an array such as
    // cboLookup, so it is read together with focused().
    int focusedIndex(frmMapLookupFile& f) const { return f.ActiveControl() ? f.ActiveControl()->Index() : -1; }
};

// Checks the pair of text numbers for every known column type code. The tooltip is the number
// after the shown text, for example 236 and 237 for code 3. Codes outside the table, negative ones
// included, share 310 and 311.
TEST(MappingTypes, TextsOfEveryTypeCode) {
    struct Case {
        int code, shown, tooltip;
    } cases[] = {
        {0, 232, 233},   {2, 234, 235},   {3, 236, 237},   {4, 238, 239},   {5, 240, 241},   {6, 242, 243},
        {7, 244, 245},   {8, 246, 247},   {9, 248, 249},   {10, 250, 251},  {11, 252, 253},  {12, 254, 255},
        {13, 256, 257},  {14, 258, 259},  {16, 260, 261},  {17, 262, 263},  {18, 264, 265},  {19, 266, 267},
        {20, 268, 269},  {21, 270, 271},  {64, 272, 273},  {72, 274, 275},  {128, 276, 277}, {129, 278, 279},
        {130, 280, 281}, {131, 282, 283}, {132, 284, 285}, {133, 286, 287}, {134, 288, 289}, {135, 290, 291},
        {136, 292, 293}, {138, 294, 295}, {139, 296, 297}, {200, 298, 299}, {201, 300, 301}, {202, 302, 303},
        {203, 304, 305}, {204, 306, 307}, {205, 308, 309},
        // Codes outside the table.
        {1, 310, 311},   {15, 310, 311},  {99, 310, 311},  {137, 310, 311}, {206, 310, 311}, {-1, 310, 311},
    };
    for (const auto& c : cases) EXPECT_EQ(ColumnTypeTexts(c.code), (TypeTexts{c.shown, c.tooltip})) << c.code;
}

// Tries each lookup type against every known column code, so a pair wrongly accepted fails just
// like one wrongly refused. Types 0 and 3 accept the same text codes, while 5 and 255 accept
// nothing.
TEST(MappingTypes, CompatibilitySets) {
    const std::vector<int> text = {8, 20, 129, 130, 200, 201, 202, 203};
    const std::map<int, std::vector<int>> sets = {
        {0, text}, {1, {2, 3, 16, 131}}, {2, {4, 5, 14, 17, 18, 19, 21, 139}}, {3, text}, {4, {11}}, {5, {}}, {255, {}},
    };
    // The same known codes as in the text table above. A code added there belongs here too, or its
    // compatibility goes untested.
    const int codes[] = {0,  2,  3,  4,  5,  6,   7,   8,   9,   10,  11,  12,  13,  14,  16,  17,  18,  19,  20,  21,
                         64, 72, 128, 129, 130, 131, 132, 133, 134, 135, 136, 138, 139, 200, 201, 202, 203, 204, 205};
    for (const auto& [lookupType, accepted] : sets)
        for (int code : codes) {
            const bool expected = std::find(accepted.begin(), accepted.end(), code) != accepted.end();
            EXPECT_EQ(MappingTypeAccepted(lookupType, code), expected) << "lookup type " << lookupType << ", column type " << code;
        }
}

// Neither the view nor SQLite's internal sequence table may be offered as a target.
TEST_P(MapLookup, OffersBaseTablesOnly) {
    lookup(1, {{"a", 0}});
    sql("CREATE TABLE \"one\" (a VARCHAR(10))");
    sql("CREATE TABLE \"two\" (a VARCHAR(10))");
    sql("CREATE VIEW \"three\" AS SELECT a FROM \"one\"");
    if (!pg()) sql("CREATE TABLE \"four\" (id INTEGER PRIMARY KEY AUTOINCREMENT)"); // brings sqlite_sequence
    auto& f = open();
    std::vector<std::string> expected = {"one", "two"};
    // "four" is created last but comes first, because the list is ordered by name.
    if (!pg()) expected = {"four", "one", "two"};
    EXPECT_EQ(f.cboTable.items(), expected);
}

// Follows one lookup from the opening defaults to the stored mapping. The five rows take the first
// five of six columns, leaving x spare.
TEST_P(MapLookup, RowsWithStampsAroundTheFieldsAndTheFirstFill) {
    // Date style 9 (before the fields), time style 2 (after them), three fields.
    lookup(1, {{"code", 1}, {"name", 0}, {"price", 2}}, 9, 2);
    sql("CREATE TABLE \"items\" (d VARCHAR(10), c INTEGER, n VARCHAR(20), p DOUBLE PRECISION, t VARCHAR(8), x TEXT)");
    auto& f = open();
    // Texts here appear as "T" and their number, so "T4T7" is text 4 followed by text 7.
    EXPECT_EQ(f.Caption(), "T222");
    EXPECT_EQ(f.cboLookup.items(), std::vector<std::string>{"T4T7"});
    EXPECT_EQ(f.cboLookup.ListIndex(), 0);
    const std::string names[] = {"T1", "code", "name", "price", "T2"};
    const std::string types[] = {"T17", "T31", "T30", "T32", "T23"};
    // These follow from the column codes: INTEGER is 3 and shows T236, DOUBLE PRECISION is 5 and
    // shows T240, and VARCHAR is 202 and shows T302.
    const std::string columnTypes[] = {"T302", "T236", "T302", "T240", "T302"};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(f.prompt(r).Text(), names[r - 1]) << r;
        EXPECT_EQ(f.lookupType(r).Text(), types[r - 1]) << r;
        EXPECT_TRUE(f.mappingField(r).Enabled()) << r;
        EXPECT_EQ(f.mappingField(r).ListCount(), 6) << r;
        EXPECT_EQ(f.mappingField(r).ListIndex(), r - 1) << r;
        EXPECT_EQ(f.tableType(r).Text(), columnTypes[r - 1]) << r;
        // MappingChoice counts columns from 1, keeping 0 for no choice, while ListIndex counts
        // from 0. Row 2 therefore has list index 1 and choice 2.
        EXPECT_EQ(f.MappingChoice[1][static_cast<std::size_t>(r)], r) << r;
    }
    EXPECT_EQ(f.tableType(2).ToolTipText(), "T237");
    // Rows past the fifth belong to nothing in this lookup and must be empty and disabled.
    for (int r = 6; r <= kMappingRows; ++r) {
        EXPECT_FALSE(f.mappingField(r).Enabled()) << r;
        EXPECT_EQ(f.mappingField(r).ListCount(), 0) << r;
        EXPECT_EQ(f.prompt(r).Text(), "") << r;
        EXPECT_EQ(f.prompt(r).BackColor(), forms::color::ButtonFace) << r;
    }
    EXPECT_EQ(f.TableChoice[1], 1);
    // The first fill ran the bar to (C + 1) x R1 + R1 + 1 and put it away.
    EXPECT_EQ(bar.Max(), (6 + 1) * 5 + 5 + 1);
    EXPECT_EQ(bar.Value(), bar.Max());
    EXPECT_FALSE(bar.Visible());
    EXPECT_FALSE(f.ProgressOn);

    forms::test::click(f.cmdOK);
    EXPECT_TRUE(prompts().empty());
    EXPECT_FALSE(f.Loaded());
    const auto& l = M().Lookup[1];
    EXPECT_EQ(l.TableName, "items");
    EXPECT_EQ(l.TableIndex, 1);
    // Stamp columns are stored apart from the fields, and MappedName counts fields only. Row 2 is
    // therefore MappedName[1], because the date stamp occupies row 1.
    EXPECT_EQ(l.DateColumn, "d");
    EXPECT_EQ(l.TimeColumn, "t");
    EXPECT_EQ(l.MappedName[1], "c");
    EXPECT_EQ(l.MappedName[3], "p");
    // The flag decides only whether names are bracketed; columns and order stay the same.
    EXPECT_EQ(FormatSelectList(l.SelectList, true), "Select [d], [c], [n], [p], [t]");
    EXPECT_EQ(FormatSelectList(l.SelectList, false), "Select d, c, n, p, t");
}

// Each case either passes or stops at one check. Three fields with both stamps need five rows, so
// a table of three columns gives T314. Choosing entry 0 for row 3 uses x twice and gives T313.
// Type 1 on DOUBLE PRECISION gives T315, because code 5 is not in the set for type 1.
TEST_P(MapLookup, ChecksOfOkInOrder) {
    struct Case {
        std::string name;
        std::vector<Field> fields;
        int date, time;
        std::string columns;                       // the table's
        std::vector<std::pair<int, int>> choices; // row, 0-based column entry chosen by the user
        // The message begins with the name it concerns: the table m, or the column x used twice.
        std::string message;                       // "" = OK closes
        std::string focus;
        // Array index of the row at fault, one less than its number. For a doubled column it is
        // the later row: rows 1 and 3 on x give 2.
        int focusIndex;
    } cases[] = {
        {"fewer columns than rows", {{"a", 0}, {"b", 0}, {"c", 0}}, 9, 2, "x VARCHAR(9), y VARCHAR(9), z VARCHAR(9)", {},
         "mT314T4T7 !!", "cboLookup", -1},
        {"two rows on one column", {{"a", 0}, {"b", 0}, {"c", 0}}, 0, 0, "x VARCHAR(9), y VARCHAR(9), z VARCHAR(9)", {{3, 0}},
         "xT313", "cboMappingField", 2},
        {"date stamp on a timestamp column", {{"a", 0}}, 3, 0, "a VARCHAR(9), s TIMESTAMP", {},
         "mT315T4T7 !!", "cboMappingField", 1},
        {"date stamp on a varchar column", {{"a", 0}}, 3, 0, "a VARCHAR(9), s VARCHAR(10)", {}, "", "", -1},
        {"type 4 on a boolean column", {{"ok", 4}}, 0, 0, "b BOOLEAN", {}, "", "", -1},
        {"type 4 on an integer column", {{"ok", 4}}, 0, 0, "b INTEGER", {}, "mT315T4T7 !!", "cboMappingField", 0},
        {"type 1 on a smallint column", {{"n", 1}}, 0, 0, "n SMALLINT", {}, "", "", -1},
        {"type 1 on a numeric column", {{"n", 1}}, 0, 0, "n NUMERIC(9)", {}, "", "", -1},
        {"type 1 on a real column", {{"n", 1}}, 0, 0, "n DOUBLE PRECISION", {}, "mT315T4T7 !!", "cboMappingField", 0},
        {"a type code out of range", {{"n", 9}}, 0, 0, "n VARCHAR(9)", {}, "mT315T4T7 !!", "cboMappingField", 0},
        {"time stamp on a date column", {{"a", 0}}, 0, 6, "t DATE, a VARCHAR(9)", {}, "mT315T4T7 !!", "cboMappingField", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->messages.clear();
        sql("DROP TABLE IF EXISTS \"m\"");
        sql("CREATE TABLE \"m\" (" + c.columns + ")");
        // The reset must precede lookup(), or it would wipe the fields just described. It also
        // removes the table name a passing case stored, which would spoil the check that a refused
        // OK stores nothing.
        ResetModel();
        lookup(1, c.fields, c.date, c.time);
        auto& f = open();
        // Choices are made after opening, on top of the default of one column per row.
        for (const auto& [row, entry] : c.choices) forms::test::choose(f.mappingField(row), entry);
        forms::test::click(f.cmdOK);
        if (c.message.empty()) {
            EXPECT_TRUE(prompts().empty());
            EXPECT_FALSE(f.Loaded());
            EXPECT_EQ(M().Lookup[1].TableName, "m");
            continue;
        }
        // An ASSERT, because the next lines read the first message and need it to exist.
        ASSERT_EQ(prompts(), std::vector<std::string>{c.message});
        EXPECT_EQ(ui->messages[0].request.title, "T222");
        EXPECT_EQ(ui->messages[0].request.icon, forms::mb::Exclamation);
        EXPECT_EQ(focused(f), c.focus);
        EXPECT_EQ(focusedIndex(f), c.focusIndex);
        // A refused OK keeps the dialog open for correction, with the table name still unset.
        EXPECT_TRUE(f.Visible());
        EXPECT_TRUE(M().Lookup[1].TableName.empty());
        forms::test::click(f.cmdCancel);
        EXPECT_FALSE(f.Loaded());
    }
}

// A table too narrow for the lookup still opens. Rows 1 to 3 get their columns, and rows 4 and 5
// stay without one.
TEST_P(MapLookup, TableOfThreeColumnsForFiveRows) {
    lookup(1, {{"a", 0}, {"b", 0}, {"c", 0}}, 9, 2);
    sql("CREATE TABLE \"small\" (x VARCHAR(9), y VARCHAR(9), z VARCHAR(9))");
    auto& f = open();
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(f.mappingField(r).Enabled());
        EXPECT_EQ(f.mappingField(r).ListIndex(), r - 1);
    }
    for (int r = 4; r <= 5; ++r) {
        EXPECT_FALSE(f.mappingField(r).Enabled());
        EXPECT_EQ(f.mappingField(r).ListCount(), 3); // filled, but not in use
        EXPECT_EQ(f.mappingField(r).BackColor(), forms::color::ButtonFace);
        EXPECT_FALSE(f.tableType(r).Enabled());
        EXPECT_EQ(f.tableType(r).Text(), "");
        EXPECT_EQ(f.MappingChoice[1][static_cast<std::size_t>(r)], 0);
        EXPECT_TRUE(f.prompt(r).Enabled()); // the lookup side still shows the row
    }
}

// A lookup gets its choices when it is shown, so OK refuses one the user never looked at, switches
// to it and gives message T312.
TEST_P(MapLookup, TwoLookupsTheSecondNeverShownThenCancel) {
    lookup(1, {{"a", 0}, {"b", 1}});
    lookup(2, {{"c", 0}});
    sql("CREATE TABLE \"t1\" (a VARCHAR(9), b INTEGER)");
    sql("CREATE TABLE \"t2\" (c VARCHAR(9))");
    // Starts with no mapped names, so those found at the end can come only from this OK.
    M().Lookup[1].MappedName = {};
    auto& f = open();
    EXPECT_EQ(f.cboLookup.items(), (std::vector<std::string>{"T4T7", "T5T7"}));
    forms::test::click(f.cmdOK);
    EXPECT_EQ(prompts(), std::vector<std::string>{"T5T7T312"});
    EXPECT_EQ(f.cboLookup.ListIndex(), 1);
    EXPECT_EQ(focused(f), "cboLookup");
    // Lookup 1 was stored before the check stopped at lookup 2.
    EXPECT_EQ(M().Lookup[1].TableName, "t1");
    EXPECT_EQ(FormatSelectList(M().Lookup[1].SelectList, true), "Select [a], [b]");
    EXPECT_TRUE(M().Lookup[2].TableName.empty());

    forms::test::click(f.cmdCancel);
    EXPECT_FALSE(f.Loaded());
    // Cancel clears every lookup, including the one OK had already stored.
    for (int k = 1; k <= kLookups; ++k) {
        EXPECT_TRUE(M().Lookup[static_cast<std::size_t>(k)].TableName.empty()) << k;
        EXPECT_TRUE(M().Lookup[static_cast<std::size_t>(k)].SelectList.empty()) << k;
        EXPECT_EQ(M().Lookup[static_cast<std::size_t>(k)].TableIndex, 0) << k;
    }
    // The field names written by that OK remain, so a MappedName alone does not mean that a
    // mapping is in force; TableName does.
    EXPECT_EQ(M().Lookup[1].MappedName[1], "a");
    EXPECT_EQ(M().Lookup[1].MappedName[2], "b");
}

// Table and column choices are kept per lookup while switching back and forth, and OK then stores
// both. The second half closes the window after a refused OK.
TEST_P(MapLookup, TwoLookupsMappedAndTheFrameClosedAfterAFailedOk) {
    lookup(1, {{"a", 0}, {"b", 1}});
    lookup(2, {{"c", 0}});
    sql("CREATE TABLE \"t1\" (a VARCHAR(9), b INTEGER)");
    sql("CREATE TABLE \"t2\" (c VARCHAR(9))");
    auto& f = open();
    forms::test::choose(f.cboLookup, 1);
    EXPECT_EQ(f.prompt(1).Text(), "c");
    // Lookup 2 has a single field, so the row that lookup 1 used is disabled again.
    EXPECT_FALSE(f.mappingField(2).Enabled());
    // Lookup 2 starts on the first table; it takes the second.
    EXPECT_EQ(f.cboTable.ListIndex(), 0);
    forms::test::choose(f.cboTable, 1);
    EXPECT_EQ(f.mappingField(1).items(), std::vector<std::string>{"c"});
    EXPECT_EQ(f.TableChoice[2], 2);
    // Back to lookup 1: its table and choices come back.
    forms::test::choose(f.cboLookup, 0);
    EXPECT_EQ(f.cboTable.ListIndex(), 0);
    EXPECT_EQ(f.mappingField(2).Text(), "b");
    forms::test::click(f.cmdOK);
    EXPECT_TRUE(prompts().empty());
    EXPECT_FALSE(f.Loaded());
    EXPECT_EQ(M().Lookup[2].TableName, "t2");
    EXPECT_EQ(M().Lookup[2].TableIndex, 2);
    EXPECT_EQ(M().Lookup[2].MappedName[1], "c");

    // A complete mapping survives the close; an incomplete one does not. Another open on records
    // that hold nothing: lookup 2 is never shown, OK stores lookup 1 and stops, the frame closes.
    InitialMappingProperty();
    // This destroys the first dialog, so only g may be used from here on.
    auto& g = open();
    forms::test::click(g.cmdOK);
    EXPECT_EQ(prompts(), std::vector<std::string>{"T5T7T312"});
    EXPECT_EQ(M().Lookup[1].TableName, "t1");
    // With lookup 2 unmapped, closing the frame drops the stored lookup 1 as well, just as Cancel
    // does.
    forms::test::close(g);
    EXPECT_FALSE(g.Loaded());
    EXPECT_TRUE(M().Lookup[1].TableName.empty());
    EXPECT_TRUE(M().Lookup[1].SelectList.empty());
    EXPECT_EQ(M().Lookup[1].TableIndex, 0);
}

TEST_P(MapLookup, LookupsInUseNeedNotBeTheFirst) {
    lookup(1, {{"a", 0}});
    lookup(3, {{"x", 1}, {"y", 0}});
    // Lookup 1 keeps its fields but is switched off, so a position in the list is no longer the
    // lookup's number: entry 0 is lookup 3.
    M().Atf.AtfLookupEnabled[1] = false;
    sql("CREATE TABLE \"t\" (x INTEGER, y VARCHAR(9))");
    auto& f = open();
    EXPECT_EQ(f.cboLookup.items(), std::vector<std::string>{"T6T7"});
    EXPECT_EQ(f.prompt(1).Text(), "x");
    EXPECT_EQ(f.prompt(2).Text(), "y");
    // Two columns and two rows give 9 steps; the disabled lookup adds none.
    EXPECT_EQ(bar.Max(), (2 + 1) * 2 + 2 + 1);
    forms::test::click(f.cmdOK);
    EXPECT_TRUE(prompts().empty());
    // TableIndex equals the lookup's number and not the table's position, since "t" is the only
    // table and would otherwise give 1.
    EXPECT_EQ(M().Lookup[3].TableIndex, 3);
    EXPECT_EQ(M().Lookup[3].TableName, "t");
    EXPECT_TRUE(M().Lookup[1].TableName.empty());
}

// Names with blanks must pass through the lists and the model unchanged. Date style 7 puts the
// stamp before the fields, so it takes the first column.
TEST_P(MapLookup, BareNamesWithABlank) {
    M().Atf.BracketNames = 0;
    lookup(1, {{"a", 0}, {"b", 0}}, 7);
    sql("CREATE TABLE \"my table\" (\"when it was\" VARCHAR(10), \"a b\" VARCHAR(9), c VARCHAR(9))");
    auto& f = open();
    EXPECT_EQ(f.cboTable.items(), std::vector<std::string>{"my table"});
    forms::test::click(f.cmdOK);
    EXPECT_TRUE(prompts().empty());
    const auto& l = M().Lookup[1];
    EXPECT_EQ(l.TableName, "my table");
    EXPECT_EQ(l.DateColumn, "when it was");
    EXPECT_EQ(FormatSelectList(l.SelectList, false), "Select when it was, a b, c");
}

TEST_P(MapLookup, AChoiceOnAWiderTableFallsBackOnANarrowerOne) {
    lookup(1, {{"a", 0}, {"b", 0}});
    sql("CREATE TABLE \"narrow\" (p VARCHAR(9), q VARCHAR(9))");
    sql("CREATE TABLE \"wide\" (w1 VARCHAR(9), w2 VARCHAR(9), w3 VARCHAR(9), w4 VARCHAR(9))");
    auto& f = open();
    forms::test::choose(f.cboTable, 1);
    forms::test::choose(f.mappingField(2), 3);
    // Entry 3 is stored as column 4, which the two-column table chosen next does not have.
    EXPECT_EQ(f.MappingChoice[1][2], 4);
    forms::test::choose(f.cboTable, 0);
    // The row falls back to the column of its own number, so row 2 takes q, and OK then stores
    // that valid name.
    EXPECT_EQ(f.mappingField(2).Text(), "q");
    EXPECT_TRUE(ui->errors.empty());
    forms::test::click(f.cmdOK);
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(M().Lookup[1].MappedName[2], "q");
}

TEST_P(MapLookup, ADatabaseThatDoesNotAnswer) {
    lookup(1, {{"a", 0}});
    sql("CREATE TABLE \"t\" (a VARCHAR(9))");
    // Puts an earlier mapping in the model, so the final check shows that Cancel clears it even
    // when no table could be listed.
    M().Lookup[1].TableName = "t";
    M().Lookup[1].TableIndex = 1;
    M().Lookup[1].SelectList = SelectSpec::everything();
    // Without this the dialog could go on using the open connection and never notice the failure.
    CloseCurrentDatabase();
    auto& cluster = test::PgCluster::instance();
    if (pg()) {
        ASSERT_TRUE(cluster.stop());
    } else {
        // The text lacks SQLite's file header, so the file exists but reading it as a database
        // fails.
        test::writeFile(user("Dbf.db"), "not a database, not at all; not a database, not at all; not a database");
    }
    auto& f = open();
    if (pg()) {
        // The server is shared with other tests and is started again before any ASSERT below can
        // leave this one early.
        EXPECT_TRUE(cluster.start());
    }
    // Reported, and the dialog holds nothing to map.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].request.icon, forms::mb::Critical);
    EXPECT_TRUE(ui->errors.empty());
    EXPECT_EQ(f.cboTable.ListCount(), 0);
    forms::test::click(f.cmdCancel);
    EXPECT_FALSE(f.Loaded());
    EXPECT_TRUE(M().Lookup[1].TableName.empty());
}

// Every MapLookup test runs once per engine, while the MappingTypes tests need no database and run
// once.
INSTANTIATE_TEST_SUITE_P(Engines, MapLookup, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), test::engineName);

} // namespace
} // namespace dbm
