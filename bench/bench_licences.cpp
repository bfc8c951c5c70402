// The licence checks a line confirmation adds with "销售前审核资质" on, at 20,000 customers holding three licences
// each and 100,000 products each with its category: the confirmation of a line of a known customer and product
// with the checks, beside the same confirmation without them. Works on a copy of the database given, into which
// it writes the licences and categories.
// Usage: bench_licences big.mdb   (made by pellora-bigdb; see the README)

#include "benchtable.h"

#include "common/global.h"
#include "data/datamod.h"
#include "document/docnumber.h"
#include "document/licences.h"
#include "document/noteline.h"
#include "document/workingnote.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

const int Rounds = 31;

// A saved line's customer and product, on a date within every licence.
NoteLine KnownLine(sqlite3 *db, const QString &number)
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "select khmc,spmc,xhgg,dw,sccj,jx,dj from x_djmxb where djlx='出库单' limit 1 offset 400000",
                       -1, &s, nullptr);
    NoteLine line;
    if (sqlite3_step(s) == SQLITE_ROW) {
        const auto text = [s](int c) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c))); };
        line.khmc = text(0);
        line.spmc = text(1);
        line.xhgg = text(2);
        line.dw = text(3);
        line.sccj = text(4);
        line.jx = text(5);
        line.dj = sqlite3_column_double(s, 6);
    }
    sqlite3_finalize(s);
    line.djh = number;
    line.drq = QDate(2024, 12, 31);
    line.jsr = QStringLiteral("张经理");
    line.sl = 2;
    line.je = 2 * line.dj;
    line.djlx = QStringLiteral("出库单");
    return line;
}

qint64 CountOf(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    const qint64 n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString file = bench::databaseArgument(app.arguments(), "bench_licences");
    QTemporaryDir dir;
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("licences.mdb"));
    if (!QFile::copy(file, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(file));
        return 1;
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TGlobal global(dir.filePath(QStringLiteral("pellora.ini")));
    Global = &global;

    // Every customer holds a business licence, a drug trading licence with its scope and a purchase mandate; every
    // product has a category within that scope.
    sqlite3 *raw = nullptr;
    sqlite3_open(copy.toUtf8().constData(), &raw);
    bench::exec(raw, QStringLiteral("begin"));
    bench::exec(raw, QStringLiteral("insert into x_khzzb(khmc,zzlx,zzbh,yxq,jyfw) select khmc,'营业执照','YY'||iid,"
                                    "'2030-12-31','' from x_khmcb"));
    bench::exec(raw, QStringLiteral("insert into x_khzzb(khmc,zzlx,zzbh,yxq,jyfw) select khmc,'药品经营许可证','JY'||iid,"
                                    "'2030-12-31','化学药制剂、抗生素制剂、中成药、生物制品' from x_khmcb"));
    bench::exec(raw, QStringLiteral("insert into x_khzzb(khmc,zzlx,zzbh,yxq,jyfw) select khmc,'采购委托书','WT'||iid,"
                                    "'2030-12-31','' from x_khmcb"));
    bench::exec(raw, QStringLiteral("insert or ignore into x_spjylb(spmc,xhgg,sccj,dw,jylb) select spmc,xhgg,sccj,dw,"
                                    "case iid % 4 when 0 then '化学药制剂' when 1 then '抗生素制剂' when 2 then '中成药' "
                                    "else '生物制品' end from x_spmcb"));
    bench::exec(raw, QStringLiteral("commit"));
    const qint64 customers = CountOf(raw, "select count(*) from x_khmcb");
    const qint64 licences = CountOf(raw, "select count(*) from x_khzzb");
    const qint64 products = CountOf(raw, "select count(*) from x_spjylb");

    TDemoDM dm;
    DemoDM = &dm;
    dm.setDatabaseFile(copy);
    dm.OpenConnection();
    CurrentOperatorNo = QStringLiteral("001");
    CurrentOperatorName = QStringLiteral("张经理");
    WorkingNote working(dm);
    working.Clear();
    const NoteLine line = KnownLine(raw, NewDocumentNumber(dm));
    if (!LicenceCheck(dm).Check(line).refusal.isEmpty()) {
        std::fprintf(stderr, "the line is refused: %s\n", qPrintable(LicenceCheck(dm).Check(line).refusal));
        return 1;
    }
    working.AddLine(line, QString());

    // Alternately, so that both meet the machine alike.
    std::vector<double> without, with;
    for (int round = 0; round < Rounds; ++round) {
        without.push_back(bench::medianMs(1, [&] { working.AddLine(line, QString()); }));
        with.push_back(bench::medianMs(1, [&] {
            if (LicenceCheck(dm).Check(line).refusal.isEmpty())
                working.AddLine(line, QString());
        }));
    }
    working.Clear();
    std::sort(without.begin(), without.end());
    std::sort(with.begin(), with.end());
    const double off = without[without.size() / 2], on = with[with.size() / 2];
    std::printf("%lld customers, %lld licences, %lld products with a category\n", qlonglong(customers),
                qlonglong(licences), qlonglong(products));
    std::printf("| figure | median |\n|---|---|\n");
    std::printf("| confirm a line of a known customer and product, 销售前审核资质 off | %.2f ms |\n", off);
    std::printf("| the same with the licence checks (销售前审核资质 on) | %.2f ms |\n", on);
    std::printf("\nwith the checks / without: %.2f×\n", on / off);
    sqlite3_close(raw);
    return 0;
}
