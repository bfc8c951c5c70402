#pragma once

#include "print/reportelement.h"

#include <QVector>

// A horizontal strip of the page: the header opens each sheet and every page it continues on, the column header
// follows it, the detail prints once per line of the sheet and the codes band under it once per traceability code
// of the line, the footer closes the sheet.
struct ReportBand
{
    enum class Kind { Header, ColumnHeader, Detail, Codes, Footer };

    Kind kind = Kind::Header;
    double height = 0; // millimetres
    QVector<ReportElement> elements;
};
