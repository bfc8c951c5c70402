// Fills a copy of the delivered database with four years of a wholesaler's business, the same every time for
// the same seed: 20,000 customers, 100,000 products, 250,000 notes with about 1,000,000 saved lines, and, when asked,
// that many traceability codes on every saved line (10 gives about 10,000,000 codes).
// Usage: pellora-bigdb delivered.mdb output.mdb [seed [codes per line]]

#include "common/hzspell.h"
#include "common/namepairs.h"
#include "data/schemaupgrade.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

// splitmix64: a small generator whose sequence is fixed by the seed on every platform.
class Random
{
public:
    // The state starts at the seed and each next() advances it by one fixed step. Every row below
    // therefore depends on the exact order of draws: one extra or missing call changes everything
    // generated after it.
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // The remainder of one draw, in 0..n-1; n must be at least 1.
    int below(int n) { return int(next() % quint64(n)); }
    // Popular items come up far more often than the rest, as customers and products do.
    int skewed(int n)
    {
        // The top 53 bits of a draw give u in [0,1). Squaring pulls it toward 0, so half of all
        // draws (u below 0.5) land in the first quarter of the indexes. Example with n=100: u=0.5
        // gives 25, u=0.9 gives 81. Because u*u stays below 1, the index stays below n.
        const double u = double(next() >> 11) / double(1ULL << 53);
        return int(u * u * n) % n;
    }
    template<typename T>
    const T &pick(const std::vector<T> &items) { return items[std::size_t(below(int(items.size())))]; }

private:
    quint64 m_state;
};

