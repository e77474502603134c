// The report drawn offscreen: a PDF read back with pdftotext, pictures of its first page and of the
// two dialogs in <build>/pictures/dataloomcraft/, and a user's path through the main window: Save
// As to a text file, then Print with the measures typed and the preview answered by the test.
#include "dbmanager/tables/export_dialog.h"
#include "dbmanager/tables/print_dialog.h"
#include "dbmanager/window/main_window.h"
#include "dbmanager/window/tests/ControllerFixture.h"
#include "dbmanager/core/texts.h"
#include "platform/core/codepage.h"
#include "platform/core/process.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"

#include "Files.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QImage>
#include <QDialog>
#include <QTimer>
#include <QWidget>

namespace dbm {
namespace {

namespace fs = std::filesystem;
using corvane::test::readText;

fs::path pictureDir() {
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    fs::path dir = fs::path(build && *build ? build : ".") / "pictures" / "dataloomcraft";
    fs::create_directories(dir);
    return dir;
}

void grab(forms::Form& f, const std::string& name) {
    const fs::path path = pictureDir() / name;
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_TRUE(forms::qt::grabToPng(f, QString::fromStdString(path.string()))) << path;
    EXPECT_FALSE(QImage(QString::fromStdString(path.string())).isNull());
}

// The PDF's text as pdftotext reads it in drawing order (its layout mode joins a short "1 / 1"
// into "1/1"); nothing when the tool is missing.
std::optional<std::string> pdfText(const fs::path& pdf) {
    const fs::path txt = pdf.string() + ".txt";
    platform::process::Child child;
    if (!child.start({"pdftotext", "-raw", pdf.string(), txt.string()})) return std::nullopt;
    if (child.wait() != 0) return std::nullopt;
    return readText(txt);
}

// The texts the program ships, for pictures that read as the user sees them.
void useShippedTexts() {
    const auto texts = ReadResourceTexts(readText(DBM_RESOURCE_FILE));
    ASSERT_TRUE(texts.complete());
    for (int k = 1; k <= kUiTextCount; ++k) G().UiTexts[static_cast<std::size_t>(k)] = platform::codepage::toUtf8(texts.texts[static_cast<std::size_t>(k)]);
}

ReportDocument stockReport(int rows) {
    PrintSettingsRecord s;
    s.Title = "Stock list";
    s.Person = "Ann";
    ReportData d;
    d.fields = {"Code", "Qty", "Place"};
    for (int i = 1; i <= rows; ++i) d.rows.push_back({"C" + std::to_string(i), std::to_string(i * 3), "Shelf"});
    return ReportDocument(s, d, "2026-03-05");
}

class ReportQt : public test::ControllerTest {
protected:
    forms::qt::QtDesktop desktop;
    void TearDown() override {
        forms::qt::closeWindows();
        forms::resetInstances();
        SetReportPrinter(nullptr);
        G().PrintSettings = {};
        ControllerTest::TearDown();
    }
};

TEST_F(ReportQt, PdfReadBackAndFirstPagePicture) {
    const auto pdf = user("stock.pdf");
    std::string error;
    ASSERT_TRUE(WriteReportPdf(pdf, stockReport(3), &error)) << error;
    const auto text = pdfText(pdf);
    if (!text) GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
    for (const char* want : {"Stock list", "T469Ann", "Code", "Qty", "Place", "C1", "C3", "9", "Shelf", "1 / 1"})
        EXPECT_NE(text->find(want), std::string::npos) << want << "\n" << *text;

    // Many rows run over several pages, each numbered of the whole.
    const auto doc = stockReport(120);
    const int pages = doc.pageCount(A4Twips());
    ASSERT_GT(pages, 1);
    ASSERT_TRUE(WriteReportPdf(user("long.pdf"), doc));
    const auto longText = pdfText(user("long.pdf"));
    ASSERT_TRUE(longText);
    const std::string last = std::to_string(pages) + " / " + std::to_string(pages);
    EXPECT_NE(longText->find("1 / " + std::to_string(pages)), std::string::npos);
    EXPECT_NE(longText->find(last), std::string::npos);
    EXPECT_NE(longText->find("C120"), std::string::npos);
    // The title heads the first page only; the headings head every page.
    EXPECT_EQ(longText->find("Stock list", longText->find("Stock list") + 1), std::string::npos);

    useShippedTexts();
    // The person's line has a label of its own, not the work area's "BOF".
    ASSERT_TRUE(WriteReportPdf(user("shipped.pdf"), stockReport(3)));
    const auto shipped = pdfText(user("shipped.pdf"));
    ASSERT_TRUE(shipped);
    EXPECT_NE(shipped->find("Person : Ann"), std::string::npos) << *shipped;
    EXPECT_EQ(shipped->find("BOF"), std::string::npos) << *shipped;
    const QImage page = RenderReportPage(stockReport(3), 0);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page.save(QString::fromStdString((pictureDir() / "report-page1.png").string())));
}

TEST_F(ReportQt, DialogPictures) {
    useShippedTexts();
    M().Atf.AtfLookupCount = 2;
    M().Lookup[1].Delimiter = 44;
    M().Lookup[2].Delimiter = 59;
    auto& f = forms::instance<frmTextFieldProperties>();
    forms::Load(f);
    // The shipped text ends in the blank that parts it from the file name.
    f.setCaption(UiText(316) + "Stock.txt");
    f.Show();
    grab(f, "frmTextFieldProperties.png");
    EXPECT_EQ(forms::qt::windowFor(f)->windowTitle(), "Save Table As Stock.txt");
    f.Hide();

    G().PrintSettings.Title = "Stock";
    auto& p = forms::instance<frmPrintAdoDB>();
    p.Show();
    grab(p, "frmPrintAdoDB.png");
    EXPECT_EQ(p.txtRight.Text(), "3");
    p.Hide();
}

// The program's own preview and printer dialog, closed once on view as a user closes them.
TEST_F(ReportQt, QtPreviewAndPrinterDialog) {
    useShippedTexts();
    auto printer = MakeQtReportPrinter();
    forms::Form owner;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = nullptr;
        EXPECT_TRUE(corvane::test::waitUntil("the preview", [&] {
            return (dlg = QApplication::activeModalWidget()) != nullptr;
        }));
        if (!dlg) return;
        shown = true;
        EXPECT_EQ(dlg->windowTitle(), "Table Report");
        dlg->grab().save(QString::fromStdString((pictureDir() / "report-preview.png").string()));
        dlg->close();
    });
    printer->preview(stockReport(3), owner);
    EXPECT_TRUE(shown);
    shown = false;
    QTimer::singleShot(0, [&] {
        QDialog* dlg = nullptr;
        EXPECT_TRUE(corvane::test::waitUntil("the printer dialog", [&] {
            return (dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) != nullptr;
        }));
        if (!dlg) return;
        shown = true;
        dlg->reject();
    });
    printer->print(stockReport(3), owner);
    EXPECT_TRUE(shown);
}

