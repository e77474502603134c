// The configurator's windows through the Qt bridge, offscreen: pictures in <build>/pictures/emucfg/.
// Before Qt: the record's names include words that Qt keeps as macros.
#include "emucfg/core/defaults.h"
#include "emucfg/ui/pages/barcode/advanced.h"
#include "emucfg/ui/pages/barcode/dialogs.h"
#include "emucfg/ui/pages/barcode/lengths.h"
#include "emucfg/ui/pages/barcode/lengths2d.h"
#include "emucfg/ui/pages/barcode/rfid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "tests/support/QtMenus.h"
#include "tests/support/TypedKeys.h"
#include "tests/support/TypedNames.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/mainwindow.h"
#include "emucfg/ui/pages/grid.h"
#include "emucfg/ui/sheet.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "platform/forms/test.h"

namespace {

namespace fs = std::filesystem;

// Uses the build directory from the environment, or the current directory when the variable is
// unset or empty, and creates the path if needed. With /tmp/b the pictures land in
// /tmp/b/pictures/emucfg.
fs::path pictureDir() {
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    fs::path dir = fs::path(build && *build ? build : ".") / "pictures" / "emucfg";
    fs::create_directories(dir);
    return dir;
}

// Holds the setup shared by the plain and the parameterized fixture without deriving from a gtest
// class, so that each can add its own gtest base. The member order matters: the directory must
// exist before the environment variable names it.
class WindowsBase {
protected:
    forms::qt::QtDesktop desktop;
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv userDir{"CORVANE_USER_DIR", dir.str()};
public:
    // Runs after the test body's locals are gone but before the desktop member is destroyed, so
    // windows are closed while the desktop still exists.
    ~WindowsBase() {
        forms::qt::closeWindows();
        forms::resetInstances();
    }
};
// TEST_F needs a fixture derived from testing::Test, while TEST_P needs one with a parameter,
// hence the two classes over one base.
class Windows : public testing::Test, public WindowsBase {};
class Editions : public testing::TestWithParam<bool>, public WindowsBase {};

TEST_P(Editions, MainWindowWithItsTreeAndTheSheet) {
    const bool vt = GetParam();
    emucfg::ScopedState state(vt ? emucfg::VtEdition() : emucfg::Tn5250Edition());
    // The title is cleared first, so the check below can pass only if building the main window
    // sets it.
    forms::setAppTitle("");
    emucfg::ui::MainWindow w;
    EXPECT_EQ(forms::AppTitle(), emucfg::LoadResourceText(1001)) << "the start gives title-less boxes the program's title";
    EXPECT_FALSE(forms::AppTitle().empty());
    w.Show();
    forms::test::choose(w.modelCombo(), 1);
    QApplication::processEvents();
    QWidget* window = forms::qt::windowFor(w);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), vt ? "Emulation Loomcraft - VT" : "Emulation Loomcraft - TN5250");
    // static_cast does not check the type, so the null check below covers a missing widget but not
    // one of another class. The form's tree must be backed by a QTreeWidget.
    auto* tree = static_cast<QTreeWidget*>(forms::qt::widgetFor(w.tree()));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 6);
    EXPECT_EQ(tree->topLevelItem(2)->text(0), vt ? "Barcode" : "Bardode");
    // The combo stands in the toolbar, right of its buttons.
    auto* bar = static_cast<QToolBar*>(forms::qt::widgetFor(w.toolbar()));
    auto* combo = static_cast<QComboBox*>(forms::qt::widgetFor(w.modelCombo()));
    EXPECT_EQ(combo->parentWidget(), bar);
    EXPECT_EQ(combo->currentText(), "Corvane S");
    // The menu shows Ctrl+P in both editions.
    QMenuBar* menus = nullptr;
    // Menu bars without actions are skipped; if several have some, the last one found is used.
    for (QMenuBar* m : window->findChildren<QMenuBar*>())
        if (!m->actions().isEmpty()) menus = m;
    ASSERT_NE(menus, nullptr);
    ASSERT_EQ(menus->actions().size(), 4);
    // Guards the index on the next line: VT reads item 3 and so needs at least four actions, TN
    // reads item 2 and needs three. Separators count as actions too.
    ASSERT_GT(menus->actions()[1]->menu()->actions().size(), vt ? 3 : 2);
    QAction* program = menus->actions()[1]->menu()->actions()[vt ? 3 : 2];
    // Qt shows the text after the tab as the shortcut column of the menu item, and the ampersand
    // marks the mnemonic letter.
    EXPECT_EQ(program->text(), "Download &Program...\tCtrl+P");
    // The "-" items are bare lines.
    const auto separators = corvane::test::menuSeparators(window);
    // Without a separator the fault loop below would have nothing to report and would pass without
    // testing anything.
    EXPECT_GT(separators.count, 0);
    for (const auto& fault : separators.faults) ADD_FAILURE() << fault;
    const fs::path picture = pictureDir() / (vt ? "main-vt.png" : "main-tn.png");
    ASSERT_TRUE(forms::qt::grabToPng(w, QString::fromStdString(picture.string())));
    EXPECT_FALSE(QImage(QString::fromStdString(picture.string())).isNull());

    emucfg::ui::SettingsSheet sheet;
    sheet.Show();
    const fs::path sheetPicture = pictureDir() / (vt ? "sheet-vt.png" : "sheet-tn.png");
    ASSERT_TRUE(forms::qt::grabToPng(sheet, QString::fromStdString(sheetPicture.string())));
    EXPECT_EQ(forms::qt::windowFor(sheet)->windowTitle(), "Settings");
    // Each page that has landed, in place of its stand-in.
    auto& tabs = sheet.get<forms::TabControl>("tab1");
    // Pages without a registration are skipped and get no picture. The id's numeric value is the
    // tab index, whatever its place in kSheetOrder.
    for (emucfg::ui::SheetPageId id : emucfg::ui::kSheetOrder) {
        if (!emucfg::ui::HasRegisteredSheetPage(id)) continue;
        tabs.userChooseTab(static_cast<int>(id));
        QApplication::processEvents();
        const std::string name = std::string("page-") + emucfg::ui::SheetPageName(id) + (vt ? "-vt.png" : "-tn.png");
        ASSERT_TRUE(forms::qt::grabToPng(sheet, QString::fromStdString((pictureDir() / name).string())));
    }
    sheet.Hide();
    w.Hide();
}

