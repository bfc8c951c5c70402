/*
 * Checks how Chinese text is read as pinyin initials, and the GBK conversion beneath it. Names go
 * through PinyinInitials one character at a time, and through WordInitials, which also uses the
 * readings of listed multi-character words. Both accept a QString or GBK bytes. Single characters
 * are read by PinyinOfChar and PinyinInitialOfChar from a pointer and a byte count. The tables
 * behind them are also checked directly: PinyinCodeTable maps each two-byte cell to an index into
 * PinyinSyllables, where index 0 is the empty syllable, and PinyinWords lists each word's GBK
 * bytes with its initials.
 */
#include "common/gbk.h"
#include "common/hzspell.h"

#include <QtTest>

#include <algorithm>

class TestHzSpell : public QObject
{
    Q_OBJECT

private slots:
    void namesGiveTheirCodes_data();
    void namesGiveTheirCodes();
    void wordsGiveTheirReadings_data();
    void wordsGiveTheirReadings();
    void wordsAreOrderedAndDifferFromTheirCharacters();
    void tellingCharactersReadAsListed_data();
    void tellingCharactersReadAsListed();
    void symbolRowsRead_data();
    void symbolRowsRead();
    void bytesSplitIntoCharacters_data();
    void bytesSplitIntoCharacters();
    void singleBytesKeptAreExactlyTheListedOnes();
    void everyGb2312IdeographGivesALowercaseLetter();
    void symbolRowsHaveNoCodes();
    void syllablesAreOrderedLowercaseWords();
    void gbkRoundTrips();
    void gbkLeavesOutWhatItCannotHold();
    void gbkReplacesInvalidBytes();
};

void TestHzSpell::namesGiveTheirCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    // Hanzi give their initial, while digits, Latin letters and the dot pass through unchanged, so
    // the dosage 0.25g stays as typed.
    QTest::newRow("drug with dosage") << QStringLiteral("阿莫西林胶囊0.25g") << QStringLiteral("amxljn0.25g");
    // The slash drops out rather than being kept; the byte sweep in
    // singleBytesKeptAreExactlyTheListedOnes lists every byte that survives on its own.
    QTest::newRow("slash vanishes") << QStringLiteral("10ml/支") << QStringLiteral("10mlz");
    QTest::newRow("greek and minus") << QStringLiteral("β-内酰胺") << QStringLiteral("b-nxa");
    // A full-width letter becomes its ASCII form with its case kept, so Ｃ gives C while the hanzi
    // around it give lowercase.
    QTest::newRow("full-width letter keeps case") << QStringLiteral("维生素Ｃ片") << QStringLiteral("wssCp");
    QTest::newRow("space vanishes") << QStringLiteral("ABC 123") << QStringLiteral("ABC123");
    QTest::newRow("separators vanish") << QStringLiteral("x_y;z=1") << QStringLiteral("xyz1");
    // A numbered symbol gives the first character of its reading: ① reads 1, ⑩ reads 10 and Ⅻ
    // reads 12, so all three give just 1.
    QTest::newRow("circled number") << QStringLiteral("①号仓库") << QStringLiteral("1hck");
    QTest::newRow("circled ten") << QStringLiteral("⑩") << QStringLiteral("1");
    QTest::newRow("roman twelve") << QStringLiteral("Ⅻ") << QStringLiteral("1");
    // Read character by character, 重 gives z here; the word reading with c appears only through
    // WordInitials.
    QTest::newRow("polyphonic") << QStringLiteral("重庆银行") << QStringLiteral("zqyh");
    QTest::newRow("hospital") << QStringLiteral("北京市第一医院") << QStringLiteral("bjsdyyy");
    QTest::newRow("empty") << QString() << QString();
    // Input with nothing readable gives an empty code, just as empty input does.
    QTest::newRow("only unreadable") << QStringLiteral("、。 ，_") << QString();
    // Characters GBK cannot hold, such as Hangul and an emoji outside the BMP, drop out rather
    // than being replaced.
    QTest::newRow("outside GBK") << QStringLiteral("a한😀b") << QStringLiteral("ab");
}

void TestHzSpell::namesGiveTheirCodes()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(PinyinInitials(name), code);
}

