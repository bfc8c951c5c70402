/*
 * Paints the renderer's pages through a QPdfWriter at 600 dpi on the template's paper into a
 * QSaveFile. The file is replaced only when the commit succeeds, so a failed open, paint or commit
 * leaves any earlier file untouched.
 */
#include "print/reportpdf.h"

#include "common/error.h"
#include "common/fileerror.h"
#include "print/reportrenderer.h"

#include <QDir>
#include <QPdfWriter>
#include <QSaveFile>

void ExportReportPdf(const ReportRenderer &renderer, const QString &file)
{
    QSaveFile out(file);
    const auto failed = [&] {
        return PelloraError(
            QStringLiteral("PDF文件“%1”保存不了：%2").arg(QDir::toNativeSeparators(file), FileErrorReason(out)));
    };
    if (!out.open(QIODevice::WriteOnly))
        throw failed();
    {
        QPdfWriter pdf(&out);
        pdf.setCreator(QStringLiteral("Pellora"));
        pdf.setResolution(600);
        pdf.setPageLayout(renderer.pageLayout());
        renderer.render(pdf);
    }
    if (!out.commit())
        throw failed();
}
