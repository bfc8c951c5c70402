// Report templates as the designer and a text editor leave them: any bytes are read as a template or refused with
// the program's error, and a template that was read writes out as text that reads back to the same template.
// Fuzzed: src/print/templatexml.cpp src/print/reporttemplate.cpp

#include "fuzzcheck.h"

#include "common/error.h"
#include "print/templatexml.h"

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
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    ReportTemplate report;
    try {
        report = ReadReportTemplate(in, QStringLiteral("fuzz.rmf"));
    } catch (const PelloraError &) {
        return 0;
    }
    QByteArray once = Written(report);
    QBuffer reread(&once);
    reread.open(QIODevice::ReadOnly);
    ReportTemplate again;
    try {
        again = ReadReportTemplate(reread, QStringLiteral("fuzz.rmf"));
    } catch (const PelloraError &) {
        FuzzCheck(false, "a written template reads back");
    }
    FuzzCheck(Written(again) == once, "a template reads back as it was written");
    return 0;
}
