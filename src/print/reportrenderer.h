#pragma once

#include "document/reportdata.h"
#include "print/reporttemplate.h"

#include <QPageLayout>
#include <QVector>

class QPagedPaintDevice;
class QPainter;

// Lays a template out over the sheets of a report and paints the pages. Each sheet starts a new page with the
// header and column header bands; its lines follow in detail bands, each with a codes band per traceability code
// under it where the template has one, and when the next band (the last one together with the footer) no longer
// fits above the bottom margin the sheet goes on on a new page under the repeated header and column header. The footer follows the sheet's last line. Page numbers count the pages of the whole job.
class ReportRenderer
{
public:
    // A band as placed on a page; top is in millimetres from the paper's top edge.
    struct PlacedBand
    {
        ReportBand::Kind kind;
        double top;
        int sheet;
        int line;       // index in the sheet's lines (detail and codes bands), else -1
        int lineNumber; // running number of the line in the document (detail and codes bands), else 0
        int code = -1;  // index in the line's codes (codes bands), else -1
    };

    ReportRenderer(const ReportTemplate &report, const ReportData &data);

    int pageCount() const { return m_pages.size(); }
    const QVector<PlacedBand> &bandsOn(int page) const { return m_pages.at(page); }

    // The template's paper, without printer margins: the template's own margins place the bands.
    QPageLayout pageLayout() const;

    // Paints page (from 0) with its top-left corner at the painter's origin, at the device's resolution.
    void paintPage(QPainter &painter, int page) const;

    // Paints every page, or those of the device's page ranges when it has some, one device page each.
    // Raises PelloraError when painting cannot begin on the device.
    void render(QPagedPaintDevice &device) const;

private:
    void paginate();
    void paintElement(QPainter &painter, const ReportElement &element, const QRectF &box, double pxPerMmX,
                      double pxPerMmY, const QString &text) const;

    ReportTemplate m_report;
    ReportData m_data;
    QVector<QVector<PlacedBand>> m_pages;
};
