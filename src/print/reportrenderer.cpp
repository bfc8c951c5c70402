/*
 * Lays a report template out over the report data's sheets once, at construction, as a list of
 * placed bands per page in millimetres, then paints those pages on demand. paintPage turns each
 * band's elements into device pixels, builds the field context from the band's sheet, line and
 * code, and skips elements whose condition fails. paintElement draws the lines, rectangles and
 * bordered text, shrinking text to fit where asked. render sends the pages through one painter and
 * skips pages outside the device's page ranges.
 */
#include "print/reportrenderer.h"

#include "common/error.h"
#include "print/fonts.h"
#include "print/reportfields.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {
// Text keeps this distance from the left and right edges of its box, clear of the borders.
constexpr double TextPaddingMm = 0.8;
// Shrinking stops at 5 points and goes down in half-point steps.
constexpr double SmallestShrinkSize = 5.0;
constexpr double ShrinkStep = 0.5;
// Slack for rounding when a band's end is compared with the page bottom, so a band ending exactly
// on the margin stays on the page.
constexpr double Tolerance = 1e-6;

// Latin letters and figures come from a Latin serif face set before the Song face: the CJK faces substitute
// the figures of Latin runs with glyphs that PDF text extraction cannot map back, so batch and approval numbers
// in an exported file could not be searched or copied.
QFont reportFont(double pointSize, bool bold)
{
    // The family lookup runs once per process; where the Latin face is missing, the Song face
    // alone is used.
    static const QString latin = QStringLiteral("DejaVu Serif");
    static const bool latinInstalled = QFontDatabase::families().contains(latin);
    QFont font = SongFont(pointSize);
    if (latinInstalled)
        font.setFamilies({latin, font.family()});
    font.setBold(bold);
    return font;
}
} // namespace

ReportRenderer::ReportRenderer(const ReportTemplate &report, const ReportData &data) : m_report(report), m_data(data)
{
    // The template and data are held as copies, so later changes to the caller's objects cannot
    // move bands that are already placed.
    paginate();
}

void ReportRenderer::paginate()
{
    // bottom is the lowest y a band may reach: on A4 (297 mm) with a 10 mm bottom margin, 287.
    const double top = m_report.margins.top();
    const double bottom = m_report.pageSize.height() - m_report.margins.bottom();
    const double headerHeight = m_report.band(ReportBand::Kind::Header).height;
    const double columnHeaderHeight = m_report.band(ReportBand::Kind::ColumnHeader).height;
    const double detailHeight = m_report.band(ReportBand::Kind::Detail).height;
    const double codesHeight = m_report.band(ReportBand::Kind::Codes).height;
    const bool listsCodes = !m_report.band(ReportBand::Kind::Codes).elements.isEmpty();
    const double footerHeight = m_report.band(ReportBand::Kind::Footer).height;

    // The running number is not reset per sheet, so a second sheet's first line continues the
    // first sheet's count.
    int lineNumber = 0;
    for (int sheet = 0; sheet < m_data.sheets.size(); ++sheet) {
        double y = 0;
        auto startPage = [&] {
            m_pages.append(QVector<PlacedBand>());
            y = top;
            // Header and column header open every page of the sheet; they have no line (-1) and
            // line number 0.
            m_pages.last().append({ReportBand::Kind::Header, y, sheet, -1, 0});
            y += headerHeight;
            m_pages.last().append({ReportBand::Kind::ColumnHeader, y, sheet, -1, 0});
            y += columnHeaderHeight;
        };
        startPage();
        // The first band on a page is placed even if it does not fit, so an oversized band cannot
        // keep starting new pages.
        bool pageHasLines = false;
        // A detail band per line, and under it, where the template has a codes band, one per code of the line.
        const ReportSheet &rows = m_data.sheets[sheet];
        QVector<PlacedBand> bands;
        for (int line = 0; line < rows.lines.size(); ++line) {
            bands.append({ReportBand::Kind::Detail, 0, sheet, line, ++lineNumber});
            // Codes bands appear only where the codes band has elements and the sheet has a code
            // list for this line; lines past the end of the code lists get none.
            const int codes = listsCodes && line < rows.codes.size() ? int(rows.codes[line].size()) : 0;
            for (int code = 0; code < codes; ++code)
                bands.append({ReportBand::Kind::Codes, 0, sheet, line, lineNumber, code});
        }
        for (int i = 0; i < bands.size(); ++i) {
            const double height = bands[i].kind == ReportBand::Kind::Detail ? detailHeight : codesHeight;
            // The last band must leave room for the footer too. With y 270, bottom 287, detail 8
            // and footer 12, it needs 20, reaches 290 and moves to a new page.
            const double needed = height + (i == bands.size() - 1 ? footerHeight : 0);
            if (pageHasLines && y + needed > bottom + Tolerance) {
                startPage();
                pageHasLines = false;
            }
            bands[i].top = y;
            m_pages.last().append(bands[i]);
            y += height;
            pageHasLines = true;
        }
        // The footer goes right after the sheet's last band. On a sheet without lines, it goes
        // right after the column header.
        m_pages.last().append({ReportBand::Kind::Footer, y, sheet, -1, 0});
    }
}

