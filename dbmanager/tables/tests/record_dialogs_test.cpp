// The record dialogs driven as a user would, over a SQLite table that the work area shows.
#include "RecordFixture.h"

#include "dbmanager/core/datetime.h"
#include "dbmanager/model/password.h"
#include "dbmanager/model/settings.h"
#include "platform/core/codepage.h"

#include <sqlite3.h>

namespace dbm {
namespace {

using test::RecordTest;

// ---- What a column stands for -------------------------------------------------------------------

TEST(RowRules, ColumnsByNameAndByPlace) {
    // There is no fixture here, and globals and model are shared state, so both are cleared by
    // hand before values are set.
    ResetGlobals();
    ResetModel();
    G().DefaultDateColumnName = "Date";
    G().DefaultTimeColumnName = "Time";
    AtfLookupPropertyRecord l;
    l.FieldCount = 2;
    l.FieldLength[1] = 6;
    l.FieldType[1] = 1;
    l.FieldLength[2] = 0; // made as a text of the default size
    l.FieldType[2] = 0;
    l.DateStamp = 8;      // before the fields
    l.DateLength = 10;
    l.TimeStamp = 2;      // after them
    l.TimeLength = 8;
    using K = RowRule::Kind;
    // A row counts from 1. The expected rule reads kind, lookup field (0 for none), length and
    // field type.
    struct Case {
        const char* what;
        int row;
        ColumnInfo column;
        RowRule rule;
    };
    // A row's field number k is its distance from the count of leading stamps, here 1. Row 3 gives
    // 3 - 1 = 2, field 2. Row 5 gives 4, above the FieldCount of 2, so it stands for no field. Row
    // 4 gives 3, also beyond the fields, yet it is the time column because its name matches first.
    const Case cases[] = {
        {"date column first", 1, {"Date", "VARCHAR(10)", 202}, {K::Date, 0, 10, 0}},
        {"row 2 is field 1", 2, {"A", "INTEGER", 3}, {K::Field, 1, 6, 1}},
        {"row 3 is field 2, sized by its column", 3, {"B", "VARCHAR(255)", 202}, {K::Field, 2, 255, 0}},
        {"time column last", 4, {"Time", "VARCHAR(8)", 202}, {K::Time, 0, 8, 0}},
        {"k = 0: a foreign column in the date's place", 1, {"X", "varchar(12)", 202}, {K::Other, 0, 12, 0}},
        {"k beyond FieldCount", 5, {"Y", "VARCHAR(7)", 202}, {K::Other, 0, 7, 0}},
        {"k beyond FieldCount without a size", 9, {"Z", "INTEGER", 3}, {K::Other, 0, 0, 0}},
    };
    // Style 8 puts the date before the fields and style 2 puts the time after them, so one stamp
    // leads.
    EXPECT_EQ(LeadingStampCount(l), 1);
    for (const auto& c : cases) EXPECT_EQ(RowRuleOf(l, c.row, c.column), c.rule) << c.what;

    // Stamps the lookup does not keep: a field may carry the stamp's name.
    l.DateStamp = 0;
    l.TimeStamp = 6; // before the fields
    EXPECT_EQ(LeadingStampCount(l), 1);
    // With the date stamp off, a column called Date is an ordinary field: 2 - 1 = 1, with the
    // length and type of field 1.
    EXPECT_EQ(RowRuleOf(l, 2, {"Date", "INTEGER", 3}), (RowRule{K::Field, 1, 6, 1}));
    l.DateStamp = 12;
    // Date style 12 leads as well, and the time still has style 6, so both stamps now stand before
    // the fields.
    EXPECT_EQ(LeadingStampCount(l), 2);
    // Mapped names: the lookup's own column names.
    M().Atf.MappedNamesInUse = true;
    l.DateColumn = "Stamp";
    EXPECT_EQ(RowRuleOf(l, 1, {"Stamp", "TEXT", 202}).kind, K::Date);
    // With mapped names the default name Date no longer marks the stamp, so the row falls back on
    // its place.
    EXPECT_EQ(RowRuleOf(l, 1, {"Date", "TEXT", 202}).kind, K::Field); // |1 - 2| = field 1
}

TEST(RowRules, FitOfTheRows) {
    // Three columns: 400 + 3 x 550 + 150; buttons below the frame; the window around them.
    EXPECT_EQ(FitRowDialog(3, 200, 400, 470), (RowDialogFit{2200, 2660, 3740}));
    // Ten rows give 400 + 10 x 550 + 150 = 6050. The buttons stay 460 beyond the frame's height
    // and the window 1080 beyond the buttons, the same distances as for three rows.
    EXPECT_EQ(FitRowDialog(10, 200, 400, 470), (RowDialogFit{6050, 6510, 7590}));
}

// ---- The row dialogs ----------------------------------------------------------------------------

class ItemTable : public RecordTest {
protected:
    // The lookup and the SQL table must agree in names and order, because rows are matched to
    // fields by place. Each field reads name, type, length. The work area is not opened here, so a
    // test can still change the lookup, the table or its rows first.
    void SetUp() override {
        RecordTest::SetUp();
        useLookup(1, "Item", {{"Code", 0, 6}, {"Name", 0, 10}, {"Qty", 1, 5}});
        sql("CREATE TABLE Item (Code VARCHAR(6), Name VARCHAR(10), Qty INTEGER)");
    }
    // Kept apart from SetUp so that a test can begin with an empty table. A1 and C3 share the
    // quantity 5, which gives a search by Qty two matches to move between.
    void fill() {
        sql("INSERT INTO Item VALUES ('A1', 'Apple', 5), ('B2', 'Pear', 7), ('C3', 'Plum', 5)");
    }
};

// Checks the opening state from inside the callback, while the dialog is up. The expected places
// follow from the fit for three rows: frame height 2200, buttons at 2660, window 3740. Each row is
// 550 below the one before, and a label starts 80 lower than its text box. Cancelling must leave
// the table's three records alone.
TEST_F(ItemTable, AddFitsThreeColumnsAndStartsDisabled) {
    fill();
    openWorkArea();
    ASSERT_TRUE(run(RecordCommand::Add, [&](forms::Form& f) {
        EXPECT_EQ(f.Caption(), "T350");
        EXPECT_EQ(f.control("cmdUpdate")->Caption(), "T355");
        EXPECT_EQ(f.control("cmdCancel")->Caption(), "T356");
        auto& frame = f.get<forms::Frame>("famAdd");
        EXPECT_EQ(frame.Caption(), "");
        EXPECT_EQ(frame.Top(), 200);
        EXPECT_EQ(frame.Height(), 2200);
        EXPECT_EQ(f.control("cmdUpdate")->Top(), 2660);
        EXPECT_EQ(f.control("cmdCancel")->Top(), 2660);
        EXPECT_EQ(f.Height(), 3740);
        const char* names[] = {"Code", "Name", "Qty"};
        // These are the field lengths of the lookup made in SetUp, which become the typing limits.
        const int limits[] = {6, 10, 5};
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(label(f, i).Visible());
            EXPECT_EQ(label(f, i).Caption(), names[i - 1]);
            EXPECT_EQ(field(f, i).Text(), "");
            EXPECT_EQ(field(f, i).MaxLength(), limits[i - 1]);
            EXPECT_EQ(field(f, i).FontName(), "Courier New");
            EXPECT_EQ(field(f, i).Top(), 400 + 550 * (i - 1));
            EXPECT_EQ(label(f, i).Top(), 480 + 550 * (i - 1));
        }
        // The form carries ten rows of controls whatever the table; the rows past its last column
        // are hidden.
        for (int i = 4; i <= 10; ++i) {
            EXPECT_FALSE(label(f, i).Visible()) << i;
            EXPECT_FALSE(field(f, i).Visible()) << i;
        }
        // Typing is what enables Update, so an untouched dialog cannot save.
        EXPECT_FALSE(f.control("cmdUpdate")->Enabled());
        typeInto(f, field(f, 1), "Z");
        EXPECT_TRUE(f.control("cmdUpdate")->Enabled());
        click(f, "cmdCancel");
    }));
    EXPECT_EQ(rowsOf("Item").size(), 3u);
}

// A key already in the table stops the add after the values pass their checks. The dialog stays
// open with the focus on the key, and the work area moves to the record that holds it, here from
// A1 to B2.
TEST_F(ItemTable, AddWithAnExistingKeyShowsThatRecord) {
    fill();
    openWorkArea();
    ASSERT_TRUE(run(RecordCommand::Add, [&](forms::Form& f) {
        typeInto(f, field(f, 1), "B2");
        typeInto(f, field(f, 2), "Quince");
        typeInto(f, field(f, 3), "1");
        click(f, "cmdUpdate");
        EXPECT_EQ(f.ActiveControl(), &field(f, 1));
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(currentKey(), "B2");
        click(f, "cmdCancel");
    }));
    ASSERT_EQ(ui->messages.size(), 1u);
    // The fixture's UI texts read as T and their number, so this is the column's name followed by
    // text 360.
    EXPECT_EQ(ui->messages[0].request.prompt, "CodeT360");
    EXPECT_EQ(ui->messages[0].request.title, "T350");
    EXPECT_EQ(rowsOf("Item").size(), 3u);
}

// With no records the search for a duplicate key has nothing to find and must not complain. The
// new record then becomes the current one.
TEST_F(ItemTable, AddOnAnEmptyTable) {
    openWorkArea();
    ASSERT_TRUE(run(RecordCommand::Add, [&](forms::Form& f) {
        typeInto(f, field(f, 1), "N1");
        typeInto(f, field(f, 2), "Nut");
        typeInto(f, field(f, 3), "12");
        click(f, "cmdUpdate");
        EXPECT_FALSE(f.Visible());
    }));
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(rowsOf("Item"), (std::vector<std::string>{"N1|Nut|12"}));
    EXPECT_EQ(currentKey(), "N1");
}

TEST_F(ItemTable, AddChecksEachRowInOrder) {
    openWorkArea();
    struct Case {
        const char* what;
        std::vector<std::string> texts; // set by code, past the typing limit where asked
        std::string message;
        int focus;
    };
    // A message joins the column's name with a UI text; the one for length also carries the limit.
    // K1234567 has 8 characters against the 6 of Code, hence the 6 between T358 and T359. The last
    // case is wrong in all three rows, yet just row 1 is named, since checking stops at the first
    // failure.
    const std::vector<Case> cases{
        {"empty", {"K1", "", "3"}, "NameT357", 2},
        {"too many characters", {"K1234567", "Nut", "3"}, "CodeT358" + std::string("6") + "T359", 1},
        {"not a number", {"K1", "Nut", "x3"}, "QtyT199T213", 3},
        {"first failing row wins", {"", "", "x"}, "CodeT357", 1},
    };
    for (const auto& c : cases) {
        // The dialog is opened anew for each case, and the list is emptied so that the count of
        // one below belongs to this case alone.
        ui->messages.clear();
        ASSERT_TRUE(run(RecordCommand::Add, [&](forms::Form& f) {
            for (int i = 1; i <= 3; ++i) field(f, i).setText(c.texts[static_cast<std::size_t>(i - 1)]);
            click(f, "cmdUpdate");
            EXPECT_EQ(f.ActiveControl(), &field(f, c.focus)) << c.what;
            click(f, "cmdCancel");
        }));
        ASSERT_EQ(ui->messages.size(), 1u) << c.what;
        EXPECT_EQ(ui->messages[0].request.prompt, c.message) << c.what;
    }
    EXPECT_TRUE(rowsOf("Item").empty());
}

// The text box limits characters, while Update measures the bytes the text takes in the code page.
// Three kanji pass the first check (3 of 4) and fail the second (6 of 4); two kanji take exactly 4
// and are stored.
TEST_F(ItemTable, DoubleByteCharactersCountTwo) {
    platform::codepage::setCurrent("cp932");
    // The SQL column keeps its size of 10. A length in the lookup that is not zero counts instead,
    // so the limit becomes 4.
    M().Lookup[1].FieldLength[2] = 4;
    openWorkArea();
    const std::string two = "\xE6\x97\xA5\xE6\x9C\xAC";                 // two kanji: four bytes
    const std::string three = two + "\xE8\xAA\x9E";                     // three: six bytes
    ASSERT_TRUE(run(RecordCommand::Add, [&](forms::Form& f) {
        typeInto(f, field(f, 1), "J1");
        typeInto(f, field(f, 2), three); // three characters fit the typing limit of 4
        typeInto(f, field(f, 3), "1");
        EXPECT_EQ(field(f, 2).Text(), three);
        click(f, "cmdUpdate");
        EXPECT_EQ(f.ActiveControl(), &field(f, 2));
        typeInto(f, field(f, 2), two);
        click(f, "cmdUpdate");
        EXPECT_FALSE(f.Visible());
    }));
    ASSERT_EQ(ui->messages.size(), 1u);
    // Read it as Name, T358, the limit 4, T359.
    EXPECT_EQ(ui->messages[0].request.prompt, "NameT3584T359");
    ASSERT_EQ(rowsOf("Item").size(), 1u);
    // The value read here is in the session's code page, so the UTF-8 text is converted before the
    // two are compared.
    EXPECT_EQ(FromQ(shown().value(1).toString()), platform::codepage::fromUtf8(two));
}

// A trigger makes the data source itself refuse the insert, after the dialog's own checks have
// passed. The source's words must reach the user under the dialog's title, and the form stays
// open.
TEST_F(ItemTable, AFailedAddShowsTheErrorAndAddsNothing) {
    fill();
    sql("CREATE TRIGGER refuse BEFORE INSERT ON Item BEGIN SELECT RAISE(ABORT, 'no new items today'); END");
    openWorkArea();
    ASSERT_TRUE(run(RecordCommand::Add, [&](forms::Form& f) {
        typeInto(f, field(f, 1), "D4");
        typeInto(f, field(f, 2), "Date");
        typeInto(f, field(f, 3), "2");
        click(f, "cmdUpdate");
        EXPECT_TRUE(f.Visible()); // the values stay for another try
        click(f, "cmdCancel");
    }));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_NE(ui->messages[0].request.prompt.find("no new items today"), std::string::npos)
        << ui->messages[0].request.prompt;
    EXPECT_EQ(ui->messages[0].request.title, "T350");
    EXPECT_EQ(rowsOf("Item").size(), 3u);
    // The refused record must not linger in the shown record set either, so that count is checked
    // beside the table's.
    EXPECT_EQ(shown().recordCount(), 3);
    // The failure is told by the dialog's message and does not also arrive as an unhandled error.
    EXPECT_TRUE(ui->errors.empty());
}

TEST_F(ItemTable, AddKeepsTheSortOrder) {
    fill();
    // The true means descending. It is set before the work area opens, so the table is sorted from
    // the start.
    M().Lookup[1].SortOrder = {"Code", true};
    openWorkArea();
    ASSERT_TRUE(run(RecordCommand::Add, [&](forms::Form& f) {
        typeInto(f, field(f, 1), "E5");
        typeInto(f, field(f, 2), "Elder");
        typeInto(f, field(f, 3), "3");
        click(f, "cmdUpdate");
    }));
    auto& rs = shown();
    ASSERT_EQ(rs.recordCount(), 4);
    // E5 is the greatest key, so it stands in row 0 although it was inserted last.
    EXPECT_EQ(rs.valueAt(0, 0).toString(), "E5");
    EXPECT_EQ(currentKey(), "A1"); // the last in the sorted order
}

TEST_F(ItemTable, EditShowsTheRecordAndWritesWhatChanged) {
    fill();
    sql("UPDATE Item SET Name = NULL WHERE Code = 'B2'");
    openWorkArea();
    // Absolute positions count from 1, so this is B2; the rows given to valueAt count from 0.
    shown().setAbsolutePosition(2);
    ASSERT_TRUE(run(RecordCommand::Edit, [&](forms::Form& f) {
        EXPECT_EQ(f.Caption(), "T351");
        EXPECT_NE(f.control("famEdit"), nullptr);
        EXPECT_EQ(field(f, 1).Text(), "B2");
        EXPECT_EQ(field(f, 2).Text(), ""); // null shows empty
        EXPECT_EQ(field(f, 3).Text(), "7");
        EXPECT_FALSE(f.control("cmdUpdate")->Enabled());
        // Name goes from null to a text and Qty from 7 to 8, while the key is left alone, so no
        // search for a duplicate gets in the way.
        typeInto(f, field(f, 2), "Pea");
        typeInto(f, field(f, 3), "8");
        click(f, "cmdUpdate");
        EXPECT_FALSE(f.Visible());
    }));
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(rowsOf("Item"), (std::vector<std::string>{"A1|Apple|5", "B2|Pea|8", "C3|Plum|5"}));
}

// Update is enabled by typing, not by a difference in the values. Saving a text that was changed
// and changed back must therefore compare it with the stored one and send nothing.
TEST_F(ItemTable, EditTypedBackWritesNothing) {
    fill();
    // A write would fail loudly.
    sql("CREATE TRIGGER frozen BEFORE UPDATE ON Item BEGIN SELECT RAISE(ABORT, 'frozen'); END");
    openWorkArea();
    ASSERT_TRUE(run(RecordCommand::Edit, [&](forms::Form& f) {
        forms::test::focus(field(f, 2));
        // The caret goes behind the five letters of Apple; the s is added there and the backspace
        // takes it away again.
        field(f, 2).setSelStart(5);
        forms::test::type(f, "s\b");
        EXPECT_EQ(field(f, 2).Text(), "Apple");
        EXPECT_TRUE(f.control("cmdUpdate")->Enabled());
        click(f, "cmdUpdate");
        EXPECT_FALSE(f.Visible());
    }));
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(rowsOf("Item")[0], "A1|Apple|5");
}

// A changed key is searched for among the other records and refused if one holds it. Unlike a
// refused Add, a refused Edit must not move the work area, or the next Update would write to the
// wrong record.
TEST_F(ItemTable, EditRefusesAKeyAnotherRecordHolds) {
    fill();
    sql("INSERT INTO Item VALUES ('A1', 'Apricot', 1)"); // a key held twice already
    openWorkArea();
    ASSERT_TRUE(run(RecordCommand::Edit, [&](forms::Form& f) {
        typeInto(f, field(f, 1), "C3");
        click(f, "cmdUpdate");
        EXPECT_EQ(f.ActiveControl(), &field(f, 1));
        EXPECT_EQ(currentKey(), "A1"); // the record being edited stays current
        // Its own key back: not searched, though another record holds it too.
        typeInto(f, field(f, 1), "A1");
        typeInto(f, field(f, 3), "6");
        click(f, "cmdUpdate");
        EXPECT_FALSE(f.Visible());
    }));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].request.prompt, "CodeT360");
    EXPECT_EQ(ui->messages[0].request.title, "T351");
    // Two records hold A1, yet just the one being edited gets the quantity 6; its twin keeps 1.
    EXPECT_EQ(rowsOf("Item"), (std::vector<std::string>{"A1|Apple|6", "B2|Pear|7", "C3|Plum|5", "A1|Apricot|1"}));
}