// Every second code as the word is read in a dictionary (reading beside it), against the first code.
void TestHzSpell::wordsGiveTheirReadings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("wordCode");
    // Each row name is also the name under test, read as UTF-8; the codes are plain ASCII, so
    // Latin-1 is enough for them.
    const auto row = [](const char *name, const char *code, const char *wordCode) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromLatin1(code) << QString::fromLatin1(wordCode);
    };
    row("白术", "bs", "bz");                              // bái zhú
    row("苍术", "cs", "cz");                              // cāng zhú
    row("莪术", "es", "ez");                              // é zhú
    row("阿胶", "aj", "ej");                              // ē jiāo
    row("长春西汀注射液", "zcxtzsy", "ccxtzsy");          // cháng chūn xī tīng
    row("重楼", "zl", "cl");                              // chóng lóu
    row("藏红花", "chh", "zhh");                          // zàng hóng huā
    row("行气止痛丸", "hqztw", "xqztw");                  // xíng qì zhǐ tòng wán
    row("参苓白术散", "slbss", "slbzs");                  // shēn líng bái zhú sǎn
    row("重组人胰岛素", "zzryds", "czryds");              // chóng zǔ rén yí dǎo sù
    row("重庆银行", "zqyh", "cqyh");                      // chóng qìng yín háng
    row("东阿阿胶股份有限公司", "daajgfyxgs", "deejgfyxgs"); // dōng ē ē jiāo
    row("王不留行", "wblh", "wblx");                      // wáng bù liú xíng
    row("厦门中药厂", "smzyc", "xmzyc");                  // xià mén
    row("西藏药业", "xcyy", "xzyy");                      // xī zàng
    row("奇正藏药", "qzcy", "qzzy");                      // qí zhèng zàng yào
    row("单县医药公司", "dxyygs", "sxyygs");              // shàn xiàn
    row("长沙医药", "zsyy", "csyy");                      // cháng shā
    row("长江医药", "zjyy", "cjyy");                      // cháng jiāng
    row("长效青霉素", "zxqms", "cxqms");                  // cháng xiào
    row("长春高新", "zcgx", "ccgx");                      // cháng chūn
    row("长白山制药", "zbszy", "cbszy");                  // cháng bái shān
    row("步长制药", "bzzy", "bczy");                      // bù cháng
    row("硫酸长春新碱", "lszcxj", "lsccxj");              // cháng chūn xīn jiǎn
    row("重酒石酸间羟胺", "zjssjqa", "cjssjqa");          // chóng jiǔ shí suān jiān qiǎng àn
    row("行军散", "hjs", "xjs");                          // xíng jūn sǎn
    row("桑椹膏", "szg", "ssg");                          // sāng shèn gāo
    row("重庆太极0.5g", "zqtj0.5g", "cqtj0.5g");          // the rest of the name reads as in the first code
    // Polyphonic characters whose word reads as the character table has it, and names without one: both codes agree.
    row("厚朴", "hp", "hp");                              // hòu pò
    row("调经促孕丸", "tjcyw", "tjcyw");                  // tiáo jīng
    row("蛤蚧定喘丸", "gjdcw", "gjdcw");                  // gé jiè
    row("朝阳医院", "cyyy", "cyyy");                      // cháo yáng
    row("成都华神", "cdhs", "cdhs");                      // chéng dū
    row("阿莫西林胶囊0.25g", "amxljn0.25g", "amxljn0.25g");
    row("维生素Ｃ片", "wssCp", "wssCp");
    row("北京市第一医院", "bjsdyyy", "bjsdyyy");
    // Unreadable and empty names give empty codes from both functions.
    row("、。 ，_", "", "");
    row("", "", "");
}

void TestHzSpell::wordsGiveTheirReadings()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, wordCode);
    // Both functions run on the same name, so each row pins down both where the word table changes
    // the result and where it must not.
    QCOMPARE(PinyinInitials(name), code);
    QCOMPARE(WordInitials(name), wordCode);
}

void TestHzSpell::wordsAreOrderedAndDifferFromTheirCharacters()
{
    // Each listed word must sort strictly after the one before it by GBK bytes, cover at least two
    // characters with one initial per two-byte character, and use lowercase initials only. It must
    // also read differently when taken character by character, while WordInitials on its bare
    // bytes gives exactly the listed initials.
    for (int i = 0; i < PinyinWordCount; ++i) {
        const PinyinWord &word = PinyinWords[i];
        // The fields expose raw bytes with a size, so they are wrapped in QByteArray for the hex
        // messages and for the GBK overloads.
        const QByteArray gbk(word.gbk.data(), static_cast<qsizetype>(word.gbk.size()));
        const QByteArray initials(word.initials.data(), static_cast<qsizetype>(word.initials.size()));
        // Entry 0 has no predecessor, so only later entries are compared with the one before.
        QVERIFY2(i == 0 || PinyinWords[i - 1].gbk < word.gbk, gbk.toHex().constData());
        QVERIFY2(gbk.size() >= 4 && gbk.size() == 2 * initials.size(), gbk.toHex().constData());
        QVERIFY2(std::all_of(initials.begin(), initials.end(), [](char c) { return c >= 'a' && c <= 'z'; }),
                 initials.constData());
        QVERIFY2(PinyinInitials(gbk) != initials, gbk.toHex().constData());
        QCOMPARE(WordInitials(gbk), initials);
    }
}

