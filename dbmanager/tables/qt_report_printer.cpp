// The report's preview and printer dialog with Qt's print support.
#include "dbmanager/core/globals.h"
#include "dbmanager/tables/print_dialog.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace dbm {

namespace {

// The form passed as owner is not used. Qt's active window becomes the parent, and when no window
// of the program is active the null parent makes the dialog a top-level one.
QWidget* parentWidget() { return QApplication::activeWindow(); }

class QtReportPrinter : public ReportPrinter {
public:
    void preview(const ReportDocument& doc, forms::Form&) override {
        // Qt widgets need a QApplication. With only a core application, or none, the cast gives
        // null and the call returns with nothing shown.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        QPrintPreviewDialog dlg(&printer, parentWidget());
        dlg.setWindowTitle(QString::fromStdString(UiText(332)));
        // The lambda keeps a reference to doc. This holds because exec() blocks until the preview
        // closes, and each repaint request comes before that.
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, [&doc](QPrinter* p) { PrintReport(*p, doc); });
        dlg.exec();
    }
    void print(const ReportDocument& doc, forms::Form&) override {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setPrintRange(QPrinter::AllPages);
        QPrintDialog dlg(&printer, parentWidget());
        dlg.setWindowTitle(QString::fromStdString(UiText(332)));
        if (dlg.exec() != QDialog::Accepted) return;
        PrintReport(printer, doc);
    }
};

} // namespace

std::unique_ptr<ReportPrinter> MakeQtReportPrinter() { return std::make_unique<QtReportPrinter>(); }

} // namespace dbm
