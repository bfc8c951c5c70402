#pragma once

// A document of a pharmaceutical wholesaler in the working table, as the entry page leaves it before printing.

#include "dataenv.h"

#include "common/convert.h"
#include "document/printstaging.h"

#include <QSqlQuery>

namespace NoteLines {

inline const QString Number = QStringLiteral("20240501000003");
inline const QString Customer = QStringLiteral("仁和大药房连锁有限公司");

// Adds count lines: the first one 1 × 12.50, line i after it i × 10.00; the first line's customer is Customer,
// the second line names another one.
inline void add(DataEnv &env, int count, int firstIndex = 1)
{
    static const char *const drugs[][4] = {
        {"阿莫西林胶囊", "0.25g*24粒", "华北制药股份有限公司", "国药准字H13023964"},
        {"头孢克肟分散片", "0.1g*6片", "石药集团欧意药业有限公司", "国药准字H20030736"},
        {"布洛芬缓释胶囊", "0.3g*20粒", "中美天津史克制药有限公司", "国药准字H10900089"},
        {"复方甘草片", "100片", "北京双鹤药业股份有限公司", "国药准字H11021249"},
        {"板蓝根颗粒", "10g*20袋", "广州白云山和记黄埔中药有限公司", "国药准字Z44021890"},
        {"蒙脱石散", "3g*10袋", "博福-益普生(天津)制药有限公司", "国药准字H20000690"},
    };
    QSqlQuery q(env.dm->democnn.database());
    q.prepare(QStringLiteral(
        "insert into x_djmxlsb(djh,khmc,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,ylk,ywy,sccj,jx,ph,zl,yxrq,"
        "djlx,pzwj,js,ckdj,ckmc) values(:djh,:khmc,:khdh,:khdz,:drq,:jsr,:spmc,'',:xhgg,'盒',:dj,:sl,:je,'一号库',"
        "'李四',:sccj,'片剂',:ph,'合格','2026-03-31','出库单',:pzwj,0,'',:ckmc)"));
    for (int i = firstIndex; i < firstIndex + count; ++i) {
        const auto &drug = drugs[(i - 1) % 6];
        const double price = i == 1 ? 12.5 : 10;
        q.bindValue(QStringLiteral(":djh"), Number);
        q.bindValue(QStringLiteral(":khmc"), i == 2 ? QStringLiteral("另一家诊所") : Customer);
        q.bindValue(QStringLiteral(":khdh"), QStringLiteral("0571-88886666"));
        q.bindValue(QStringLiteral(":khdz"), QStringLiteral("杭州市西湖区文三路100号"));
        q.bindValue(QStringLiteral(":drq"), QStringLiteral("2024-05-01"));
        q.bindValue(QStringLiteral(":jsr"), QStringLiteral("张三"));
        q.bindValue(QStringLiteral(":spmc"), QString::fromUtf8(drug[0]));
        q.bindValue(QStringLiteral(":xhgg"), QString::fromUtf8(drug[1]));
        q.bindValue(QStringLiteral(":dj"), price);
        q.bindValue(QStringLiteral(":sl"), double(i));
        q.bindValue(QStringLiteral(":je"), price * i);
        q.bindValue(QStringLiteral(":sccj"), QString::fromUtf8(drug[2]));
        q.bindValue(QStringLiteral(":ph"), QStringLiteral("B2403%1").arg(i, 2, 10, QLatin1Char('0')));
        q.bindValue(QStringLiteral(":pzwj"), QString::fromUtf8(drug[3]));
        q.bindValue(QStringLiteral(":ckmc"), QStringLiteral("一号库"));
        if (!q.exec())
            qFatal("cannot add a working line");
    }
}

// The working lines as the entry grid holds them.
inline void openLines()
{
    DemoDM->qsplsb.close();
    DemoDM->qsplsb.clear();
    DemoDM->qsplsb.add(QStringLiteral("select * from x_djmxlsb order by iid "));
    DemoDM->qsplsb.open();
}

// The entry form's header fields with the status bar's totals of the working lines.
inline PrintHeaderFields form(const DataEnv &env)
{
    PrintHeaderFields f;
    f.dflxr = QStringLiteral("王经理");
    f.sgdh = QStringLiteral("SG-0501");
    f.psfs = QStringLiteral("送货上门");
    f.dbfs = QStringLiteral("纸箱");
    f.ywy = QStringLiteral("李四");
    f.ylk = QStringLiteral("一号库");
    f.totalQuantity = FloatToStr(env.column(QStringLiteral("select sum(sl) from x_djmxlsb")).value(0).toDouble());
    f.totalAmount = FloatToStr(env.column(QStringLiteral("select sum(je) from x_djmxlsb")).value(0).toDouble());
    FillHeaderDefaults(*DemoDM, f);
    return f;
}

// Numbers and stages the working lines the way the preview does.
inline void stage(DataEnv &env, const QString &linesPerSheet)
{
    Global->strdyhs = linesPerSheet;
    openLines();
    NumberSubDocuments(*DemoDM, *Global);
    FillPrintStaging(*DemoDM, *Global, form(env));
}

} // namespace NoteLines
