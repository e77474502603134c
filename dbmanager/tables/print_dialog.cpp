/*
 * Edits the report settings and sends a report on the work area's selected table to a preview or
 * to the printer. The settings live in G().PrintSettings: loading copies them into the text boxes,
 * and Preview or Print copies them back before the report document is built from them. Cancel
 * skips that copy, so its edits are lost. The output goes through reportPrinter(), which uses an
 * installed printer if there is one and a Qt one otherwise.
 */
#include "dbmanager/tables/print_dialog.h"

#include "dbmanager/core/errors.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/tables/work_area.h"
#include "platform/core/codepage.h"

#include <QDate>
#include <QLocale>

namespace dbm {

namespace {
// Not owned: whoever installs a printer must keep it alive while it is installed. Null selects the
// Qt printer.
ReportPrinter* installed = nullptr;

ReportPrinter& qtPrinter() {
    // Created on first use and then kept, so it is not built as long as another printer is
    // installed.
    static std::unique_ptr<ReportPrinter> p = MakeQtReportPrinter();
    return *p;
}

std::string reportDate() {
    const auto now = Now();
    return QLocale::system().toString(QDate(now.year, now.month, now.day), QLocale::ShortFormat).toStdString();
}
} // namespace

ReportPrinter& reportPrinter() { return installed ? *installed : qtPrinter(); }
void SetReportPrinter(ReportPrinter* p) { installed = p; }

ReportDocument SetReportDataSource() {
    auto& w = frmRFManager();
    const int row = w.selectedRow();
    const int lookup = w.lookupOfRow(row);
    // Lookup 0 means that the selected row stands for no table. Throwing here stops run() before
    // anything is printed or previewed.
    if (lookup == 0) throw RuntimeError(err::Database, "No table is selected");
    return ReportDocument(G().PrintSettings, ReadReportData(M().Atf.ConnectionString, lookup, w.rowText(row)), reportDate());
}

frmPrintAdoDB::frmPrintAdoDB() {
    setName("frmPrintAdoDB");
    Move(0, 0, 6015, 5385);
    cmdCancel.setCancel(true);
    Load = [this] { Form_Load(); };
    cmdPreview.Click = [this] { cmdPreview_Click(); };
    cmdPrint.Click = [this] { cmdPrint_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
}

void frmPrintAdoDB::InitialCaption() {
    setCaption(UiText(332));
    lblfamReport.setCaption(UiText(333));
    lblfrmSpace.setCaption(UiText(336));
    lblfrmField.setCaption(UiText(339));
    lblfrmMargin.setCaption(UiText(342));
    lblTitle.setCaption(UiText(334));
    lblPerson.setCaption(UiText(335));
    lblField.setCaption(UiText(337));
    lblLine.setCaption(UiText(338));
    lblWidth.setCaption(UiText(340));
    lblHeight.setCaption(UiText(341));
    lblTop.setCaption(UiText(343));
    lblBottom.setCaption(UiText(344));
    lblLeft.setCaption(UiText(345));
    lblRight.setCaption(UiText(346));
    cmdPreview.setCaption(UiText(347));
    cmdPrint.setCaption(UiText(348));
    cmdCancel.setCaption(UiText(349));
}

void frmPrintAdoDB::Form_Load() {
    InitialCaption();
    const auto& s = G().PrintSettings;
    auto& w = frmRFManager();
    // A stored title wins over the table's name, even when another row is selected now. The name
    // is converted because the work area holds ANSI bytes.
    txtTitle.setText(!s.Title.empty() ? s.Title : platform::codepage::toUtf8(w.rowText(w.selectedRow())));
    txtPerson.setText(s.Person);
    txtField.setText(MillimetreText(s.Field));
    txtLine.setText(MillimetreText(s.Line));
    txtTop.setText(MillimetreText(s.Top));
    txtBottom.setText(MillimetreText(s.Bottom));
    txtLeft.setText(MillimetreText(s.Left));
    txtRight.setText(MillimetreText(s.Right));
    txtWidth.setText(MillimetreText(s.Width));
    txtHeight.setText(MillimetreText(s.Height));
}

// The boxes show millimetres while the settings are in twips, 1440 to the inch, so 25.4 mm
// corresponds to 1440. The values stay in G() and are shown when the dialog is next loaded.
void frmPrintAdoDB::CheckPrintProperty() {
    auto& s = G().PrintSettings;
    s.Title = txtTitle.Text();
    s.Person = txtPerson.Text();
    s.Field = TwipsOfMillimetreText(txtField.Text());
    s.Line = TwipsOfMillimetreText(txtLine.Text());
    s.Top = TwipsOfMillimetreText(txtTop.Text());
    s.Bottom = TwipsOfMillimetreText(txtBottom.Text());
    s.Left = TwipsOfMillimetreText(txtLeft.Text());
    s.Right = TwipsOfMillimetreText(txtRight.Text());
    s.Width = TwipsOfMillimetreText(txtWidth.Text());
    s.Height = TwipsOfMillimetreText(txtHeight.Text());
}

void frmPrintAdoDB::run(bool print) {
    Trap("frmPrintAdoDB", print ? "cmdPrint_Click" : "cmdPreview_Click", [&] {
        // Has to run first, since SetReportDataSource passes the stored settings to the document,
        // not the text boxes.
        CheckPrintProperty();
        Hide();
        const ReportDocument doc = SetReportDataSource();
        if (print) reportPrinter().print(doc, *this);
        else reportPrinter().preview(doc, *this);
    });
    // Outside the trapped block, so the form, hidden by then, is also unloaded after an error that
    // Trap has handled.
    forms::Unload(*this);
}

void frmPrintAdoDB::cmdPreview_Click() { run(false); }
void frmPrintAdoDB::cmdPrint_Click() { run(true); }
void frmPrintAdoDB::cmdCancel_Click() { forms::Unload(*this); }

} // namespace dbm
