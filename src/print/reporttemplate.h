#pragma once

#include "print/reportband.h"

#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <array>

// A report template: the page and its four bands. Read from and written to the XML files of the report folder
// (see templatexml.h and docs/report-templates.md).
class ReportTemplate
{
public:
    ReportTemplate();

    QString title;
    QSizeF pageSize{210, 297};      // millimetres
    QMarginsF margins{10, 10, 10, 10}; // millimetres

    ReportBand &band(ReportBand::Kind kind) { return m_bands[static_cast<int>(kind)]; }
    const ReportBand &band(ReportBand::Kind kind) const { return m_bands[static_cast<int>(kind)]; }

    // The bands in page order: header, column header, detail, codes, footer.
    static constexpr std::array<ReportBand::Kind, 5> BandKinds{
        ReportBand::Kind::Header, ReportBand::Kind::ColumnHeader, ReportBand::Kind::Detail, ReportBand::Kind::Codes,
        ReportBand::Kind::Footer};
    // The band kinds' names in template files: "header", "column-header", "detail", "codes", "footer".
    static QString bandKindName(ReportBand::Kind kind);

private:
    std::array<ReportBand, 5> m_bands;
};