// Another connection changes the record, deletes it or blocks the write between the dialog's
// reading and its saving. The dialog must report the failure, close and have the table read again,
// rather than overwrite what the other side did.
TEST_F(ItemTable, EditAndDeleteThatFail) {
    fill();
    openWorkArea();
    Database other;
    ASSERT_TRUE(other.open(connection));
    struct Case {
        RecordCommand command;
        const char* change;
        const char* action;
        std::string message;
    };
    // The cases share one table, so their order matters. A1 gets a new quantity, then a new name,
    // and the third case deletes it. The last two therefore work on B2, which is first by then,
    // and their triggers stay in place.
    const Case cases[] = {
        {RecordCommand::Edit, "UPDATE Item SET Qty = 50 WHERE Code = 'A1'", "cmdUpdate", "T363"},
        {RecordCommand::Delete, "UPDATE Item SET Name = 'Crab' WHERE Code = 'A1'", "cmdOK", "T366"},
        {RecordCommand::Edit, "DELETE FROM Item WHERE Code = 'A1'", "cmdUpdate", "T363"},
        // The data source refuses.
        {RecordCommand::Edit, "CREATE TRIGGER no_update BEFORE UPDATE ON Item BEGIN SELECT RAISE(ABORT, 'x'); END",
         "cmdUpdate", "T363"},
        {RecordCommand::Delete, "CREATE TRIGGER no_delete BEFORE DELETE ON Item BEGIN SELECT RAISE(ABORT, 'x'); END",
         "cmdOK", "T366"},
    };
    for (const auto& c : cases) {
        frmRFManager().shown()->moveFirst();
        ui->messages.clear();
        // Delete asks before it acts, so a Yes must be waiting when cmdOK is clicked.
        ui->answerMessage(forms::mb::Yes);
        ASSERT_TRUE(run(c.command, [&](forms::Form& f) {
            if (c.command == RecordCommand::Edit) typeInto(f, field(f, 2), "Changed");
            // The change comes after the dialog has loaded its values; made any earlier, the
            // dialog would show it and there would be no conflict.
            other.exec(QString::fromLatin1(c.change));
            click(f, c.action);
            // After a failed Edit or Delete the form closes, whereas a failed Add leaves it open.
            EXPECT_FALSE(f.Visible());
        }));
        ASSERT_FALSE(ui->messages.empty()) << c.message;
        // For a delete the question comes first in the list and the failure last, so the last
        // message is the one compared.
        EXPECT_EQ(ui->messages.back().request.prompt, c.message);
        // The table is read again: the other change shows.
        EXPECT_EQ(shown().recordCount(), static_cast<long>(rowsOf("Item").size()));
    }
    // A1 is missing because the other connection deleted it. B2 keeps Pear, which shows that none
    // of the dialog's own writes got through.
    EXPECT_EQ(rowsOf("Item"), (std::vector<std::string>{"B2|Pear|7", "C3|Plum|5"}));
    EXPECT_TRUE(ui->errors.empty());
}