void TestHzSpell::tellingCharactersReadAsListed_data()
{
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QByteArray>("reading");
    // Each hex pair is the GBK bytes of one character with its full reading; the initial must be
    // the reading's first letter.
    const struct { const char *hex; const char *reading; } rows[] = {
        {"b0a1", "a"}, {"b0a2", "a"}, {"d6d0", "zhong"}, {"b9fa", "guo"}, {"d2a9", "yao"}, {"b5a5", "dan"},
        {"b5c4", "de"}, {"c1cb", "le"}, {"d0d0", "hang"}, {"b3a4", "zhang"}, {"d6d8", "zhong"}, {"c0d6", "le"},
        {"cfc3", "sha"}, {"b6bc", "dou"}, {"b3af", "chao"}, {"8140", "yu"},
        // One-character units and characters without a Mandarin reading.
        {"ad99", "qianwa"}, {"83bf", "qianke"}, {"86ed", "jialun"}, {"b380", "ceok"}, {"97d2", "myeong"},
        {"ea43", "phdeng"},
    };
    // The hex text serves as the row's tag and is turned into the two bytes that are passed with a
    // count of 2.
    for (const auto &row : rows)
        QTest::newRow(row.hex) << QByteArray::fromHex(row.hex) << QByteArray(row.reading);
}

void TestHzSpell::tellingCharactersReadAsListed()
{
    QFETCH(QByteArray, gbk);
    QFETCH(QByteArray, reading);
    // The count 2 marks a full double-byte character; singleBytesKeptAreExactlyTheListedOnes shows
    // that smaller counts read nothing.
    QCOMPARE(PinyinOfChar(gbk.constData(), 2), reading);
    QCOMPARE(PinyinInitialOfChar(gbk.constData(), 2), reading.left(1));
}

void TestHzSpell::symbolRowsRead_data()
{
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QByteArray>("reading");
    // Unlike hanzi, a symbol's reading may be empty, several letters long, or a two-digit number.
    const struct { const char *hex; const char *reading; } rows[] = {
        // Numbered forms, first and last of each run, and the unassigned cells between the runs.
        {"a2a1", "1"}, {"a2aa", "10"}, {"a2ab", ""}, {"a2b0", ""}, {"a2b1", "1"}, {"a2c4", "20"}, {"a2c5", "1"},
        {"a2d8", "20"}, {"a2d9", "1"}, {"a2e2", "10"}, {"a2e3", ""}, {"a2e4", ""}, {"a2e5", "1"}, {"a2ee", "10"},
        {"a2ef", ""}, {"a2f1", "1"}, {"a2fc", "12"}, {"a2fd", ""}, {"a2fe", ""}, {"a2a0", ""}, {"a2ff", ""},
        // Greek: capital and small letters share their readings.
        {"a6a1", "a"}, {"a6a8", "th"}, {"a6b5", "ph"}, {"a6b8", "o"}, {"a6c1", "a"}, {"a6c2", "b"}, {"a6d7", "ps"},
        {"a6d8", "o"}, {"a6b9", ""}, {"a6c0", ""}, {"a6d9", ""},
        // Full-width forms: brackets, digits and letters only.
        {"a3a8", "("}, {"a3a9", ")"}, {"a3db", "["}, {"a3dd", "]"}, {"a3b0", "0"}, {"a3b9", "9"}, {"a3c1", "A"},
        {"a3da", "Z"}, {"a3e1", "a"}, {"a3fa", "z"}, {"a1a1", ""}, {"a3ac", ""}, {"a3df", ""}, {"a3ad", ""},
        {"a3ae", ""}, {"a3dc", ""}, {"a3a1", ""},
        // Punctuation, kana, Cyrillic, pinyin letters, box drawing, 〇.
        {"a1a2", ""}, {"a1a3", ""}, {"a1a4", ""}, {"a1b8", ""}, {"a4a1", ""}, {"a5a1", ""}, {"a7a1", ""},
        {"a8a1", ""}, {"a9b0", ""}, {"a996", ""},
    };
    for (const auto &row : rows)
        QTest::newRow(row.hex) << QByteArray::fromHex(row.hex) << QByteArray(row.reading);
}

