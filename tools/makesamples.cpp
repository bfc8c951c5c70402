// Writes the two sample sheets that ship beside the executable, "产品信息.xls" and "客户信息.xls", in the layout the
// product and customer panels export: the grid's titles in row 1, one record per row below.
// Usage: pellora-makesamples output-folder

#include "common/error.h"
#include "common/hzspell.h"
#include "sheet/xlswriter.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

// The fields hold the sheet's columns in order, without the pinyin column, which is derived from
// the name; only dj is written as a number.
struct Product
{
    const char *spmc, *xhgg, *dw, *jx;
    double dj;
    const char *sccj;
};

const Product Products[] = {
    {"阿莫西林胶囊", "0.25g*24粒", "盒", "胶囊剂", 12.5, "华康制药有限公司"},
    {"复方甘草片", "100片", "瓶", "片剂", 3.8, "东方药业股份有限公司"},
    {"维生素C片", "0.1g*100片", "瓶", "片剂", 2.5, "华康制药有限公司"},
    {"板蓝根颗粒", "10g*20袋", "盒", "颗粒剂", 9.8, "仁和堂制药厂"},
    {"葡萄糖注射液", "250ml:12.5g", "瓶", "注射剂", 3.2, "东方药业股份有限公司"},
};

struct Customer
{
    const char *khmc, *khdz;
};

const Customer Customers[] = {
    {"康宁大药房", "建设路18号"},
    {"仁济医院药剂科", "人民路206号"},
    {"百姓平价药店", "新华街3号"},
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: pellora-makesamples output-folder\n");
        return 1;
    }
    // The folder is only used to build file paths; the program does not create it.
    const QDir folder(args[1]);
    // A PelloraError raised while writing either sheet ends the run with status 1, so a failure on
    // the product sheet leaves the customer sheet unwritten.
    try {
        XlsWriter products;
        const QStringList productTitles = {QStringLiteral("药品名称"), QStringLiteral("拼音助记符"), QStringLiteral("规格"),
                                           QStringLiteral("单位"),     QStringLiteral("剂型"),       QStringLiteral("单价"),
                                           QStringLiteral("生产厂家")};
        // Cell rows are zero-based, so row 0 holds the titles, which makes them row 1 of the
        // sheet.
        for (int c = 0; c < productTitles.size(); ++c)
            products.setText(0, c, productTitles[c]);
        // Records start just below the titles, so the five products fill rows 1 to 5.
        int row = 1;
        for (const Product &p : Products) {
            const QString name = QString::fromUtf8(p.spmc);
            products.setText(row, 0, name);
            // The mnemonic column is computed from the name by PinyinInitials rather than stored
            // in the table.
            products.setText(row, 1, PinyinInitials(name));
            products.setText(row, 2, QString::fromUtf8(p.xhgg));
            products.setText(row, 3, QString::fromUtf8(p.dw));
            products.setText(row, 4, QString::fromUtf8(p.jx));
            // The price stays a numeric cell, for example 12.5, and is not written as text.
            products.setNumber(row, 5, p.dj);
            products.setText(row, 6, QString::fromUtf8(p.sccj));
            ++row;
        }
        products.save(folder.filePath(QStringLiteral("产品信息.xls")));

        XlsWriter customers;
        const QStringList customerTitles = {QStringLiteral("客户名称"), QStringLiteral("拼音助记符"),
                                            QStringLiteral("收货地址")};
        for (int c = 0; c < customerTitles.size(); ++c)
            customers.setText(0, c, customerTitles[c]);
        // The counter restarts for the second sheet, so the three customers fill rows 1 to 3.
        row = 1;
        for (const Customer &k : Customers) {
            const QString name = QString::fromUtf8(k.khmc);
            customers.setText(row, 0, name);
            customers.setText(row, 1, PinyinInitials(name));
            customers.setText(row, 2, QString::fromUtf8(k.khdz));
            ++row;
        }
        customers.save(folder.filePath(QStringLiteral("客户信息.xls")));
    } catch (const PelloraError &e) {
        std::fprintf(stderr, "pellora-makesamples: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