// The record is shown for reading and goes only after a Yes. Answering No also closes the dialog,
// with the table unchanged.
TEST_F(ItemTable, DeleteAsksFirst) {
    fill();
    openWorkArea();
    shown().setAbsolutePosition(2);
    ui->answerMessage(forms::mb::No);
    ASSERT_TRUE(run(RecordCommand::Delete, [&](forms::Form& f) {
        EXPECT_EQ(f.Caption(), "T352");
        EXPECT_EQ(f.control("cmdOK")->Caption(), "T364");
        EXPECT_TRUE(f.control("cmdOK")->Enabled());
        EXPECT_EQ(f.get<forms::Frame>("famDelete").Height(), 2200);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(field(f, i).Locked());
            EXPECT_FALSE(field(f, i).Enabled());
            // A limit of 0 means none: nothing can be typed here, so the lookup's lengths are not
            // applied.
            EXPECT_EQ(field(f, i).MaxLength(), 0);
        }
        EXPECT_EQ(field(f, 2).Text(), "Pear");
        click(f, "cmdOK");
        EXPECT_FALSE(f.Visible());
    }));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].request.prompt, "T365");
    EXPECT_EQ(ui->messages[0].request.buttons, forms::mb::YesNo);
    EXPECT_EQ(ui->messages[0].request.icon, forms::mb::Question);
    EXPECT_EQ(rowsOf("Item").size(), 3u);

    ui->answerMessage(forms::mb::Yes);
    // The first run left B2 current, so this one deletes it without setting the position again.
    ASSERT_TRUE(run(RecordCommand::Delete, [&](forms::Form& f) { click(f, "cmdOK"); }));
    EXPECT_EQ(rowsOf("Item"), (std::vector<std::string>{"A1|Apple|5", "C3|Plum|5"}));
    // A1 is both the first record and the one before B2, so this shows that a valid record is
    // current but not which of the two rules chose it.
    EXPECT_EQ(currentKey(), "A1");
}