void TestHzSpell::symbolRowsRead()
{
    QFETCH(QByteArray, gbk);
    QFETCH(QByteArray, reading);
    QCOMPARE(PinyinOfChar(gbk.constData(), 2), reading);
    // The initials of a symbol take its reading's first character, so a2aa, reading 10, gives 1,
    // a6a8, reading th, gives t, and an empty reading gives nothing.
    QCOMPARE(PinyinInitials(gbk), reading.left(1));
}

void TestHzSpell::bytesSplitIntoCharacters_data()
{
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QByteArray>("code");
    // A lead byte with nothing after it is read alone and gives nothing, and the letters before it
    // survive.
    QTest::newRow("lead byte at the end stands alone") << QByteArray("ab\xB0") << QByteArray("ab");
    // A lead byte pairs with the next byte whatever that is: B0 2D becomes one character without a
    // reading, so the minus is lost and only x remains.
    QTest::newRow("lead byte swallows a low byte") << QByteArray("\xB0" "-x") << QByteArray("x");
    // Here the pair B0 31 takes the 1, leaving only the 2 to pass through.
    QTest::newRow("lead byte swallows a digit") << QByteArray("\xB0" "12") << QByteArray("2");
    QTest::newRow("lead byte swallows a letter") << QByteArray("\xA1" "Ax") << QByteArray("x");
    // 0x80 does not take the byte after it; it drops out by itself and b is still read.
    QTest::newRow("0x80 alone") << QByteArray("a\x80" "b") << QByteArray("ab");
    // 0xFF still takes the next byte as a lead does, and B0 FF and 81 7F also count as single
    // characters, so in each of these cases only z survives.
    QTest::newRow("0xFF lead") << QByteArray("\xFF\xA1z") << QByteArray("z");
    QTest::newRow("0xFF trail") << QByteArray("\xB0\xFFz") << QByteArray("z");
    QTest::newRow("trail 0x7F") << QByteArray("\x81\x7F" "z") << QByteArray("z");
    // After B0 has taken the dot, B0 A1 is read afresh as a proper pair and gives a.
    QTest::newRow("pairs after a swallowed byte") << QByteArray("\xB0" ".\xB0\xA1") << QByteArray("a");
    // These bytes are the start of the GBK form checked in gbkRoundTrips, and they give the same
    // code as that name in namesGiveTheirCodes.
    QTest::newRow("ideographs") << QByteArray::fromHex("b0a2c4aacef7c1d6bdbac4d2") << QByteArray("amxljn");
}

void TestHzSpell::bytesSplitIntoCharacters()
{
    QFETCH(QByteArray, gbk);
    QFETCH(QByteArray, code);
    QCOMPARE(PinyinInitials(gbk), code);
}

void TestHzSpell::singleBytesKeptAreExactlyTheListedOnes()
{
    QByteArray everyByte;
    // The sweep covers bytes 1 to 255, each followed by a space.
    for (int c = 1; c < 0x100; ++c) {
        // A lead byte would take the next byte with it; a space after it keeps each byte a character of its own.
        everyByte.append(char(c));
        everyByte.append(' ');
    }
    // The expected string lists, in byte order, every byte that is kept on its own. Anything
    // missing from it gives nothing: control bytes, space, quote, comma, slash, semicolon, equals,
    // underscore, backquote, braces, bar, tilde, and every byte from 0x80 on.
    QCOMPARE(PinyinInitials(everyByte),
             QByteArray("!\"#$%&()*+-.0123456789:<>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^abcdefghijklmnopqrstuvwxyz"));

    const char lead = char(0xB0);
    // A lead byte passed with a count of 1, and any text passed with a count of 0, read as
    // nothing.
    QCOMPARE(PinyinOfChar(&lead, 1), QByteArray());
    QCOMPARE(PinyinOfChar("a", 0), QByteArray());
}

void TestHzSpell::everyGb2312IdeographGivesALowercaseLetter()
{
    // Lead bytes B0 to F7 with trail bytes A1 to FE span the GB2312 ideograph block, and every
    // cell there must give exactly one lowercase letter.
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail >= 0xFA)
                continue; // unassigned cells
            const char bytes[2] = {char(lead), char(trail)};
            const QByteArray initial = PinyinInitialOfChar(bytes, 2);
            if (initial.size() != 1 || initial[0] < 'a' || initial[0] > 'z')
                QFAIL(qPrintable(QStringLiteral("%1 gives \"%2\"")
                                     .arg(QString::fromLatin1(QByteArray(bytes, 2).toHex()),
                                          QString::fromLatin1(initial))));
        }
    }
}