// Every text the widgets of a window show.
std::vector<QString> shownTexts(QWidget* window) {
    std::vector<QString> out;
    // findChildren searches the whole widget tree, hidden widgets included, so texts on tabs that
    // are not in front are collected as well.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // displayText gives what the edit paints, which is mask characters in password mode; text
        // would return the real content and make a hidden password look exposed.
        if (auto* e = qobject_cast<QLineEdit*>(w)) out.push_back(e->displayText());
        if (auto* l = qobject_cast<QLabel*>(w)) out.push_back(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) out.push_back(b->text());
        // Takes each item of the list, not just the current one, because a user can open the list
        // and read them.
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i));
    }
    return out;
}

TEST_P(Editions, NoSecretShownInClear) {
    const bool vt = GetParam();
    emucfg::ScopedState state(vt ? emucfg::VtEdition() : emucfg::Tn5250Edition());
    emucfg::ResetSettingsToDefaults(emucfg::State(), 2);
    emucfg::State().setText(emucfg::Field::MenuPassword, "4711");
    emucfg::State().setText(emucfg::Field::EapPassword, "eapSecret9");
    emucfg::State().setText(emucfg::Field::LoginPassword, "hostSecret");
    emucfg::State().byte(emucfg::Field::WlanSecurityBits) = 7;
    auto keys = emucfg::State().field(emucfg::Field::WepKeys);
    // Gives each key byte a recognizable value: index 0 is A0 in hex and 160 in decimal, index 12
    // is AC. The search below looks for both notations.
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = std::uint8_t(0xA0 + i);
    emucfg::ui::SettingsSheet sheet;
    sheet.Show();
    auto& tabs = sheet.get<forms::TabControl>("tab1");
    QApplication::processEvents();
    // A password pasted into the system page's edit stays hidden too.
    auto& password = sheet.get<forms::UserControl>("SYSTEM_DLG").get<forms::TextBox>("edit202");
    // Emptied first, so that the paste makes up the whole password and the final comparison can
    // expect exactly 98765.
    password.setText("");
    forms::test::focus(password);
    forms::test::paste(sheet, "98765");
    tabs.userChooseTab(2);
    QApplication::processEvents();
    const std::vector<QString> texts = shownTexts(forms::qt::windowFor(sheet));
    // This is a substring search over the shown texts, so an unrelated label or list item that
    // contains, say, 160 or A1 fails the test as well.
    for (const char* secret : {"4711", "98765", "eapSecret9", "hostSecret", "A0", "A1", "AC", "160"})
        for (const QString& t : texts) EXPECT_FALSE(t.contains(secret)) << secret << " in " << t.toStdString();
    // Proves that the paste reached the state; otherwise not finding 98765 on screen would mean
    // nothing.
    EXPECT_EQ(emucfg::State().text(emucfg::Field::MenuPassword), "98765");
    sheet.Hide();
}

