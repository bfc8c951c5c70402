#pragma once

#include <QPrintPreviewDialog>

class ReportRenderer;

// The modal print preview of a report: zoom, page navigation, page setup and print from Qt's preview, and
// "导出PDF" to write the pages to a PDF file.
class ReportPreviewDialog : public QPrintPreviewDialog
{
    Q_OBJECT

public:
    // documentName suggests the PDF file's name; renderer must outlive the dialog.
    ReportPreviewDialog(const ReportRenderer &renderer, const QString &documentName, QPrinter *printer,
                        QWidget *parent = nullptr);

private:
    void ExportPdfClick();

    const ReportRenderer &m_renderer;
    QString m_documentName;
};
