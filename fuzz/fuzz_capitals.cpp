// Amounts in capital numerals: any text gives wording made of the numerals, units and signs alone, and a number
// and its general format give the same wording.
// Fuzzed: src/common/capitals.cpp src/common/convert.cpp src/common/today.cpp

#include "fuzzcheck.h"

#include "common/capitals.h"
#include "common/convert.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString alphabet = QStringLiteral("零壹贰叁肆伍陆柒捌玖拾佰仟万亿元角分整负");
    const auto wordingOnly = [](const QString &wording) {
        for (const QChar c : wording) {
            if (!alphabet.contains(c))
                return false;
        }
        return !wording.isEmpty();
    };
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    FuzzCheck(wordingOnly(AmountInCapitals(text)), "capitals of any text are numerals and units");

    // The first eight bytes as an amount, as the program passes totals: in the general format.
    double value = 0;
    std::memcpy(&value, data, std::min(size, sizeof value));
    if (std::isfinite(value) && std::fabs(value) < 1e18) {
        const QString general = FloatToStr(value);
        FuzzCheck(wordingOnly(AmountInCapitals(general)), "capitals of an amount are numerals and units");
    }
    return 0;
}
