// The data link dialog and the mapping dialog with two lookups through the Qt bridge, offscreen,
// with the program's own texts: <build>/pictures/dataloomcraft/frmDataLink.png and
// frmMapLookupFile.png.
#include "DbFixture.h"

#include "dbmanager/tables/data_link_dialog.h"
#include "dbmanager/tables/map_lookup_dialog.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <fstream>
#include <sstream>

namespace dbm {
namespace {

namespace fs = std::filesystem;

// Reads the whole resource file in binary mode, so its bytes arrive unchanged. A file that can't
// be opened yields an empty string here, not an error.
std::string programTexts() {
    std::ifstream in(DBM_RESOURCE_FILE, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Saves a picture of the form and reads it back. The ASSERT inside leaves only this helper, so
// after a failed grab the calling test still runs its remaining checks.
void grab(forms::Form& f, const std::string& name) {
    // Handling one event can post others, such as a repaint after a layout, so the queue is worked
    // through three times before the picture is taken.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    // An unset or empty variable falls back to the current directory.
    const fs::path dir = fs::path(build && *build ? build : ".") / "pictures" / "dataloomcraft";
    fs::create_directories(dir);
    const fs::path png = dir / name;
    ASSERT_TRUE(forms::qt::grabToPng(f, QString::fromStdString(png.string())));
    // Loading the file again shows that it holds a readable image, not just that saving reported
    // success.
    EXPECT_FALSE(QImage(QString::fromStdString(png.string())).isNull());
}

class QtLinkDialogs : public test::DbmTest {
protected:
    forms::qt::QtDesktop desktop;
    // Uses the program's own texts, which is why the tests below can expect real window titles,
    // and then puts the model into its initial state.
    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts(programTexts());
        ResetModel();
        InitialAtfProperty();
        InitialDatabasePropery();
    }
    // Windows close before the form instances behind them are reset. The desktop is a member, so
    // it outlives both steps.
    void TearDown() override {
        forms::qt::closeWindows();
        forms::resetInstances();
        CloseCurrentDatabase();
        DbmTest::TearDown();
    }
};

TEST_F(QtLinkDialogs, DataLinkDialog) {
    M().Atf.ConnectionString = "Provider=PostgreSQL;Host=db.example;Port=5432;Database=stock;User ID=clerk";
    // The reference stays usable through the test, because the shared instances are reset only in
    // TearDown.
    auto& f = forms::instance<frmDataLink>();
    f.Show();
    // Typing is sent to the form and not to a box, so the click must first give the password box
    // the focus.
    forms::test::click(f.txtPassword);
    forms::test::type(f, "secret");
    grab(f, "frmDataLink.png");
    EXPECT_EQ(forms::qt::windowFor(f)->windowTitle(), "Data Link Properties");
    // The connection string names PostgreSQL, which has no database file to pick, so the file box
    // must be disabled.
    EXPECT_FALSE(forms::qt::widgetFor(f.txtFile)->isEnabled());
    f.Hide();
}

TEST_F(QtLinkDialogs, MappingDialogWithTwoLookups) {
    // Fills lookup k directly in the model. It sets the lookup count to k itself, so calls must go
    // in ascending order, and field slots start at 1.
    auto use = [](int k, std::vector<std::pair<std::string, int>> fields, int date, int time) {
        M().Atf.AtfLookupEnabled[static_cast<std::size_t>(k)] = true;
        M().Atf.AtfLookupCount = static_cast<std::int16_t>(k);
        auto& l = M().Lookup[static_cast<std::size_t>(k)];
        l.FieldCount = static_cast<std::uint8_t>(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            l.FieldName[i + 1] = fields[i].first;
            l.FieldType[i + 1] = static_cast<std::uint8_t>(fields[i].second);
        }
        l.DateStamp = static_cast<std::uint8_t>(date);
        l.TimeStamp = static_cast<std::uint8_t>(time);
    };
    // Date stamp, three fields and time stamp make five mapping rows. That is why row 5 is
    // expected enabled and row 6 disabled below. Stock has six columns, enough for all five.
    use(1, {{"Code", 0}, {"Name", 0}, {"Qty", 1}}, 3, 1);
    use(2, {{"Staff", 0}, {"Active", 4}}, 0, 0);
    M().Atf.ConnectionString = SqliteConnectionString(user("link.db"));
    auto& db = OpenCurrentDatabase(M().Atf.ConnectionString);
    db.exec("CREATE TABLE Stock (Code VARCHAR(6), Name VARCHAR(20), Qty INTEGER, Stamped VARCHAR(10), At VARCHAR(8), Note TEXT)");
    db.exec("CREATE TABLE Staff (Staff VARCHAR(10), Active BOOLEAN)");
    // The host owns the progress bar and is declared before the dialog, so the pointer handed to
    // the dialog stays valid until the dialog is gone.
    forms::Form host;
    auto& bar = host.add<forms::ProgressBar>("prgProcess");
    forms::Load(host);
    frmMapLookupFile f;
    f.prgProcess = &bar;
    f.Show();
    // The tables come by name: Staff, then Stock. Lookup 1 takes Stock.
    forms::test::choose(f.cboTable, 1);
    grab(f, "frmMapLookupFile.png");
    EXPECT_EQ(forms::qt::windowFor(f)->windowTitle(), "Lookup Table Mapping");
    EXPECT_TRUE(forms::qt::widgetFor(f.mappingField(5))->isEnabled());
    EXPECT_FALSE(forms::qt::widgetFor(f.mappingField(6))->isEnabled());
    // Entry 1 is the second lookup. No table has been chosen for it yet, so it starts on the first
    // in the list, Staff.
    forms::test::choose(f.cboLookup, 1);
    EXPECT_EQ(f.cboTable.Text(), "Staff");
    grab(f, "frmMapLookupFile-lookup2.png");
    // OK can succeed only now that both lookups have been shown; one never shown would stop it
    // with a message.
    forms::test::click(f.cmdOK);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(M().Lookup[2].TableName, "Staff");
    EXPECT_EQ(M().Lookup[1].TableName, "Stock");
}

} // namespace
} // namespace dbm