// ---- Text the code page cannot hold -------------------------------------------------------------

// A cp1252 session over rows another program stored: a key of two question marks, and keys cp1252
// has no characters for.
class ForeignText : public ItemTable {
protected:
    static constexpr const char* kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";   // 日本
    static constexpr const char* kOmega = "\xCE\xA9mega";               // Ωmega
    // Writes the rows through SQLite directly, so the UTF-8 bytes are stored as they are and never
    // pass through the session's code page. The key of two question marks is what the two
    // characters of the second key would become if each were replaced by a question mark, so a
    // lossy conversion anywhere would confuse the two records.
    void SetUp() override {
        ItemTable::SetUp();
        ASSERT_EQ(platform::codepage::fromUtf8Exact(kNihon), std::nullopt); // the session is cp1252
        db(); // the table exists before the other program writes
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(user("Dbf.db").c_str(), &other), SQLITE_OK);
        // The backslash keeps two question marks and a quote from being read as a trigraph; the
        // stored key is still two plain question marks.
        const std::string insert = std::string("INSERT INTO Item VALUES ('?\?', 'Query', 1), ('") + kNihon +
                                   "', 'Japan', 2), ('" + kOmega + "', 'Greek', 3)";
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(other, insert.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // SQLite allocates the error text, so it is released here; on success the pointer is null,
        // which sqlite3_free accepts.
        sqlite3_free(error);
        sqlite3_close(other);
        openWorkArea();
        ASSERT_EQ(shown().recordCount(), 3);
    }
    // The prompts alone, in the order shown, so that a test can compare the whole list at once.
    std::vector<std::string> prompts() const {
        std::vector<std::string> p;
        for (const auto& m : ui->messages) p.push_back(m.request.prompt);
        return p;
    }
};