void TestHzSpell::symbolRowsHaveNoCodes()
{
    // The cell index is (lead − 0x81) × 191 + (trail − 0x40), since each lead from 0x81 has 191
    // trail values from 0x40 to 0xFE. Every cell in these symbol rows must hold index 0, the empty
    // syllable.
    for (int lead : {0xA1, 0xA4, 0xA5, 0xA7, 0xA8, 0xA9})
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            QCOMPARE(int(PinyinCodeTable[(lead - 0x81) * 191 + (trail - 0x40)]), 0);
}

void TestHzSpell::syllablesAreOrderedLowercaseWords()
{
    // Index 0 is the empty syllable that a cell holding 0 points to.
    QCOMPARE(int(PinyinSyllables[0].length), 0);
    // 啊, GBK B0 A1, sits at cell 47 × 191 + 97 = 9074, and that cell must hold index 1, the first
    // syllable.
    QCOMPARE(int(PinyinCodeTable[(0xB0 - 0x81) * 191 + (0xA1 - 0x40)]), 1); // 啊
    // Syllables 1 to PinyinSyllableCount must be non-empty, at most six lowercase letters, and
    // strictly ascending, so none repeats.
    for (int k = 1; k <= PinyinSyllableCount; ++k) {
        const QByteArray syllable(PinyinSyllables[k].text, PinyinSyllables[k].length);
        QVERIFY2(!syllable.isEmpty() && syllable.size() <= 6, syllable.constData());
        for (char c : syllable)
            QVERIFY2(c >= 'a' && c <= 'z', syllable.constData());
        if (k > 1)
            QVERIFY2(QByteArray(PinyinSyllables[k - 1].text, PinyinSyllables[k - 1].length) < syllable,
                     syllable.constData());
    }
    // No cell may point past the last syllable, so a lookup never reads outside PinyinSyllables.
    for (int cell = 0; cell < PinyinCodeTableSize; ++cell)
        QVERIFY(PinyinCodeTable[cell] <= PinyinSyllableCount);
}

void TestHzSpell::gbkRoundTrips()
{
    // The text mixes ideographs, a space, ASCII, full-width forms, numbered symbols, Greek and
    // punctuation; all of it must survive toGbk and fromGbk unchanged.
    const QString text = QStringLiteral("阿莫西林胶囊 0.25g×24粒/盒（Ａ）①Ⅻβ、丂");
    const QByteArray gbk = toGbk(text);
    // The first 13 bytes are six two-byte ideographs followed by the one-byte space.
    QCOMPARE(gbk.left(13), QByteArray::fromHex("b0a2c4aacef7c1d6bdbac4d220"));
    QCOMPARE(fromGbk(gbk), text);
}

void TestHzSpell::gbkLeavesOutWhatItCannotHold()
{
    QString loneSurrogate = QStringLiteral("a b");
    loneSurrogate[1] = QChar(0xD800);
    // Characters GBK cannot encode are left out with no replacement: a lone surrogate, a surrogate
    // pair outside the BMP, ß and Hangul.
    QCOMPARE(toGbk(loneSurrogate), QByteArray("ab"));
    QCOMPARE(toGbk(QStringLiteral("x😀啊ß한y")), QByteArray("x\xB0\xA1y"));
    // A high surrogate at the very end, with no partner after it, is dropped as well.
    QString trailingHigh = QStringLiteral("z");
    trailingHigh.append(QChar(0xD83D));
    QCOMPARE(toGbk(trailingHigh), QByteArray("z"));
}

void TestHzSpell::gbkReplacesInvalidBytes()
{
    // Decoding turns each byte that cannot start a valid character into U+FFFD and resumes at the
    // next byte. So a lone 0x80, a trailing lead and a 0xFF before b each give one replacement,
    // and the b is not swallowed.
    QCOMPARE(fromGbk(QByteArray("\xB0\xA1\x80\xB0\xA2")), QStringLiteral("啊\uFFFD阿"));
    QCOMPARE(fromGbk(QByteArray("a\xB0")), QStringLiteral("a\uFFFD"));
    QCOMPARE(fromGbk(QByteArray("\xFF" "b")), QStringLiteral("\uFFFDb"));
}

// These tests need no application object, so none is created.
QTEST_APPLESS_MAIN(TestHzSpell)
#include "tst_hzspell.moc"
