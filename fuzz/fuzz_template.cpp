// Report templates as the designer and a text editor leave them: any bytes are read as a template or refused with
// the program's error, and a template that was read writes out as text that reads back to the same template.
// Fuzzed: src/print/templatexml.cpp src/print/reporttemplate.cpp src/common/fileerror.cpp

#include "fuzzcheck.h"
#include "templateinput.h"

#include <QBuffer>

#include <cstdint>

namespace {
QByteArray Written(const ReportTemplate &report)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteReportTemplate(report, out);
    return out.data();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<ReportTemplate> report =
        ReadTemplateInput(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!report)
        return 0;
    const QByteArray once = Written(*report);
    const std::optional<ReportTemplate> again = ReadTemplateInput(once);
    FuzzCheck(again.has_value(), "a written template reads back");
    FuzzCheck(Written(*again) == once, "a template reads back as it was written");
    return 0;
}
