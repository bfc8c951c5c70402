// The stock of each batch: kept through every step of a note's life as a recount of the saved notes gives it, the
// batches offered to a line nearest expiry first, and what shipping a batch is asked about.

#include "../support/dataenv.h"

#include "data/datamod.h"
#include "data/query.h"
#include "document/batchstock.h"
#include "document/notearchive.h"
#include "document/noteline.h"
#include "document/openingstock.h"
#include "document/productrecords.h"
#include "document/workingnote.h"

#include <QtTest>

namespace {
// The note type names; Recount hard-codes the outbound name too, so the two must stay the same.
const QString Outbound = QStringLiteral("出库单");
const QString Inbound = QStringLiteral("入库单");

// Pads n to four digits after a fixed prefix, e.g. Number(3) gives "20240501000003" and Number(99)
// gives "20240501000099".
QString Number(int n)
{
    return QStringLiteral("2024050100%1").arg(n, 4, 10, QLatin1Char('0'));
}

// "ph|yxrq|quantity" as a line of the note number.
NoteLine Line(const QString &number, const QString &batch, const QString &type)
{
    // Missing parts come back empty from value(), so "B02||3" is a batch without expiry and
    // "|2027-05-01|7" is a line without a batch.
    const QStringList parts = batch.split(QLatin1Char('|'));
    NoteLine line;
    line.djh = number;
    line.khmc = QStringLiteral("人民医院");
    line.drq = QDate(2024, 5, 1);
    line.jsr = QStringLiteral("张三");
    line.spmc = QStringLiteral("布洛芬片");
    line.xhgg = QStringLiteral("0.1g");
    line.dw = QStringLiteral("盒");
    line.jx = QStringLiteral("片剂");
    line.sccj = QStringLiteral("甲厂");
    line.ph = parts.value(0);
    line.yxrq = parts.value(1);
    line.sl = parts.value(2).toDouble();
    line.dj = 2;
    // The amount follows the fixed price of 2, e.g. quantity 5 gives 10.
    line.je = line.sl * 2;
    line.djlx = type;
    return line;
}

NoteArchive::Header HeaderOf(const QString &number, const QString &type)
{
    NoteArchive::Header header;
    header.djh = number;
    header.khmc = QStringLiteral("人民医院");
    header.drq = QDate(2024, 5, 1);
    header.jsr = QStringLiteral("张三");
    header.djlx = type;
    header.djzs = QStringLiteral("1");
    return header;
}

// Passed to Save as the stock direction: -1 for outbound, 1 for anything else.
double Direction(const QString &type)
{
    return type == Outbound ? -1 : 1;
}

// The batch stock as kept, and as the saved notes make it; batches at 0 are none.
const QString Kept = QStringLiteral("select spmc,xhgg,dw,jx,ph,yxrq,sl from x_phkcb where sl<> 0 order by ph,yxrq");
// Sums the saved lines per product and batch, outbound negative, skipping lines without a batch
// and treating a null expiry as empty so it meets kept rows with an empty expiry; zero sums drop
// out, as in Kept.
const QString Recount = QStringLiteral(
    "select spmc,xhgg,dw,jx,ph,yxrq,sl from (select spmc,xhgg,dw,jx,ph,coalesce(yxrq,'') as yxrq,"
    "sum(case djlx when '出库单' then -sl else sl end) as sl from x_djmxb where ph<>'' group by spmc,xhgg,dw,jx,ph,"
    "coalesce(yxrq,'')) r where sl<> 0 order by ph,yxrq");
} // namespace

// The fixture gives each test its own env, opened in init and closed in cleanup; the macro at the
// end runs every test on the server and on the file database, which is why some steps branch on
// env->server.
class TestBatchStock : public QObject, public DataEnvFixture
{
    Q_OBJECT