TEST_F(ForeignText, FindComparesTheStoredCharacters) {
    struct Case {
        const char* value;
        long from; // the current record when the search starts
        bool next;
        const char* lands; // the current record after it
        bool found;
    };
    // The start and direction make a lossy comparison show. Going back from row 3 for the two
    // question marks must pass over row 2, whose key would look the same after replacement, and
    // land on row 1. Likewise ?mega must not match the Omega row. A single character of a longer
    // key is not a match either, since whole values are compared.
    const Case cases[] = {
        {kNihon, 1, true, kNihon, true},
        {kNihon, 3, false, kNihon, true},
        {kOmega, 1, true, kOmega, true},
        {"??", 3, false, "??", true},
        // Not held: each stays where it was, never on the "??" row.
        {"\xE6\x97\xA5", 1, true, "??", false},           // 日
        {"\xE6\x9C\xAC\xE6\x97\xA5", 3, false, kOmega, false}, // 本日
        {"\xCE\xA9", 2, true, kNihon, false},               // Ω
        {"?mega", 2, true, kNihon, false},
    };
    ASSERT_TRUE(run(RecordCommand::Find, [&](forms::Form& f) {
        auto& data = f.get<forms::TextBox>("txtData");
        for (const auto& c : cases) {
            shown().setAbsolutePosition(c.from);
            ui->messages.clear();
            typeInto(f, data, c.value);
            click(f, c.next ? "cmdNext" : "cmdPrevious");
            EXPECT_EQ(currentKey(), c.lands) << c.value;
            // A search that finds nothing gives T372 once; one that succeeds says nothing.
            EXPECT_EQ(prompts(), c.found ? std::vector<std::string>{} : std::vector<std::string>{"T372"}) << c.value;
        }
        click(f, "cmdCancel");
    }));
}

