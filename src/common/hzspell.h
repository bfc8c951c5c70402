#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

// Pinyin mnemonic codes: the first letters of the readings of a name's characters, so that 阿莫西林胶囊 is found
// by typing amxljn. Names are read as GBK byte strings; every answer comes from constant tables, one read per
// character.

// A string of at most Capacity characters with its length in front, as the tables store their readings.
template <int Capacity>
struct ShortReading
{
    unsigned char length;
    char text[Capacity];
};

using PinyinSyllable = ShortReading<6>;

// Alphabetical syllables numbered from 1; entry 0 is the empty reading of a character that has none.
constexpr int PinyinSyllableCount = 424;
extern const PinyinSyllable PinyinSyllables[PinyinSyllableCount + 1];

// Syllable number of every two-byte code: lead bytes 0x81-0xFE by trail bytes 0x40-0xFE,
// at (lead - 0x81) * 191 + (trail - 0x40).
constexpr int PinyinCodeTableSize = 126 * 191;
extern const std::uint16_t PinyinCodeTable[PinyinCodeTableSize];

// Readings of lead byte 0xA2 for trail bytes 0xA1-0xFE: the numbered forms (ⅰ, ⒈, ⑴, ①, ㈠, Ⅰ) read as
// their numbers.
extern const ShortReading<2> NumberedFormReadings[94];

// Transliterations of Α-Ω in GBK order; the capital (0xA6A1 + k) and the small letter (0xA6C1 + k) share one.
extern const ShortReading<2> GreekReadings[24];

// Single bytes that are their own reading: letters, digits and the punctuation that carries meaning in a name
// (dosages, strengths, brackets). Spaces and separators are left out.
constexpr std::array<bool, 256> KeptAsciiChars = [] {
    std::array<bool, 256> kept{};
    const auto keep = [&kept](int from, int to) {
        for (int c = from; c <= to; ++c)
            kept[c] = true;
    };
    keep(0x21, 0x26);
    keep(0x28, 0x2B);
    keep(0x2D, 0x2E);
    keep(0x30, 0x3A);
    keep(0x3C, 0x3C);
    keep(0x3E, 0x5B);
    keep(0x5D, 0x5E);
    keep(0x61, 0x7A);
    return kept;
}();

// A word whose characters, read together, begin with other letters than when each is read alone (白术 bai zhu
// where 术 alone reads shu): its GBK bytes and its initials, one letter a character.
struct PinyinWord
{
    std::string_view gbk;
    std::string_view initials;
};

// Ordered by their GBK bytes.
constexpr int PinyinWordCount = 6967;
extern const PinyinWord PinyinWords[PinyinWordCount];

// The reading of the character of n bytes (1 or 2) at p, or an empty array.
QByteArray PinyinOfChar(const char *p, int n);
// The first letter of that reading: at most one byte.
QByteArray PinyinInitialOfChar(const char *p, int n);
// The mnemonic code of a GBK name.
QByteArray PinyinInitials(const QByteArray &gbkBytes);
// The mnemonic code of a name; characters outside GBK contribute nothing.
QString PinyinInitials(const QString &text);

// The second mnemonic code, read word by word: where the name holds a word of PinyinWords (the longest one that
// starts at a character), its characters give the word's initials; every other character gives what it gives in
// PinyinInitials. 白术 gives bz, 重庆银行 cqyh; a name without such a word gives its PinyinInitials.
QByteArray WordInitials(const QByteArray &gbkBytes);
QString WordInitials(const QString &text);
