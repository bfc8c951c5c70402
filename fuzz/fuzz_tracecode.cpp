// Traceability codes as scanned: any text is either read as a code or refused with a reason, never both; a national
// code is 20 digits whose first 7 tie it to a product and reads back as itself; a GS1 code has a GTIN with a valid
// check digit and a serial of 1 to 20 printable characters, and its key is built of them; packaging gives no count
// below one.
// Fuzzed: src/common/tracecode.cpp

#include "fuzzcheck.h"

#include "common/tracecode.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const TraceCodeReading reading = ReadTraceCode(text);
    FuzzCheck(reading.code.has_value() != !reading.error.isEmpty(), "a code or a reason, never both");
    if (const auto units = CaseUnits(text))
        FuzzCheck(*units >= 1, "a case holds at least one package");
    if (!reading.code)
        return 0;
    const TraceCode &code = *reading.code;
    const auto digits = [](const QString &s) {
        for (const QChar c : s) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        return true;
    };
    if (code.form == TraceCode::Form::National) {
        FuzzCheck(code.code.size() == 20 && digits(code.code), "a national code is 20 digits");
        FuzzCheck(code.productKey == code.code.left(7), "its prefix is its first 7 digits");
        const TraceCodeReading again = ReadTraceCode(code.code);
        FuzzCheck(again.code && again.code->code == code.code, "a national code reads back as itself");
        return 0;
    }
    FuzzCheck(code.productKey.size() == 14 && digits(code.productKey), "a GTIN is 14 digits");
    int sum = 0;
    for (int i = 0; i < 13; ++i)
        sum += (code.productKey[i].unicode() - '0') * (i % 2 == 0 ? 3 : 1);
    FuzzCheck((10 - sum % 10) % 10 == code.productKey[13].unicode() - '0', "the GTIN's check digit holds");
    FuzzCheck(!code.serial.isEmpty() && code.serial.size() <= 20, "a serial of 1 to 20 characters");
    for (const QChar c : code.serial + code.batch)
        FuzzCheck(c.unicode() > 0x20 && c.unicode() < 0x7F, "fields of printable ASCII");
    FuzzCheck(code.code == QStringLiteral("01") + code.productKey + QStringLiteral("21") + code.serial,
              "the key is the GTIN and the serial");
    return 0;
}
