#include "widgets/reportrunner.h"

#include "common/datafolder.h"
#include "print/reportrenderer.h"
#include "print/templatexml.h"
#include "widgets/messages.h"
#include "widgets/reportdesignerdialog.h"
#include "widgets/reportpreviewdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace {

PrintInterceptor &interceptor()
{
    static PrintInterceptor instance;
    return instance;
}

bool templatePresent(const QString &file)
{
    if (QFileInfo(file).isFile())
        return true;
    Messages::show(QStringLiteral("报表模板没有找到！"));
    return false;
}

QString documentName(const ReportData &data)
{
    return data.sheets.isEmpty() ? QString() : data.sheets.first().header.value(QStringLiteral("djh"));
}

void preparePrinter(QPrinter &printer, const ReportRenderer &renderer, const QString &name)
{
    // The template's margins place everything: print from the paper's corner.
    printer.setFullPage(true);
    printer.setPageLayout(renderer.pageLayout());
    printer.setDocName(name.isEmpty() ? QStringLiteral("Pellora") : name);
    printer.setCollateCopies(false);
}

// Loads the template, prepares the report from the staged data and sets up a printer on the template's paper;
// then the interceptor or the dialog takes over. The dialog returns true when the report is to be printed on the
// printer now. False only when the template is missing.
bool runReport(const ReportData &data, const QString &templateFile,
               const std::function<bool(const ReportRenderer &, const QString &, QPrinter &)> &dialog)
{
    if (!templatePresent(templateFile))
        return false;
    const ReportRenderer renderer(ReadReportTemplate(templateFile), data);
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, renderer, documentName(data));
    if (interceptor()) {
        interceptor()(printer);
        renderer.render(printer);
    } else if (dialog(renderer, documentName(data), printer)) {
        renderer.render(printer);
    }
    return true;
}

} // namespace

QString TemplateFileFor(const QString &stra43)
{
    QString name = QStringLiteral("sdgr1.rmf");
    if (stra43 == QLatin1String("3"))
        name = QStringLiteral("sdgr4.rmf");
    else if (stra43 == QLatin1String("2"))
        name = QStringLiteral("sdgr.rmf");
    else if (stra43 == QLatin1String("4"))
        name = QStringLiteral("zsmqd.rmf");
    return DataFolder::File(QStringLiteral("report/") + name);
}

bool PreviewReport(QWidget *parent, const ReportData &data, const QString &templateFile)
{
    return runReport(data, templateFile, [parent](const ReportRenderer &renderer, const QString &name, QPrinter &printer) {
        // The preview paints and prints by itself.
        ReportPreviewDialog dialog(renderer, name, &printer, parent);
        dialog.exec();
        return false;
    });
}

bool PrintReport(QWidget *parent, const ReportData &data, const QString &templateFile)
{
    return runReport(data, templateFile, [parent](const ReportRenderer &renderer, const QString &, QPrinter &printer) {
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        dialog.setMinMax(1, qMax(1, renderer.pageCount()));
        return dialog.exec() == QDialog::Accepted;
    });
}

void DesignReport(QWidget *parent, const ReportData &data, const QString &templateFile)
{
    if (!templatePresent(templateFile))
        return;
    ReportDesignerDialog dialog(templateFile, ReadReportTemplate(templateFile), data, parent);
    dialog.exec();
}

void SetPrintInterceptor(PrintInterceptor replacement)
{
    interceptor() = std::move(replacement);
}
