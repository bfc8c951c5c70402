// Traceability codes in the note layer, on the file and on a server: codes go with their lines through saving,
// re-saving, loading and deleting a note; a code goes out once until a return brings it back; the scan's refusals
// and questions; a failure half-way keeps everything as it was; earlier databases get the tables.

#include "../support/dataenv.h"

#include "common/error.h"
#include "data/datamod.h"
#include "document/notearchive.h"
#include "document/noteline.h"
#include "document/tracecodes.h"
#include "document/workingnote.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Note numbers used as djh across the tests. The refusal texts quote them back, so they also
// appear inside the expected messages.
const QString First = QStringLiteral("20240501000001");
const QString Second = QStringLiteral("20240501000002");
// Note types as stored in djlx. The helpers below save an Outbound note with sign -1 and an
// Inbound one with 1.
const QString Outbound = QStringLiteral("出库单");
const QString Inbound = QStringLiteral("入库单");

// Joins a seven-character prefix and the serial, zero-padded to 13 digits; National(1) is 8123456
// followed by twelve zeros and a 1. Once a note with one of these codes is saved, its prefix is
// tied to that line's product in x_zsmcpb, and the prefix refusal relies on this.
QString National(int serial, const QString &prefix = QStringLiteral("8123456"))
{
    return prefix + QStringLiteral("%1").arg(serial, 13, 10, QLatin1Char('0'));
}

// qFatal stops the whole run, so every scanned string in the data must read as a code. Refusals
// are tested through TraceCodes::check, not here.
TraceCode Code(const QString &scanned)
{
    const TraceCodeReading reading = ReadTraceCode(scanned);
    if (!reading.code)
        qFatal("not a code: %s", qPrintable(reading.error));
    return *reading.code;
}

// The customer of a note of the type when none is named.
QString CustomerOf(const QString &type, const QString &customer)
{
    // An empty customer falls back to the default of the type: the outbound customer that the
    // refusal texts name, or the returning store for inbound notes.
    if (!customer.isEmpty())
        return customer;
    return type == Outbound ? QStringLiteral("人民医院") : QStringLiteral("退货的药店");
}

// Every line has the same xhgg, dw, sccj, ph B01 and yxrq 2026-12-31, which the batch and expiry
// questions compare against. Outbound lines are dated 2024-05-01 and inbound ones 2024-05-09, so
// returns always come after shipments.
NoteLine Line(const QString &number, const QString &product, double quantity, const QString &type = Outbound,
              const QString &customer = QString())
{
    NoteLine line;
    line.djh = number;
    line.khmc = CustomerOf(type, customer);
    line.drq = type == Outbound ? QDate(2024, 5, 1) : QDate(2024, 5, 9);
    line.spmc = product;
    line.xhgg = QStringLiteral("0.1g");
    line.dw = QStringLiteral("盒");
    line.sccj = QStringLiteral("甲厂");
    line.ph = QStringLiteral("B01");
    line.yxrq = QStringLiteral("2026-12-31");
    line.sl = quantity;
    line.djlx = type;
    return line;
}

// Uses the same customer and date as Line, so header and lines agree unless a test changes one of
// them.
NoteArchive::Header HeaderOf(const QString &number, const QString &type = Outbound, const QString &customer = QString())
{
    NoteArchive::Header header;
    header.djh = number;
    header.khmc = CustomerOf(type, customer);
    header.drq = type == Outbound ? QDate(2024, 5, 1) : QDate(2024, 5, 9);
    header.djlx = type;
    return header;
}
} // namespace

// Each test opens its data environment in init and closes it in cleanup. The helpers work through
// env->dm, which WorkingNote, TraceCodes and NoteArchive all share.
class TestTraceCodes : public QObject, public DataEnvFixture
{
    Q_OBJECT

    // The working line of the grid's query at row (0-based).
    TraceCodes::Line WorkingLine(int row)
    {
        // Reopens the working lines on every call, so the row number reflects lines added, deleted
        // or loaded since the last call. The tests therefore fetch a fresh Line after each change.
        WorkingNote(*env->dm).OpenLines();
        env->dm->qsplsb.setRow(row);
        return TraceCodes::LineOf(env->dm->qsplsb);
    }

    // Keys a note of the given products, one line each, scans the codes of each line and saves it.
    void saveNote(const QString &number, const QList<QPair<QString, QStringList>> &lines, const QString &type = Outbound,
                  const QString &customer = QString())
    {
        WorkingNote note(*env->dm);
        // Clear first drops whatever the working note still held, so each saved note contains only
        // the lines given here.
        note.Clear();
        for (const auto &[product, codes] : lines)
            note.AddLine(Line(number, product, double(codes.size()), type, customer), QString());
        TraceCodes traceCodes(*env->dm);
        for (int row = 0; row < lines.size(); ++row) {
            for (const QString &code : lines[row].second)
                traceCodes.add(WorkingLine(row), Code(code));
        }
        // Saves with -1 for outbound and 1 for inbound. The third argument is false for a new note
        // here and true in resave, after Load.
        NoteArchive(*env->dm).Save(HeaderOf(number, type, customer), type == Outbound ? -1 : 1, false, true);
    }

