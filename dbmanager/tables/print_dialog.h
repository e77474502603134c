#pragma once
// Printing the shown table: frmPrintAdoDB collects the title, the person and the eight measures
// (shown in millimetres, kept in twips), then hands the report to the preview or the printer
// through ReportPrinter, which the program implements with Qt's dialogs and tests replace.
#include "dbmanager/tables/report_painter.h"
#include "platform/forms/forms.h"

#include <memory>

namespace dbm {

// Where a report goes: a preview window, or the printer dialog (its printers and a PDF file).
class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;
    // Shows the report in a preview window owned by `owner`; returns when it closes.
    virtual void preview(const ReportDocument& doc, forms::Form& owner) = 0;
    // Shows the printer dialog, then prints every page unless the user cancels.
    virtual void print(const ReportDocument& doc, forms::Form& owner) = 0;
};
// The program's printer (Qt's print-preview and print dialogs) unless one is installed.
ReportPrinter& reportPrinter();
// Installs `p` (nullptr: back to the program's own); the caller keeps it alive.
void SetReportPrinter(ReportPrinter* p);
// The one made with Qt's dialogs.
std::unique_ptr<ReportPrinter> MakeQtReportPrinter();

// The report of the table selected in the work area, read now with a connection of its own: the
// print settings of the moment, the rows in the lookup's select list and sort.
ReportDocument SetReportDataSource();

class frmPrintAdoDB : public forms::Form {
public:
    frmPrintAdoDB();
    void Form_Load();
    void InitialCaption();
    void cmdPreview_Click();
    void cmdPrint_Click();
    void cmdCancel_Click();

    forms::Label& lblfamReport = add<forms::Label>("lblfamReport", {120, 120, 5655, 255});
    forms::Frame& famReport = add<forms::Frame>("famReport", {120, 360, 5655, 1095});
    forms::Label& lblTitle = add<forms::Label>("lblTitle", {240, 240, 1095, 255}, famReport);
    forms::TextBox& txtTitle = add<forms::TextBox>("txtTitle", {1440, 180, 4035, 315}, famReport);
    forms::Label& lblPerson = add<forms::Label>("lblPerson", {240, 660, 1095, 255}, famReport);
    forms::TextBox& txtPerson = add<forms::TextBox>("txtPerson", {1440, 600, 4035, 315}, famReport);

    forms::Label& lblfrmSpace = add<forms::Label>("lblfrmSpace", {120, 1560, 2775, 255});
    forms::Frame& frmSpace = add<forms::Frame>("frmSpace", {120, 1800, 2775, 1095});
    forms::Label& lblField = add<forms::Label>("lblField", {240, 240, 1215, 255}, frmSpace);
    forms::TextBox& txtField = add<forms::TextBox>("txtField", {1440, 180, 1095, 315}, frmSpace);
    forms::Label& lblLine = add<forms::Label>("lblLine", {240, 660, 1215, 255}, frmSpace);
    forms::TextBox& txtLine = add<forms::TextBox>("txtLine", {1440, 600, 1095, 315}, frmSpace);

    forms::Label& lblfrmField = add<forms::Label>("lblfrmField", {3000, 1560, 2775, 255});
    forms::Frame& frmField = add<forms::Frame>("frmField", {3000, 1800, 2775, 1095});
    forms::Label& lblWidth = add<forms::Label>("lblWidth", {240, 240, 1215, 255}, frmField);
    forms::TextBox& txtWidth = add<forms::TextBox>("txtWidth", {1440, 180, 1095, 315}, frmField);
    forms::Label& lblHeight = add<forms::Label>("lblHeight", {240, 660, 1215, 255}, frmField);
    forms::TextBox& txtHeight = add<forms::TextBox>("txtHeight", {1440, 600, 1095, 315}, frmField);

    forms::Label& lblfrmMargin = add<forms::Label>("lblfrmMargin", {120, 3000, 5655, 255});
    forms::Frame& frmMargin = add<forms::Frame>("frmMargin", {120, 3240, 5655, 1095});
    forms::Label& lblTop = add<forms::Label>("lblTop", {240, 240, 1215, 255}, frmMargin);
    forms::TextBox& txtTop = add<forms::TextBox>("txtTop", {1440, 180, 1095, 315}, frmMargin);
    forms::Label& lblBottom = add<forms::Label>("lblBottom", {240, 660, 1215, 255}, frmMargin);
    forms::TextBox& txtBottom = add<forms::TextBox>("txtBottom", {1440, 600, 1095, 315}, frmMargin);
    forms::Label& lblLeft = add<forms::Label>("lblLeft", {3000, 240, 1215, 255}, frmMargin);
    forms::TextBox& txtLeft = add<forms::TextBox>("txtLeft", {4320, 180, 1095, 315}, frmMargin);
    forms::Label& lblRight = add<forms::Label>("lblRight", {3000, 660, 1215, 255}, frmMargin);
    forms::TextBox& txtRight = add<forms::TextBox>("txtRight", {4320, 600, 1095, 315}, frmMargin);

    forms::CommandButton& cmdPreview = add<forms::CommandButton>("cmdPreview", {1920, 4500, 1215, 375});
    forms::CommandButton& cmdPrint = add<forms::CommandButton>("cmdPrint", {3240, 4500, 1215, 375});
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {4560, 4500, 1215, 375});

private:
    // Stores the boxes into the print settings.
    void CheckPrintProperty();
    void run(bool print);
};

} // namespace dbm
