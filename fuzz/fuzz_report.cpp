// The report engine on any template it accepts: a note of two sheets is laid out and every page painted, in
// bounded time whatever sizes and positions the template gives.
// Fuzzed: src/print/templatexml.cpp src/print/reporttemplate.cpp src/print/reportrenderer.cpp src/print/reportfields.cpp src/print/fonts.cpp src/common/fileerror.cpp

#include "fuzzcheck.h"
#include "templateinput.h"

#include "print/reportrenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

namespace {
ReportData Note()
{
    ReportData data;
    for (int s = 1; s <= 2; ++s) {
        ReportSheet sheet;
        sheet.header = {{QStringLiteral("khmc"), QStringLiteral("仁和大药房连锁有限公司第%1分店").arg(s)},
                        {QStringLiteral("zdjh"), QStringLiteral("20240301000001_%1").arg(s)},
                        {QStringLiteral("jedx"), QStringLiteral("壹万贰仟叁佰肆拾伍元陆角柒分")},
                        {QStringLiteral("zje"), QStringLiteral("12345.67")}};
        for (int l = 1; l <= 4; ++l)
            sheet.lines.append({{QStringLiteral("spmc"), QStringLiteral("阿莫西林胶囊%1").arg(l)},
                                {QStringLiteral("xhgg"), QStringLiteral("0.25g*24粒")},
                                {QStringLiteral("sl"), QString::number(l * 10)},
                                {QStringLiteral("je"), QStringLiteral("%1.50").arg(l * 100)}});
        data.sheets.append(sheet);
    }
    return data;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<ReportTemplate> report =
        ReadTemplateInput(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!report)
        return 0;
    const ReportRenderer renderer(*report, Note());
    FuzzCheck(renderer.pageCount() >= 2 && renderer.pageCount() <= 2 * 5, "a page at least per sheet, one per line at most");
    // A coarse raster keeps a run short; the layout is the same at any resolution.
    const QSizeF mm = report->pageSize;
    QImage page(qMax(1, int(mm.width() / 4)), qMax(1, int(mm.height() / 4)), QImage::Format_RGB32);
    page.setDotsPerMeterX(250);
    page.setDotsPerMeterY(250);
    for (int p = 0; p < renderer.pageCount(); ++p) {
        page.fill(Qt::white);
        QPainter painter(&page);
        renderer.paintPage(painter, p);
    }
    return 0;
}