    // A new note of the lines given, saved as the form saves it.
    void saveNote(const QString &number, const QString &type, const QStringList &batches)
    {
        // Clearing first keeps lines left by an earlier step out of this note.
        WorkingNote note(*env->dm);
        note.Clear();
        for (const QString &batch : batches)
            note.AddLine(Line(number, batch, type), QString());
        note.OpenLines();
        // The third argument is false for a new note here and true in resave, where the note was
        // loaded.
        NoteArchive(*env->dm).Save(HeaderOf(number, type), Direction(type), false, true);
    }

    // The saved note loaded, its first line changed to the batch given, and saved again.
    void resave(const QString &number, const QString &batch)
    {
        WorkingNote note(*env->dm);
        // The type is taken from the saved note, so the changed line keeps the note's direction.
        const WorkingNote::Loaded loaded = note.Load(number);
        const QString type = loaded.line.value(QStringLiteral("djlx"));
        // The current row of qsplsb after Load is taken as the first line; only that line is
        // replaced, so resave suits one-line notes.
        note.ChangeLine(env->dm->qsplsb.integer(QStringLiteral("iid")), Line(number, batch, type));
        NoteArchive(*env->dm).Save(HeaderOf(number, type), Direction(type), true, true);
    }

    // "in N b|e|q,...", "out N ...", "resave N b|e|q", "delete N", "opening b|e|q", "clear", "form 胶囊".
    void run(const QString &step)
    {
        // Words are split on single spaces, so a batch list must hold no spaces; its lines are
        // split on commas later.
        const QStringList words = step.split(QLatin1Char(' '));
        const QString action = words.value(0);
        if (action == QLatin1String("in") || action == QLatin1String("out")) {
            saveNote(Number(words[1].toInt()), action == QLatin1String("in") ? Inbound : Outbound,
                     words[2].split(QLatin1Char(',')));
        } else if (action == QLatin1String("resave")) {
            resave(Number(words[1].toInt()), words[2]);
        } else if (action == QLatin1String("delete")) {
            // The note is loaded before it is deleted, as the form does.
            WorkingNote(*env->dm).Load(Number(words[1].toInt()));
            NoteArchive(*env->dm).Delete(Number(words[1].toInt()), true);
        } else if (action == QLatin1String("opening")) {
            const NoteLine line = Line(Number(99), words[1], Inbound);
            // Booked on the stock page, for a product the lines brought.
            WorkingNote note(*env->dm);
            note.AddLine(line, QString());
            // Only the product the line brought is wanted; clearing keeps the line out of any
            // later note.
            note.Clear();
            OpeningStock opening;
            opening.spmc = line.spmc;
            opening.xhgg = line.xhgg;
            opening.dw = line.dw;
            opening.jx = line.jx;
            opening.ph = line.ph;
            opening.yxrq = line.yxrq;
            opening.sl = line.sl;
            opening.je = line.je;
            // Dated in June, outside the May range that "clear" removes.
            opening.drq = QDate(2024, 6, 1);
            opening.jsr = QStringLiteral("张三");
            opening.Book(*env->dm);
        } else if (action == QLatin1String("clear")) {
            // Every note here is dated 2024-05-01, so this removes all saved notes.
            NoteArchive(*env->dm).ClearBetween(QDate(2024, 5, 1), QDate(2024, 5, 31), QStringLiteral("到期清理"), 1);
        } else {
            // An unknown step fails the test with the step's text as the message.
            QFAIL(qPrintable(step));
        }
    }

private slots:
    void init() { openEnv(); }
    void cleanup() { closeEnv(); }

