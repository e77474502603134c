// Save As: the text file against the golden files of the layouts, the layout dialog's offers and
// refusals, the database copy on both engines, the refused targets, and a failing write that
// leaves the old file.
#include "DbFixture.h"

#include "dbmanager/tables/export.h"
#include "dbmanager/tables/export_dialog.h"
#include "dbmanager/tables/work_area.h"
#include "platform/core/codepage.h"

#include "FileSizeLimit.h"
#include "Files.h"

#include <QLocale>
#include <QSqlRecord>

#include <sys/wait.h>
#include <unistd.h>

namespace dbm::test {
namespace {

namespace fs = std::filesystem;
using corvane::test::readText;

std::string golden(const std::string& name) { return readText(fs::path(DBM_GOLDEN_DIR) / name); }

struct Field {
    std::string name;
    int length;
    std::string type;
};

class ExportTest : public DbEngineTest {
protected:
    void TearDown() override {
        frmRFManager().Form_Unload();
        frmRFManager() = WorkArea{};
        forms::resetInstances();
        DbEngineTest::TearDown();
    }

    // Lookup k's table with its fields, rows and delimiter code.
    void table(int k, const std::string& name, const std::vector<Field>& fields,
               const std::vector<std::vector<QVariant>>& rows, int delimiter = 0) {
        auto& l = M().Lookup[static_cast<std::size_t>(k)];
        l.TableName = name;
        l.FieldCount = static_cast<std::uint8_t>(fields.size());
        l.Delimiter = static_cast<std::uint8_t>(delimiter);
        l.SelectList = SelectSpec::everything();
        QStringList defs, marks;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            l.FieldName[f + 1] = fields[f].name;
            l.FieldLength[f + 1] = static_cast<std::uint8_t>(fields[f].length);
            defs << db().quote(fields[f].name) + " " + QString::fromStdString(fields[f].type);
            marks << "?";
        }
        M().Atf.AtfLookupEnabled[static_cast<std::size_t>(k)] = true;
        M().Atf.AtfLookupCount = static_cast<std::int16_t>(std::max<int>(M().Atf.AtfLookupCount, k));
        db().exec("CREATE TABLE " + db().quote(name) + " (" + defs.join(", ") + ")");
        for (const auto& r : rows) db().exec("INSERT INTO " + db().quote(name) + " VALUES (" + marks.join(", ") + ")", r);
    }
    void open() {
        M().Atf.ConnectionString = connection;
        frmRFManager() = WorkArea{};
        frmRFManager().DatabaseConnection();
    }
    // Save As to a text file with the layout dialog answered by `script` (nothing: closed by its frame).
    std::string exportText(const std::vector<int>& rows, const std::function<void(frmTextFieldProperties&)>& script) {
        const auto path = user("out.txt");
        ui->answerFile(path.string());
        if (script) ui->onModal("frmTextFieldProperties", [script](forms::Form& f) { script(static_cast<frmTextFieldProperties&>(f)); });
        SaveDatabaseAs(rows, ShowTextFieldProperties);
        return readText(path);
    }
    static std::function<void(frmTextFieldProperties&)> fixed(int style) {
        return [style](frmTextFieldProperties& f) {
            forms::test::click(f.optField(0));
            forms::test::choose(f.cboFixed, style);
            forms::test::click(f.cmdOK);
        };
    }
    static std::function<void(frmTextFieldProperties&)> delimited(const std::string& code, bool delSpace) {
        return [code, delSpace](frmTextFieldProperties& f) {
            forms::test::click(f.optField(1));
            f.cboDelimiter.userSetText(code);
            if (delSpace) forms::test::click(f.chkDelSpace);
            forms::test::click(f.cmdOK);
        };
    }
};

class TextExport : public ExportTest {};
INSTANTIATE_TEST_SUITE_P(Engines, TextExport, ::testing::Values(Engine::SQLite), engineName);

TEST_P(TextExport, FourPaddingStyles) {
    table(1, "P", {{"A", 5, "VARCHAR(5)"}, {"B", 3, "VARCHAR(3)"}}, {{"AB", "1234"}});
    open();
    for (int style = 0; style < 4; ++style) {
        SCOPED_TRACE(style);
        EXPECT_EQ(exportText({0}, fixed(style)), golden("pad" + std::to_string(style) + ".txt"));
        EXPECT_EQ(G().TextFieldFixed, style);
        EXPECT_EQ(G().TextFieldDelimiter, 0);
    }
    EXPECT_TRUE(ui->messages.empty());
}

TEST_P(TextExport, ZerosBeforeAndLongValuesWhole) {
    table(1, "Z", {{"N", 4, "INTEGER"}, {"S", 6, "VARCHAR(6)"}}, {{12, "ABC"}});
    table(2, "L", {{"V", 150, "VARCHAR(200)"}}, {{QString(120, 'x')}});
    open();
    EXPECT_EQ(exportText({0}, fixed(3)), golden("zeros.txt"));
    // The width is cut to 100, so a 120-character value in a field of 150 gets no padding.
    EXPECT_EQ(exportText({1}, fixed(0)), golden("long.txt"));
}

TEST_P(TextExport, DoubleByteCharactersCountTwo) {
    platform::codepage::setCurrent("cp932");
    table(1, "J", {{"N", 6, "VARCHAR(6)"}}, {{QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC")}});
    open();
    EXPECT_EQ(exportText({0}, fixed(0)), golden("double_byte.txt"));
}

// Save As creates the file the user named, by its characters, as a text file (its lines in the
// code page) and as a database file; the table keeps its name.
TEST_P(TextExport, TheFileIsTheOneNamed) {
    struct Case {
        const char* codePage;
        const char* name;       // the file's name without its extension, as typed
        const char* table;      // code-page bytes
        const char* value;      // UTF-8 in the database
        const char* line;       // the text file's line
    } cases[] = {
        {"cp1252", "Donn\u00E9es \u20AC", "Mesures \xE9\x80", "25\u00B0C", "25\xB0" "C"},
        {"cp932", "\u8868\u30BD\u65E5\u672C", "\x8D\xDD\x8C\xC9\x95\x5C", "\u8868\u30BD", "\x95\x5C\x83\x5C"},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        platform::codepage::setCurrent(c.codePage);
        ++k;
        table(k, c.table, {{"V", 4, "VARCHAR(4)"}}, {{QString::fromUtf8(c.value)}});
        open();
        const int row = frmRFManager().rowOfLookup(k);
        ASSERT_GE(row, 0);
        const fs::path text = userDir / fs::path(std::string(c.name) + ".txt");
        ui->answerFile(text.string());
        ui->onModal("frmTextFieldProperties", [](forms::Form& f) {
            auto& d = static_cast<frmTextFieldProperties&>(f);
            forms::test::click(d.optField(1));
            forms::test::click(d.cmdOK);
        });
        SaveDatabaseAs({row}, ShowTextFieldProperties);
        EXPECT_EQ(readText(text), std::string(c.line) + "\r\n");
        const fs::path copy = userDir / fs::path(std::string(c.name) + ".db");
        ui->answerFile(copy.string());
        SaveDatabaseAs({row}, nullptr);
        EXPECT_TRUE(ui->messages.empty());
        Database d;
        std::string error;
        ASSERT_TRUE(d.open(SqliteConnectionString(copy), &error, true)) << error;
        EXPECT_TRUE(d.hasTable(c.table));
        d.close();
    }
}

TEST_P(TextExport, DelimitedWithoutTrailingSpacesNullAndDecimalPoint) {
    // A locale with a decimal comma changes nothing: numbers go out as the import reads them.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    table(1, "D", {{"X", 5, "VARCHAR(5)"}, {"Y", 5, "VARCHAR(5)"}, {"Z", 5, "DOUBLE"}},
          {{"A", "B  ", QVariant()}, {"  C ", " D ", 2.5}}, 44);
    open();
    EXPECT_EQ(exportText({0}, delimited("44", true)), golden("delimited.txt"));
    QLocale::setDefault(before);
}

TEST_P(TextExport, CancelKeepsTheTemplatesDelimiterUntrimmed) {
    table(1, "C", {{"X", 5, "VARCHAR(5)"}, {"Y", 5, "VARCHAR(5)"}}, {{"a ", "b"}}, 59);
    open();
    G().TextFieldDelSpace = 1;
    EXPECT_EQ(exportText({0}, [](frmTextFieldProperties& f) {
                  forms::test::click(f.chkDelSpace);
                  forms::test::click(f.cmdCancel);
              }),
              golden("cancel.txt"));
    EXPECT_EQ(G().TextFieldDelimiter, 59);
    EXPECT_EQ(G().TextFieldDelSpace, 0);
}

TEST_P(TextExport, CodeZeroGivesFixedLengthWithTheLastPadding) {
    table(1, "Z", {{"N", 4, "INTEGER"}, {"S", 6, "VARCHAR(6)"}}, {{12, "ABC"}}, 44);
    open();
    G().TextFieldFixed = 3; // set by an earlier export of this run
    EXPECT_EQ(exportText({0}, delimited("0", false)), golden("zeros.txt"));
    EXPECT_EQ(G().TextFieldDelimiter, 0);
}

TEST_P(TextExport, TablesInListOrderAndNoLineForAnEmptyOne) {
    table(1, "P", {{"A", 5, "VARCHAR(5)"}, {"B", 3, "VARCHAR(3)"}}, {{"AB", "1234"}});
    table(2, "E", {{"A", 5, "VARCHAR(5)"}}, {});
    table(3, "Q", {{"C", 4, "VARCHAR(4)"}, {"D", 1, "INTEGER"}}, {{"Q1", 7}});
    open();
    frmRFManager().selectRow(1);
    EXPECT_EQ(exportText({2, 0, 1}, fixed(0)), golden("two_tables.txt"));
    // The list shows the table that was current before, selected again.
    EXPECT_EQ(frmRFManager().selectedRow(), 1);
    EXPECT_EQ(frmRFManager().shownLookup(), 2);
    EXPECT_EQ(G().CurrentTable, 2);
    EXPECT_EQ(frmRFManager().progressValue, 3);
}

TEST_P(TextExport, AColumnOfNoLookupNameGetsNoPadding) {
    AtfLookupPropertyRecord l;
    l.FieldCount = 1;
    l.FieldName[1] = "A";
    l.FieldLength[1] = 4;
    l.DateColumn = "When";
    l.DateLength = 8;
    EXPECT_EQ(ExportLine({"A", "Other", "When"}, {"x", "y", "z"}, l, true, {0, 0, 0}), "xyz       ");
    EXPECT_EQ(ExportLine({"A", "Other", "When"}, {"x", "y", "z"}, l, false, {0, 0, 0}), "x   yz");
    // Names compare exactly.
    EXPECT_EQ(ExportColumnWidth(l, "a", false), -1);
}

TEST_P(TextExport, DelimitersOffered) {
    const struct {
        std::array<int, 3> codes;
        std::vector<std::string> offered;
        bool delimited;
    } cases[] = {
        {{44, 59, 44}, {"44", "59"}, true},
        {{44, 0, 44}, {"44"}, true},
        {{59, 59, 44}, {"59", "44"}, true},
        {{0, 0, 0}, {"44"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes[0] * 10000 + c.codes[1] * 100 + c.codes[2]);
        M().Atf.AtfLookupCount = 3;
        for (int k = 1; k <= 3; ++k) M().Lookup[static_cast<std::size_t>(k)].Delimiter = static_cast<std::uint8_t>(c.codes[k - 1]);
        G().TextFieldFixed = 2;
        auto& f = forms::instance<frmTextFieldProperties>();
        forms::Load(f);
        EXPECT_EQ(f.cboDelimiter.items(), c.offered);
        EXPECT_EQ(f.optField(1).Value(), c.delimited);
        EXPECT_EQ(f.cboDelimiter.Enabled(), c.delimited);
        EXPECT_EQ(f.cboFixed.Enabled(), !c.delimited);
        EXPECT_EQ(f.chkDelSpace.Enabled(), c.delimited);
        EXPECT_EQ(G().TextFieldDelimiter, c.delimited ? std::stoi(c.offered[0]) : 0);
        EXPECT_EQ(G().TextFieldFixed, c.delimited ? 2 : 0);
        EXPECT_EQ(f.cboFixed.Text(), "T325");
        forms::Unload(f);
    }
}

TEST_P(TextExport, LayoutDialogRefusals) {
    M().Atf.AtfLookupCount = 1;
    M().Lookup[1].Delimiter = 44;
    const struct {
        std::string typed;
        std::string message;
    } cases[] = {
        {"256", "T330T199T331"}, {"300", "T330T199T331"}, {"-1", "T330T199T331"},
        {"", "T330T199T331"},    {"4a", "T330T199T213"},  {"4.4", "T330T199T213"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui->messages.clear();
        auto& f = forms::instance<frmTextFieldProperties>();
        forms::Load(f);
        f.setCaption("T316out.txt");
        f.cboDelimiter.userSetText(c.typed);
        forms::test::click(f.cmdOK);
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].request.prompt, c.message);
        EXPECT_EQ(ui->messages[0].request.title, "T316out.txt");
        EXPECT_EQ(ui->messages[0].request.icon, forms::mb::Exclamation);
        EXPECT_TRUE(f.Loaded());
        EXPECT_EQ(f.ActiveControl(), &f.cboDelimiter);
        EXPECT_EQ(G().TextFieldDelimiter, 44);
        forms::Unload(f);
    }
    // A padding that is none of the four.
    ui->messages.clear();
    auto& f = forms::instance<frmTextFieldProperties>();
    forms::Load(f);
    forms::test::click(f.optField(0));
    f.cboFixed.userSetText("wide");
    forms::test::click(f.cmdOK);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].request.prompt, "T329T199");
    EXPECT_EQ(f.ActiveControl(), &f.cboFixed);
    forms::Unload(f);
}

class DatabaseExport : public ExportTest {
protected:
    void twoTables() {
        table(1, "P", {{"A", 5, "VARCHAR(5)"}, {"B", 3, "INTEGER"}}, {{"x", 3}, {"y", 1}, {"z", 2}});
        table(2, "Q 2", {{"C", 4, "VARCHAR(4)"}, {"D", 6, pg() ? "DOUBLE PRECISION" : "DOUBLE"}, {"E", 9, "VARCHAR(9)"}},
              {{"m", 1.5, "e1"}, {"t", 2.25, "e2"}, {"a", QVariant(), "e3"}});
        M().Lookup[1].SortOrder = {"B", false};
        M().Lookup[2].SortOrder = {"C", true};
        M().Lookup[2].SelectList = SelectSpec::of({"E", "C"});
        open();
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, DatabaseExport, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

TEST_P(DatabaseExport, TwoTablesInTheirSortOrderWithBracketsOnAndOff) {
    twoTables();
    for (int brackets : {1, 0}) {
        SCOPED_TRACE(brackets);
        M().Atf.BracketNames = static_cast<std::int16_t>(brackets);
        const auto path = user("copy" + std::to_string(brackets) + ".Db");
        ui->answerFile(path.string());
        frmRFManager().selectRow(1);
        SaveDatabaseAs({0, 1}, nullptr);
        EXPECT_TRUE(ui->messages.empty());
        EXPECT_EQ(frmRFManager().selectedRow(), 1);
        EXPECT_EQ(ui->fileDialogs.back().title, "T316");
        EXPECT_EQ(ui->fileDialogs.back().filter, kSaveAsFilter);

        Database copy;
        std::string error;
        ASSERT_TRUE(copy.open(SqliteConnectionString(path), &error, true)) << error;
        EXPECT_EQ(copy.baseTables(), (std::vector<std::string>{"P", "Q 2"}));
        std::vector<std::string> cols;
        for (const auto& c : copy.columns("P")) cols.push_back(c.name + " " + c.declaredType);
        EXPECT_EQ(cols, (std::vector<std::string>{"A VARCHAR(5)", "B INTEGER"}));
        cols.clear();
        for (const auto& c : copy.columns("Q 2")) cols.push_back(c.name + " " + c.declaredType);
        EXPECT_EQ(cols, (std::vector<std::string>{"E VARCHAR(9)", "C VARCHAR(4)"}));

        auto rows = [&](const QString& sql) {
            std::vector<std::string> out;
            QSqlQuery q = copy.exec(sql);
            while (q.next()) {
                std::string r;
                for (int i = 0; i < q.record().count(); ++i) r += (i ? "|" : "") + q.value(i).toString().toStdString();
                out.push_back(r);
            }
            return out;
        };
        EXPECT_EQ(rows("SELECT * FROM \"P\" ORDER BY rowid"), (std::vector<std::string>{"y|1", "z|2", "x|3"}));
        EXPECT_EQ(rows("SELECT * FROM \"Q 2\" ORDER BY rowid"), (std::vector<std::string>{"e2|t", "e1|m", "e3|a"}));
        copy.close();
        // One plain file: no journal or log left beside it.
        for (const char* s : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(path.string() + s)) << s;
    }
}

TEST(ExportColumnTypes, AsSQLiteNamesThem) {
    const struct {
        Engine source;
        std::string declared, expected;
    } cases[] = {
        {Engine::SQLite, "VARCHAR(7)", "VARCHAR(7)"},   {Engine::SQLite, "DOUBLE", "DOUBLE"},
        {Engine::PostgreSQL, "character varying(12)", "VARCHAR(12)"},
        {Engine::PostgreSQL, "character(3)", "VARCHAR(3)"}, {Engine::PostgreSQL, "character varying", "TEXT"},
        {Engine::PostgreSQL, "integer", "INTEGER"},      {Engine::PostgreSQL, "bigint", "INTEGER"},
        {Engine::PostgreSQL, "boolean", "INTEGER"},      {Engine::PostgreSQL, "double precision", "DOUBLE"},
        {Engine::PostgreSQL, "numeric(10,2)", "DOUBLE"}, {Engine::PostgreSQL, "real", "DOUBLE"},
        {Engine::PostgreSQL, "bytea", "BLOB"},           {Engine::PostgreSQL, "text", "TEXT"},
        {Engine::PostgreSQL, "timestamp without time zone", "TEXT"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExportColumnType(c.source, c.declared), c.expected) << c.declared;
}

// The checks of the target file need no server.
class DatabaseExportFiles : public DatabaseExport {};
INSTANTIATE_TEST_SUITE_P(Engines, DatabaseExportFiles, ::testing::Values(Engine::SQLite), engineName);

TEST_P(DatabaseExportFiles, OwnDatabaseAndOtherExtensionsAskAgain) {
    twoTables();
    fs::create_directories(user("sub"));
    const auto own = fs::path(ParseConnectionString(connection)->dataSource);
    fs::create_symlink(own, user("alias.db"));
    ui->answerFile(user("sub/dbf.db").string());
    ui->answerFile(user("sub/DBF.Db").string());
    ui->answerFile(user("noext").string());
    ui->answerFile(user("table.csv").string());
    ui->answerFile(user("alias.db").string());
    ui->answerFile(std::nullopt);
    const auto before = readText(own);
    SaveDatabaseAs({0}, nullptr);
    EXPECT_EQ(ui->fileDialogs.size(), 6u);
    std::vector<std::string> prompts;
    for (const auto& m : ui->messages) {
        prompts.push_back(m.request.prompt);
        EXPECT_EQ(m.request.title, "T316");
        EXPECT_EQ(m.request.icon, forms::mb::Exclamation);
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{"dbf.dbT317", "DBF.DbT317", "alias.dbT317"}));
    for (const char* n : {"sub/dbf.db", "sub/DBF.Db", "noext", "table.csv"}) EXPECT_FALSE(fs::exists(user(n))) << n;
    EXPECT_EQ(readText(own), before);
    EXPECT_TRUE(IsExportExtension("a.txt") && IsExportExtension("a.TxT") && IsExportExtension("a.dB"));
    EXPECT_FALSE(IsOwnDatabase(user("dbf2.db")));
}

// Runs `f` in a child process whose files may not pass 16 KB; true when it threw.
bool failsUnderSizeLimit(const std::function<void()>& f) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        corvane::test::FileSizeLimit limit(16 * 1024);
        int code = 2;
        try {
            f();
        } catch (const RuntimeError&) {
            code = 0;
        } catch (...) {
            code = 3;
        }
        ::_exit(limit.ok() ? code : 4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_P(DatabaseExportFiles, AWriteThatFailsLeavesTheOldFile) {
    std::vector<std::vector<QVariant>> many;
    for (int i = 0; i < 600; ++i) many.push_back({QString(60, QChar('a' + i % 26)), i});
    table(1, "Big", {{"S", 60, "VARCHAR(60)"}, {"N", 5, "INTEGER"}}, many);
    open();
    writeFile(user("keep.db"), "old database");
    writeFile(user("keep.txt"), "old text");
    EXPECT_TRUE(failsUnderSizeLimit([&] {
        Database src;
        if (!src.open(connection)) std::_Exit(5);
        ExportDatabaseFile(src, user("keep.db"), {ExportTableOf(1)});
    }));
    EXPECT_TRUE(failsUnderSizeLimit([&] { WriteExportText(user("keep.txt"), std::string(64 * 1024, 'x')); }));
    EXPECT_EQ(readText(user("keep.db")), "old database");
    EXPECT_EQ(readText(user("keep.txt")), "old text");
    for (const auto& e : fs::directory_iterator(userDir.path()))
        EXPECT_EQ(e.path().filename().string().rfind(".keep", 0), std::string::npos) << e.path();
    // Without the limit the same export replaces the file.
    Database src;
    ASSERT_TRUE(src.open(connection));
    ExportDatabaseFile(src, user("keep.db"), {ExportTableOf(1)});
    Database copy;
    ASSERT_TRUE(copy.open(SqliteConnectionString(user("keep.db")), nullptr, true));
    QSqlQuery q = copy.exec("SELECT COUNT(*) FROM \"Big\"");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 600);
}

} // namespace
} // namespace dbm::test
