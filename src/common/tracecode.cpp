/*
 * Turns a scanned traceability code into its fields or a reason for refusing it. ReadTraceCode
 * cleans the scan with Normalized, takes exactly 20 digits as the national form, and hands text
 * starting with 01 that holds other characters or more digits to ReadGs1. ReadGs1 checks the GTIN
 * and its check digit, then lets Gs1Fields read the remaining fields recursively, at the
 * separators when the text has any and otherwise by trying every split and counting the readings.
 * CaseUnits reuses Normalized to read the counts in a packaging text.
 */
#include "common/tracecode.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
const QChar Gs(0x1D);
constexpr int NationalLength = 20;
constexpr int PrefixLength = 7;
constexpr int VariableMax = 20;

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool AllDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), IsDigit);
}

// What a GS1 batch or serial may hold: printable ASCII without blanks.
bool FieldCharacter(QChar c)
{
    return c.unicode() > 0x20 && c.unicode() < 0x7F;
}

// Full-width characters typed through an input method become their ASCII twins; the blanks and line ends a
// scanner or a hand adds around the code go; the identifier some scanners put before a GS1 string goes; every
// visible stand-in for the group separator becomes the separator itself.
QString Normalized(const QString &scanned)
{
    QString text;
    text.reserve(scanned.size());
    for (const QChar c : scanned) {
        const char16_t u = c.unicode();
        // U+FF01 to U+FF5E are the full-width forms of '!' to '~', 0xFEE0 above them: '０' (U+FF10)
        // becomes '0' (U+0030). U+3000 is the ideographic space.
        if (u >= 0xFF01 && u <= 0xFF5E)
            text += QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            text += QLatin1Char(' ');
        else
            text += c;
    }
    text = text.trimmed();
    // Only one identifier is removed, and only from the front of the trimmed text.
    for (const char *id : {"]d2", "]C1", "]Q3", "]e0"}) {
        if (text.startsWith(QLatin1String(id))) {
            text.remove(0, 3);
            break;
        }
    }
    for (const char *stand : {"<GS>", "[GS]", "{GS}", "^]"})
        text.replace(QLatin1String(stand), QString(Gs), Qt::CaseInsensitive);
    text.replace(QChar(0x241D), Gs);
    // The human-readable form "(01)…(17)…" marks every field; its brackets act as separators.
    if (text.startsWith(QLatin1Char('('))) {
        static const QRegularExpression ai(QStringLiteral("\\((\\d\\d)\\)"));
        text.replace(ai, QString(Gs) + QStringLiteral("\\1"));
    }
    // The text is left starting with its first field and ending with its last.
    while (text.startsWith(Gs))
        text.remove(0, 1);
    while (text.endsWith(Gs))
        text.chop(1);
    return text.trimmed();
}