    // A note of one line of 布洛芬片 with the codes, of the type, dated the day, keyed and saved as new.
    void saveCodes(const QString &number, const QString &type, const QDate &day, const QStringList &codes)
    {
        WorkingNote note(*env->dm);
        note.Clear();
        NoteLine line = Line(number, QStringLiteral("布洛芬片"), double(codes.size()), type);
        // The date is set on the line as well as on the header, since the tests expect codes to
        // follow their lines' dates.
        line.drq = day;
        note.AddLine(line, QString());
        for (const QString &code : codes)
            TraceCodes(*env->dm).add(WorkingLine(0), Code(code));
        NoteArchive::Header header = HeaderOf(number, type);
        header.drq = day;
        NoteArchive(*env->dm).Save(header, type == Outbound ? -1 : 1, false, true);
    }

    // Loads the saved note, lets change alter its working lines, and saves it again dated the day.
    void resave(const QString &number, const QString &type, const QDate &day, const std::function<void()> &change)
    {
        // Load puts the saved lines and their codes back into the working note, so change edits
        // what the re-save writes.
        WorkingNote(*env->dm).Load(number);
        change();
        NoteArchive::Header header = HeaderOf(number, type);
        header.drq = day;
        NoteArchive(*env->dm).Save(header, type == Outbound ? -1 : 1, true, true);
    }

private slots:
    void init() { openEnv(); }

    void cleanup() { closeEnv(); }

    void codesGoWithTheirLines()
    {
        WorkingNote note(*env->dm);
        // 11 units with packaging 1*10: one case code counted as 10 plus one single code make 11.
        note.AddLine(Line(First, QStringLiteral("布洛芬片"), 11), QStringLiteral("1*10"));
        note.AddLine(Line(First, QStringLiteral("阿莫西林"), 1), QString());
        TraceCodes codes(*env->dm);
        const TraceCodes::Line first = WorkingLine(0);
        const TraceCodes::Line second = WorkingLine(1);
        codes.add(first, Code(National(1)));
        codes.add(first, Code(National(2)));
        codes.add(second, Code(National(3, QStringLiteral("8999999"))));
        // A case code stands for the packaging's count.
        codes.setCaseCode(first, codes.codesOf(first.iid).first().xh, true);
        QCOMPARE(codes.codesOf(first.iid).first().dys, 10.0);
        QVERIFY(codes.mismatches(false).isEmpty());
        // Without a count in the packaging there is no case code.
        QVERIFY_THROWS_EXCEPTION(PelloraError, codes.setCaseCode(second, codes.codesOf(second.iid).first().xh, true));

        NoteArchive(*env->dm).Save(HeaderOf(First), -1, false, true);
        // Each saved code carries the note's drq and djlx and its own dys, and it joins its line
        // by djh and iid.
        const QString savedCodes = QStringLiteral("select s.zsm, s.dys, s.drq, s.djlx, l.spmc from x_zsmb s "
                                                  "join x_djmxb l on l.djh= s.djh and l.iid= s.iid order by s.zsm");
        const QStringList saved{National(1) + QStringLiteral("|10|2024-05-01|出库单|布洛芬片"),
                                National(2) + QStringLiteral("|1|2024-05-01|出库单|布洛芬片"),
                                National(3, QStringLiteral("8999999")) + QStringLiteral("|1|2024-05-01|出库单|阿莫西林")};
        QCOMPARE(rows(savedCodes), saved);
        // Saving leaves x_zsmlsb empty.
        QCOMPARE(rows(QStringLiteral("select count(*) from x_zsmlsb")), QStringList{QStringLiteral("0")});
        // Each prefix is now tied to the product of the line it was scanned on.
        QCOMPARE(rows(QStringLiteral("select cpm, spmc from x_zsmcpb order by cpm")),
                 (QStringList{QStringLiteral("8123456|布洛芬片"), QStringLiteral("8999999|阿莫西林")}));

        // Loaded again, the codes are the working lines' once more.
        note.Load(First);
        QCOMPARE(codes.codesOf(WorkingLine(0).iid).size(), 2);
        QCOMPARE(codes.codesOf(WorkingLine(0).iid).first().caseCode, true);
        QCOMPARE(codes.codesOf(WorkingLine(1).iid).size(), 1);
        // Codes are grouped per working line in row order, so the second group holds the code of
        // the second line.
        const QList<QList<TraceCodes::Scanned>> byLine = codes.workingCodesByLine();
        QCOMPARE(byLine.size(), 2);
        QCOMPARE(byLine[0].size(), 2);
        QCOMPARE(byLine[1].size(), 1);
        QCOMPARE(byLine[1].first().zsm, National(3, QStringLiteral("8999999")));

        // A line deleted takes its codes along; the note saved again keeps only the rest.
        note.DeleteLine(WorkingLine(1).iid);
        QCOMPARE(rows(QStringLiteral("select count(*) from x_zsmlsb")), QStringList{QStringLiteral("2")});
        // The re-save writes only the remaining two codes. National(2) still has one movement
        // rather than one per save.
        NoteArchive(*env->dm).Save(HeaderOf(First), -1, true, false);
        QCOMPARE(rows(savedCodes), saved.mid(0, 2));
        QCOMPARE(codes.movementsOf(National(2)).size(), 1);

        // Deleting the note clears its saved codes and the working ones alike.
        NoteArchive(*env->dm).Delete(First, true);
        QCOMPARE(rows(QStringLiteral("select count(*) from x_zsmb")), QStringList{QStringLiteral("0")});
        QCOMPARE(rows(QStringLiteral("select count(*) from x_zsmlsb")), QStringList{QStringLiteral("0")});
    }