    // After every step the kept batch stock is what the saved notes make it; clearing keeps what the cleared notes
    // moved, as the ledger does.
    void batchStockIsWhatTheNotesMakeIt_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("last");
        // The third line has no batch, so it never shows in Kept or Recount.
        const QString in = QStringLiteral("in 1 B01|2027-01-31|10,B02|2026-12-31|6,|2027-05-01|7");
        // Two lines of B01 make one kept row of 10 + 5 = 15.
        QTest::newRow("inbound, one batch's lines summed")
            << QStringList{QStringLiteral("in 1 B01|2027-01-31|10,B01|2027-01-31|5")}
            << QStringList{QStringLiteral("布洛芬片|0.1g|盒|片剂|B01|2027-01-31|15")};
        // B01 10 - 4 = 6; B02 6 - 6 = 0 drops out.
        QTest::newRow("outbound takes")
            << QStringList{in, QStringLiteral("out 2 B01|2027-01-31|4,B02|2026-12-31|6")}
            << QStringList{QStringLiteral("布洛芬片|0.1g|盒|片剂|B01|2027-01-31|6")};
        // The outbound 4 becomes 9: B01 10 - 9 = 1, B02 untouched at 6.
        QTest::newRow("re-saved with another quantity")
            << QStringList{in, QStringLiteral("out 2 B01|2027-01-31|4"), QStringLiteral("resave 2 B01|2027-01-31|9")}
            << QStringList{QStringLiteral("布洛芬片|0.1g|盒|片剂|B01|2027-01-31|1"),
                           QStringLiteral("布洛芬片|0.1g|盒|片剂|B02|2026-12-31|6")};
        // The 4 moves from B01 to B02: B01 back to 10, B02 6 - 4 = 2.
        QTest::newRow("re-saved with another batch")
            << QStringList{in, QStringLiteral("out 2 B01|2027-01-31|4"), QStringLiteral("resave 2 B02|2026-12-31|4")}
            << QStringList{QStringLiteral("布洛芬片|0.1g|盒|片剂|B01|2027-01-31|10"),
                           QStringLiteral("布洛芬片|0.1g|盒|片剂|B02|2026-12-31|2")};
        // Stock is not held at 0: B02 6 - 8 = -2 stays listed.
        QTest::newRow("more out than in goes below 0")
            << QStringList{in, QStringLiteral("out 2 B02|2026-12-31|8")}
            << QStringList{QStringLiteral("布洛芬片|0.1g|盒|片剂|B01|2027-01-31|10"),
                           QStringLiteral("布洛芬片|0.1g|盒|片剂|B02|2026-12-31|-2")};
        QTest::newRow("deleted outbound gives back")
            << QStringList{in, QStringLiteral("out 2 B01|2027-01-31|4"), QStringLiteral("delete 2")}
            << QStringList{QStringLiteral("布洛芬片|0.1g|盒|片剂|B01|2027-01-31|10"),
                           QStringLiteral("布洛芬片|0.1g|盒|片剂|B02|2026-12-31|6")};
        // With note 2 still saved, B01 is 0 - 4 = -4 and B02 at 0 drops out.
        QTest::newRow("deleted inbound takes back")
            << QStringList{in, QStringLiteral("out 2 B01|2027-01-31|4"), QStringLiteral("delete 1")}
            << QStringList{QStringLiteral("布洛芬片|0.1g|盒|片剂|B01|2027-01-31|-4")};
        // The second booking of B01 replaces 10 with 12 instead of adding to it.
        QTest::newRow("opening stock per batch, booked again replaced")
            << QStringList{QStringLiteral("opening B01|2027-01-31|10"), QStringLiteral("opening B02|2026-12-31|3"),
                           QStringLiteral("opening B01|2027-01-31|12")}
            << QStringList{QStringLiteral("布洛芬片|0.1g|盒|片剂|B01|2027-01-31|12"),
                           QStringLiteral("布洛芬片|0.1g|盒|片剂|B02|2026-12-31|3")};
    }

    void batchStockIsWhatTheNotesMakeIt()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, last);
        // Comparing after each step catches a step that leaves the kept stock wrong even when a
        // later step would hide it.
        for (const QString &step : steps) {
            run(step);
            QCOMPARE(rows(Kept), rows(Recount));
        }
        QCOMPARE(rows(Kept), last);
        // The stock page lists the same batches, nearest expiry first.
        Query &q = env->dm->qphkc;
        // Only the count is compared; in "more out than in" the -2 batch is counted too.
        BatchStock::Open(q, {QStringLiteral("布洛芬片"), QStringLiteral("0.1g"), QStringLiteral("盒"), QStringLiteral("片剂")});
        QCOMPARE(q.recordCount(), int(last.size()));
        // Clearing the notes keeps the stock they moved.
        run(QStringLiteral("clear"));
        // Recount is not used here: with the notes cleared it would be empty while the kept stock
        // stays.
        QCOMPARE(rows(Kept), last);
    }

    // A dosage form changed on the products page carries the form's batches along with its ledger row.
    void batchesGoWithTheLedgerRow()
    {
        run(QStringLiteral("in 1 B01|2027-01-31|10"));
        // Only the dosage form differs from the lines' product, so the kept batch must follow the
        // new form.
        ProductRecords(*env->dm).Save({QStringLiteral("布洛芬片"), QStringLiteral("0.1g"), QStringLiteral("盒"),
                                       QStringLiteral("胶囊"), QStringLiteral("甲厂"), 2, QString(), QString()});
        QCOMPARE(rows(Kept), QStringList{QStringLiteral("布洛芬片|0.1g|盒|胶囊|B01|2027-01-31|10")});
    }

    // A database of an earlier version gets its batch stock from the saved notes when it is opened.
    void anEarlierDatabaseCountsItsBatches()
    {
        run(QStringLiteral("in 1 B01|2027-01-31|10,B02||3"));
        run(QStringLiteral("out 2 B01|2027-01-31|4"));
        // Dropping the table and setting version 8 makes the next open build the batch stock from
        // the saved notes: B01 10 - 4 = 6, B02 3 with its empty expiry.
        QVERIFY(env->exec(QStringLiteral("drop table x_phkcb")));
        QVERIFY(env->exec(env->server ? QStringLiteral("update public.pellora_schema set version=8")
                                      : QStringLiteral("pragma user_version = 8")));
        env->open();
        QCOMPARE(rows(Kept), (QStringList{QStringLiteral("布洛芬片|0.1g|盒|片剂|B01|2027-01-31|6"),
                                          QStringLiteral("布洛芬片|0.1g|盒|片剂|B02||3")}));
    }

    // The batches a line may take: those with stock left after what the note's other lines take, nearest expiry
    // first, those without an expiry last.
    void theOfferIsNearestExpiryFirst_data()
    {
        QTest::addColumn<QStringList>("keyed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("nothing keyed") << QStringList()
                                       << QStringList{QStringLiteral("B02|2026-12-31|3"), QStringLiteral("B01|2027-03-01|5"),
                                                      QStringLiteral("B03||4")};
        QTest::newRow("the note takes a batch in part")
            << QStringList{QStringLiteral("B01|2027-03-01|2")}
            << QStringList{QStringLiteral("B02|2026-12-31|3"), QStringLiteral("B01|2027-03-01|3"), QStringLiteral("B03||4")};
        // B02's 3 are all keyed, so it leaves the offer.
        QTest::newRow("the note takes the soonest whole")
            << QStringList{QStringLiteral("B02|2026-12-31|3")}
            << QStringList{QStringLiteral("B01|2027-03-01|5"), QStringLiteral("B03||4")};
    }

    void theOfferIsNearestExpiryFirst()
    {
        QFETCH(QStringList, keyed);
        QFETCH(QStringList, offered);
        // B04 has the soonest expiry but is shipped out whole, so it is never offered; B03 has no
        // expiry and comes last.
        run(QStringLiteral("in 1 B01|2027-03-01|5,B03||4,B02|2026-12-31|3,B04|2026-11-30|2"));
        run(QStringLiteral("out 2 B04|2026-11-30|2"));
        WorkingNote note(*env->dm);
        for (const QString &batch : keyed)
            note.AddLine(Line(Number(3), batch, Outbound), QString());
        Query &q = env->dm->qdcjy;
        // The line asked about names no batch; the offer counts what the note's keyed lines take,
        // e.g. B01 5 - 2 = 3 in the second row.
        BatchStock(*env->dm).OpenOffer(q, Line(Number(3), QString(), Outbound));
        QStringList shown;
        for (q.first(); !q.eof(); q.next())
            shown << QStringList{q.text(QStringLiteral("ph")), q.text(QStringLiteral("yxrq")), q.text(QStringLiteral("sl"))}
                         .join(QLatin1Char('|'));
        QCOMPARE(shown, offered);
    }

    // A loaded note's own saved lines are stock it may take again.
    void aLoadedNoteMayTakeWhatItTook()
    {
        run(QStringLiteral("in 1 B01|2027-03-01|5"));
        // Note 2 ships all of B01, leaving its kept stock at 0.
        run(QStringLiteral("out 2 B01|2027-03-01|5"));
        WorkingNote(*env->dm).Load(Number(2));
        Query &q = env->dm->qdcjy;
        NoteLine line = Line(Number(2), QStringLiteral("B01|2027-03-01|5"), Outbound);
        BatchStock(*env->dm).OpenOffer(q, line);
        QCOMPARE(q.recordCount(), 0);
        // The loaded line changed to 5 again asks nothing: the batch holds what the note took.
        WorkingNote(*env->dm).Clear();
        // Today is fixed so day counts do not follow the clock; nearDays 0 switches the
        // near-expiry question off, as "no near question with 0 days" shows.
        BatchStock::Rules rules;
        rules.today = QDate(2026, 11, 1);
        rules.nearDays = 0;
        QCOMPARE(BatchStock(*env->dm).Doubts(line, rules), QStringList());
    }

    // What shipping a batch asks, in order: a sooner batch with stock, more than the batch holds, an expiry near.
    void shippingABatchAsks_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("soonestFirst");
        QTest::addColumn<int>("nearDays");
        QTest::addColumn<QStringList>("keyed");
        QTest::addColumn<QStringList>("doubts");
        // From 2026-11-01 to 2026-12-15 is 29 days to the end of November plus 15, i.e. 44.
        const QString near = QStringLiteral("批号 N1 的有效期至 2026-12-15，还有 44 天，确定要出库吗？");
        const QString sooner = QStringLiteral("批号 N1 的有效期至 2026-12-15，比批号 %1 先到期，还有库存 2，确定要先出批号 %1 吗？");
        const QString over = QStringLiteral("批号 %1 的库存只有 %2，本行出库 %3，确定要出库吗？");
        // 44 days to expiry is within 90, so asked; with 43 it is not.
        QTest::newRow("the soonest, near its expiry") << "N1|2026-12-15|2" << Outbound << true << 90 << QStringList()
                                                      << QStringList{near};
        QTest::newRow("near asked within the days only") << "N1|2026-12-15|2" << Outbound << true << 43 << QStringList()
                                                         << QStringList();
        QTest::newRow("no near question with 0 days") << "N1|2026-12-15|2" << Outbound << true << 0 << QStringList()
                                                      << QStringList();
        // B1 expires after N1, which still has 2, so N1 is named.
        QTest::newRow("a later batch while a sooner has stock")
            << "B1|2027-06-30|1" << Outbound << true << 90 << QStringList() << QStringList{sooner.arg(QStringLiteral("B1"))};
        QTest::newRow("soonest first switched off") << "B1|2027-06-30|1" << Outbound << false << 90 << QStringList()
                                                    << QStringList();
        // The soonest is taken whole by the note: the next one is named.
        QTest::newRow("the soonest taken by the note already")
            << "B1|2027-06-30|1" << Outbound << true << 90 << QStringList{QStringLiteral("N1|2026-12-15|2")}
            << QStringList{QStringLiteral("批号 B2 的有效期至 2027-02-28，比批号 B1 先到期，还有库存 3，确定要先出批号 B1 吗？")};
        // The line gives no expiry; B1's 2027-06-30 is taken from the stock, so the same question
        // comes.
        QTest::newRow("the expiry the stock carries") << "B1||1" << Outbound << true << 90 << QStringList()
                                                      << QStringList{sooner.arg(QStringLiteral("B1"))};
        // Soonest first is off so only the quantity question shows: B2 holds 3, the line ships 4.
        QTest::newRow("more than the batch holds") << "B2|2027-02-28|4" << Outbound << false << 90 << QStringList()
                                                   << QStringList{over.arg(QStringLiteral("B2"), QStringLiteral("3"), QStringLiteral("4"))};
        // The keyed line takes 2 of B2's 3, leaving 1 against the line's 2.
        QTest::newRow("more than the note leaves") << "B2|2027-02-28|2" << Outbound << false << 90
                                                   << QStringList{QStringLiteral("B2|2027-02-28|2")}
                                                   << QStringList{over.arg(QStringLiteral("B2"), QStringLiteral("1"), QStringLiteral("2"))};
        // X9 has no stock and no expiry anywhere, so only the quantity question comes, with 0.
        QTest::newRow("a batch never in stock") << "X9||1" << Outbound << true << 90 << QStringList()
                                                << QStringList{over.arg(QStringLiteral("X9"), QStringLiteral("0"), QStringLiteral("1"))};
        // Questions come in a fixed order: sooner, quantity, near; 2026-12-20 is 29 + 20 = 49 days
        // away.
        QTest::newRow("all three") << "B9|2026-12-20|1" << Outbound << true << 90 << QStringList()
                                   << QStringList{sooner.arg(QStringLiteral("B9")),
                                                  over.arg(QStringLiteral("B9"), QStringLiteral("0"), QStringLiteral("1")),
                                                  QStringLiteral("批号 B9 的有效期至 2026-12-20，还有 49 天，确定要出库吗？")};
        QTest::newRow("an inbound line") << "B9|2026-12-20|1" << Inbound << true << 90 << QStringList() << QStringList();
        QTest::newRow("a line without a batch") << "|2026-12-20|1" << Outbound << true << 90 << QStringList()
                                                << QStringList();
    }

    void shippingABatchAsks()
    {
        QFETCH(QString, batch);
        QFETCH(QString, type);
        QFETCH(bool, soonestFirst);
        QFETCH(int, nearDays);
        QFETCH(QStringList, keyed);
        QFETCH(QStringList, doubts);
        // B1 5, B2 3, N1 2 and B3 4 with no expiry; N1 expires soonest.
        run(QStringLiteral("in 1 B1|2027-06-30|5,B2|2027-02-28|3,N1|2026-12-15|2,B3||4"));
        WorkingNote note(*env->dm);
        for (const QString &line : keyed)
            note.AddLine(Line(Number(2), line, Outbound), QString());
        BatchStock::Rules rules;
        rules.soonestFirst = soonestFirst;
        rules.nearDays = nearDays;
        rules.today = QDate(2026, 11, 1);
        QCOMPARE(BatchStock(*env->dm).Doubts(Line(Number(2), batch, type), rules), doubts);
    }

    // A product without batch stock is shipped as before: nothing asked.
    void aFormWithoutBatchStockAsksNothing()
    {
        // No note was saved, so no batch has stock; even a quantity of 100 and an expiry 19 days
        // away ask nothing.
        BatchStock::Rules rules;
        rules.today = QDate(2026, 11, 1);
        QCOMPARE(BatchStock(*env->dm).Doubts(Line(Number(2), QStringLiteral("B1|2026-11-20|100"), Outbound), rules),
                 QStringList());
        Query &q = env->dm->qdcjy;
        // With no batch stock the offer is empty too.
        BatchStock(*env->dm).OpenOffer(q, Line(Number(2), QString(), Outbound));
        QCOMPARE(q.recordCount(), 0);
    }
};

PELLORA_TEST_BOTH_DATABASES(TestBatchStock)
#include "tst_batchstock.moc"
