/*
 * Sets each band's kind to match its slot in the template's array, and gives each kind the name
 * used in template files; a value outside the five kinds gets an empty name.
 */
#include "print/reporttemplate.h"

ReportTemplate::ReportTemplate()
{
    for (ReportBand::Kind kind : BandKinds)
        band(kind).kind = kind;
}

QString ReportTemplate::bandKindName(ReportBand::Kind kind)
{
    switch (kind) {
    case ReportBand::Kind::Header:
        return QStringLiteral("header");
    case ReportBand::Kind::ColumnHeader:
        return QStringLiteral("column-header");
    case ReportBand::Kind::Detail:
        return QStringLiteral("detail");
    case ReportBand::Kind::Codes:
        return QStringLiteral("codes");
    case ReportBand::Kind::Footer:
        return QStringLiteral("footer");
    }
    return {};
}
