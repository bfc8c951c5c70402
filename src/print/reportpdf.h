#pragma once

#include <QString>

class ReportRenderer;

// Writes the report's pages to a PDF file as a whole (through QSaveFile), on the template's paper;
// raises PelloraError when the file cannot be written.
void ExportReportPdf(const ReportRenderer &renderer, const QString &file);