// The 15-cell Main Menu line in a cp932 session, typed with real key events into the widget: the
// box shows the characters that fit the line's cells, the pair that would cross the end refused
// whole.
TEST_P(Editions, MainMenuLineTypedInAJapaneseSessionKeepsItsCells) {
    const bool vt = GetParam();
    // The code page is pinned before the state and the sheet are created, and restored after both
    // are gone, since locals are destroyed in reverse order.
    corvane::test::ScopedCodePage pinned("cp932");
    emucfg::ScopedState state(vt ? emucfg::VtEdition() : emucfg::Tn5250Edition());
    emucfg::ResetSettingsToDefaults(emucfg::State(), 2);
    emucfg::ui::SettingsSheet sheet;
    sheet.Show();
    QApplication::processEvents();
    QWidget* window = forms::qt::windowFor(sheet);
    window->activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // lookup below depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto& line = sheet.get<forms::UserControl>("SYSTEM_DLG").get<forms::TextBox>("edit211");
    line.setText("");
    line.SetFocus();
    QApplication::processEvents();
    // Finds the real widget through the focus, which also confirms that SetFocus on the form's
    // text box reached a line edit.
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    // In cp932 the half-width kana take one cell and the other characters two. The first five kana
    // make 5, the next four characters 13, and ｱ 14. 表 would reach 16 and is refused, ｲ still fits
    // and fills cell 15, and the last two characters are refused.
    corvane::test::typeAsX(edit, U"ｱｲｳｴｵ日本語テｱ表ｲ日本");
    QApplication::processEvents();
    EXPECT_EQ(edit->text().toStdString(), "ｱｲｳｴｵ日本語テｱｲ");
    // The form's text is compared as well as the widget's, so a refused character must not linger
    // in either.
    EXPECT_EQ(line.Text(), "ｱｲｳｴｵ日本語テｱｲ");
    const std::string picture = (pictureDir() / (vt ? "page-system-cp932-vt.png" : "page-system-cp932-tn.png")).string();
    ASSERT_TRUE(forms::qt::grabToPng(sheet, QString::fromStdString(picture)));
    sheet.Hide();
}

TEST_P(Editions, BarcodePageInEachMode) {
    const bool vt = GetParam();
    emucfg::ScopedState state(vt ? emucfg::VtEdition() : emucfg::Tn5250Edition());
    emucfg::ResetSettingsToDefaults(emucfg::State(), 1);
    const char* modes[] = {"1d", "2d", "longrange"};
    for (int reader : {0, 1, 2}) {
        // Maps modes 0, 1 and 2 to the bit values 0, 1 and 4. The byte is set before the sheet is
        // built, and a new sheet is built for each mode.
        emucfg::State().byte(emucfg::Field::ReaderTypeBits) = std::uint8_t(reader == 1 ? 1 : reader == 2 ? 4 : 0);
        emucfg::ui::SettingsSheet sheet;
        sheet.Show();
        sheet.get<forms::TabControl>("tab1").userChooseTab(1);
        QApplication::processEvents();
        const std::string name = std::string("page-barcode-") + modes[reader] + (vt ? "-vt.png" : "-tn.png");
        ASSERT_TRUE(forms::qt::grabToPng(sheet, QString::fromStdString((pictureDir() / name).string())));
        sheet.Hide();
    }
}

