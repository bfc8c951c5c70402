#pragma once

#include "print/reporttemplate.h"

#include <QString>

class QIODevice;

// Reads a template file; raises PelloraError naming the file and line when it cannot be read or is not a
// template of ours.
ReportTemplate ReadReportTemplate(const QString &file);
// The same from an open device; name stands for the file in messages.
ReportTemplate ReadReportTemplate(QIODevice &in, const QString &name);

// Writes the template to the file as a whole (through QSaveFile); raises PelloraError when it cannot be written.
void WriteReportTemplate(const ReportTemplate &report, const QString &file);
// Writes the template's text to an open device.
void WriteReportTemplate(const ReportTemplate &report, QIODevice &out);
