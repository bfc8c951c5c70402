#pragma once

#include <QHash>
#include <QString>
#include <QVector>

// One row of a report dataset: column name (lower case) to the text it holds.
using ReportRecord = QHash<QString, QString>;

// One sheet of a printed document: its header row from qkhdb_s, its lines from qdddb_s and, beside them, the
// traceability codes of each line (qzsm); a sheet without codes may leave them out.
struct ReportSheet
{
    ReportRecord header;
    QVector<ReportRecord> lines;
    QVector<QVector<ReportRecord>> codes;
};

// What a report prints: the sheets in the order of the header rows. The print staging fills it; the report
// layer reads nothing else.
struct ReportData
{
    QVector<ReportSheet> sheets;
};
