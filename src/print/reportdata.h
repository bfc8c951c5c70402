#pragma once

#include <QHash>
#include <QString>
#include <QVector>

class TDemoDM;

// One row of a report dataset: column name (lower case) to the text it holds.
using ReportRecord = QHash<QString, QString>;

// One sheet of a printed document: its header row from qkhdb_s and its lines from qdddb_s.
struct ReportSheet
{
    ReportRecord header;
    QVector<ReportRecord> lines;
};

// What a report prints: the sheets in the order of the header rows.
struct ReportData
{
    QVector<ReportSheet> sheets;
};

// Opens the staging datasets qkh (qkhdb_s) and qdd (qdddb_s) of the data module afresh and joins every header
// row to the lines with the same zdjh, lines in the order they were staged. Each line also carries zsms, the
// number of traceability codes of the working line it was staged from.
ReportData ReadStagingData(TDemoDM &dm);