TEST_P(Editions, RfidEan128AndAdvancedDialogs) {
    const bool vt = GetParam();
    emucfg::ScopedState state(vt ? emucfg::VtEdition() : emucfg::Tn5250Edition());
    emucfg::ResetSettingsToDefaults(emucfg::State(), 3);
    const std::string edition = vt ? "-vt.png" : "-tn.png";
    // Uses EXPECT rather than ASSERT, so after a failed grab the dialog is still hidden and the
    // remaining ones are still taken.
    auto shoot = [&](forms::Form& dlg, const std::string& name) {
        dlg.Show();
        QApplication::processEvents();
        EXPECT_TRUE(forms::qt::grabToPng(dlg, QString::fromStdString((pictureDir() / (name + edition)).string()))) << name;
        dlg.Hide();
    };
    emucfg::ui::RfidDlg rfid;
    shoot(rfid, "dialog-RFID_PARAM_DLG");
    // The lookup result is dereferenced at once, so the name must be one that FindSymbologyDialog
    // knows.
    emucfg::ui::SymbologyDlg ean128(*emucfg::ui::FindSymbologyDialog("EAN128DLG"));
    shoot(ean128, "dialog-EAN128DLG");
    emucfg::ui::AdvancedDlg advanced;
    shoot(advanced, "dialog-ADVANCEDDLG");
}

TEST_P(Editions, SymbologyDialogs) {
    const bool vt = GetParam();
    emucfg::ScopedState state(vt ? emucfg::VtEdition() : emucfg::Tn5250Edition());
    emucfg::ResetSettingsToDefaults(emucfg::State(), 3);
    const std::string edition = vt ? "-vt.png" : "-tn.png";
    // Adds the dialog- prefix itself, so callers pass the bare name: CODE39DLG becomes
    // dialog-CODE39DLG-vt.png for VT.
    auto shoot = [&](forms::Form& dlg, const std::string& name) {
        dlg.Show();
        QApplication::processEvents();
        EXPECT_TRUE(forms::qt::grabToPng(dlg, QString::fromStdString((pictureDir() / ("dialog-" + name + edition)).string()))) << name;
        dlg.Hide();
    };
    for (const char* name : {"CODE39DLG", "CODABARDLG", "EAN13DLG", "UPCA_2D_DLG", "POSTAL_2D_DLG"}) {
        emucfg::ui::SymbologyDlg dlg(*emucfg::ui::FindSymbologyDialog(name));
        shoot(dlg, name);
    }
    for (const char* name : {"INDUSTRIAL25DLG", "MSIDLG"}) {
        emucfg::ui::LengthDlg1D dlg(name);
        shoot(dlg, name);
    }
    // Covers the whole 2D list, so a spec added there gets a picture without a change here. Its
    // name becomes part of the file name and must be unique to keep pictures from overwriting each
    // other.
    for (const emucfg::ui::LengthSpec2D& spec : emucfg::ui::LengthDialogs2D()) {
        emucfg::ui::LengthDlg2D dlg(spec);
        shoot(dlg, spec.name);
    }
}

TEST_F(Windows, GridEditor) {
    emucfg::ScopedState state(emucfg::Tn5250Edition());
    emucfg::ui::GridDlg grid;
    forms::Load(grid);
    // The target and the layout are set after Load and before the text, so the codes go into a
    // grid that already has its layout.
    grid.setTarget(9, false);
    grid.SetGridLayout(emucfg::kGridChars);
    const std::uint8_t codes[] = {0x1B, 0x41, 0x0D};
    // The count must match the length of the codes array, because a plain pointer carries no size.
    grid.LoadGridText(codes, 3);
    grid.Show();
    QApplication::processEvents();
    ASSERT_TRUE(forms::qt::grabToPng(grid, QString::fromStdString((pictureDir() / "grid-editor.png").string())));
    EXPECT_EQ(forms::qt::windowFor(grid)->windowTitle(), "The Grid Control");
    grid.Hide();
}

// Runs each Editions test twice, with names such as Both/Editions.SymbologyDialogs/TN5250. The
// Windows fixture is not parameterized and stays outside this suite.
INSTANTIATE_TEST_SUITE_P(Both, Editions, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "VT" : "TN5250"; });

} // namespace
