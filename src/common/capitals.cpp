#include "common/capitals.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

const QString DigitNames = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString Yuan = QStringLiteral("元");
const QString Zero = QStringLiteral("零");
const QString Fen = QStringLiteral("分");

// An amount split into its sign and its digits before and after the point.
struct Amount
{
    bool negative = false;
    QString integer;
    QString decimals;
};

// Rounds to two decimals, half away from zero, on the digits themselves so that no binary fraction creeps in
// (2.675 rounds to 2.68).
void RoundToCents(Amount &a)
{
    if (a.decimals.size() <= 2)
        return;
    const bool up = a.decimals.at(2) >= QLatin1Char('5');
    a.decimals.truncate(2);
    if (!up)
        return;
    QString digits = a.integer + a.decimals;
    qsizetype i = digits.size() - 1;
    for (; i >= 0 && digits.at(i) == QLatin1Char('9'); --i)
        digits[i] = QLatin1Char('0');
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    else
        digits[i] = QChar(digits.at(i).unicode() + 1);
    a.integer = digits.left(digits.size() - 2);
    a.decimals = digits.right(2);
}

// Reads plain decimal text; a number in exponent form (the general format of very large amounts) is spelled
// out first. False for text that holds no number.
bool ReadAmount(const QString &text, Amount &a)
{
    static const QRegularExpression plain(QStringLiteral(R"(^\s*([-+]?)(\d*)(?:\.(\d*))?\s*$)"));
    const auto m = plain.match(text);
    if (m.hasMatch() && !(m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        a.negative = m.captured(1) == QLatin1String("-");
        a.integer = m.captured(2);
        a.decimals = m.captured(3);
        return true;
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    return ReadAmount(QString::number(value, 'f', QLocale::FloatingPointShortest), a);
}

// The positions 4, 8, 12, ... carry the group names: 万 on odd groups, 亿 on the others, 亿亿 for 10^16 and so on,
// so that 10^12 reads 壹万亿. The rank orders them: 万 0, 亿 1, 亿亿 2.
int GroupRank(int p)
{
    int group = p / 4;
    int rank = 0;
    while (group % 2 == 0) {
        group /= 2;
        ++rank;
    }
    return rank;
}

QString GroupName(int rank)
{
    return rank == 0 ? QStringLiteral("万") : QStringLiteral("亿").repeated(1 << (rank - 1));
}

bool IsGroupPosition(int p)
{
    return p > 0 && p % 4 == 0;
}

QString PositionName(int p)
{
    static const QString units[4] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    if (p == 0)
        return Yuan;
    if (p % 4 != 0)
        return units[p % 4];
    return GroupName(GroupRank(p));
}

} // namespace

QString AmountInCapitals(const QString &amount)
{
    Amount a;
    if (!ReadAmount(amount, a))
        return QStringLiteral("整");
    RoundToCents(a);
    while (a.integer.size() > 1 && a.integer.startsWith(QLatin1Char('0')))
        a.integer.remove(0, 1);
    if (a.integer.isEmpty())
        a.integer = QStringLiteral("0");

    QString result;
    // One pending-zero mark for the whole text: a run of zeros writes a single 零 before the next digit.
    bool zeroPending = false;
    // The rank of the group name the result ends with, -1 when it ends otherwise: a group of zeros writes its
    // name only when no greater group name stands right before it (壹亿零壹元, not 壹亿万零壹元).
    int endingRank = -1;

    const int length = a.integer.size();
    for (int i = 0; i < length; ++i) {
        const int p = length - 1 - i;
        const int digit = a.integer.at(i).digitValue();
        if (digit == 0) {
            zeroPending = true;
            if (IsGroupPosition(p) && endingRank < GroupRank(p)) {
                endingRank = GroupRank(p);
                result += GroupName(endingRank);
            }
            if (p == 0)
                result += Yuan;
            continue;
        }
        if (zeroPending)
            result += Zero;
        result += DigitNames.at(digit) + PositionName(p);
        zeroPending = false;
        endingRank = IsGroupPosition(p) ? GroupRank(p) : -1;
    }

    static const QString decimalNames[2] = {QStringLiteral("角"), Fen};
    for (int k = 0; k < a.decimals.size(); ++k) {
        const int digit = a.decimals.at(k).digitValue();
        if (digit == 0) {
            zeroPending = true;
            continue;
        }
        // A zero pending before the 角 digit can only be the last integer digit; it is not written.
        if (zeroPending && k != 0)
            result += Zero;
        result += DigitNames.at(digit) + decimalNames[k];
        zeroPending = false;
    }

    if (!result.contains(Fen))
        result += QStringLiteral("整");
    const bool zeroAmount = a.integer == QLatin1String("0") && a.decimals.count(QLatin1Char('0')) == a.decimals.size();
    if (a.negative && !zeroAmount)
        result.prepend(QStringLiteral("负"));
    return result;
}
