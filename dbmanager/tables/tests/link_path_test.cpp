// A user's path through the main window: a template opened, Data Link from the toolbar with the
// dialog filled for a SQLite file, the mapping dialog's columns chosen, the table shown, then Add,
// Edit and Sort through the record keys with the password guard on.
#include "dbmanager/model/password.h"
#include "dbmanager/tables/data_link_dialog.h"
#include "dbmanager/tables/map_lookup_dialog.h"
#include "dbmanager/tables/record_dialogs.h"
#include "dbmanager/window/main_window.h"
#include "dbmanager/window/tests/ControllerFixture.h"

namespace dbm {
namespace {

// Wires a real controller and main window together without an event loop. The window refers to the
// controller, and the controller reaches the window again through the progress bar and the
// callback stored in the dialogs object.
class LinkPath : public test::ControllerTest {
protected:
    WindowDialogs windows;
    std::unique_ptr<MainController> main;
    std::unique_ptr<mdiMain> w;

    void SetUp() override {
        ControllerTest::SetUp();
        main = std::make_unique<MainController>(link, windows);
        // Posted work runs at once, inside the call that posts it, so its effects are in place
        // when a click returns.
        main->post = [](std::function<void()> f) { f(); };
        w = std::make_unique<mdiMain>(*main, nullptr);
        // The bar and the callback point into the window, so they can be set only once it exists,
        // and they must not be used after TearDown resets it.
        windows.progressBar = &w->prgProcess;
        windows.tableShown = [this] { w->sync(); };
        forms::Load(*w);
        main->MDIForm_Load("");
        w->sync();
    }
    // The window goes first because it was built on a reference to the controller.
    void TearDown() override {
        w.reset();
        main.reset();
        forms::resetInstances();
        ControllerTest::TearDown();
    }
    // The right password for the next prompt.
    void enterPassword() {
        // The answer must be registered before the click that opens the prompt, since the modal
        // form runs inside that click.
        ui->onModal("frmPassword", [](forms::Form& f) {
            forms::test::click(*f.control("txtPassword"));
            forms::test::type(f, "pw");
            forms::test::click(*f.control("cmdOK"));
        });
    }
    bool visible(const std::string& key) { return w->tlbCmdBtn.Buttons(w->tlbCmdBtn.IndexOf(key)).visible; }
    // Selects the whole text before typing, so the new text replaces the old. Without the
    // selection, typing 3 into a box holding 5 would leave both digits.
    static void typeInto(forms::Form& f, forms::TextBox& box, const std::string& text) {
        forms::test::focus(box);
        box.setSelStart(0);
        box.setSelLength(static_cast<int>(box.Text().size()));
        forms::test::type(f, text);
    }
    // Rows count from 1 as in the mapping, the control array from 0: row 2 is txtField index 1.
    static forms::TextBox& field(forms::Form& f, int row) { return f.get<forms::TextBox>("txtField", row - 1); }
    // Gives one string per grid row with the cells joined by a bar, for example "A1|5", so order
    // and content are compared together.
    std::vector<std::string> grid() {
        std::vector<std::string> rows;
        auto& g = w->work.dgrdDB;
        for (int r = 0; r < g.Rows(); ++r) {
            std::string s;
            for (int c = 0; c < g.Cols(); ++c) s += (c ? "|" : "") + g.Text(r, c);
            rows.push_back(s);
        }
        return rows;
    }
};

TEST_F(LinkPath, DataLinkMappingThenRecordKeysBehindThePassword) {
    // The file answer is queued before the menu click that asks for it.
    ui->answerFile(writeTemplate("app.crw", {1}, false).string());
    forms::test::click(w->menu("mnuFileOpenATF"));
    ASSERT_TRUE(visible("DataLink"));
    // The guard compares against a stored hash, while the prompt receives the plain "pw".
    M().Atf.ProtectDataEditing = 1;
    M().Atf.UserPassword = HashPassword("pw");

    const auto file = user("stock.db");
    {
        // The inner scope ends this Database before the program opens the same file.
        Database d;
        ASSERT_TRUE(d.open(SqliteConnectionString(file)));
        // Note stands first on purpose. Rows start on the column of the same number, so the
        // default would map Note and Code; the wanted Code and Qty have to be chosen.
        d.exec("CREATE TABLE Stock (Note TEXT, Code VARCHAR(5), Qty INTEGER)");
        d.exec("INSERT INTO Stock VALUES ('first', 'A1', 5)");
        // A second table makes the list order matter: Stock is created first but listed after
        // Other.
        d.exec("CREATE TABLE Other (x INTEGER)");
    }
    // One toolbar click runs the link dialog and then the mapping dialog, so both handlers must be
    // in place before it.
    ui->onModal("frmDataLink", [&](forms::Form& form) {
        auto& f = static_cast<frmDataLink&>(form);
        forms::test::click(f.optSQLite);
        ui->answerFile(file.string());
        forms::test::click(f.cmdBrowse);
        forms::test::click(f.cmdOK);
    });
    ui->onModal("frmMapLookupFile", [&](forms::Form& form) {
        auto& f = static_cast<frmMapLookupFile&>(form);
        // Tables by name: Other, then Stock.
        forms::test::choose(f.cboTable, 1);
        // List entries count from 0: Note is 0, Code 1 and Qty 2.
        forms::test::choose(f.mappingField(1), 1);
        forms::test::choose(f.mappingField(2), 2);
        // The type text follows the chosen column: T236 belongs to column type code 3, the INTEGER
        // column Qty.
        EXPECT_EQ(f.tableType(2).Text(), "T236");
        forms::test::click(f.cmdOK);
    });
    forms::test::clickButton(w->tlbCmdBtn, "DataLink");
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(M().Atf.ConnectionString, SqliteConnectionString(file));
    EXPECT_EQ(M().Lookup[1].TableName, "Stock");
    // Only mapped columns enter the list, in row order, so Note is absent here and in the grid.
    EXPECT_EQ(FormatSelectList(M().Lookup[1].SelectList, true), "Select [Code], [Qty]");
    EXPECT_EQ(M().Atf.DatabaseSource, 2);
    EXPECT_FALSE(w->prgProcess.Visible());
    EXPECT_TRUE(visible("Add"));
    EXPECT_FALSE(visible("DataLink"));
    EXPECT_EQ(w->work.listDB.List(0), "Stock");
    EXPECT_EQ(w->work.dgrdDB.ColumnName(0), "Code");
    EXPECT_EQ(grid(), std::vector<std::string>{"A1|5"});

    // The guard: a wrong password opens no dialog.
    ui->onModal("frmPassword", [](forms::Form& f) {
        forms::test::click(*f.control("txtPassword"));
        forms::test::type(static_cast<forms::Form&>(f), "no");
        // The wrong password brings message T464, and Cancel then ends the prompt.
        forms::test::click(*f.control("cmdOK"));
        forms::test::click(*f.control("cmdCancel"));
    });
    forms::test::clickButton(w->tlbCmdBtn, "Add");
    // modalForms records the forms shown so far, so a count of zero proves that the Add dialog
    // never came up.
    EXPECT_EQ(std::count(ui->modalForms.begin(), ui->modalForms.end(), "frmAddAdoDB"), 0);

    EXPECT_EQ(prompts(), std::vector<std::string>{"T464"});
    // Clears the expected T464, so that the check for no messages at the end covers the later
    // steps alone.
    ui->messages.clear();
    enterPassword();
    ui->onModal("frmAddAdoDB", [](forms::Form& f) {
        // The dialog's rows are the mapped columns: row 1 is Code, row 2 is Qty.
        typeInto(f, field(f, 1), "B2");
        typeInto(f, field(f, 2), "9");
        forms::test::click(*f.control("cmdUpdate"));
    });
    forms::test::clickButton(w->tlbCmdBtn, "Add");
    w->sync();
    EXPECT_EQ(grid(), (std::vector<std::string>{"A1|5", "B2|9"}));

    // Edit works on the selected record, so the row is clicked first. Finding "A1" in the dialog
    // confirms that the right one was loaded.
    forms::test::clickRow(w->work.dgrdDB, 0);
    enterPassword();
    ui->onModal("frmEditAdoDB", [](forms::Form& f) {
        EXPECT_EQ(field(f, 1).Text(), "A1");
        typeInto(f, field(f, 2), "3");
        forms::test::click(*f.control("cmdUpdate"));
    });
    forms::test::clickButton(w->tlbCmdBtn, "Edit");
    w->sync();
    EXPECT_EQ(grid(), (std::vector<std::string>{"A1|3", "B2|9"}));

    enterPassword();
    ui->onModal("frmSortAdoDB", [](forms::Form& f) {
        // Entry 1 is the second mapped column, Qty. Descending order puts 9 before 3, which
        // reverses the grid.
        forms::test::choose(f.get<forms::ComboBox>("cboField"), 1);
        forms::test::click(f.get<forms::OptionButton>("optDescending"));
        forms::test::click(*f.control("cmdStart"));
    });
    forms::test::clickButton(w->tlbCmdBtn, "Sort");
    w->sync();
    EXPECT_EQ(FormatSortOrder(M().Lookup[1].SortOrder, true), "[Qty] DESC");
    EXPECT_EQ(grid(), (std::vector<std::string>{"B2|9", "A1|3"}));
    // The password is asked for at every key press and not remembered: once for the refused Add,
    // then for Add, Edit and Sort.
    EXPECT_EQ(std::count(ui->modalForms.begin(), ui->modalForms.end(), "frmPassword"), 4);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_TRUE(ui->errors.empty());

    // The stored rows: the unmapped column stays empty for the added record.
    Database d;
    // Reads the file through a separate connection, so the check sees stored data and not the
    // grid's view of it.
    ASSERT_TRUE(d.open(SqliteConnectionString(file)));
    // Ordering by rowid gives insertion order, independent of the sort set in the window.
    auto q = d.exec("SELECT Note, Code, Qty FROM Stock ORDER BY rowid");
    std::vector<std::string> rows;
    while (q.next())
        rows.push_back((q.value(0).isNull() ? std::string("~") : q.value(0).toString().toStdString()) + "|" +
                       q.value(1).toString().toStdString() + "|" + q.value(2).toString().toStdString());
    // "~" marks a NULL, which an empty string would otherwise hide. "first" shows that the edit
    // left the unmapped column alone.
    EXPECT_EQ(rows, (std::vector<std::string>{"first|A1|3", "~|B2|9"}));
}

} // namespace
} // namespace dbm