int GtinCheckDigit(const QString &gtin)
{
    // Weights 3, 1, 3, … from the left over the first 13 digits. Example: twelve zeros then 1 sum
    // to 3, so the check digit is (10 - 3) % 10 = 7.
    int sum = 0;
    for (int i = 0; i < 13; ++i)
        sum += (gtin[i].unicode() - '0') * (i % 2 == 0 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

// YYMMDD; a day of 00 stands for the month's last day.
QDate ExpiryDate(const QString &yymmdd)
{
    // Years are read as 2000 to 2099. "251100" gives 2025-11-30; a day the month lacks, as in
    // "250231", gives an invalid date that parse refuses.
    const int year = 2000 + yymmdd.left(2).toInt();
    const int month = yymmdd.mid(2, 2).toInt();
    const int day = yymmdd.mid(4, 2).toInt();
    if (month < 1 || month > 12)
        return {};
    if (day == 0)
        return QDate(year, month, 1).addMonths(1).addDays(-1);
    return QDate(year, month, day);
}

// Reads the fields after (01) GTIN. With separators every variable field ends at one; without, every split is
// tried and only a string that splits one way is taken.
class Gs1Fields
{
public:
    Gs1Fields(const QString &text, bool loose) : m_text(text), m_loose(loose) {}

    struct Fields
    {
        QString batch, serial;
        QDate expiry;
    };

    // pos is where the next AI starts, fields a copy owned by this branch, seen the bits of the
    // AIs already read. Reading stops at two solutions, which already make the string ambiguous;
    // only the first solution is kept.
    void parse(int pos, Fields fields, unsigned seen)
    {
        if (m_solutions > 1)
            return;
        if (pos == m_text.size()) {
            if (!(seen & SerialSeen))
                fail(pos, QStringLiteral("GS1 追溯码缺少序列号 (21)。"));
            else if (++m_solutions == 1)
                m_found = fields;
            return;
        }
        if (pos + 2 > m_text.size() || !IsDigit(m_text[pos]) || !IsDigit(m_text[pos + 1])) {
            fail(pos, QStringLiteral("GS1 追溯码第%1位起不是应用标识符。").arg(pos + 1));
            return;
        }
        const QString ai = m_text.mid(pos, 2);
        const unsigned bit = ai == QLatin1String("17") ? ExpirySeen
                             : ai == QLatin1String("10") ? BatchSeen
                             : ai == QLatin1String("21") ? SerialSeen
                                                          : 0;
        if (ai == QLatin1String("01")) {
            fail(pos, QStringLiteral("GS1 追溯码含有两个 (01)。"));
            return;
        }
        if (bit == 0) {
            fail(pos, QStringLiteral("GS1 追溯码第%1位的应用标识符 (%2) 不是追溯码所用的 (01)(17)(10)(21)。").arg(pos + 1).arg(ai));
            return;
        }
        if (seen & bit) {
            fail(pos, QStringLiteral("GS1 追溯码含有两个 (%1)。").arg(ai));
            return;
        }
        const int start = pos + 2;
        if (bit == ExpirySeen) {
            const QString value = m_text.mid(start, 6);
            if (value.size() < 6 || !AllDigits(value)) {
                fail(start, QStringLiteral("GS1 追溯码的有效期 (17) 应为6位数字 YYMMDD。"));
                return;
            }
            fields.expiry = ExpiryDate(value);
            if (!fields.expiry.isValid()) {
                fail(start, QStringLiteral("GS1 追溯码的有效期 (17)“%1”不是日期。").arg(value));
                return;
            }
            // The expiry has a fixed length, so a separator after it is optional and skipped in
            // either mode.
            int next = start + 6;
            if (next < m_text.size() && m_text[next] == Gs)
                ++next;
            parse(next, fields, seen | bit);
            return;
        }
        const QString name = bit == BatchSeen ? QStringLiteral("批号 (10)") : QStringLiteral("序列号 (21)");
        QString &value = bit == BatchSeen ? fields.batch : fields.serial;
        if (!m_loose) {
            // Strict mode: the field runs to the next separator or the end, and the separator is
            // consumed.
            int end = m_text.indexOf(Gs, start);
            if (end < 0)
                end = int(m_text.size());
            value = m_text.mid(start, end - start);
            if (!checkField(start, value, name))
                return;
            parse(end < m_text.size() ? end + 1 : end, fields, seen | bit);
            return;
        }
        // Loose mode tries every length up to 20 and reads on after each. After the GTIN,
        // "21ABC10X" reads as serial "ABC" with batch "X" and as serial "ABC10X", so two solutions
        // refuse it; lengths 1, 2, 4 and 5 leave no AI next.
        for (int length = 1; length <= VariableMax && start + length <= m_text.size(); ++length) {
            // A character no field may hold also ends every longer try, so it is reported and the
            // loop left.
            if (!FieldCharacter(m_text[start + length - 1])) {
                checkField(start, m_text.mid(start, length), name);
                return;
            }
            value = m_text.mid(start, length);
            parse(start + length, fields, seen | bit);
        }
        // An AI at the very end leaves the loop no length to try, so the empty field is reported
        // here.
        if (start == m_text.size())
            checkField(start, QString(), name);
    }

    int solutions() const { return m_solutions; }
    const Fields &found() const { return m_found; }
    const QString &error() const { return m_error; }

private:
    static constexpr unsigned ExpirySeen = 1, BatchSeen = 2, SerialSeen = 4;

    bool checkField(int start, const QString &value, const QString &name)
    {
        if (value.isEmpty()) {
            fail(start, QStringLiteral("GS1 追溯码的%1是空的。").arg(name));
            return false;
        }
        if (value.size() > VariableMax) {
            fail(start, QStringLiteral("GS1 追溯码的%1超过%2个字符。").arg(name).arg(VariableMax));
            return false;
        }
        for (int i = 0; i < value.size(); ++i) {
            if (!FieldCharacter(value[i])) {
                fail(start + i, QStringLiteral("GS1 追溯码的%1含有不允许的字符“%2”。").arg(name, value[i]));
                return false;
            }
        }
        return true;
    }

    // The failure that got furthest tells the clerk most.
    void fail(int at, const QString &why)
    {
        if (at > m_errorAt) {
            m_errorAt = at;
            m_error = why;
        }
    }

    // A reference: the object must not outlive the text it was built on.
    const QString &m_text;
    const bool m_loose;
    int m_solutions = 0;
    Fields m_found;
    int m_errorAt = -1;
    QString m_error;
};

TraceCodeReading ReadGs1(const QString &text)
{
    // The caller has made sure the text starts with 01, so the GTIN is characters 2 to 15.
    const QString gtin = text.mid(2, 14);
    if (gtin.size() < 14 || !AllDigits(gtin))
        return {{}, QStringLiteral("GS1 追溯码的 GTIN (01) 应为14位数字。")};
    const int check = GtinCheckDigit(gtin);
    if (gtin[13].unicode() - '0' != check)
        return {{}, QStringLiteral("GS1 追溯码的 GTIN 校验位不对：应为 %1，扫入的是 %2。").arg(check).arg(gtin[13])};
    int start = 16;
    if (start < text.size() && text[start] == Gs)
        ++start;
    // Any separator settles the strict reading. Without one the strict reading still runs, taking
    // the rest after an AI as one field, and its failure is the one shown when both readings fail.
    const bool separated = text.contains(Gs);
    Gs1Fields strict(text, false);
    strict.parse(start, {}, 0);
    Gs1Fields::Fields fields;
    if (separated) {
        if (strict.solutions() == 0)
            return {{}, strict.error()};
        fields = strict.found();
    } else {
        Gs1Fields loose(text, true);
        loose.parse(start, {}, 0);
        if (loose.solutions() > 1)
            return {{}, QStringLiteral("这个 GS1 追溯码没有分隔符，分不清各字段的界限；请把扫码枪设为输出分隔符后重扫。")};
        if (loose.solutions() == 0)
            return {{}, strict.solutions() == 0 ? strict.error() : loose.error()};
        fields = loose.found();
    }
    TraceCode code;
    code.form = TraceCode::Form::Gs1;
    code.productKey = gtin;
    code.batch = fields.batch;
    code.expiry = fields.expiry;
    code.serial = fields.serial;
    // Built from GTIN and serial only, so one package gives one code whatever order or other
    // fields its scan had.
    code.code = QStringLiteral("01") + gtin + QStringLiteral("21") + fields.serial;
    return {code, {}};
}
} // namespace

TraceCodeReading ReadTraceCode(const QString &scanned)
{
    const QString text = Normalized(scanned);
    if (text.isEmpty())
        return {{}, QStringLiteral("没有扫入追溯码。")};
    const bool digits = AllDigits(text);
    if (digits && text.size() == NationalLength) {
        TraceCode code;
        code.code = text;
        code.productKey = text.left(PrefixLength);
        return {code, {}};
    }
    if (text.startsWith(QLatin1String("01")) && (!digits || text.size() > NationalLength))
        return ReadGs1(text);
    if (digits)
        return {{}, QStringLiteral("追溯码应为%1位数字，扫入的是%2位。").arg(NationalLength).arg(text.size())};
    // Reports the first non-digit by its 1-based position, showing a separator as "<GS>".
    for (int i = 0; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return {{}, QStringLiteral("追溯码第%1位“%2”不是数字。").arg(i + 1).arg(text[i] == Gs ? QStringLiteral("<GS>") : QString(text[i]))};
    }
    return {};
}

QString ShownGroupSeparator()
{
    return QStringLiteral("<GS>");
}

QString TraceCodeFormName(TraceCode::Form form)
{
    return form == TraceCode::Form::National ? QStringLiteral("国家码") : QStringLiteral("GS1");
}

std::optional<int> CaseUnits(const QString &packaging)
{
    // No case holds a million packages: larger counts are no packaging, and never overflow.
    constexpr qint64 Largest = 1000000;
    static const QRegularExpression number(QStringLiteral("[0-9]+"));
    qint64 units = 1;
    bool any = false;
    for (auto it = number.globalMatch(Normalized(packaging)); it.hasNext();) {
        const QString digits = it.next().captured();
        // More than seven digits exceed a million whatever they say, so they are never converted
        // and cannot overflow.
        const qint64 count = digits.size() > 7 ? Largest + 1 : digits.toLongLong();
        if (count > Largest)
            return {};
        units *= count;
        any = true;
        // Checked after each factor, so the product stays within 10^12 and fits in qint64.
        // Example: "10*20" gives 200; a 0 among the numbers gives none.
        if (units > Largest)
            return {};
    }
    if (!any || units < 1)
        return {};
    return int(units);
}