// Writes the PDF where a user would have printed to a file.
struct PdfPrinter : ReportPrinter {
    fs::path target;
    std::vector<std::string> calls;
    void preview(const ReportDocument& doc, forms::Form&) override {
        calls.push_back("preview");
        WriteReportPdf(target, doc);
    }
    void print(const ReportDocument& doc, forms::Form&) override {
        calls.push_back("print");
        WriteReportPdf(target, doc);
    }
};

void retype(forms::Form& f, forms::TextBox& box, const std::string& text) {
    forms::test::focus(box);
    box.setSelStart(0);
    box.setSelLength(static_cast<int>(box.Text().size()));
    forms::test::type(f, text);
}

TEST_F(ReportQt, AUsersPathSaveAsThenPrint) {
    WindowDialogs windows;
    MainController main(link, windows);
    main.post = [](std::function<void()> f) { f(); };
    mdiMain w(main, nullptr);
    main.MDIForm_Load("");
    w.Show();
    w.sync();
    ui->answerFile(writeTemplate("app.crw", {1}, false).string());
    forms::test::click(w.menu("mnuFileOpenATF"));
    ASSERT_TRUE(MainController::TemplateOpen());
    test::writeFile(user("Stock.txt"), "A1,5\r\nB2,6\r\n");
    ui->answerFile(user("Stock.txt").string());
    forms::test::chooseButtonMenu(w.tlbCmdBtn, "Convert", "ConvertDB1");
    ASSERT_EQ(w.work.dgrdDB.Rows(), 2);

    // Save As on the shown table: fixed-length fields, blanks before.
    ui->answerFile(user("stock.txt").string());
    ui->onModal("frmTextFieldProperties", [](forms::Form& form) {
        auto& f = static_cast<frmTextFieldProperties&>(form);
        EXPECT_EQ(f.Caption(), "T316stock.txt");
        forms::test::click(f.optField(0));
        forms::test::choose(f.cboFixed, 1);
        forms::test::click(f.cmdOK);
    });
    forms::test::clickButton(w.tlbCmdBtn, "SaveAs");
    EXPECT_EQ(ui->modalForms.back(), "frmTextFieldProperties");
    EXPECT_EQ(readText(user("stock.txt")), "   A1     5\r\n   B2     6\r\n");
    EXPECT_EQ(w.work.listDB.ListIndex(), 0);

    // Print: the boxes typed, Preview; the test's printer writes the PDF.
    PdfPrinter printer;
    printer.target = user("stock.pdf");
    SetReportPrinter(&printer);
    ui->onModal("frmPrintAdoDB", [this](forms::Form& form) {
        auto& f = static_cast<frmPrintAdoDB&>(form);
        EXPECT_EQ(f.txtTitle.Text(), "Stock");
        retype(f, f.txtPerson, "Ann");
        retype(f, f.txtWidth, "25");
        retype(f, f.txtLeft, "12.5");
        forms::test::click(f.cmdPreview);
    });
    forms::test::clickButton(w.tlbCmdBtn, "Print");
    EXPECT_EQ(printer.calls, std::vector<std::string>{"preview"});
    EXPECT_EQ(G().PrintSettings.Width, 1418); // 25 x 56.7 = 1417.5, half to even
    EXPECT_EQ(G().PrintSettings.Left, 709);
    EXPECT_EQ(G().PrintSettings.Person, "Ann");
    ASSERT_TRUE(fs::exists(user("stock.pdf")));
    if (const auto text = pdfText(user("stock.pdf"))) {
        for (const char* want : {"Stock", "T469Ann", "Code", "Qty", "A1", "B2", "1 / 1"})
            EXPECT_NE(text->find(want), std::string::npos) << want << "\n" << *text;
    }
    EXPECT_TRUE(ui->errors.empty());
    forms::test::clickButton(w.tlbCmdBtn, "Exit");
}

} // namespace
} // namespace dbm
