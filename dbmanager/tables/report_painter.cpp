/*
 * Draws the report page by page in twips, whatever the device. The split of rows into pages is
 * worked out afresh from the layout both for counting and for painting, so the two agree as long
 * as they get the same page size. Callers must scale the painter to twips before paintPage, as
 * PrintReport and RenderReportPage do. WriteReportPdf sends PrintReport's output to memory first
 * and writes the file only from the finished bytes.
 */
#include "dbmanager/tables/report_painter.h"

#include "platform/core/atomic_file.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace dbm {

namespace {
constexpr int kTextTwips = 180;  // 9 points
constexpr int kTitleTwips = 320; // 16 points
// Pen width in twips: 1/96 inch, one dot at 96 dpi.
constexpr int kRule = 15;

QString q(const std::string& s) { return QString::fromStdString(s); }

void text(QPainter& p, const QRectF& r, const std::string& s, int align = Qt::AlignLeft) {
    if (r.width() <= 0 || r.height() <= 0) return;
    p.save();
    // Cuts text that is too long for its box, so it can't run into the next column; the restore
    // lifts the clip again.
    p.setClipRect(r, Qt::IntersectClip);
    p.drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine, q(s));
    p.restore();
}

void rule(QPainter& p, double x, double y, double w) { p.drawLine(QPointF(x, y), QPointF(x + w, y)); }

int rowHeight(const ReportLayout& l) {
    // Without fields the value height stays 0, and the line height may be 0 too; at least 1 keeps
    // the division in pages() valid.
    return std::max(1, l.values[0].height + l.lineHeight);
}
} // namespace

QSizeF A4Twips() { return QPageSize(QPageSize::A4).size(QPageSize::Point) * 20.0; }

std::vector<std::pair<long, long>> ReportDocument::pages(QSizeF page) const {
    const ReportLayout l = layout(page);
    const long rows = static_cast<long>(data_.rows.size());
    const double bottom = page.height() - l.bottom - kPageFooter;
    std::vector<std::pair<long, long>> out;
    long first = 0;
    bool firstPage = true;
    // Runs once even without rows, so an empty report still has one page with its headers and
    // footer.
    do {
        const double y = l.top + (firstPage ? kReportHeader : 0) + kPageHeader;
        // On 16840 twips with top and bottom margins of 567 and rows of 300, page one fits 13726 /
        // 300 = 45 rows and later pages 48, as they lack the report header. At least one row is
        // taken even where none fits, or the loop would never end.
        const long fit = std::max<long>(1, static_cast<long>((bottom - y) / rowHeight(l)));
        const long last = std::min(rows, first + fit);
        out.emplace_back(first, last);
        first = last;
        firstPage = false;
    } while (first < rows);
    return out;
}

int ReportDocument::pageCount(QSizeF page) const { return static_cast<int>(pages(page).size()); }

void ReportDocument::paintPage(QPainter& p, QSizeF page, int index) const {
    const ReportLayout l = layout(page);
    const auto all = pages(page);
    if (index < 0 || index >= static_cast<int>(all.size())) return;
    const auto [first, last] = all[static_cast<std::size_t>(index)];
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, kRule));
    QFont font(QStringLiteral("Sans Serif"));
    // A pixel here is one painter unit, thus a twip; a size in points would be scaled by the
    // device's resolution as well.
    font.setPixelSize(kTextTwips);
    p.setFont(font);
    const double x = l.left;
    double y = l.top;

    if (index == 0) { // report header
        QFont title = font;
        title.setPixelSize(kTitleTwips);
        title.setBold(true);
        p.setFont(title);
        // text() draws nothing in a box without width, so the width is kept at 1 or more.
        text(p, QRectF(x, y, std::max(l.ruleWidth, 1), 450), l.title);
        p.setFont(font);
        if (l.personVisible) text(p, QRectF(x, y + 480, std::max(l.ruleWidth, 1), 300), l.person);
        y += kReportHeader;
    }

    // Page header: the headings between two rules.
    rule(p, x, y, l.ruleWidth);
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    for (const auto& h : l.headings)
        if (h.visible) text(p, QRectF(x + h.left, y + 60, h.width, 345), h.caption);
    p.setFont(font);
    rule(p, x, y + kPageHeader - 45, l.ruleWidth);
    y += kPageHeader;

    // Detail: the values, then the empty line label.
    for (long r = first; r < last; ++r) {
        const auto& row = data_.rows[static_cast<std::size_t>(r)];
        // Fields count from 1, and a row with fewer texts leaves the remaining cells blank.
        for (const auto& v : l.values)
            if (v.visible && v.field >= 1 && v.field <= static_cast<int>(row.size()))
                text(p, QRectF(x + v.left, y, v.width, v.height), row[static_cast<std::size_t>(v.field - 1)]);
        y += rowHeight(l);
    }

    // Page footer at the bottom margin: two rules, the date, "page / pages".
    const double f = page.height() - l.bottom - kPageFooter;
    // The footer starts at the same height where pages() stops fitting rows.
    rule(p, x, f, l.ruleWidth);
    rule(p, x, f + 45, l.ruleWidth);
    text(p, QRectF(x, f + 120, 3000, 285), date_);
    text(p, QRectF(x + l.pageLabelLeft, f + 120, kPageLabelWidth, 285),
         std::to_string(index + 1) + " / " + std::to_string(all.size()), Qt::AlignRight);
    p.restore();
}

void PrintReport(QPagedPaintDevice& device, const ReportDocument& doc) {
    const QSizeF page = device.pageLayout().fullRect(QPageLayout::Point).size() * 20.0;
    QPainter p;
    if (!p.begin(&device)) return;
    const int pages = doc.pageCount(page);
    for (int i = 0; i < pages; ++i) {
        // The device already stands on its first page; a call before page 0 would leave a blank
        // sheet.
        if (i > 0) device.newPage();
        p.save();
        // 1440 twips make an inch. The scale is set inside save and restore because it would
        // otherwise multiply from page to page.
        p.scale(device.logicalDpiX() / 1440.0, device.logicalDpiY() / 1440.0);
        doc.paintPage(p, page, i);
        p.restore();
    }
    p.end();
}

bool WriteReportPdf(const std::filesystem::path& path, const ReportDocument& doc, std::string* error) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the buffer's bytes are taken.
        QPdfWriter pdf(&buffer);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // One dot per twip, which makes the scale in PrintReport 1.
        pdf.setResolution(1440);
        pdf.setTitle(QString::fromStdString(doc.layout(A4Twips()).title));
        PrintReport(pdf, doc);
    }
    const QByteArray bytes = buffer.data();
    auto r = platform::writeFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!r && error) *error = r.error;
    return r.ok;
}

QImage RenderReportPage(const ReportDocument& doc, int index, int dpi) {
    const QSizeF page = A4Twips();
    // At 96 dpi, 11900 by 16840 twips give 793 by 1122 pixels, fractions cut off.
    QImage img(static_cast<int>(page.width() * dpi / 1440.0), static_cast<int>(page.height() * dpi / 1440.0),
               QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and paintPage draws no background; an index outside the
    // pages leaves the sheet white.
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(dpi / 1440.0, dpi / 1440.0);
    doc.paintPage(p, page, index);
    return img;
}

} // namespace dbm
