#include "print/reportpdf.h"

#include "common/error.h"
#include "print/reportrenderer.h"

#include <QPdfWriter>
#include <QSaveFile>

void ExportReportPdf(const ReportRenderer &renderer, const QString &file)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw PelloraError(QStringLiteral("%1: %2").arg(file, out.errorString()));
    {
        QPdfWriter pdf(&out);
        pdf.setCreator(QStringLiteral("Pellora"));
        pdf.setResolution(600);
        pdf.setPageLayout(renderer.pageLayout());
        renderer.render(pdf);
    }
    if (!out.commit())
        throw PelloraError(QStringLiteral("%1: %2").arg(file, out.errorString()));
}
