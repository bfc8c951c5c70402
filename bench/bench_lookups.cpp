// The entry page's lookups on a database of 100,000 products and 20,000 customers, each as the entry page runs it
// until the dialog's grid has painted, beside raw SQLite running the statement text and values that the search
// built: a product by the start of its code, by its code read word by word, by a part of its name of two and of
// three characters, a customer by a code and by a part of its name, and the product search as it stood before
// (names, codes and specifications by their start alone). Then the confirmation of a line on a copy of the file:
// a line of a known customer, product and manufacturer, and one that brings a new customer and product.
// Usage: bench_lookups big.mdb   (made by pellora-bigdb; see the README)

#include "benchtable.h"

#include "data/datamod.h"
#include "data/statements.h"
#include "document/docnumber.h"
#include "document/mastersearch.h"
#include "document/noteline.h"
#include "document/workingnote.h"
#include "print/fonts.h"
#include "widgets/dbgrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

NoteLine LineOf(const QString &number, const QString &customer, const QString &product)
{
    NoteLine line;
    line.djh = number;
    line.khmc = customer;
    line.drq = QDate::currentDate();
    line.spmc = product;
    line.xhgg = QStringLiteral("10g");
    line.dw = QStringLiteral("盒");
    line.jx = QStringLiteral("片剂");
    line.sccj = QStringLiteral("华北制药");
    line.ph = QStringLiteral("B1");
    line.dj = 2.5;
    line.sl = 3;
    line.je = line.dj * line.sl;
    line.djlx = QStringLiteral("出库单");
    return line;
}

} // namespace

int main(int argc, char **argv)
{
    bench::drawOffscreen();
    QApplication app(argc, argv);
    app.setFont(SongFont(9));
    bench::failOnMessageBoxes();
    const QString file = bench::databaseArgument(app.arguments(), "bench_lookups");

    {
        TDemoDM dm;
        DemoDM = &dm;
        dm.setDatabaseFile(file);
        dm.OpenConnection();
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        DbGrid products, customers;
        for (DbGrid *grid : {&products, &customers}) {
            grid->resize(900, 500);
            grid->show();
        }
        products.setQuery(&dm.qdcsp);
        customers.setQuery(&dm.qdckh);

        struct Lookup
        {
            const char *figure;
            Query &q;
            DbGrid &grid;
            std::function<void()> search;
        };
        const auto product = [&dm](const QString &typed) {
            return [&dm, typed] { SearchProducts(dm.qdcsp, typed); };
        };
        const auto customer = [&dm](const QString &typed) {
            return [&dm, typed] { SearchCustomers(dm.qdckh, typed); };
        };
        const QList<Lookup> lookups = {
            {"product by the start of its code \"amxljn\"", dm.qdcsp, products, product(QStringLiteral("amxljn"))},
            {"product by the start of its code \"amxljn\", as before (starts alone)", dm.qdcsp, products, [&dm] {
                 Prepare(dm.qdcsp, QStringLiteral("select * from x_spmcb where (x_spmcb.spmc like :spmc or "
                                                  "x_spmcb.pyzjh like :pyzjh or x_spmcb.xhgg like :xhgg) "));
                 for (const char *name : {"spmc", "pyzjh", "xhgg"})
                     dm.qdcsp.bindText(QLatin1String(name), QStringLiteral("amxljn%"));
                 dm.qdcsp.open();
             }},
            {"product by a whole code \"amxljn5\"", dm.qdcsp, products, product(QStringLiteral("amxljn5"))},
            {"product by part of its name \"西林\"", dm.qdcsp, products, product(QStringLiteral("西林"))},
            {"product by part of its name \"莫西林\"", dm.qdcsp, products, product(QStringLiteral("莫西林"))},
            {"product by part of its name \"正气\"", dm.qdcsp, products, product(QStringLiteral("正气"))},
            {"customer by its word code \"cqkt\"", dm.qdckh, customers, customer(QStringLiteral("cqkt"))},
            {"customer by the start of its code \"bjkt\"", dm.qdckh, customers, customer(QStringLiteral("bjkt"))},
            {"customer by part of its name \"康泰\"", dm.qdckh, customers, customer(QStringLiteral("康泰"))},
        };
        // The grids' first layout and paint are not a lookup's.
        lookups.first().search();
        products.viewport()->repaint();
        bench::header();
        for (const Lookup &l : lookups) {
            int rows = 0;
            const double ms = bench::medianMs(11, [&] {
                l.search();
                l.grid.viewport()->repaint();
                rows = l.q.recordCount();
            });
            qint64 rawRows = 0;
            const double rawMs = bench::medianMs(11, [&] { rawRows = bench::rawRead(raw, l.q); });
            if (rows != rawRows) {
                std::fprintf(stderr, "%s: %d rows, raw %lld\n", l.figure, rows, rawRows);
                return 1;
            }
            bench::row(QStringLiteral("%1 (%L2 rows), grid ready").arg(QString::fromUtf8(l.figure)).arg(rows), ms,
                       rawMs);
            l.q.close();
        }
        sqlite3_close(raw);
    }

    // Confirmations write: on a copy of the file.
    QTemporaryDir dir;
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("confirm.mdb"));
    if (!QFile::copy(file, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(file));
        return 1;
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TDemoDM dm;
    DemoDM = &dm;
    dm.setDatabaseFile(copy);
    dm.OpenConnection();
    WorkingNote working(dm);
    working.Clear();
    const QString number = NewDocumentNumber(dm);
    const QString knownCustomer = QStringLiteral("重庆医药长春分公司"), knownProduct = QStringLiteral("白术饮片");
    working.AddLine(LineOf(number, knownCustomer, knownProduct), QString());
    const double known =
        bench::medianMs(31, [&] { working.AddLine(LineOf(number, knownCustomer, knownProduct), QString()); });
    int fresh = 0;
    const double added = bench::medianMs(31, [&] {
        ++fresh;
        working.AddLine(LineOf(number, QStringLiteral("长沙行健大药房%1").arg(fresh),
                               QStringLiteral("重组人干扰素%1").arg(fresh)),
                        QString());
    });
    working.Clear();
    std::printf("\nConfirm a line of a known customer, product and manufacturer: %.2f ms\n", known);
    std::printf("Confirm a line bringing a new customer and a new product: %.2f ms\n", added);
    return 0;
}
