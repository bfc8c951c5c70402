#include "common/hzspell.h"

#include "common/gbk.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

template <std::size_t N>
constexpr ShortReading<2> R(const char (&text)[N])
{
    static_assert(N - 1 <= 2, "a short reading holds at most 2 characters");
    ShortReading<2> reading{};
    reading.length = N - 1;
    for (std::size_t i = 0; i + 1 < N; ++i)
        reading.text[i] = text[i];
    return reading;
}

} // namespace

constinit const ShortReading<2> NumberedFormReadings[94] = {
    // A1-AA: ⅰ-ⅹ
    R("1"), R("2"), R("3"), R("4"), R("5"), R("6"), R("7"), R("8"), R("9"), R("10"),
    // AB-B0: unassigned
    R(""), R(""), R(""), R(""), R(""), R(""),
    // B1-C4: ⒈-⒛
    R("1"), R("2"), R("3"), R("4"), R("5"), R("6"), R("7"), R("8"), R("9"), R("10"),
    R("11"), R("12"), R("13"), R("14"), R("15"), R("16"), R("17"), R("18"), R("19"), R("20"),
    // C5-D8: ⑴-⒇
    R("1"), R("2"), R("3"), R("4"), R("5"), R("6"), R("7"), R("8"), R("9"), R("10"),
    R("11"), R("12"), R("13"), R("14"), R("15"), R("16"), R("17"), R("18"), R("19"), R("20"),
    // D9-E2: ①-⑩
    R("1"), R("2"), R("3"), R("4"), R("5"), R("6"), R("7"), R("8"), R("9"), R("10"),
    // E3-E4: unassigned
    R(""), R(""),
    // E5-EE: ㈠-㈩
    R("1"), R("2"), R("3"), R("4"), R("5"), R("6"), R("7"), R("8"), R("9"), R("10"),
    // EF-F0: unassigned
    R(""), R(""),
    // F1-FC: Ⅰ-Ⅻ
    R("1"), R("2"), R("3"), R("4"), R("5"), R("6"), R("7"), R("8"), R("9"), R("10"), R("11"), R("12"),
    // FD-FE: unassigned
    R(""), R(""),
};

constinit const ShortReading<2> GreekReadings[24] = {
    R("a"), R("b"), R("g"), R("d"), R("e"), R("z"), R("e"), R("th"), R("i"), R("k"), R("l"), R("m"),
    R("n"), R("x"), R("o"), R("p"), R("r"), R("s"), R("t"), R("u"), R("ph"), R("kh"), R("ps"), R("o"),
};

namespace {

// Every ASCII character as a one-character string, so that full-width forms need no storage of their own.
constexpr std::array<char, 128> AsciiChars = [] {
    std::array<char, 128> chars{};
    for (int c = 0; c < 128; ++c)
        chars[c] = static_cast<char>(c);
    return chars;
}();

template <int Capacity>
constexpr std::string_view View(const ShortReading<Capacity> &reading)
{
    return {reading.text, reading.length};
}

// Full-width brackets, digits and letters read as their ASCII forms; other full-width forms read as nothing.
constexpr bool IsKeptFullWidth(unsigned trail)
{
    return trail == 0xA8 || trail == 0xA9 || (trail >= 0xB0 && trail <= 0xB9) || (trail >= 0xC1 && trail <= 0xDB)
        || trail == 0xDD || (trail >= 0xE1 && trail <= 0xFA);
}

// The reading without copying: it points into the constant tables or at the byte itself.
std::string_view ReadingOf(const char *p, int n)
{
    if (n <= 0)
        return {};
    const unsigned lead = static_cast<unsigned char>(p[0]);
    if (n >= 2 && lead >= 0x81) {
        const unsigned trail = static_cast<unsigned char>(p[1]);
        if (trail >= 0x40) {
            switch (lead) {
            case 0xA2:
                return trail >= 0xA1 && trail <= 0xFE ? View(NumberedFormReadings[trail - 0xA1]) : std::string_view();
            case 0xA3:
                return IsKeptFullWidth(trail) ? std::string_view(&AsciiChars[trail - 0x80], 1) : std::string_view();
            case 0xA6:
                if (trail >= 0xA1 && trail <= 0xB8)
                    return View(GreekReadings[trail - 0xA1]);
                if (trail >= 0xC1 && trail <= 0xD8)
                    return View(GreekReadings[trail - 0xC1]);
                return {};
            default:
                // 0xFF as lead or trail byte lies outside the code table.
                if (lead == 0xFF || trail == 0xFF)
                    return {};
                return View(PinyinSyllables[PinyinCodeTable[(lead - 0x81) * 191 + (trail - 0x40)]]);
            }
        }
    }
    return KeptAsciiChars[lead] ? std::string_view(p, 1) : std::string_view();
}

} // namespace

QByteArray PinyinOfChar(const char *p, int n)
{
    const std::string_view reading = ReadingOf(p, n);
    return QByteArray(reading.data(), static_cast<qsizetype>(reading.size()));
}

QByteArray PinyinInitialOfChar(const char *p, int n)
{
    const std::string_view reading = ReadingOf(p, n);
    return reading.empty() ? QByteArray() : QByteArray(1, reading.front());
}

namespace {

// The longest word of PinyinWords that the text starts with, or none. The words that share the text's first two
// characters lie together; a text whose first two characters begin no word costs one binary search.
const PinyinWord *WordAt(std::string_view text)
{
    if (text.size() < 4)
        return nullptr;
    const std::string_view pair = text.substr(0, 4);
    const PinyinWord *word = std::lower_bound(std::begin(PinyinWords), std::end(PinyinWords), pair,
                                              [](const PinyinWord &w, std::string_view key) { return w.gbk < key; });
    const PinyinWord *longest = nullptr;
    for (; word != std::end(PinyinWords) && word->gbk.starts_with(pair); ++word) {
        if (text.starts_with(word->gbk) && (!longest || word->gbk.size() > longest->gbk.size()))
            longest = word;
    }
    return longest;
}

QByteArray Initials(const QByteArray &gbkBytes, bool byWords)
{
    QByteArray code;
    code.reserve(gbkBytes.size());
    const std::string_view text(gbkBytes.constData(), static_cast<std::size_t>(gbkBytes.size()));
    std::size_t i = 0;
    while (i < text.size()) {
        // A lead byte takes the next byte with it whatever that byte is; a lead byte at the very end stands alone.
        const int step = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
        if (const PinyinWord *word = byWords && step == 2 ? WordAt(text.substr(i)) : nullptr) {
            code.append(word->initials.data(), static_cast<qsizetype>(word->initials.size()));
            i += word->gbk.size();
            continue;
        }
        const std::string_view reading = ReadingOf(text.data() + i, step);
        if (!reading.empty())
            code.append(reading.front());
        i += step;
    }
    return code;
}

} // namespace

QByteArray PinyinInitials(const QByteArray &gbkBytes)
{
    return Initials(gbkBytes, false);
}

QString PinyinInitials(const QString &text)
{
    return QString::fromLatin1(PinyinInitials(toGbk(text)));
}

QByteArray WordInitials(const QByteArray &gbkBytes)
{
    return Initials(gbkBytes, true);
}

QString WordInitials(const QString &text)
{
    return QString::fromLatin1(WordInitials(toGbk(text)));
}