    void aScanMeetsItsRefusals_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("question");
        const QString gtin = QStringLiteral("0106901234567892");
        // Every row starts the same way: First has shipped National(5), and the working note
        // Second holds National(1) on its first line.
        QTest::newRow("free") << QStringLiteral("布洛芬片") << National(9) << QString() << QString();
        QTest::newRow("on this line") << QStringLiteral("布洛芬片") << National(1) << QStringLiteral("已扫在本行")
                                      << QString();
        // The code is refused even on a line of another product, and the text names the line that
        // holds it.
        QTest::newRow("on another line") << QStringLiteral("阿莫西林") << National(1)
                                         << QStringLiteral("已扫在本单的另一行（布洛芬片）") << QString();
        QTest::newRow("out with a saved note")
            << QStringLiteral("布洛芬片") << National(5)
            << QStringLiteral("已随出库单 %1（客户：人民医院）出库").arg(First) << QString();
        // National(8) shares the prefix that First's save tied to the first product, so it is
        // refused on the other product's line.
        QTest::newRow("another product's prefix")
            << QStringLiteral("阿莫西林") << National(8) << QStringLiteral("该追溯码属于 布洛芬片 0.1g（甲厂）") << QString();
        // The literal is split right after \x1d so that the 21 after it is not read as more hex
        // digits. Batch B02 against the line's B01 raises a question, not a refusal.
        QTest::newRow("batch differs") << QStringLiteral("阿莫西林") << gtin + QStringLiteral("10B02\x1d" "21S1")
                                       << QString() << QStringLiteral("批号 B02（本行 B01）");
        // An expiry in the code that differs from the line's is a question too.
        QTest::newRow("expiry differs") << QStringLiteral("阿莫西林") << gtin + QStringLiteral("1727123121S2")
                                        << QString() << QStringLiteral("有效期 2027-12-31（本行 2026-12-31）");
        // When batch and expiry both match the line, nothing is raised.
        QTest::newRow("batch and expiry agree") << QStringLiteral("阿莫西林")
                                                << gtin + QStringLiteral("1726123110B01\x1d" "21S3") << QString()
                                                << QString();
    }

    void aScanMeetsItsRefusals()
    {
        QFETCH(QString, product);
        QFETCH(QString, scanned);
        QFETCH(QString, refusal);
        QFETCH(QString, question);
        saveNote(First, {{QStringLiteral("布洛芬片"), {National(5)}}});
        WorkingNote note(*env->dm);
        note.AddLine(Line(Second, QStringLiteral("布洛芬片"), 2), QString());
        note.AddLine(Line(Second, QStringLiteral("阿莫西林"), 2), QString());
        TraceCodes codes(*env->dm);
        codes.add(WorkingLine(0), Code(National(1)));
        // The row is picked by product: row 0 for the first product, row 1 for the other.
        const TraceCodes::Check check = codes.check(WorkingLine(product == QStringLiteral("布洛芬片") ? 0 : 1), Code(scanned));
        // An empty expectation needs an empty text; otherwise the expected text needs only to
        // appear somewhere in it.
        QVERIFY2(refusal.isEmpty() ? check.refusal.isEmpty() : check.refusal.contains(refusal), qPrintable(check.refusal));
        QVERIFY2(question.isEmpty() ? check.question.isEmpty() : check.question.contains(question),
                 qPrintable(check.question));
    }

    // A code goes out once; a return brings it back, and it may go out again.
    void aReturnFreesItsCodes()
    {
        // National(1) and National(2) go out with First.
        saveNote(First, {{QStringLiteral("布洛芬片"), {National(1), National(2)}}});
        WorkingNote(*env->dm).Clear();
        WorkingNote(*env->dm).AddLine(Line(Second, QStringLiteral("布洛芬片"), 1), QString());
        // A new line may not take National(1) while it is out.
        QVERIFY(!TraceCodes(*env->dm).check(WorkingLine(0), Code(National(1))).refusal.isEmpty());

        // The inbound note takes back National(1) only.
        saveNote(QStringLiteral("20240509000001"), {{QStringLiteral("布洛芬片"), {National(1)}}}, Inbound);
        WorkingNote(*env->dm).AddLine(Line(Second, QStringLiteral("布洛芬片"), 1), QString());
        QVERIFY(TraceCodes(*env->dm).check(WorkingLine(0), Code(National(1))).refusal.isEmpty());
        // National(2) was never returned, so it is still refused.
        QVERIFY(!TraceCodes(*env->dm).check(WorkingLine(0), Code(National(2))).refusal.isEmpty());
        const QList<TraceCodes::Movement> moves = TraceCodes(*env->dm).movementsOf(National(1));
        QCOMPARE(moves.size(), 2);
        QCOMPARE(moves[0].djlx + moves[0].khmc, Outbound + QStringLiteral("人民医院"));
        QCOMPARE(moves[1].djlx + moves[1].khmc, Inbound + QStringLiteral("退货的药店"));
        // Three movements carry B01: the two codes out with First and National(1) coming back in.
        QCOMPARE(TraceCodes(*env->dm).codesOfBatch(QStringLiteral("布洛芬片"), QStringLiteral("B01")).size(), 3);
        // Only First's two movements fall on 2024-05-01; the inbound note is dated 2024-05-09.
        QCOMPARE(TraceCodes(*env->dm).codesBetween(QDate(2024, 5, 1), QDate(2024, 5, 1)).size(), 2);
        // National(1) goes out again; a PelloraError here would fail the test.
        saveNote(Second, {{QStringLiteral("布洛芬片"), {National(1)}}});
    }

    // A customer's return takes back only what went out to that customer; a supplier's inbound note takes any code.
    void aReturnTakesBackWhatTheCustomerHas_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("refusal");
        // The default customer got National(1) and (2) from First and returned (2) on note
        // 20240509000002. Another hospital got (3) on note 20240501000003, and (5) came in from a
        // supplier.
        QTest::newRow("shipped to the customer") << QStringLiteral("人民医院") << National(1) << QString();
        QTest::newRow("shipped to another") << QStringLiteral("人民医院") << National(3)
                                            << QStringLiteral("随出库单 20240501000003 发给了 别的医院，不是 人民医院 的");
        QTest::newRow("never shipped") << QStringLiteral("人民医院") << National(9) << QStringLiteral("从未出库");
        // A code that came in from a supplier was never shipped to anyone, so no customer can
        // return it.
        QTest::newRow("in stock from a supplier") << QStringLiteral("人民医院") << National(5)
                                                  << QStringLiteral("从未出库");
        QTest::newRow("returned already") << QStringLiteral("人民医院") << National(2)
                                          << QStringLiteral("随出库单 %1 发给 人民医院 后，已随入库单 20240509000002 入库").arg(First);
        // This customer has received nothing, and the test expects any code to be taken from it.
        QTest::newRow("a supplier takes a new code") << QStringLiteral("供应商") << National(9) << QString();
    }

    void aReturnTakesBackWhatTheCustomerHas()
    {
        QFETCH(QString, customer);
        QFETCH(QString, scanned);
        QFETCH(QString, refusal);
        saveNote(First, {{QStringLiteral("布洛芬片"), {National(1), National(2)}}});
        saveNote(QStringLiteral("20240501000003"), {{QStringLiteral("布洛芬片"), {National(3)}}}, Outbound,
                 QStringLiteral("别的医院"));
        saveNote(QStringLiteral("20240509000001"), {{QStringLiteral("布洛芬片"), {National(5)}}}, Inbound,
                 QStringLiteral("供应商"));
        saveNote(QStringLiteral("20240509000002"), {{QStringLiteral("布洛芬片"), {National(2)}}}, Inbound,
                 QStringLiteral("人民医院"));
        WorkingNote(*env->dm).Clear();
        // The return is keyed on a later note, for the row's customer.
        WorkingNote(*env->dm).AddLine(Line(QStringLiteral("20240510000001"), QStringLiteral("布洛芬片"), 1, Inbound, customer),
                                      QString());
        const TraceCodes::Check check = TraceCodes(*env->dm).check(WorkingLine(0), Code(scanned));
        QVERIFY2(refusal.isEmpty() ? check.refusal.isEmpty() : check.refusal.contains(refusal), qPrintable(check.refusal));
        // The customer's return shows as one in the code's history; the supplier's inbound note does not.
        const QList<TraceCodes::Movement> returned = TraceCodes(*env->dm).movementsOf(National(2));
        QCOMPARE(returned.size(), 2);
        // The customer's return shows in the history as 退货, not as the note's own type.
        QCOMPARE(returned[1].djlx, QStringLiteral("退货"));
        // The supplier's note keeps its own type, 入库单.
        QCOMPARE(TraceCodes(*env->dm).movementsOf(National(5)).first().djlx, Inbound);
    }

    // A code's own batch and expiry are its batch and expiry: shown in its history and found by the batch query,
    // as the line's batch still is; a line without a batch is offered the one all its codes carry.
    void theCodesOwnBatch()
    {
        // Carries batch BL2405003, expiry 2026-12-31 and serial S%1. The separator is appended as
        // a QChar, so it cannot merge with the digits after it.
        const QString gs1 = QStringLiteral("0106901234567892") + QStringLiteral("1726123110BL2405003") + QChar(0x1D)
                            + QStringLiteral("21S%1");
        NoteLine line = Line(First, QStringLiteral("布洛芬片"), 3);
        // The line starts with no batch and no expiry, so any batch can only come from its codes.
        line.ph.clear();
        line.yxrq.clear();
        WorkingNote(*env->dm).AddLine(line, QString());
        TraceCodes codes(*env->dm);
        const qint64 iid = WorkingLine(0).iid;
        codes.add(WorkingLine(0), Code(gs1.arg(1)));
        QCOMPARE(codes.commonBatchOf(iid)->ph, QStringLiteral("BL2405003"));
        codes.add(WorkingLine(0), Code(National(1)));
        QVERIFY(!codes.commonBatchOf(iid)); // a code without a batch
        // Removing the code without a batch leaves one common batch again.
        codes.remove(codes.codesOf(iid).last().xh);
        codes.add(WorkingLine(0), Code(gs1.arg(2)));
        // Taken before National(2) is added, so batch still holds the common batch used at the end
        // of the test.
        const std::optional<TraceCodes::Batch> batch = codes.commonBatchOf(iid);
        QCOMPARE(batch->ph + batch->yxrq, QStringLiteral("BL24050032026-12-31"));
        codes.add(WorkingLine(0), Code(National(2)));
        NoteArchive(*env->dm).Save(HeaderOf(First), -1, false, true);
        // Second has a default line with ph B01 and a code without a batch of its own.
        saveNote(Second, {{QStringLiteral("布洛芬片"), {National(3)}}});

        // Turns each movement into the last three characters of its code, its ph and its yxrq.
        const auto found = [&](const QList<TraceCodes::Movement> &moves) {
            QStringList rows;
            for (const TraceCodes::Movement &move : moves)
                rows << move.zsm.right(3) + QLatin1Char('|') + move.ph + QLatin1Char('|') + move.yxrq;
            return rows;
        };
        // The batch query finds the two codes by their own batch, although their line had none.
        QCOMPARE(found(codes.codesOfBatch(QStringLiteral("布洛芬片"), QStringLiteral("BL2405003"))),
                 (QStringList{QStringLiteral("1S1|BL2405003|2026-12-31"), QStringLiteral("1S2|BL2405003|2026-12-31")}));
        // National(3) is found through its line's batch B01.
        QCOMPARE(found(codes.codesOfBatch(QStringLiteral("布洛芬片"), QStringLiteral("B01"))),
                 QStringList{QStringLiteral("003|B01|2026-12-31")});
        // A code with no batch on itself or on its line shows empty ph and yxrq.
        QCOMPARE(found(codes.movementsOf(National(2))), QStringList{QStringLiteral("002||")});

        // Filling the line's batch keeps an expiry it has.
        WorkingNote(*env->dm).Clear();
        // The line now has an expiry that differs from the batch's 2026-12-31.
        line.yxrq = QStringLiteral("2027-01-31");
        WorkingNote(*env->dm).AddLine(line, QString());
        // Only ph is taken from the batch; the line keeps its 2027-01-31.
        codes.fillLineBatch(WorkingLine(0).iid, *batch);
        QCOMPARE(rows(QStringLiteral("select ph, yxrq from x_djmxlsb")), QStringList{QStringLiteral("BL2405003|2027-01-31")});
    }

    // The customer of a return changed after its scans: the save refuses a code that customer never had, and
    // leaves the working note as it was.
    void aReturnSavedForAnotherCustomerIsRefused()
    {
        // National(1) goes to the default customer and National(3) to another hospital.
        saveNote(First, {{QStringLiteral("布洛芬片"), {National(1)}}});
        saveNote(Second, {{QStringLiteral("布洛芬片"), {National(3)}}}, Outbound, QStringLiteral("别的医院"));
        WorkingNote(*env->dm).Clear();
        WorkingNote(*env->dm).AddLine(Line(QStringLiteral("20240509000001"), QStringLiteral("布洛芬片"), 1, Inbound,
                                           QStringLiteral("人民医院")),
                                      QString());
        TraceCodes codes(*env->dm);
        // The scan passes, since the line's customer did receive National(1).
        QVERIFY(codes.check(WorkingLine(0), Code(National(1))).refusal.isEmpty());
        codes.add(WorkingLine(0), Code(National(1)));
        // Snapshot of the working codes, to show that the refused save leaves them unchanged.
        const QStringList working = rows(QStringLiteral("select * from x_zsmlsb"));
        try {
            // The header names a different customer from the line, and the save checks the codes
            // against the header's customer.
            NoteArchive(*env->dm).Save(HeaderOf(QStringLiteral("20240509000001"), Inbound, QStringLiteral("别的医院")), 1,
                                       false, true);
            QFAIL("saved a return of a code the customer never had");
        } catch (const PelloraError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("追溯码 %1：该追溯码随出库单 %2 发给了 人民医院").arg(National(1), First)),
                     qPrintable(e.message()));
        }
        QCOMPARE(rows(QStringLiteral("select * from x_zsmlsb")), working);
        // No inbound header was written either.
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djhzb where djlx='入库单'")), QStringList{QStringLiteral("0")});
        // Its own customer's return saves.
        NoteArchive(*env->dm).Save(HeaderOf(QStringLiteral("20240509000001"), Inbound, QStringLiteral("人民医院")), 1, false,
                                   true);
        // With the right customer the return saves and shows as 退货.
        QCOMPARE(codes.movementsOf(National(1)).last().djlx, QStringLiteral("退货"));
    }

    // A code another workstation took out after the scan refuses the save, which leaves the working note whole.
    void aSaveRefusesACodeOutMeanwhile()
    {
        // The line and its code are scanned while National(7) is still free.
        WorkingNote(*env->dm).AddLine(Line(Second, QStringLiteral("布洛芬片"), 1), QString());
        TraceCodes(*env->dm).add(WorkingLine(0), Code(National(7)));
        // Another workstation's note, written directly: a header and a code row for First, but no
        // line in x_djmxb. The customer in the expected refusal comes from this header.
        QVERIFY(env->exec(QStringLiteral("insert into x_djhzb(djh,khmc,drq,djlx) values('%1','别的医院','2024-05-01','出库单')")
                              .arg(First)));
        QVERIFY(env->exec(QStringLiteral("insert into x_zsmb(djh,iid,drq,djlx,zsm,dys) values('%1',1,'2024-05-01','出库单','%2',1)")
                              .arg(First, National(7))));
        const QStringList working = rows(QStringLiteral("select * from x_zsmlsb"));
        try {
            NoteArchive(*env->dm).Save(HeaderOf(Second), -1, false, true);
            QFAIL("saved a code that is out");
        } catch (const PelloraError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("%1 已随出库单 %2（客户：别的医院）").arg(National(7), First)),
                     qPrintable(e.message()));
        }
        QCOMPARE(rows(QStringLiteral("select * from x_zsmlsb")), working);
        // The working line remains, and no line reaches x_djmxb.
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxlsb")), QStringList{QStringLiteral("1")});
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxb")), QStringList{QStringLiteral("0")});
        // An inbound note takes it back all the same.
        NoteArchive(*env->dm).Save(HeaderOf(Second, Inbound), 1, false, true);
        QCOMPARE(rows(QStringLiteral("select count(*) from x_zsmb where djh='%1'").arg(Second)), QStringList{QStringLiteral("1")});
    }

    // For every code the notes that moved it alternate out, in, out in the order the movements first happened,
    // whatever is re-saved, re-dated or deleted after: A ships X, the return R takes it back, B ships it again
    // (all on one day, as at a counter), then one more step; then a new note C meets X with its holder, or ships it.
    void codesAlternateOutAndIn_data()
    {
        QTest::addColumn<bool>("returned");
        QTest::addColumn<bool>("shippedAgain");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("holder");
        // Each row saves A, plus R and B when asked, runs one step, and names the note that C
        // should find holding X; holder is empty when X is free.
        const QString a = QStringLiteral("20240501000001"), b = QStringLiteral("20240501000003");
        const QString outAgain = QStringLiteral("收回后又随出库单 %1（客户：人民医院）出库").arg(b);
        // Re-saving R or re-pricing A leaves the order of the movements unchanged, so B still
        // holds X.
        QTest::newRow("R re-saved unchanged") << true << true << QStringLiteral("re-save R") << QString() << b;
        QTest::newRow("A re-saved at a new price") << true << true << QStringLiteral("re-price A") << QString() << b;
        // Without B, R's return is X's last movement, so X is free for C.
        QTest::newRow("B deleted") << true << true << QStringLiteral("delete B") << QString() << QString();
        // Deleting R, or dropping X from R, would leave X out with A and then out again with B, so
        // both steps are refused.
        QTest::newRow("R deleted") << true << true << QStringLiteral("delete R")
                                   << outAgain + QStringLiteral("，本单不能删除") << b;
        QTest::newRow("R re-saved without X") << true << true << QStringLiteral("drop X from R")
                                              << outAgain + QStringLiteral("，不能从本单去掉") << b;
        // With nothing shipped after R, X may be dropped from R, and X is then out with A again.
        QTest::newRow("R re-saved without X, nothing shipped after") << true << false << QStringLiteral("drop X from R")
                                                                     << QString() << a;
        // Re-dating the only note that moved X keeps A as its holder.
        QTest::newRow("A re-dated a day earlier") << false << false << QStringLiteral("re-date A") << QString() << a;
    }

    void codesAlternateOutAndIn()
    {
        QFETCH(bool, returned);
        QFETCH(bool, shippedAgain);
        QFETCH(QString, step);
        QFETCH(QString, refusal);
        QFETCH(QString, holder);
        const QString a = QStringLiteral("20240501000001"), r = QStringLiteral("20240501000002"),
                      b = QStringLiteral("20240501000003"), c = QStringLiteral("20240501000004");
        const QDate day(2024, 5, 1);
        const QString x = National(1);
        // Every note is on the same day, so the order must come from when the movements first
        // happened, not from drq.
        saveCodes(a, Outbound, day, {x, National(2)});
        if (returned)
            saveCodes(r, Inbound, day, {x});
        if (shippedAgain)
            saveCodes(b, Outbound, day, {x});

        // Saved codes in xh order, to show that a refused step leaves them unchanged.
        const QStringList before = rows(QStringLiteral("select djh, zsm from x_zsmb order by xh"));
        try {
            if (step == QLatin1String("re-save R")) {
                resave(r, Inbound, day, [] {});
            } else if (step == QLatin1String("re-price A")) {
                // A QVERIFY inside a lambda returns only from the lambda, which is why
                // currentTestFailed is checked after the try.
                resave(a, Outbound, day, [&] { QVERIFY(env->exec(QStringLiteral("update x_djmxlsb set dj=9, je=9*sl"))); });
            } else if (step == QLatin1String("re-date A")) {
                resave(a, Outbound, day.addDays(-1),
                       [&] { QVERIFY(env->exec(QStringLiteral("update x_djmxlsb set drq='2024-04-30'"))); });
            } else if (step == QLatin1String("drop X from R")) {
                // R has one line and one code, so its first code is X.
                resave(r, Inbound, day, [&] { TraceCodes(*env->dm).remove(TraceCodes(*env->dm).codesOf(WorkingLine(0).iid).first().xh); });
            } else {
                // A step ending in B deletes B, the other delete step deletes R. The note is
                // loaded before it is deleted.
                const QString number = step.endsWith(QLatin1Char('B')) ? b : r;
                WorkingNote(*env->dm).Load(number);
                NoteArchive(*env->dm).Delete(number, true);
            }
            QVERIFY2(refusal.isEmpty(), "the step was not refused");
        } catch (const PelloraError &e) {
            QVERIFY2(!refusal.isEmpty() && e.message().contains(refusal), qPrintable(e.message()));
            QCOMPARE(rows(QStringLiteral("select djh, zsm from x_zsmb order by xh")), before);
        }
        // Stops if a check inside a lambda failed, since C's checks would then run on a state the
        // row did not expect.
        if (QTest::currentTestFailed())
            return;

        // C keyed afterwards: the scan and the save meet the holder, or C ships X.
        WorkingNote(*env->dm).Clear();
        WorkingNote(*env->dm).AddLine(Line(c, QStringLiteral("布洛芬片"), 1), QString());
        // The scan check must quote the holder, or be empty when X is free.
        const QString check = TraceCodes(*env->dm).check(WorkingLine(0), Code(x)).refusal;
        const QString heldBy = QStringLiteral("已随出库单 %1").arg(holder);
        QVERIFY2(holder.isEmpty() ? check.isEmpty() : check.contains(heldBy), qPrintable(check));
        // X is added even when the check refuses it, so that the save's own check runs as well.
        TraceCodes(*env->dm).add(WorkingLine(0), Code(x));
        try {
            // The save must throw exactly when X has a holder, with the same holder named as in
            // the scan.
            NoteArchive(*env->dm).Save(HeaderOf(c), -1, false, true);
            QVERIFY2(holder.isEmpty(), "C shipped a code that is out");
        } catch (const PelloraError &e) {
            QVERIFY2(!holder.isEmpty() && e.message().contains(heldBy), qPrintable(e.message()));
        }
    }

    // A line changed after its codes were scanned keeps them only when they belong to its new product; a refusal
    // leaves the line as it was.
    void aChangedLineKeepsOnlyCodesOfItsProduct_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("refusal");
        // Same product at a new price: the change is allowed, and the code stays.
        QTest::newRow("another price") << QStringLiteral("布洛芬片") << QString();
        // A change to another product is refused, with a text naming the product the code belongs
        // to.
        QTest::newRow("another product") << QStringLiteral("阿莫西林")
                                         << QStringLiteral("追溯码 %1 属于 布洛芬片 0.1g（甲厂）").arg(National(1));
    }

    void aChangedLineKeepsOnlyCodesOfItsProduct()
    {
        QFETCH(QString, product);
        QFETCH(QString, refusal);
        WorkingNote note(*env->dm);
        note.AddLine(Line(First, QStringLiteral("布洛芬片"), 1), QString());
        TraceCodes(*env->dm).add(WorkingLine(0), Code(National(1)));
        // spmc and dj of the single working line, compared before and after the change.
        const QString line = QStringLiteral("select spmc, dj from x_djmxlsb");
        const QStringList before = rows(line);
        NoteLine changed = Line(First, product, 1);
        // The price changes in both rows, so a successful change shows up as the new product with
        // dj 7.
        changed.dj = 7;
        try {
            note.ChangeLine(WorkingLine(0).iid, changed);
            QVERIFY2(refusal.isEmpty(), "the change was not refused");
            QCOMPARE(rows(line), QStringList{product + QStringLiteral("|7")});
        } catch (const PelloraError &e) {
            QVERIFY2(!refusal.isEmpty() && e.message().contains(refusal), qPrintable(e.message()));
            QCOMPARE(rows(line), before);
        }
        // Either way, the line keeps its one code.
        const QList<QList<TraceCodes::Scanned>> kept = TraceCodes(*env->dm).workingCodesByLine();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().size(), 1);
    }

    // The codes are written last in a save: a failure there undoes the whole save and keeps the working note.
    void aFailedSaveKeepsLinesAndCodes()
    {
        WorkingNote(*env->dm).AddLine(Line(First, QStringLiteral("布洛芬片"), 1), QString());
        TraceCodes(*env->dm).add(WorkingLine(0), Code(National(1)));
        // Makes inserts into x_zsmb fail, which is the last step of a save.
        QVERIFY(env->refuseInserts(QStringLiteral("x_zsmb")));
        QVERIFY_THROWS_EXCEPTION(PelloraError, NoteArchive(*env->dm).Save(HeaderOf(First), -1, false, true));
        // Neither lines nor header are saved.
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxb")), QStringList{QStringLiteral("0")});
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djhzb")), QStringList{QStringLiteral("0")});
        // The working line and its code remain as they were.
        QCOMPARE(rows(QStringLiteral("select count(*) from x_zsmlsb")), QStringList{QStringLiteral("1")});
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxlsb")), QStringList{QStringLiteral("1")});
    }

    void linesAgainstTheirQuantity()
    {
        WorkingNote note(*env->dm);
        note.AddLine(Line(First, QStringLiteral("布洛芬片"), 2), QString());
        note.AddLine(Line(First, QStringLiteral("阿莫西林"), 3), QString());
        note.AddLine(Line(First, QStringLiteral("维生素C"), 1), QString());
        TraceCodes codes(*env->dm);
        codes.add(WorkingLine(0), Code(National(1)));
        codes.add(WorkingLine(0), Code(National(2)));
        codes.add(WorkingLine(1), Code(National(3, QStringLiteral("8999999"))));
        // Lists each mismatch as its 1-based row, spmc, and the units of its codes over sl.
        const auto described = [&](bool everyLine) {
            QStringList lines;
            for (const TraceCodes::Mismatch &line : codes.mismatches(everyLine))
                lines << QStringLiteral("%1 %2 %3/%4").arg(line.row).arg(line.spmc).arg(line.units).arg(line.sl);
            return lines;
        };
        // By default only lines that have codes are listed: the first line is 2/2, the second 1/3.
        // The third line has no code and is listed only when every line is asked for.
        QCOMPARE(described(false), QStringList{QStringLiteral("2 阿莫西林 1/3")});
        QCOMPARE(described(true), (QStringList{QStringLiteral("2 阿莫西林 1/3"), QStringLiteral("3 维生素C 0/1")}));
    }

    // Clearing notes by date keeps the movements of their codes with what their lines told: a shipped code stays
    // out, the code query, the batch query and the export still find it, and a note's codes follow its lines, never
    // its header's date.
    void clearingKeepsTheCodesMovements()
    {
        const QString x = National(1), z = National(2), y = National(3, QStringLiteral("8999999"));
        WorkingNote note(*env->dm);
        // First gets a line of 2024-05-01 with x and z and a line of 2024-05-02 with y, under a
        // header dated 2024-05-01.
        note.AddLine(Line(First, QStringLiteral("布洛芬片"), 2), QString());
        NoteLine later = Line(First, QStringLiteral("阿莫西林"), 1);
        later.drq = QDate(2024, 5, 2);
        note.AddLine(later, QString());
        TraceCodes codes(*env->dm);
        codes.add(WorkingLine(0), Code(x));
        codes.add(WorkingLine(0), Code(z));
        codes.add(WorkingLine(1), Code(y));
        NoteArchive(*env->dm).Save(HeaderOf(First), -1, false, true);
        // z comes back on 2024-05-09.
        saveNote(QStringLiteral("20240509000001"), {{QStringLiteral("布洛芬片"), {z}}}, Inbound);

        // Clears 2024-05-01 only, so First's second line and the inbound note stay.
        NoteArchive(*env->dm).ClearBetween(QDate(2024, 5, 1), QDate(2024, 5, 1), QStringLiteral("到期清理"), 1);
        // The line of 05-02 stays with its code; the lines of 05-01 leave theirs to the kept movements.
        QCOMPARE(rows(QStringLiteral("select djh, zsm from x_zsmb order by xh")),
                 (QStringList{QStringLiteral("%1|%2").arg(First, y), QStringLiteral("20240509000001|%1").arg(z)}));
        // x_zsmqcb keeps x and z with what their line told: note, date, type, customer, product,
        // xhgg, sccj, batch, expiry and dys.
        QCOMPARE(rows(QStringLiteral("select djh, drq, djlx, khmc, spmc, xhgg, sccj, ph, yxrq, zsm, dys from x_zsmqcb "
                                     "order by xh")),
                 (QStringList{QStringLiteral("%1|2024-05-01|出库单|人民医院|布洛芬片|0.1g|甲厂|B01|2026-12-31|%2|1").arg(First, x),
                              QStringLiteral("%1|2024-05-01|出库单|人民医院|布洛芬片|0.1g|甲厂|B01|2026-12-31|%2|1").arg(First, z)}));
        // First keeps only its line of 2024-05-02.
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxb where djh='%1'").arg(First)), QStringList{QStringLiteral("1")});

        // z's history still begins with First's outbound movement, read from the kept details.
        const QList<TraceCodes::Movement> moves = codes.movementsOf(z);
        QCOMPARE(moves.size(), 2);
        QCOMPARE(QStringList({moves[0].djh, moves[0].djlx, moves[0].khmc, moves[0].spmc, moves[0].xhgg, moves[0].ph,
                              moves[0].yxrq}),
                 QStringList({First, Outbound, QStringLiteral("人民医院"), QStringLiteral("布洛芬片"), QStringLiteral("0.1g"),
                              QStringLiteral("B01"), QStringLiteral("2026-12-31")}));
        QCOMPARE(moves[1].djlx, Inbound);
        // The three movements are x and z out with First, and z back in, all of the first product
        // and batch B01.
        QCOMPARE(codes.codesOfBatch(QStringLiteral("布洛芬片"), QStringLiteral("B01")).size(), 3);
        QCOMPARE(codes.codesBetween(QDate(2024, 5, 1), QDate(2024, 5, 1)).size(), 3);

        // X went out with the cleared note and stays out; Z came back and may go out again.
        note.Clear();
        note.AddLine(Line(Second, QStringLiteral("布洛芬片"), 2), QString());
        const QString heldBy = QStringLiteral("已随出库单 %1（客户：人民医院）").arg(First);
        // x went out with the cleared note and is still refused, naming First and its customer.
        QVERIFY2(codes.check(WorkingLine(0), Code(x)).refusal.contains(heldBy), qPrintable(codes.check(WorkingLine(0), Code(x)).refusal));
        QVERIFY(codes.check(WorkingLine(0), Code(z)).refusal.isEmpty());
        // Both codes are added, and the save must still refuse x.
        codes.add(WorkingLine(0), Code(x));
        codes.add(WorkingLine(0), Code(z));
        try {
            NoteArchive(*env->dm).Save(HeaderOf(Second), -1, false, true);
            QFAIL("saved a code that went out with a cleared note");
        } catch (const PelloraError &e) {
            QVERIFY2(e.message().contains(heldBy), qPrintable(e.message()));
        }
    }

    // A database of the version before the codes gets their tables when it is opened.
    void anEarlierDatabaseGetsTheTables()
    {
        // On the server the tables live in the public schema; the file database takes bare names.
        const QString schema = env->server ? QStringLiteral("public.") : QString();
        for (const char *table : {"x_zsmlsb", "x_zsmb", "x_zsmcpb"})
            QVERIFY(env->exec(QStringLiteral("drop table %1%2").arg(schema, QLatin1String(table))));
        QVERIFY(env->exec(env->server ? QStringLiteral("update public.pellora_schema set version=1")
                                      : QStringLiteral("pragma user_version = 1")));
        // Reopening must create the three tables again, or the save below fails.
        env->open();
        saveNote(First, {{QStringLiteral("布洛芬片"), {National(1)}}});
        QCOMPARE(rows(QStringLiteral("select count(*) from x_zsmb")), QStringList{QStringLiteral("1")});
    }
};

PELLORA_TEST_BOTH_DATABASES(TestTraceCodes)
#include "tst_tracecodes.moc"
