#include "common/gbk.h"
#include "common/hzspell.h"

#include <QtTest>

// Mnemonic codes for a product list of 5,000 names, as an import makes them.
class BenchHzSpell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void codesFromGbk();
    void codesFromUnicode();

private:
    QList<QString> m_names;
    QList<QByteArray> m_gbkNames;
};

void BenchHzSpell::initTestCase()
{
    // Names of eight GB2312 ideographs followed by a dosage, walking through the whole ideograph area.
    int cell = 0;
    for (int n = 0; n < 5000; ++n) {
        QByteArray name;
        for (int k = 0; k < 8; ++k, cell = (cell + 37) % (72 * 94)) {
            name.append(char(0xB0 + cell / 94));
            name.append(char(0xA1 + cell % 94));
        }
        name.append("0.25g*24");
        m_gbkNames.append(name);
        m_names.append(fromGbk(name));
    }
}

void BenchHzSpell::codesFromGbk()
{
    qsizetype total = 0;
    QBENCHMARK {
        for (const QByteArray &name : std::as_const(m_gbkNames))
            total += PinyinInitials(name).size();
    }
    QVERIFY(total > 0);
}

void BenchHzSpell::codesFromUnicode()
{
    qsizetype total = 0;
    QBENCHMARK {
        for (const QString &name : std::as_const(m_names))
            total += PinyinInitials(name).size();
    }
    QVERIFY(total > 0);
}

QTEST_APPLESS_MAIN(BenchHzSpell)
#include "bench_hzspell.moc"
