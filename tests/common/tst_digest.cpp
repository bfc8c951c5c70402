// The digest of a sequence of values: each value with its length before it, hashed as one stream however the
// values are gathered, so that a digest kept yesterday still matches the same values today.

#include "common/digest.h"

#include <QtTest>

namespace {
// The same stream hashed at once through libsodium.
QString Direct(const QList<QByteArray> &values)
{
    QByteArray stream;
    for (const QByteArray &value : values) {
        const quint64 size = quint64(value.size());
        for (int i = 0; i < 8; ++i)
            stream.append(char(size >> (8 * i)));
        stream.append(value);
    }
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(stream.constData()),
                       quint64(stream.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}
} // namespace

class TestDigest : public QObject
{
    Q_OBJECT

private slots:
    void valuesHashAsOneStream_data()
    {
        QTest::addColumn<QList<QByteArray>>("values");
        QTest::newRow("none") << QList<QByteArray>{};
        QTest::newRow("an empty value") << QList<QByteArray>{QByteArray()};
        QTest::newRow("a few texts") << QList<QByteArray>{"djh", "20240501000001", "khmc", "人民医院"};
        QTest::newRow("many small values past a block")
            << QList<QByteArray>(2000, QByteArray("布洛芬片"));
        QTest::newRow("one value longer than a block, between small ones")
            << QList<QByteArray>{"a", QByteArray(10000, 'x'), "b"};
    }

    void valuesHashAsOneStream()
    {
        QFETCH(QList<QByteArray>, values);
        Digest digest;
        for (const QByteArray &value : values)
            digest.add(QByteArrayView(value));
        QCOMPARE(digest.hex(), Direct(values));
    }

    // Two sequences that run together into the same bytes still differ.
    void theLengthsKeepValuesApart()
    {
        QVERIFY(Digest().add(QByteArrayView("ab")).add(QByteArrayView("c")).hex()
                != Digest().add(QByteArrayView("a")).add(QByteArrayView("bc")).hex());
    }
};

QTEST_MAIN(TestDigest)
#include "tst_digest.moc"