TEST_F(ForeignText, EditShowsAndKeepsWhatIsStored) {
    // Rewriting a key would fail loudly.
    sql("CREATE TRIGGER keys_stay BEFORE UPDATE OF Code ON Item BEGIN SELECT RAISE(ABORT, 'key rewritten'); END");
    for (long row : {2L, 3L}) {
        shown().setAbsolutePosition(row);
        const std::string key = row == 2 ? kNihon : kOmega;
        ASSERT_TRUE(run(RecordCommand::Edit, [&](forms::Form& f) {
            EXPECT_EQ(field(f, 1).Text(), key); // as the grid shows it
            // Changing the quantity alone is enough to save, although the key on the same form is
            // one that cp1252 cannot hold.
            typeInto(f, field(f, 3), "9");
            click(f, "cmdUpdate");
            EXPECT_FALSE(f.Visible());
        }));
    }
    // The text after the check is evaluated only when the check fails, and then the list has a
    // first message to read.
    EXPECT_TRUE(ui->messages.empty()) << ui->messages.front().request.prompt;
    EXPECT_EQ(rowsOf("Item"), (std::vector<std::string>{"??|Query|1", std::string(kNihon) + "|Japan|9",
                                                        std::string(kOmega) + "|Greek|9"}));
}

// New text must fit the code page before it is written, in a plain field as well as in the key.
// The user gets the column's name with T470 and the focus on that row, and the dialog stays open.
TEST_F(ForeignText, TypedTextTheCodePageCannotHoldIsRefused) {
    // Add: refused at the row, then added as typed once it fits.
    ASSERT_TRUE(run(RecordCommand::Add, [&](forms::Form& f) {
        typeInto(f, field(f, 1), "\xC3\xA9t\xC3\xA9"); // été: cp1252 holds it
        typeInto(f, field(f, 2), kOmega);
        typeInto(f, field(f, 3), "4");
        click(f, "cmdUpdate");
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(f.ActiveControl(), &field(f, 2));
        typeInto(f, field(f, 2), "Omega");
        click(f, "cmdUpdate");
        EXPECT_FALSE(f.Visible());
    }));
    EXPECT_EQ(prompts(), std::vector<std::string>{"NameT470"});
    EXPECT_EQ(ui->messages[0].request.title, "T350");
    EXPECT_EQ(rowsOf("Item").back(), "\xC3\xA9t\xC3\xA9|Omega|4");

    // Edit: a changed key the code page cannot hold is refused; nothing is written.
    ui->messages.clear();
    // The Add made its own record current, so the position is set back to the row of question
    // marks.
    shown().setAbsolutePosition(1);
    ASSERT_TRUE(run(RecordCommand::Edit, [&](forms::Form& f) {
        // Turned into question marks, this key would equal the stored one and pass for unchanged.
        // It must be refused as typed, and the new name must not be saved without it.
        typeInto(f, field(f, 1), kNihon);
        typeInto(f, field(f, 2), "Japan");
        click(f, "cmdUpdate");
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(f.ActiveControl(), &field(f, 1));
        click(f, "cmdCancel");
    }));
    EXPECT_EQ(prompts(), std::vector<std::string>{"CodeT470"});
    EXPECT_EQ(ui->messages[0].request.title, "T351");
    EXPECT_EQ(rowsOf("Item")[0], "??|Query|1");
}

// ---- Find and Sort ------------------------------------------------------------------------------

TEST_F(ItemTable, FindNextAndPrevious) {
    fill();
    openWorkArea();
    // The search starts from the current record, A1, which itself has the quantity 5. Next must
    // therefore leave it out and go on to C3.
    ASSERT_TRUE(run(RecordCommand::Find, [&](forms::Form& f) {
        EXPECT_EQ(f.Caption(), "T353");
        auto& cbo = f.get<forms::ComboBox>("cboField");
        EXPECT_EQ(cbo.items(), (std::vector<std::string>{"Code", "Name", "Qty"}));
        EXPECT_EQ(cbo.ListIndex(), 0);
        EXPECT_FALSE(f.control("cmdNext")->Enabled());
        EXPECT_FALSE(f.control("cmdPrevious")->Enabled());
        forms::test::choose(cbo, 2);
        auto& data = f.get<forms::TextBox>("txtData");
        typeInto(f, data, "5");
        EXPECT_TRUE(f.control("cmdNext")->Enabled());
        click(f, "cmdNext");
        EXPECT_EQ(currentKey(), "C3");
        click(f, "cmdNext"); // the last match: nothing further, no wrap
        EXPECT_EQ(currentKey(), "C3");
        click(f, "cmdPrevious");
        EXPECT_EQ(currentKey(), "A1");
        // An empty value, then a value of the wrong kind.
        data.setText("");
        // An empty value is refused by the dialog before any search, with a message that names the
        // chosen column.
        click(f, "cmdNext");
        typeInto(f, data, "x");
        click(f, "cmdNext");
        EXPECT_EQ(f.ActiveControl(), &data);
        // Opening the list empties the value.
        cbo.userDropDown();
        EXPECT_EQ(data.Text(), "");
        click(f, "cmdCancel");
    }));
    std::vector<std::string> prompts;
    for (const auto& m : ui->messages) prompts.push_back(m.request.prompt);
    // In order: no further match after C3, the empty value, and x for a number. The last is the
    // same message that Add gives for a wrong number.
    EXPECT_EQ(prompts, (std::vector<std::string>{"T372", "QtyT371", "QtyT199T213"}));
    EXPECT_EQ(ui->messages[0].request.title, "T353");
}