QPageLayout ReportRenderer::pageLayout() const
{
    // A custom size named after the template's title; ExactMatch keeps it from being snapped to a
    // nearby standard size.
    const QPageSize size(m_report.pageSize, QPageSize::Millimeter, m_report.title, QPageSize::ExactMatch);
    // Zero margins, so that only the template's own margins place the bands.
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void ReportRenderer::paintPage(QPainter &painter, int page) const
{
    // Logical dots per inch over 25.4 gives pixels per millimetre: at the PDF writer's 600 dpi,
    // about 23.6.
    const double pxPerMmX = painter.device()->logicalDpiX() / 25.4;
    const double pxPerMmY = painter.device()->logicalDpiY() / 25.4;
    for (const PlacedBand &placed : m_pages.at(page)) {
        const ReportSheet &sheet = m_data.sheets.at(placed.sheet);
        ReportFieldContext context;
        context.header = &sheet.header;
        context.line = placed.line >= 0 ? &sheet.lines.at(placed.line) : nullptr;
        // The code's index is taken within the band's line; paginate places codes bands only for
        // lines that have a code list.
        context.code = placed.code >= 0 ? &sheet.codes.at(placed.line).at(placed.code) : nullptr;
        // Page numbers in fields count from 1 over the whole job.
        context.page = page + 1;
        context.pages = pageCount();
        context.lineNumber = placed.lineNumber;
        // Element geometry is relative to the band's top-left corner, at the left margin.
        const QPointF origin(m_report.margins.left(), placed.top);
        for (const ReportElement &element : m_report.band(placed.kind).elements) {
            if (!ConditionHolds(element.condition, context))
                continue;
            const QRectF mm = element.geometry.translated(origin);
            const QRectF box(mm.x() * pxPerMmX, mm.y() * pxPerMmY, mm.width() * pxPerMmX, mm.height() * pxPerMmY);
            // Only text elements expand fields; lines and rectangles get empty text.
            const QString text = element.kind == ReportElement::Kind::Text ? ExpandFields(element.text, context)
                                                                          : QString();
            paintElement(painter, element, box, pxPerMmX, pxPerMmY, text);
        }
    }
}

void ReportRenderer::paintElement(QPainter &painter, const ReportElement &element, const QRectF &box,
                                  double pxPerMmX, double pxPerMmY, const QString &text) const
{
    painter.save();
    // A line width in millimetres becomes pixels through the mean of the two axes' densities.
    QPen pen(Qt::black, element.lineWidth * (pxPerMmX + pxPerMmY) / 2);
    // Square caps run each line half a pen width past its ends, so the borders of two sides meet
    // at the corner.
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (element.kind) {
    case ReportElement::Kind::Line:
        painter.drawLine(box.topLeft(), box.bottomRight());
        break;
    case ReportElement::Kind::Rect:
        painter.drawRect(box);
        break;
    case ReportElement::Kind::Text: {
        if (element.borders & ReportElement::Left)
            painter.drawLine(box.topLeft(), box.bottomLeft());
        if (element.borders & ReportElement::Top)
            painter.drawLine(box.topLeft(), box.topRight());
        if (element.borders & ReportElement::Right)
            painter.drawLine(box.topRight(), box.bottomRight());
        if (element.borders & ReportElement::Bottom)
            painter.drawLine(box.bottomLeft(), box.bottomRight());
        // Text that expands to nothing still gets its borders.
        if (text.isEmpty())
            break;
        // Padding is horizontal only; vertical alignment uses the box's full height.
        const QRectF inner = box.adjusted(TextPaddingMm * pxPerMmX, 0, -TextPaddingMm * pxPerMmX, 0);
        const int flags = int(element.alignment) | (element.wordWrap ? Qt::TextWordWrap : 0);
        QFont font = reportFont(element.fontSize, element.bold);
        if (element.shrinkToFit) {
            const auto fits = [&](double size) {
                font.setPointSizeF(size);
                const QRectF needed = QFontMetricsF(font, painter.device()).boundingRect(inner, flags, text);
                // One pixel of slack absorbs rounding in the measured layout.
                return needed.width() <= inner.width() + 1 && needed.height() <= inner.height() + 1;
            };
            // The largest size in half points from the element's own down to the smallest that lets the text fit,
            // else the smallest: found by halving the steps between them, a handful of layouts at any size.
            int fitting = 0;
            // fitting and tooLarge count half-point steps below the element's size. Example for 10
            // pt text that fits at 8.5 pt and below: fitting 10 (5 pt), tooLarge 0; step 5 (7.5
            // pt) fits; step 2 (9 pt) does not; step 3 (8.5 pt) fits. The steps are now adjacent,
            // so the text prints at 8.5 pt. The smallest size is never tested, so text that does
            // not fit even there still prints at 5 pt.
            int tooLarge = -1;
            // Text below 5 pt, or text that fits at its own size, keeps fitting 0.
            if (element.fontSize >= SmallestShrinkSize && !fits(element.fontSize)) {
                tooLarge = 0;
                fitting = int((element.fontSize - SmallestShrinkSize) / ShrinkStep);
                while (fitting - tooLarge > 1) {
                    const int middle = tooLarge + (fitting - tooLarge) / 2;
                    if (fits(element.fontSize - middle * ShrinkStep))
                        fitting = middle;
                    else
                        tooLarge = middle;
                }
            }
            // Sets the chosen size, which also undoes the last trial size when fitting is 0.
            font.setPointSizeF(element.fontSize - fitting * ShrinkStep);
        }
        painter.setFont(font);
        // A plain pen for the text, replacing the border pen and its width.
        painter.setPen(Qt::black);
        painter.drawText(inner, flags, text);
        break;
    }
    }
    painter.restore();
}

void ReportRenderer::render(QPagedPaintDevice &device) const
{
    const QPageRanges ranges = device.pageRanges();
    QPainter painter;
    if (!painter.begin(&device))
        throw PelloraError(QStringLiteral("无法开始打印"));
    bool first = true;
    for (int page = 0; page < pageCount(); ++page) {
        // Page ranges count from 1, the loop from 0.
        if (!ranges.isEmpty() && !ranges.contains(page + 1))
            continue;
        // New pages go only between painted pages, so the device gets no blank first or last page.
        if (!first)
            device.newPage();
        first = false;
        paintPage(painter, page);
    }
    painter.end();
}