// SkipEmptyParts means doubled or trailing spaces in a list add no empty word.
std::vector<QString> words(const char *list)
{
    std::vector<QString> out;
    for (const QString &w : QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(w);
    return out;
}

// What a product row was written with, kept so that every note line naming the product repeats
// exactly the same texts and price.
struct Product
{
    QString spmc, spzjh, xhgg, dw, jx, sccj, pzwj, ckdj;
    double dj;
};

struct Customer
{
    QString khmc, khzjh, khdh, khdz;
};

// Everything runs inside the one transaction begun in the constructor, with the journal and
// syncing off. main commits it at the end, and any failing call prints SQLite's message and exits
// with status 1 before that commit.
class Db
{
public:
    explicit Db(const QString &file)
    {
        if (sqlite3_open(file.toUtf8().constData(), &m_db) != SQLITE_OK)
            fail();
        exec("pragma journal_mode=off; pragma synchronous=off; begin");
    }
    ~Db() { sqlite3_close(m_db); }
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            fail();
        return s;
    }
    // Binds the values in order and runs the statement once.
    void run(sqlite3_stmt *s, const QVariantList &values)
    {
        // The binding follows the QVariant's type: Double as a real, Int or LongLong as an
        // integer, and anything else, such as a QString, as text. Parameters count from 1.
        // SQLITE_TRANSIENT makes SQLite copy the text, whose UTF-8 buffer is a temporary gone
        // after this statement.
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(s, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(s, i + 1, v.toLongLong());
            else
                sqlite3_bind_text(s, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        if (sqlite3_step(s) != SQLITE_DONE)
            fail();
        // Reset lets the same prepared statement run again. Old bindings would stay, but every
        // call binds all its values anew.
        sqlite3_reset(s);
    }
    // Lists the pairs of characters of the name of the row just inserted, as the program does.
    void runPairs(sqlite3_stmt *s, const QString &name)
    {
        // Read before the pair inserts, which would change the last rowid, so runPairs must come
        // right after the row's own insert.
        const qint64 iid = sqlite3_last_insert_rowid(m_db);
        for (const QString &pair : CharacterPairs(name))
            run(s, {pair, iid});
    }
    [[noreturn]] void fail()
    {
        std::fprintf(stderr, "pellora-bigdb: %s\n", sqlite3_errmsg(m_db));
        std::exit(1);
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: pellora-bigdb delivered.mdb output.mdb [seed [codes per line]]\n");
        return 1;
    }
    // With no seed argument a fixed default is used. Text that does not read as a number gives
    // seed 0 rather than an error.
    Random random(args.size() > 3 ? args[3].toULongLong() : 20240101);
    const int codesPerLine = args.size() > 4 ? args[4].toInt() : 0;
    // QFile::copy does not overwrite, so an old output is removed first.
    QFile::remove(args[2]);
    if (!QFile::copy(args[1], args[2])) {
        std::fprintf(stderr, "pellora-bigdb: cannot copy %s\n", qPrintable(args[1]));
        return 1;
    }
    // A copy keeps the source's permissions, so a read-only delivered file would give an output
    // SQLite cannot write.
    QFile::setPermissions(args[2], QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Db db(args[2]);

    const auto cities = words("北京 上海 广州 深圳 天津 重庆 成都 武汉 南京 杭州 西安 郑州 长沙 济南 青岛 沈阳 "
                              "哈尔滨 昆明 南宁 福州 厦门 合肥 南昌 太原 石家庄 兰州 贵阳 海口 银川 西宁");
    const auto names = words("康泰 仁和 同济 百草 华康 济民 益生 德仁 惠民 万春 福寿 长生 瑞康 安泰 博爱 "
                             "恒康 永安 春晖 众生 天和 民生 保和 泰康 金象 九州 国大 一心 老百姓 大参林 漱玉");
    const auto kinds = words("大药房 医药有限公司 诊所 卫生院 社区卫生服务站 药店 连锁药房 医院");
    const auto roads = words("人民路 解放路 中山路 建设路 和平路 胜利路 朝阳路 新华路 健康路 文化路");
    const auto drugs = words("阿莫西林 头孢克肟 布洛芬 对乙酰氨基酚 氨溴索 复方甘草 板蓝根 连花清瘟 维生素C "
                             "葡萄糖酸钙 氯雷他定 蒙脱石 奥美拉唑 硝苯地平 二甲双胍 阿司匹林 左氧氟沙星 甲硝唑 "
                             "罗红霉素 银黄 藿香正气 六味地黄 感冒灵 小柴胡 双黄连 清开灵 丹参 黄连上清 牛黄解毒 "
                             "肠炎宁");
    const auto forms = words("片 胶囊 颗粒 口服液 注射液 软膏 滴眼液 丸 糖浆 分散片");
    const auto jxs = words("片剂 胶囊剂 颗粒剂 口服溶液剂 注射剂 软膏剂 滴眼剂 丸剂 糖浆剂 片剂");
    const auto units = words("盒 瓶 支 袋 板 包 听 桶 件 箱 粒 片");
    const auto specs = words("0.25g*24粒 0.1g*12片 10ml*10支 100ml 5g*10袋 0.5g*20片 20mg*7片 250mg*10粒 "
                             "15g 2ml*5支 0.3g*36粒 6g*9袋");
    const auto makers = words("华北制药 哈药集团 石药集团 扬子江药业 修正药业 太极集团 白云山 同仁堂 云南白药 "
                              "九芝堂 华润三九 以岭药业 步长制药 康恩贝 天士力 恒瑞医药 齐鲁制药 科伦药业");
    const auto clerks = words("张伟 王芳 李娜 刘洋 陈静 杨帆 赵磊 黄敏");
    const auto warehouses = words("一号库 二号库 三号库");

    std::vector<QString> manufacturers;
    for (int i = 0; i < 2000; ++i)
        manufacturers.push_back(random.pick(cities) + random.pick(makers) + (i < 18 ? QString() : QString::number(i)));

    std::vector<Product> products;
    sqlite3_stmt *product = db.prepare("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj,pzwj,bz,cyzjh) "
                                       "values(?,?,?,?,?,?,?,?,?,'',?)");
    sqlite3_stmt *productPairs = db.prepare("insert into x_spszb(sz,iid) values(?,?)");
    sqlite3_stmt *ledger = db.prepare("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values(?,?,?,?,0,0)");
    sqlite3_stmt *batch = db.prepare("insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) values(?,?,?,?,?,?)");
    for (int i = 0; i < 100000; ++i) {
        Product p;
        // One form index serves both forms and jxs, whose entries are in the same order, so a
        // product's form word and its jx agree.
        const int form = random.below(int(forms.size()));
        p.spmc = random.pick(drugs) + forms[std::size_t(form)] + QString::number(i % 997);
        p.spzjh = PinyinInitials(p.spmc);
        p.xhgg = random.pick(specs);
        p.dw = random.pick(units);
        p.jx = jxs[std::size_t(form)];
        p.sccj = random.pick(manufacturers);
        // An 8-digit number from 20000000 up.
        p.pzwj = QStringLiteral("国药准字H%1").arg(20000000 + random.below(9999999));
        // The price is counted in cents, from 0.50 to 200.49 (50+19999 cents). ckdj is 1.2 times
        // it as text with two decimals, for example 10.00 gives "12.00".
        p.dj = double(50 + random.below(20000)) / 100;
        p.ckdj = QString::number(p.dj * 1.2, 'f', 2);
        // Values follow the column list: pyzjh takes PinyinInitials and cyzjh takes WordInitials.
        // The ledger row starts with zero quantity and amount, and each batch number "B"+i belongs
        // to one product.
        db.run(product, {p.spmc, p.xhgg, p.dw, p.dj, p.spzjh, p.jx, p.ckdj, p.sccj, p.pzwj, WordInitials(p.spmc)});
        db.runPairs(productPairs, p.spmc);
        db.run(ledger, {p.spmc, p.xhgg, p.dw, p.jx});
        db.run(batch, {p.spmc, p.xhgg, p.sccj, QStringLiteral("B%1").arg(i), p.pzwj, QStringLiteral("2027-06-30")});
        products.push_back(p);
    }

    std::vector<Customer> customers;
    sqlite3_stmt *customer = db.prepare("insert into x_khmcb(khmc,khdh,khdz,pyzjh,cyzjh) values(?,?,?,?,?)");
    sqlite3_stmt *customerPairs = db.prepare("insert into x_khszb(sz,iid) values(?,?)");
    for (int i = 0; i < 20000; ++i) {
        Customer c;
        const QString city = random.pick(cities);
        // The appended index keeps every customer name distinct.
        c.khmc = city + random.pick(names) + random.pick(kinds) + QString::number(i);
        c.khzjh = PinyinInitials(c.khmc);
        // "1" followed by a number from 3000000000 to 3999999998, giving 11 digits that begin with
        // 13.
        c.khdh = QStringLiteral("1%1").arg(3000000000LL + qint64(random.next() % 999999999ULL));
        c.khdz = city + QStringLiteral("市") + random.pick(roads) + QString::number(1 + random.below(999)) + QStringLiteral("号");
        db.run(customer, {c.khmc, c.khdh, c.khdz, c.khzjh, WordInitials(c.khmc)});
        db.runPairs(customerPairs, c.khmc);
        customers.push_back(c);
    }

    // 250,000 notes over 2021 to 2024, two to six lines each, about 1,000,000 lines.
    sqlite3_stmt *line = db.prepare(
        "insert into x_djmxb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,ylk,ywy,sccj,jx,ph,zl,"
        "yxrq,djlx,pzwj,js,ckdj,ckmc,zdjh,iid) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt *header = db.prepare(
        "insert into x_djhzb(djh,khmc,khzjh,khdh,khdz,drq,jsr,zsl,zje,ylk,ywy,djlx,zl,sgdh,dflxr,zjs,zpzs,djzs,psfs,"
        "dbfs) values(?,?,?,?,?,?,?,?,?,'','',?,'','','',0,?,'','','')");
    // The codes carry the product's prefix (8 and its index) and a serial counted up; the indexes are made after.
    db.exec("drop index x_zsmb_zsm; drop index x_zsmb_djh");
    sqlite3_stmt *code = db.prepare("insert into x_zsmb(djh,iid,drq,djlx,zsm,xs,dys,zx,cpm) "
                                    "values(?,?,?,?,?,'国家码',1,0,?)");
    qint64 codes = 0;
    const QDate start(2021, 1, 1);
    // 2021-01-01 to 2024-12-31 inclusive: daysTo gives 1460, plus one is 1461 days.
    const int days = int(start.daysTo(QDate(2024, 12, 31))) + 1;
    const int notes = 250000;
    qint64 iid = 0;
    int sequence = 0;
    QDate lastDay;
    for (int n = 0; n < notes; ++n) {
        // Notes are spread evenly, about 171 a day. The last note, n=249999, gives
        // 249999*1461/250000 = 1460, the last day.
        const QDate day = start.addDays(qint64(n) * days / notes);
        // Days only move forward, so the number restarts at 1 on each new day and every djh is
        // distinct, for example 20210101000001.
        sequence = day == lastDay ? sequence + 1 : 1;
        lastDay = day;
        const QString djh = day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(sequence, 6, 10, QLatin1Char('0'));
        const QString drq = day.toString(Qt::ISODate);
        const Customer &c = customers[std::size_t(random.skewed(int(customers.size())))];
        const QString clerk = random.pick(clerks);
        const QString type = random.below(100) < 95 ? QStringLiteral("出库单") : QStringLiteral("入库单");
        const int lines = 2 + random.below(5);
        double zsl = 0, zje = 0;
        for (int l = 0; l < lines; ++l) {
            const int index = random.skewed(int(products.size()));
            const Product &p = products[std::size_t(index)];
            const double sl = 1 + random.below(50);
            const double je = sl * p.dj;
            zsl += sl;
            zje += je;
            // The batch number is a date up to 299 days before the note, as yyMMdd, plus one
            // digit.
            const QString ph = day.addDays(-random.below(300)).toString(QStringLiteral("yyMMdd")) + QString::number(random.below(10));
            // iid is counted up before the line is written, so the code rows below carry the same
            // iid as their line. The final count equals the number of lines.
            db.run(line, {djh, c.khmc, c.khzjh, c.khdh, c.khdz, drq, clerk, p.spmc, p.spzjh, p.xhgg, p.dw, p.dj, sl, je,
                          QString(), QString(), p.sccj, p.jx, ph, QString(), day.addYears(3).toString(Qt::ISODate),
                          type, p.pzwj, 1.0, p.ckdj, random.pick(warehouses), djh + QStringLiteral("_1"), ++iid});
            // "8" and the product index padded to 6 digits, for example index 42 gives 8000042.
            // With the 13-digit serial from the one counter, every code has 20 characters and none
            // repeats.
            const QString prefix = QStringLiteral("8%1").arg(index, 6, 10, QLatin1Char('0'));
            for (int k = 0; k < codesPerLine; ++k)
                db.run(code, {djh, iid, drq, type, prefix + QStringLiteral("%1").arg(++codes, 13, 10, QLatin1Char('0')), prefix});
        }
        // zsl and zje are the line sums, and the line count goes into zpzs.
        db.run(header, {djh, c.khmc, c.khzjh, c.khdh, c.khdz, drq, clerk, zsl, zje, type, double(lines)});
    }
    for (sqlite3_stmt *s : {product, productPairs, ledger, batch, customer, customerPairs, line, header, code})
        sqlite3_finalize(s);
    // The two indexes dropped above, rebuilt once over all the code rows inside the same
    // transaction.
    db.exec("create index x_zsmb_zsm ON x_zsmb(zsm); create index x_zsmb_djh ON x_zsmb(djh)");
    // The stock of each batch, as the notes made it.
    db.exec(BatchStockRecount(QString()).toUtf8().constData());
    db.exec("commit");
    // iid has counted every line written, so it is the line total.
    std::printf("%lld lines in %d notes, %lld codes\n", iid, notes, codes);
    return 0;
}
