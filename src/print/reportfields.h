#pragma once

#include "document/reportdata.h"

#include <QString>

// What the field references of one band print with: the sheet's header row, the current line (detail band
// only), the page of the whole print job and the line's running number in the document.
struct ReportFieldContext
{
    const ReportRecord *header = nullptr;
    const ReportRecord *line = nullptr;
    int page = 0;
    int pages = 0;
    int lineNumber = 0;
    // The traceability code of the line (codes band only).
    const ReportRecord *code = nullptr;
};

// Replaces the references in a text element's expression: [qkhdb_s.column], [qdddb_s.column], [qzsm.column] (a
// line's traceability code), [page], [pages] and [line]; names compare without regard to case. A reference to no column of a current row (qdddb_s outside
// the detail band included) stays as written, so that a misspelt name shows on paper and in the designer.
QString ExpandFields(const QString &expression, const ReportFieldContext &context);

// Whether an element with this print condition ("expression=text") prints: the expression, expanded, equals the
// text after the first "=" (blanks around either side do not count). An empty condition always holds; one without
// "=" never does, so that a mistyped condition shows as a missing element in the designer and on paper.
bool ConditionHolds(const QString &condition, const ReportFieldContext &context);
