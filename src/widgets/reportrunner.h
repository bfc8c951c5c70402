#pragma once

#include "document/reportdata.h"

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The template of a paper layout (the setting stra43, read by the caller at the moment of the command):
// "3" A4 in thirds → <data folder>/report/sdgr4.rmf, "2" A4 in halves → report/sdgr.rmf,
// "4" whole A4 listing the codes of every line → report/zsmqd.rmf, anything else (whole A4) → report/sdgr1.rmf.
QString TemplateFileFor(const QString &stra43);

// Preview (BitBtn3Click, after the checks, the numbering and the staging): loads the template, prepares the
// report from the staged data and shows the modal preview, from which the user prints or exports a PDF.
// A missing template shows "报表模板没有找到！" and returns false.
bool PreviewReport(QWidget *parent, const ReportData &data, const QString &templateFile);

// Direct print (prtClick, after the numbering and the staging): as the preview, but the prepared report goes to
// the print dialog (printer, copies, pages), which prints it when the user confirms. A missing template shows
// "报表模板没有找到！" and returns false.
bool PrintReport(QWidget *parent, const ReportData &data, const QString &templateFile);

// Template design (BitBtn31Click): the modal designer on the template, over the staged data (what the staging
// tables hold from the last preview or print); the user saves the template from there. A missing template shows
// "报表模板没有找到！".
void DesignReport(QWidget *parent, const ReportData &data, const QString &templateFile);

// Stands in for the user at the modal preview and print dialogs: when set, PreviewReport and PrintReport call it
// with the printer the dialog would drive (already on the template's paper) instead of showing the dialog, and
// then print the report on that printer as if the user had confirmed. Tests turn the printer into a PDF file this
// way. An empty function restores the dialogs.
using PrintInterceptor = std::function<void(QPrinter &printer)>;
void SetPrintInterceptor(PrintInterceptor interceptor);
