// Pinyin mnemonic codes, read by characters and by words: any bytes read as a GBK name give at most one letter or
// kept sign per character, all of them ASCII that a search can type, the two codes are as long, and a name gives
// the same codes as text and as its GBK bytes.
// Fuzzed: src/common/hzspell.cpp src/common/hzspelltables.cpp src/common/hzwordtables.cpp src/common/gbk.cpp

#include "fuzzcheck.h"

#include "common/gbk.h"
#include "common/hzspell.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray code = PinyinInitials(bytes);
    FuzzCheck(code.size() <= bytes.size(), "no more letters than bytes");
    for (const char c : code)
        FuzzCheck(KeptAsciiChars[static_cast<unsigned char>(c)], "every letter is one a search can type");

    const QByteArray wordCode = WordInitials(bytes);
    FuzzCheck(wordCode.size() == code.size(), "a word gives a letter for each of its characters");
    for (const char c : wordCode)
        FuzzCheck(KeptAsciiChars[static_cast<unsigned char>(c)], "every letter of a word is one a search can type");

    const QString name = fromGbk(bytes);
    FuzzCheck(PinyinInitials(name) == QString::fromLatin1(PinyinInitials(toGbk(name))), "text and bytes agree");
    FuzzCheck(WordInitials(name) == QString::fromLatin1(WordInitials(toGbk(name))), "text and bytes agree on words");
    return 0;
}
