#pragma once
// The table report drawn with QPainter in twips, one code for the screen, the printer and a PDF:
// report header (title, person), page header (headings between two rules), one detail line per
// record, page footer (date, two rules, "page / pages").
#include "dbmanager/tables/report_layout.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <filesystem>
#include <string>

class QPainter;
class QPagedPaintDevice;

namespace dbm {

class ReportDocument {
public:
    ReportDocument() = default;
    ReportDocument(PrintSettingsRecord settings, ReportData data, std::string date)
        : settings_(std::move(settings)), data_(std::move(data)), date_(std::move(date)) {}

    const ReportData& data() const { return data_; }
    const PrintSettingsRecord& settings() const { return settings_; }
    // The layout for a page of `page` twips.
    ReportLayout layout(QSizeF page) const { return MakeReportLayout(settings_, data_.fields, static_cast<int>(page.width())); }
    int pageCount(QSizeF page) const;
    // Draws page `index` (0-based); the painter's units are twips from the paper's corner.
    void paintPage(QPainter& p, QSizeF page, int index) const;

    // Band heights (twips).
    static constexpr int kReportHeader = 900, kPageHeader = 480, kPageFooter = 600;

private:
    // Rows of each page.
    std::vector<std::pair<long, long>> pages(QSizeF page) const;
    PrintSettingsRecord settings_;
    ReportData data_;
    std::string date_;
};

// Every page on a printer or a PDF writer (full page, twips from the paper's corner).
void PrintReport(QPagedPaintDevice& device, const ReportDocument& doc);
// The report as a PDF file (A4), written atomically. False with `error` set when it cannot be.
bool WriteReportPdf(const std::filesystem::path& path, const ReportDocument& doc, std::string* error = nullptr);
// Page `index` as a picture of `dpi` dots per inch on A4.
QImage RenderReportPage(const ReportDocument& doc, int index, int dpi = 96);
// A4 in twips.
QSizeF A4Twips();

} // namespace dbm
