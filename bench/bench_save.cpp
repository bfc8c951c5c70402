// Saving a note of 50 lines with "保存整张单据" on the entry page, beside the same writes done raw through the SQLite
// C library in one transaction, on the same database file in the same process. Writes into the database given.
// Usage: bench_save big.mdb   (made by pellora-bigdb; see the README)

#include "benchtable.h"

#include "app/formmain.h"
#include "common/global.h"
#include "data/datamod.h"
#include "entry/entrypage.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

const int Rounds = 9;
const int Lines = 50;

void Exec(sqlite3 *db, const QString &sql, const bench::Params &params = {})
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    bench::bind(s, params);
    while (sqlite3_step(s) == SQLITE_ROW) {
    }
    sqlite3_finalize(s);
}

// The working table holds a keyed note of 50 lines under the given number, as line confirmation leaves it.
void KeyNote(sqlite3 *db, const QString &number)
{
    Exec(db, QStringLiteral("delete from x_djmxlsb"));
    Exec(db, QStringLiteral("insert into x_djmxlsb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,ylk,ywy,"
                            "sccj,jx,ph,zl,yxrq,djlx,pzwj,js,ckdj,ckmc,zdjh) "
                            "select :djh,khmc,khzjh,khdh,khdz,'2024-12-31',jsr,spmc,spzjh,xhgg,dw,dj,sl,je,ylk,ywy,"
                            "sccj,jx,ph,zl,yxrq,djlx,pzwj,js,ckdj,ckmc,'' from x_djmxb where djlx='出库单' "
                            "limit %1 offset 500000")
                 .arg(Lines),
         {{":djh", number}});
}

// The writes of a save: the earlier version's stock undone and its rows replaced, the lines and the header stored,
// the stock lowered, the working table emptied.
void RawSave(sqlite3 *db, const QString &number)
{
    const QString move = QStringLiteral("update x_jxcb set sl=sl+ :sl,je=je+ :je where spmc= :spmc and xhgg= :xhgg "
                                        "and dw= :dw and jx= :jx ");
    sqlite3_stmt *up = nullptr;
    sqlite3_prepare_v2(db, move.toUtf8().constData(), -1, &up, nullptr);
    auto moveStock = [&](double sign) {
        sqlite3_stmt *lines = nullptr;
        sqlite3_prepare_v2(db, "select sl,je,spmc,xhgg,dw,jx from x_djmxb where djh= ?", -1, &lines, nullptr);
        sqlite3_bind_text(lines, 1, number.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(lines) == SQLITE_ROW) {
            sqlite3_bind_double(up, 1, sign * sqlite3_column_double(lines, 0));
            sqlite3_bind_double(up, 2, sign * sqlite3_column_double(lines, 1));
            for (int c = 2; c < 6; ++c)
                sqlite3_bind_text(up, c + 1, reinterpret_cast<const char *>(sqlite3_column_text(lines, c)), -1,
                                  SQLITE_TRANSIENT);
            sqlite3_step(up);
            sqlite3_reset(up);
        }
        sqlite3_finalize(lines);
    };
    Exec(db, QStringLiteral("begin"));
    moveStock(1);
    Exec(db, QStringLiteral("delete from x_djmxb where djh= :djh "), {{":djh", number}});
    Exec(db, QStringLiteral("delete from x_djhzb where djh= :djh "), {{":djh", number}});
    Exec(db, QStringLiteral("insert into x_djmxb select * from x_djmxlsb "));
    moveStock(-1);
    Exec(db,
         QStringLiteral("insert into x_djhzb(djh,khmc,khzjh,khdh,khdz,drq,jsr,zsl,zje,ylk,ywy,djlx,zl,sgdh,dflxr,zjs,zpzs,"
                        "djzs,psfs,dbfs) select djh,khmc,khzjh,khdh,khdz,drq,jsr,sum(sl),sum(je),'','',djlx,'','','',1,"
                        "count(*),'1','','' from x_djmxlsb group by djh"));
    Exec(db, QStringLiteral("delete from x_djmxlsb"));
    Exec(db, QStringLiteral("commit"));
    sqlite3_finalize(up);
}

} // namespace

int main(int argc, char **argv)
{
    bench::drawOffscreen();
    QApplication app(argc, argv);
    const QString file = bench::databaseArgument(app.arguments(), "bench_save");
    QTemporaryDir dir;
    TGlobal global(dir.filePath(QStringLiteral("pellora.ini")));
    Global = &global;
    global.strdyf = QStringLiteral("N");
    TDemoDM dm;
    DemoDM = &dm;
    dm.setDatabaseFile(file);
    CurrentOperatorNo = QStringLiteral("001");
    CurrentOperatorName = QStringLiteral("张经理");
    TFormmain main;
    Formmain = &main;
    main.AfterLogin();
    EntryPage *entry = main.entry;

    sqlite3 *raw = nullptr;
    sqlite3_open(file.toUtf8().constData(), &raw);
    sqlite3_busy_timeout(raw, 5000);
    const QString pelloraNumber = QStringLiteral("20241231900001");
    const QString rawNumber = QStringLiteral("20241231900002");

    bench::header();
    std::vector<double> pellora, anchor;
    for (int round = 0; round < Rounds; ++round) {
        // Untimed: the note keyed, as the page shows it before the click.
        KeyNote(raw, pelloraNumber);
        entry->ReloadWorkingLines();
        entry->RefreshTotals();
        entry->ComboBox2->setEditText(CurrentOperatorName);
        entry->rrb7->setChecked(true);
        pellora.push_back(bench::medianMs(1, [&] { entry->BitBtn2Click(); }));

        KeyNote(raw, rawNumber);
        anchor.push_back(bench::medianMs(1, [&] { RawSave(raw, rawNumber); }));
    }
    std::sort(pellora.begin(), pellora.end());
    std::sort(anchor.begin(), anchor.end());
    bench::row(QStringLiteral("save of a %1-line note (\"保存整张单据\", the new note after it included)").arg(Lines),
               pellora[pellora.size() / 2], anchor[anchor.size() / 2]);
    sqlite3_close(raw);
    Formmain = nullptr;
    return 0;
}
