// Conversions between texts and values: a text converts to a finite number, a whole number or a valid date, or
// raises the program's error; what converts shows in the general format and converts back to the same value.
// Fuzzed: src/common/convert.cpp src/common/today.cpp

#include "fuzzcheck.h"

#include "common/convert.h"
#include "common/error.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const double value = StrToFloat(text);
        FuzzCheck(std::isfinite(value), "a converted number is finite");
        const double again = StrToFloat(FloatToStr(value));
        FuzzCheck(std::fabs(again - value) <= 1e-14 * std::fabs(value), "the general format converts back");
        static const QRegularExpression money(QStringLiteral(R"(^-?\d+\.\d\d$)"));
        FuzzCheck(money.match(FormatMoney(value)).hasMatch(), "money shows two decimals");
    } catch (const PelloraError &) {
    }
    try {
        const int value = StrToInt(text);
        FuzzCheck(StrToInt(QString::number(value)) == value, "a whole number converts back");
    } catch (const PelloraError &) {
    }
    try {
        const QDate date = StrToDate(text);
        FuzzCheck(date.isValid() && StrToDate(DateToStr(date)) == date, "a date converts back");
    } catch (const PelloraError &) {
    }
    return 0;
}