// The chosen order is kept as a column and a direction. Brackets are added only when it is written
// as text, so both forms must sort alike.
TEST_F(ItemTable, SortDescendingInBothTextForms) {
    fill();
    openWorkArea();
    for (int brackets : {1, 0}) {
        M().Atf.BracketNames = static_cast<std::int16_t>(brackets);
        ASSERT_TRUE(run(RecordCommand::Sort, [&](forms::Form& f) {
            EXPECT_EQ(f.Caption(), "T354");
            EXPECT_TRUE(f.get<forms::OptionButton>("optAscending").Value());
            forms::test::choose(f.get<forms::ComboBox>("cboField"), 1);
            forms::test::click(f.get<forms::OptionButton>("optDescending"));
            click(f, "cmdStart");
            EXPECT_FALSE(f.Visible());
        }));
        const auto& order = M().Lookup[1].SortOrder;
        EXPECT_EQ(FormatSortOrder(order, brackets == 1), brackets ? "[Name] DESC" : "Name DESC");
        const std::string dbf = DbfIniText(M().Lookup, brackets == 1);
        // The line break in the plain form ties the match to the start of a line.
        EXPECT_NE(dbf.find(brackets ? "[Name] DESC" : "\nName DESC"), std::string::npos) << dbf;
        auto& rs = shown();
        // Descending by Name gives Plum, Pear, Apple.
        EXPECT_EQ(rs.valueAt(0, 1).toString(), "Plum");
        EXPECT_EQ(rs.valueAt(2, 1).toString(), "Apple");
        // The stored order and the sort of the shown table are both cleared; otherwise the second
        // pass could succeed on what the first one left.
        M().Lookup[1].SortOrder = {};
        rs.setSort({});
    }
}

// ---- The dialog's table -------------------------------------------------------------------------

TEST_F(ItemTable, TheDialogsTableIsShownAgainBeforeItWrites) {
    fill();
    useLookup(2, "Bin", {{"Bin", 0, 4}});
    sql("CREATE TABLE Bin (Bin VARCHAR(4))");
    sql("INSERT INTO Bin VALUES ('X')");
    openWorkArea(1);
    // The dialog belongs to the table it was opened on. If the work area shows another table by
    // the time of Update, the dialog's own must be brought back first, or the record would be
    // written to the wrong one.
    ASSERT_TRUE(run(RecordCommand::Add, [&](forms::Form& f) {
        // A terminal's request shows the other table meanwhile.
        frmRFManager().showLookup(2);
        G().CurrentTable = 2;
        typeInto(f, field(f, 1), "F6");
        typeInto(f, field(f, 2), "Fig");
        typeInto(f, field(f, 3), "4");
        click(f, "cmdUpdate");
    }));
    EXPECT_EQ(rowsOf("Item").back(), "F6|Fig|4");
    EXPECT_EQ(rowsOf("Bin"), std::vector<std::string>{"X"});
    // Shown lookup, selected row and CurrentTable must all name lookup 1 again; if one were left
    // at 2, the work area would disagree with itself.
    EXPECT_EQ(frmRFManager().shownLookup(), 1);
    EXPECT_EQ(frmRFManager().selectedRow(), frmRFManager().rowOfLookup(1));
    EXPECT_EQ(G().CurrentTable, 1);
}

TEST_F(ItemTable, LookupTwoAloneThroughTheRowMap) {
    // The template uses lookup 2 only: its row is row 0.
    M().Atf.AtfLookupEnabled[1] = false;
    useLookup(2, "Bin", {{"Bin", 0, 4}});
    sql("CREATE TABLE Bin (Bin VARCHAR(4))");
    openWorkArea(2);
    ASSERT_EQ(frmRFManager().rowOfLookup(2), 0);
    ASSERT_TRUE(run(RecordCommand::Add, [&](forms::Form& f) {
        EXPECT_EQ(label(f, 1).Caption(), "Bin");
        typeInto(f, field(f, 1), "Q");
        click(f, "cmdUpdate");
    }));
    EXPECT_EQ(rowsOf("Bin"), std::vector<std::string>{"Q"});
}

TEST_F(ItemTable, StampsAroundTheFields) {
    // Date before the fields (style 8), time after them (style 2): date, Code, Name, Qty, time (the
    // stamp columns carry UI texts 1 and 2 as names).
    auto& l = M().Lookup[1];
    l.DateStamp = 8;
    l.DateLength = 10;
    l.TimeStamp = 2;
    l.TimeLength = 5;
    // The table is made again with the stamp columns in their places, since the dialog takes its
    // rows from the table's columns.
    sql("DROP TABLE Item");
    sql("CREATE TABLE Item (T1 VARCHAR(10), Code VARCHAR(6), Name VARCHAR(10), Qty INTEGER, T2 VARCHAR(5))");
    openWorkArea();
    // Declared outside so that the values shown in the dialog can be compared once it has closed.
    std::vector<std::string> stamps;
    ASSERT_TRUE(run(RecordCommand::Add, [&](forms::Form& f) {
        EXPECT_EQ(label(f, 1).Caption(), "T1");
        EXPECT_EQ(field(f, 1).MaxLength(), 10);
        EXPECT_EQ(field(f, 2).MaxLength(), 6);
        // Row 4 is Qty: one date leads, so 4 - 1 = field 3 with length 5. Row 5 has the same limit
        // for another reason, TimeLength.
        EXPECT_EQ(field(f, 4).MaxLength(), 5);
        EXPECT_EQ(field(f, 5).MaxLength(), 5);
        stamps = {field(f, 1).Text(), field(f, 5).Text()};
        // Stamps take up rows like any column, so the frame fits five: 400 + 2750 + 150 = 3300.
        EXPECT_EQ(f.get<forms::Frame>("famAdd").Height(), 400 + 550 * 5 + 150);
        typeInto(f, field(f, 2), "G7");
        typeInto(f, field(f, 3), "Grape");
        typeInto(f, field(f, 4), "9");
        click(f, "cmdUpdate");
    }));
    EXPECT_EQ(stamps, (std::vector<std::string>{GetSystemDate(8), GetSystemTime(2)}));
    // The comparison above would also hold for two empty texts, so the date must be shown to have
    // content.
    EXPECT_FALSE(stamps[0].empty());
    ASSERT_EQ(rowsOf("Item").size(), 1u);
}

