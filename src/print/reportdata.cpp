/*
 * Reads the header and line staging datasets into text records and groups the lines under their
 * headers by zdjh, adding each line's traceability code count.
 */
#include "print/reportdata.h"

#include "data/datamod.h"
#include "document/tracecodes.h"

namespace {
QVector<ReportRecord> readAll(Query &dataset)
{
    // Closing and opening re-runs the query; keys are lower-cased, and the cursor ends on the
    // first row.
    dataset.close();
    dataset.open();
    const QStringList fields = dataset.fieldNames();
    QVector<ReportRecord> rows;
    rows.reserve(dataset.recordCount());
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        ReportRecord record;
        for (const QString &field : fields)
            record.insert(field.toLower(), dataset.text(field));
        rows.append(std::move(record));
    }
    dataset.first();
    return rows;
}
} // namespace

ReportData ReadStagingData(TDemoDM &dm)
{
    const QVector<ReportRecord> headers = readAll(dm.qkh);
    QVector<ReportRecord> lines = readAll(dm.qdd);
    // The lines are staged from the working lines in their order; each gets the number of its traceability codes.
    const QList<int> codes = TraceCodes(dm).workingCodeCounts();
    // Counts pair with lines by position only when both lists have the same length; otherwise no
    // line gets zsms.
    if (codes.size() == lines.size()) {
        for (int i = 0; i < lines.size(); ++i)
            lines[i].insert(QStringLiteral("zsms"), QString::number(codes[i]));
    }

    QHash<QString, QVector<ReportRecord>> linesBySheet;
    for (const ReportRecord &line : lines)
        linesBySheet[line.value(QStringLiteral("zdjh"))].append(line);

    ReportData data;
    data.sheets.reserve(headers.size());
    for (const ReportRecord &header : headers)
        data.sheets.append({header, linesBySheet.value(header.value(QStringLiteral("zdjh")))});
    return data;
}
