/*
 * Runs the conversion of a text file into a database table from the file dialog to the stored
 * records, on SQLite and on PostgreSQL. A test describes a lookup, writes a file, queues the
 * dialog answers and calls the conversion; it then compares the records, the messages shown, the
 * lookup's settings and the calls made to the import target. The lookups, paths and current
 * database are global, so a lookup that has taken a table name must be cleared or described anew
 * before it converts again. A last test, on SQLite alone, covers a first conversion that finds an
 * older default database file.
 */
#include "DbFixture.h"
#include "dbmanager/tables/convert.h"
#include "dbmanager/tables/recordset.h"
#include "platform/core/codepage.h"

#include <QSqlQuery>

namespace dbm {
namespace {

// Keeps what the conversion reports, in call order, so that a test can compare whole sequences.
struct RecordingTarget : ImportTarget {
    std::vector<int> enabled;
    // -1 means that no maximum was set; an empty file could give a real 0.
    long long max = -1;
    std::vector<long long> values;
    void EnableRFManagerComponents(int lookup) override { enabled.push_back(lookup); }
    void SetProgressMax(long long m) override { max = m; }
    void SetProgress(long long v) override { values.push_back(v); }
};

class Import : public test::DbEngineTest {
protected:
    RecordingTarget target;

    void SetUp() override {
        DbEngineTest::SetUp();
        // A skip in the base SetUp returns from that function only; without this check the lines
        // below would still run.
        if (IsSkipped()) return;
        if (pg()) {
            // A data link's server: tables are made there.
            M().Atf.ConnectionString = connection;
            // SQLite does without this: there the flag is raised by import() after the first
            // success.
            G().DatabaseReady = true;
        }
        M().Atf.AtfLookupCount = 2;
        M().Atf.AtfLookupEnabled[1] = M().Atf.AtfLookupEnabled[2] = true;
        lookup(1, ',', {{"Code", 5, 0}, {"Qty", 4, 1}});
        G().CurrentTable = 1;
    }
    struct Field {
        std::string name;
        int length, type;
    };
    // Describes lookup k from scratch. Slots count from 1, so fields[0] goes to slot 1, which is
    // also the key. A date or time of 0 means no such stamp.
    void lookup(int k, char delimiter, std::vector<Field> fields, int date = 0, int time = 0) {
        auto& l = M().Lookup[k];
        // Also drops the table name of an earlier import, so a test can convert again after
        // calling this.
        l = {};
        l.FieldCount = static_cast<std::uint8_t>(fields.size());
        l.KeyField = 1;
        l.Delimiter = static_cast<std::uint8_t>(delimiter);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            l.FieldName[i + 1] = fields[i].name;
            l.FieldLength[i + 1] = static_cast<std::uint8_t>(fields[i].length);
            l.FieldType[i + 1] = static_cast<std::uint8_t>(fields[i].type);
        }
        l.DateStamp = static_cast<std::uint8_t>(date);
        l.TimeStamp = static_cast<std::uint8_t>(time);
        // The length follows from the stamp's number: date 7 gives (7 - 1) % 6 = 0, so 10
        // characters, and time 1 gives 8, as in 12:30:00.
        if (date) l.DateLength = ((date - 1) % 6) < 3 ? 10 : 8;
        if (time) l.TimeLength = std::array<std::uint8_t, 4>{8, 5, 6, 4}[(time - 1) % 4];
    }
    // Imports `content` as file `name` into lookup k.
    bool import(const std::string& name, const std::string& content, int k = 1) {
        const auto path = userDir / name;
        test::writeFile(path, content);
        // The answer must be queued before the conversion, which asks for the file itself.
        ui->answerFile(path.string());
        const bool ok = ConvertTexttoDatabase(k, target);
        // A refused import leaves the flag as it was.
        if (ok) G().DatabaseReady = true;
        return ok;
    }
    // Reads all records as text in table order. FromQ turns the characters back into code-page
    // bytes, which is why expected values are written like Caf\xe9.
    std::vector<std::vector<std::string>> rows(const std::string& table) {
        Recordset rs(OpenCurrentDatabase(M().Atf.ConnectionString), table);
        std::vector<std::vector<std::string>> out;
        for (rs.moveFirst(); rs.hasCurrent(); rs.moveNext()) {
            std::vector<std::string> r;
            for (std::size_t i = 0; i < rs.fields().size(); ++i) r.push_back(FromQ(rs.value(static_cast<int>(i)).toString()));
            out.push_back(r);
        }
        return out;
    }
    std::vector<std::string> prompts() const {
        std::vector<std::string> p;
        for (const auto& m : ui->messages) p.push_back(m.request.prompt);
        return p;
    }
};

using Rows = std::vector<std::vector<std::string>>;

// The cases share one lookup: Code holds 5 characters of type 0, Qty has length 4 and type 1.
// ABCDEFGH is thus stored as ABCDE, while a bad value in any line refuses the whole file.
TEST_P(Import, LineRulesAsATableOfFiles) {
    struct Case {
        std::string what, file, content;
        bool ok;
        Rows rows;
        std::vector<std::string> messages;
    } cases[] = {
        {"two lines", "a.txt", "A1,5\r\nB2,6\n", true, {{"A1", "5"}, {"B2", "6"}}, {}},
        {"empty file", "b.txt", "", false, {}, {"b.txtT217"}},
        {"only empty lines", "c.txt", "\r\n\r\n\n", false, {}, {"c.txtT217"}},
        {"empty field", "d.txt", "A1,5\r\nB2,,\r\n", false, {}, {"d.txtT198"}},
        {"text cut to its length, blanks trimmed", "e.txt", "ABCDEFGH,5\nX  ,7\n", true, {{"ABCDE", "5"}, {"X", "7"}}, {}},
        {"a refused value shows only its check", "f.txt", "A1,x\n", false, {}, {"QtyT198T213"}},
        {"a number its Long column cannot hold", "g.txt", "A1,99999999999\n", false, {}, {"g.txtT198"}},
        {"a last line without its end", "h.txt", "A1,5\nB2,6", true, {{"A1", "5"}, {"B2", "6"}}, {}},
        {"a cp1252 file", "i.txt", "Caf\xe9,1\n", true, {{"Caf\xe9", "1"}}, {}},
        {"no dot in the name", "plain", "Z9,1\n", true, {{"Z9", "1"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages and target calls add up over the cases, so both start empty for each.
        ui->messages.clear();
        target = {};
        EXPECT_EQ(import(c.file, c.content), c.ok);
        EXPECT_EQ(prompts(), c.messages);
        // For a name without a dot, find gives npos and substr keeps the whole name.
        const std::string table = c.file.substr(0, c.file.find('.'));
        EXPECT_EQ(rows(table), c.rows);
        const auto& l = M().Lookup[1];
        // Only a successful import may change the lookup and enable the components, and it does so
        // once, for lookup 1.
        if (c.ok) {
            EXPECT_EQ(l.TableName, table);
            EXPECT_EQ(l.TableIndex, 1);
            EXPECT_EQ(l.SelectList, SelectSpec::everything());
            EXPECT_EQ(target.enabled, std::vector<int>{1});
        } else {
            EXPECT_EQ(l.TableName, "");
            EXPECT_EQ(l.TableIndex, 0);
            EXPECT_TRUE(l.SelectList.empty());
            EXPECT_TRUE(target.enabled.empty());
        }
        M().Lookup[1].TableName.clear(); // the next case is a new conversion
    }
}

TEST_P(Import, AFailedImportAddsNoRecord) {
    std::string content;
    for (int i = 1; i <= 250; ++i) content += (i == 150 ? std::string("bad,,") : "K" + std::to_string(i) + "," + std::to_string(i)) + "\r\n";
    EXPECT_FALSE(import("big.txt", content));
    EXPECT_TRUE(rows("big").empty());
    EXPECT_EQ(prompts(), std::vector<std::string>{"big.txtT198"});
    content.replace(content.find("bad,,"), 5, "K150,1");
    EXPECT_TRUE(import("big.txt", content));
    // Exactly 250 rows also shows that the refused first try left nothing behind and did not block
    // the name.
    EXPECT_EQ(rows("big").size(), 250u);
}

TEST_P(Import, RefusedChoices) {
    // Cancel, a template file, a name already used by a lookup: False, no message, no table.
    EXPECT_FALSE(ConvertTexttoDatabase(1, target));
    // The template's extension is refused in either case of letters.
    EXPECT_FALSE(import("app.CRW", "A1,5\n"));
    EXPECT_FALSE(import("app.crw", "A1,5\n"));
    // The name belongs to lookup 2, yet it blocks an import into lookup 1.
    M().Lookup[2].TableName = "stock";
    EXPECT_FALSE(import("stock.txt", "A1,5\n"));
    EXPECT_TRUE(ui->messages.empty());
    // A connection of its own looks at the tables, independent of the one the conversion may have
    // opened.
    Database d;
    ASSERT_TRUE(d.open(connection));
    EXPECT_FALSE(d.hasTable("stock"));
    EXPECT_FALSE(d.hasTable("app"));
    EXPECT_EQ(ui->fileDialogs.at(0).title, "T1941T195");
    EXPECT_EQ(ui->fileDialogs.at(0).filter, "Text Files(.TXT)|*.TXT");
}

TEST_P(Import, FixedLengthAndLetterColumns) {
    // Delimiter 0 cuts by length: the first 3 of the 8 characters go to A, the other 5 to B.
    lookup(1, 0, {{"A", 3, 0}, {"B", 5, 0}});
    EXPECT_TRUE(import("fix.txt", "ABCDEFGH\n"));
    EXPECT_EQ(rows("fix"), (Rows{{"ABC", "DEFGH"}}));
    // A letter value longer than its column: refused at the check (the column cannot hold it).
    lookup(1, ',', {{"K", 3, 0}, {"L", 2, 3}});
    // Unlike type 0, whose text is cut to its length, type 3 refuses abc for a length of 2.
    EXPECT_FALSE(import("let.txt", "k,abc\n"));
    EXPECT_EQ(prompts().back(), "let.txtT198");
    // A real value that is no number, though made of digits and points.
    lookup(1, ',', {{"K", 3, 0}, {"R", 6, 2}});
    // 1.2.3 fits the length of 6, so the refusal comes from its form.
    EXPECT_FALSE(import("real.txt", "k,1.2.3\n"));
    EXPECT_TRUE(import("real2.txt", "k,12.5\n"));
    EXPECT_EQ(rows("real2"), (Rows{{"k", "12.5"}}));
}

TEST_P(Import, StampsFromTheFileOrNow) {
    // One field with both stamps: a line read from the file has three pieces, a line without
    // stamps has one.
    lookup(1, ',', {{"Code", 5, 0}}, 7, 1);
    // No: the stamps are read from the file (date first, time last).
    ui->answerMessage(forms::mb::No);
    EXPECT_TRUE(import("s1.txt", "2024/03/05,A1,12:30:00\n"));
    EXPECT_EQ(ui->messages.at(0).request.prompt, "T196\r\n\r\nT197\r\n");
    EXPECT_EQ(ui->messages.at(0).request.icon, forms::mb::Question);
    EXPECT_EQ(ui->messages.at(0).request.buttons, forms::mb::YesNo);
    EXPECT_EQ(rows("s1"), (Rows{{"2024/03/05", "A1", "12:30:00"}}));
    // A date piece of 8 characters for a length of 10: a line of wrong form.
    ui->messages.clear();
    // Each conversion asks again, so each needs its own queued answer.
    ui->answerMessage(forms::mb::No);
    EXPECT_FALSE(import("s2.txt", "20240305,A1,12:30:00\n"));
    EXPECT_EQ(prompts().back(), "s2.txtT198");
    // A date of the right length that its check refuses.
    ui->messages.clear();
    ui->answerMessage(forms::mb::No);
    // Month 13 passes the length check of 10; the message is then the date check's own, without
    // the file's name.
    EXPECT_FALSE(import("s3.txt", "2024/13/05,A1,12:30:00\n"));
    EXPECT_EQ(prompts().back(), "T1T198T200T202");
    // Yes: the stamps are now (the fixed clock); the file holds the fields only.
    ui->messages.clear();
    ui->answerMessage(forms::mb::Yes);
    EXPECT_TRUE(import("s4.txt", "A1\n"));
    // The record has three columns though the line held one piece, and the stamps take the same
    // forms as those read from a file.
    EXPECT_EQ(rows("s4"), (Rows{{"2026/03/05", "A1", "07:08:09"}}));
}

TEST_P(Import, ProgressRunsThreePassesAgainstThreeTimesTheLength) {
    EXPECT_TRUE(import("p.txt", "A1,5\nB2,6\n"));
    // The file is 10 bytes long, so the maximum is 3 * 10 = 30.
    EXPECT_EQ(target.max, 30);
    // Each line adds its 4 characters without the line end, so three passes over two lines reach
    // 24. The last call goes to 30 to fill the bar.
    EXPECT_EQ(target.values, (std::vector<long long>{4, 8, 12, 16, 20, 24, 30}));
}

// Column names that differ only in case, an empty name and a name equal to the stamp's column must
// each stop the table from being made.
TEST_P(Import, ATableThatCannotBeMadeFailsThroughTheReporter) {
    struct Case {
        std::vector<Field> fields;
        int date;
    } cases[] = {
        {{{"Same", 3, 0}, {"same", 3, 0}}, 0},
        {{{"", 3, 0}, {"B", 3, 0}}, 0},
        {{{"T1", 3, 0}}, 1},   // named like the date stamp column
    };
    int n = 0;
    for (const auto& c : cases) {
        ui->messages.clear();
        lookup(1, ',', c.fields, c.date);
        ui->answerMessage(forms::mb::No);
        EXPECT_FALSE(import("bad" + std::to_string(++n) + ".txt", "a,b\n"));
        // One message even for the case with a date stamp: the table is made before the stamp
        // question would be put, so the queued No stays unused.
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_NE(ui->messages[0].request.prompt.find("T68InDatabasetoCreateTable(1:bad"), std::string::npos);
        EXPECT_EQ(M().Lookup[1].TableName, "");
    }
    // The failure also goes to the error file, with the lookup's number and the table's name.
    EXPECT_NE(corvane::test::readText(user("Error.lst")).find("InDatabasetoCreateTable(1:bad1)"), std::string::npos);
}

// A new table takes the characters of its file's name; one the code page cannot hold is refused
// with a message. A table that an earlier version named by the UTF-8 bytes read as code-page
// characters keeps opening under the name the settings hold.
TEST_P(Import, TheTableIsNamedByTheCharactersOfItsFile) {
    struct Case {
        const char* codePage;
        const char* file;
        const char* table;   // code-page bytes; nullptr: refused
    } cases[] = {
        {"cp932", "\u5728\u5EAB\u8868.txt", "\x8D\xDD\x8C\xC9\x95\x5C"},
        {"cp932", "\u8868\u30BD.txt", "\x95\x5C\x83\x5C"},
        {"cp1252", "Donn\u00E9es \u20AC.txt", "Donn\xE9""es \x80"},
        {"cp1252", "\u5728\u5EAB.txt", nullptr},
        {"cp932", "caf\u00E9\u0153.txt", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.file);
        // Must be set before the import, as the table's name is converted with the current code
        // page.
        platform::codepage::setCurrent(c.codePage);
        ui->messages.clear();
        const bool ok = import(c.file, "A1,5\r\n");
        if (!c.table) {
            EXPECT_FALSE(ok);
            // The message shows the file's name in its own characters, since the code page cannot
            // hold them.
            EXPECT_EQ(prompts(), std::vector<std::string>{std::string(c.file) + "T468"});
            EXPECT_EQ(M().Lookup[1].TableName, "");
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(M().Lookup[1].TableName, c.table);
        // The settings hold code-page bytes, but the database's catalog is compared by characters,
        // so the expected name here is UTF-8.
        const std::string name = std::string(c.file).substr(0, std::string(c.file).find('.'));
        bool found = false;
        // Reads the catalog directly: hasTable takes code-page bytes, so a wrong conversion on
        // both sides could go unseen.
        QSqlQuery q = pg() ? CurrentDatabase().exec(QStringLiteral("SELECT tablename FROM pg_tables"))
                           : CurrentDatabase().exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (q.next()) found |= q.value(0).toString().toStdString() == name;
        EXPECT_TRUE(found) << name;
        EXPECT_EQ(rows(c.table), (std::vector<std::vector<std::string>>{{"A1", "5"}}));
        // Dropped under the bytes the settings hold, which quote turns into the same characters
        // that the import used.
        CurrentDatabase().exec(QStringLiteral("DROP TABLE ") + CurrentDatabase().quote(c.table));
        M().Lookup[1].TableName.clear();
    }
    // Named by an earlier Convert: the UTF-8 bytes of the name taken as cp932 characters.
    platform::codepage::setCurrent("cp932");
    const std::string wrong = "\u5728\u5EAB\u8868";
    // quote reads the UTF-8 bytes as cp932, so the table really gets the garbled name that the
    // settings would lead to.
    CurrentDatabase().exec(QStringLiteral("CREATE TABLE ") + CurrentDatabase().quote(wrong) + QStringLiteral(" (Code TEXT, Qty INTEGER)"));
    CurrentDatabase().exec(QStringLiteral("INSERT INTO ") + CurrentDatabase().quote(wrong) + QStringLiteral(" VALUES ('B2', 6)"));
    EXPECT_EQ(rows(wrong), (std::vector<std::vector<std::string>>{{"B2", "6"}}));
    // The nine UTF-8 bytes read as six cp932 characters: E5 9C makes one, A8 alone the next, and
    // so on.
    EXPECT_EQ(ToQ(wrong).toStdString(), "\u8768\uFF68\u880E\uFF6B\u9666\uFF68");
    EXPECT_TRUE(CurrentDatabase().hasTable(wrong));
}

// Every Import test runs once per engine, and pg() tells them apart.
INSTANTIATE_TEST_SUITE_P(Engines, Import, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), test::engineName);

class FirstConversion : public test::DbmTest {};

TEST_F(FirstConversion, SetsTheOldDefaultDatabaseAside) {
    startWithTexts();
    ResetModel();
    InitialAtfProperty();
    // Not a SQLite file at all, so the conversion can succeed only if it makes a new one in its
    // place.
    test::writeFile(user("Dbf.db"), "an old database");
    auto& l = M().Lookup[1];
    l.FieldCount = 1;
    l.FieldName[1] = "Code";
    l.FieldLength[1] = 4;
    M().Atf.AtfLookupCount = 1;
    // The state before a first conversion: no database is in use yet.
    G().DatabaseReady = false;
    test::writeFile(user("x.txt"), "A\n");
    ui->answerFile((userDir / "x.txt").string());
    RecordingTarget t;
    EXPECT_TRUE(ConvertTexttoDatabase(1, t));
    // The backup's name carries the fixed clock's date and time, and the old bytes are unchanged.
    EXPECT_EQ(corvane::test::readText(user("Dbf.db.20260305-070809.bak")), "an old database");
    // The new database takes over the old path, and the conversion itself sets the connection
    // string.
    EXPECT_EQ(M().Atf.ConnectionString, "Provider=SQLite;Data Source=" + user("Dbf.db").string());
    EXPECT_TRUE(OpenCurrentDatabase(M().Atf.ConnectionString).hasTable("x"));
    CloseCurrentDatabase();
}

} // namespace
} // namespace dbm