TEST_F(ItemTable, MoreThanTenColumnsShowTheFirstTen) {
    // The lookup describes 8 fields while the table has 12 columns. That gives rows with a field
    // (1 to 8), rows without one (9 and 10) and columns that get no row at all (11 and 12).
    std::vector<std::tuple<std::string, int, int>> fields;
    std::string columns;
    for (int i = 1; i <= 8; ++i) fields.emplace_back("c" + std::to_string(i), 1, 3);
    for (int i = 1; i <= 12; ++i) columns += (i > 1 ? ", c" : "c") + std::to_string(i) + " INTEGER";
    useLookup(1, "Wide", fields);
    sql("CREATE TABLE Wide (" + columns + ")");
    openWorkArea();
    ASSERT_TRUE(run(RecordCommand::Add, [&](forms::Form& f) {
        EXPECT_EQ(f.get<forms::Frame>("famAdd").Height(), 400 + 550 * 10 + 150);
        for (int i = 1; i <= 10; ++i) {
            EXPECT_EQ(label(f, i).Caption(), "c" + std::to_string(i));
            typeInto(f, field(f, i), std::to_string(i));
        }
        // Rows 9 and 10 stand for no field of the lookup: no limit, no value check.
        EXPECT_EQ(field(f, 9).MaxLength(), 0);
        // SQLite keeps a text that is no number in an INTEGER column as it is, so the word comes
        // back unchanged below.
        typeInto(f, field(f, 10), "ten");
        click(f, "cmdUpdate");
        EXPECT_FALSE(f.Visible());
    }));
    EXPECT_TRUE(ui->messages.empty());
    // c11 and c12 have no row in the dialog and receive no value, which rowsOf shows as ~.
    EXPECT_EQ(rowsOf("Wide"), std::vector<std::string>{"1|2|3|4|5|6|7|8|9|ten|~|~"});
}

// ---- From the main window's record keys ---------------------------------------------------------

TEST_F(ItemTable, RecordKeysBehindThePassword) {
    fill();
    // The model holds the hash, while the dialog is given the plain text, so the check has to hash
    // what was typed.
    M().Atf.UserPassword = HashPassword("Pw");
    M().Atf.ProtectDataEditing = 1;
    openWorkArea();
    MainController main(link, windows);
    auto password = [&](bool right) {
        // The flag is captured by value because the answer runs later, when this helper has
        // returned and its parameter is gone.
        ui->onModal("frmPassword", [right](forms::Form& f) {
            if (!right) return forms::test::click(*f.control("cmdCancel"));
            forms::test::focus(*f.control("txtPassword"));
            forms::test::type(f, "Pw");
            forms::test::click(*f.control("cmdOK"));
        });
    };
    password(false);
    main.tlbCmdBtn_ButtonClick("Add");
    // Cancelling the password ends the command: the Add dialog is not among the forms shown.
    EXPECT_EQ(ui->modalForms, std::vector<std::string>{"frmPassword"});

    password(true);
    ui->onModal("frmAddAdoDB", [&](forms::Form& f) {
        typeInto(f, field(f, 1), "H8");
        typeInto(f, field(f, 2), "Hazel");
        typeInto(f, field(f, 3), "2");
        click(f, "cmdUpdate");
    });
    main.tlbCmdBtn_ButtonClick("Add");
    EXPECT_EQ(currentKey(), "H8");
    EXPECT_EQ(frmRFManager().timer, (RefreshTimer{500, true}));

    // The password is asked for again at each command; having entered it for Add does not open
    // Edit.
    password(true);
    ui->onModal("frmEditAdoDB", [&](forms::Form& f) {
        // Add left its new record current, so Edit opens on H8 without any move in between.
        EXPECT_EQ(field(f, 1).Text(), "H8");
        typeInto(f, field(f, 3), "20");
        click(f, "cmdUpdate");
    });
    main.tlbCmdBtn_ButtonClick("Edit");

    password(true);
    ui->onModal("frmSortAdoDB", [&](forms::Form& f) {
        forms::test::choose(f.get<forms::ComboBox>("cboField"), 2);
        forms::test::click(*f.control("cmdStart"));
    });
    main.tlbCmdBtn_ButtonClick("Sort");
    // One entry comes from the cancelled try, then a password and a dialog for each of the three
    // commands, seven in all.
    EXPECT_EQ(ui->modalForms, (std::vector<std::string>{"frmPassword", "frmPassword", "frmAddAdoDB", "frmPassword",
                                                        "frmEditAdoDB", "frmPassword", "frmSortAdoDB"}));
    EXPECT_EQ(rowsOf("Item").back(), "H8|Hazel|20");
    EXPECT_EQ(FormatSortOrder(M().Lookup[1].SortOrder, true), "[Qty] ASC");
    // Hazel's quantity of 20 is the greatest, so ascending by Qty it takes the last of the four
    // rows, index 3.
    EXPECT_EQ(shown().valueAt(3, 1).toString(), "Hazel"); // 5, 5, 7, 20
    EXPECT_TRUE(ui->messages.empty());
}

} // namespace
} // namespace dbm
