/*
 * Extends Qt's print preview so that its pages come from the stored renderer. Whenever the preview
 * asks for pages through paintRequested, the report is rendered onto the given printer inside
 * RunAction. An added "导出PDF" action asks for a file name and writes the same report with
 * ExportReportPdf. The renderer is held only by reference, so preview, print and export all read
 * the caller's renderer for as long as the dialog lives.
 */
#include "widgets/reportpreviewdialog.h"

#include "print/reportpdf.h"
#include "print/reportrenderer.h"
#include "widgets/action.h"
#include "widgets/windowsize.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>

ReportPreviewDialog::ReportPreviewDialog(const ReportRenderer &renderer, const QString &documentName,
                                         QPrinter *printer, QWidget *parent)
    : QPrintPreviewDialog(printer, parent), m_renderer(renderer), m_documentName(documentName)
{
    setObjectName(QStringLiteral("ReportPreviewDialog"));
    setWindowTitle(QStringLiteral("打印预览"));
    // Nearly the whole screen, also where no window manager maximises it.
    SizeToScreen(this, QSize(1600, 1200));
    setWindowState(windowState() | Qt::WindowMaximized);
    // Qt emits paintRequested both to fill the on-screen pages and when the user prints from the
    // preview, so one handler serves both.
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *target) { RunAction([&] { m_renderer.render(*target); }); });

    QAction *exportPdf = new QAction(QStringLiteral("导出PDF"), this);
    exportPdf->setObjectName(QStringLiteral("actExportPdf"));
    // findChild returns the first toolbar among the dialog's children; without one, the action is
    // only added to the dialog's own action list.
    if (QToolBar *toolbar = findChild<QToolBar *>()) {
        toolbar->addSeparator();
        toolbar->addAction(exportPdf);
    } else {
        addAction(exportPdf);
    }
    ConnectAction(exportPdf, &QAction::triggered, this, &ReportPreviewDialog::ExportPdfClick);
}

void ReportPreviewDialog::ExportPdfClick()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // For example, the name "X123" suggests Documents/X123.pdf, and an empty name suggests
    // Documents/report.pdf.
    const QString suggested = QDir(folder).filePath((m_documentName.isEmpty() ? QStringLiteral("report")
                                                                              : m_documentName)
                                                    + QStringLiteral(".pdf"));
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"), suggested,
                                                QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    // A typed "a.PDF" is kept as it is, while a typed "a" becomes "a.pdf".
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    ExportReportPdf(m_renderer, file);
}
