/*
 * Stages a document's working lines for printing. NumberSubDocuments splits the lines of x_djmxlsb
 * into sheets by writing zdjh. FillPrintStaging empties tb_mxb and tb_khb and refills them, one
 * row per line and one header row per distinct zdjh. ReadPrintStaging reads both back through
 * dm.qkh and dm.qdd and groups the lines under their sheet's header, adding traceability codes and
 * the note's review. The calls need that order, because headers and lines are matched only through
 * zdjh. The steps reuse the datamodule's queries, preparing them again each time.
 */
#include "document/printstaging.h"

#include "common/capitals.h"
#include "common/convert.h"
#include "common/global.h"
#include "common/today.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"
#include "document/notereview.h"
#include "document/tracecodes.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Closing first makes the query read the table again instead of keeping its earlier rows; it ends
// on the first row.
void reopen(Query &query)
{
    query.close();
    query.open();
    query.first();
}

// The dataset is reopened so rows written since are included. Each row becomes a record keyed by
// lower-cased field names, every value as text, and the dataset is left on its first row.
QVector<ReportRecord> readAll(Query &dataset)
{
    dataset.close();
    dataset.open();
    const QStringList fields = dataset.fieldNames();
    QVector<ReportRecord> rows;
    rows.reserve(dataset.recordCount());
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        ReportRecord record;
        for (const QString &field : fields)
            record.insert(field.toLower(), dataset.text(field));
        rows.append(std::move(record));
    }
    dataset.first();
    return rows;
}

// A stored date as YYYY-MM-DD; no date stays empty.
QString dateText(const QString &stored)
{
    // Blank or whitespace-only text gives an empty string instead of a converted date.
    return stored.trimmed().isEmpty() ? QString() : DateToStr(StrToDate(stored));
}

QString timeNow()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

QString printTime()
{
    // Today's date as DateToStr writes it, a space, then the time as hh:mm:ss.
    return DateToStr(CurrentDay()) + QLatin1Char(' ') + timeNow();
}

// Sheet order: the number after the last "_" counts, so that sheet 10 follows sheet 9.
bool sheetBefore(const QString &a, const QString &b)
{
    const qsizetype ua = a.lastIndexOf(QLatin1Char('_'));
    const qsizetype ub = b.lastIndexOf(QLatin1Char('_'));
    const QString prefixA = a.left(ua), prefixB = b.left(ub);
    if (prefixA != prefixB)
        return prefixA < prefixB;
    // Example: "N_10" and "N_9" share the prefix "N" and compare as 10 and 9, so "N_9" comes
    // first, where text order would put "N_10" first. Different prefixes are ordered as plain
    // text.
    return a.mid(ua + 1).toLongLong() < b.mid(ub + 1).toLongLong();
}

void stageLines(TDemoDM &dm, Query &lines)
{
    // One tb_mxb row per working line, in the order lines holds them. ReadPrintStaging pairs the
    // staged lines with their codes by position, so this order matters.
    for (lines.first(); !lines.eof(); lines.next()) {
        Query &in = Prepare(dm.qin, {QStringLiteral("insert into tb_mxb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,"
                                                    "dw,dj,sl,je,jedx,ylk,ywy,sccj,jx,ph,zl,yxrq,pzwj,ckdj,zdjh,ckmc) "),
                                     QStringLiteral(" values(:djh,:khmc,:khzjh,:khdh,:khdz,:drq,:jsr,:spmc,:spzjh,:xhgg,"
                                                    ":dw,:dj,:sl,:je,:jedx,:ylk,:ywy,:sccj,:jx,:ph,:zl,:yxrq,:pzwj,:ckdj,"
                                                    ":zdjh,:ckmc)")});
        in.bindText(QStringLiteral("djh"), lines.text(QStringLiteral("djh")));
        in.bindText(QStringLiteral("khmc"), lines.text(QStringLiteral("khmc")));
        // khzjh is always staged empty.
        in.bindText(QStringLiteral("khzjh"), QString());
        in.bindText(QStringLiteral("khdh"), lines.text(QStringLiteral("khdh")));
        in.bindText(QStringLiteral("khdz"), lines.text(QStringLiteral("khdz")));
        // The stored date gets the current time of day appended, so the lines of one run carry
        // nearly the same time.
        in.bindText(QStringLiteral("drq"),
                    dateText(lines.text(QStringLiteral("drq"))) + QLatin1Char(' ') + timeNow());
        in.bindText(QStringLiteral("jsr"), lines.text(QStringLiteral("jsr")));
        in.bindText(QStringLiteral("spmc"), lines.text(QStringLiteral("spmc")));
        in.bindText(QStringLiteral("spzjh"), lines.text(QStringLiteral("spzjh")));
        in.bindText(QStringLiteral("xhgg"), lines.text(QStringLiteral("xhgg")));
        in.bindText(QStringLiteral("dw"), lines.text(QStringLiteral("dw")));
        in.bindText(QStringLiteral("dj"), FormatMoney(lines.number(QStringLiteral("dj"))));
        in.bindText(QStringLiteral("sl"), FloatToStr(lines.number(QStringLiteral("sl"))));
        const double je = lines.number(QStringLiteral("je"));
        in.bindText(QStringLiteral("je"), FormatMoney(je));
        // The capitals are made from je's text form, the same amount that is formatted as money
        // just above.
        in.bindText(QStringLiteral("jedx"), AmountInCapitals(FloatToStr(je)));
        in.bindText(QStringLiteral("ylk"), lines.text(QStringLiteral("ylk")));
        in.bindText(QStringLiteral("ywy"), lines.text(QStringLiteral("ywy")));
        in.bindText(QStringLiteral("sccj"), lines.text(QStringLiteral("sccj")));
        in.bindText(QStringLiteral("jx"), lines.text(QStringLiteral("jx")));
        in.bindText(QStringLiteral("ph"), lines.text(QStringLiteral("ph")));
        in.bindText(QStringLiteral("zl"), lines.text(QStringLiteral("zl")));
        in.bindText(QStringLiteral("yxrq"), lines.text(QStringLiteral("yxrq")));
        in.bindText(QStringLiteral("pzwj"), lines.text(QStringLiteral("pzwj")));
        in.bindText(QStringLiteral("ckdj"), lines.text(QStringLiteral("ckdj")));
        in.bindText(QStringLiteral("zdjh"), lines.text(QStringLiteral("zdjh")));
        in.bindText(QStringLiteral("ckmc"), lines.text(QStringLiteral("ckmc")));
        in.send();
    }
}

// One header row per sheet; first is the working table on its first line.
// returned: the note is a customer's return, an inbound note all the same, whose title says what it is.
void stageHeaders(TDemoDM &dm, const TGlobal &settings, const Query &first, const PrintHeaderFields &form,
                  bool returned)
{
    // The sheets are the distinct zdjh values that NumberSubDocuments wrote.
    Query &z = Prepare(dm.qz, QStringLiteral("select distinct zdjh from x_djmxlsb order by zdjh "));
    z.open();
    QStringList sheets;
    for (z.first(); !z.eof(); z.next())
        sheets << z.text(QStringLiteral("zdjh"));
    // SQL orders zdjh as text; the stable sort with sheetBefore reorders the sheets by the number
    // after the last "_".
    std::stable_sort(sheets.begin(), sheets.end(), sheetBefore);

    QString title = settings.str_gsmc;
    // Only an inbound note gets a suffix on the company name; an outbound title is the company
    // name alone.
    if (form.inbound)
        title += returned ? QStringLiteral("退货清单") : QStringLiteral("入库清单");
    // The templates choose the printed title by the document type.
    const QString documentType = form.inbound ? QStringLiteral("入库单") : QStringLiteral("出库单");
    // Converted once, since every header row carries the same total.
    const QString totalInCapitals = AmountInCapitals(form.totalAmount);

    for (const QString &zdjh : sheets) {
        Query &in = Prepare(dm.qin, {QStringLiteral("insert into tb_khb(khmc,khdh,khdz,gsmc,jsr,drq,djh,gsdh,gsdz,ylk,ywy,"
                                                    "jedx,zl,sgdh,dflxr,zjs,zpzs,zje,psfs,dbfs,djzs,dysj,zdjh,zsl,djlx) "),
                                     QStringLiteral(" values(:khmc,:khdh,:khdz,:gsmc,:jsr,:drq,:djh,:gsdh,:gsdz,:ylk,:ywy,"
                                                    ":jedx,:zl,:sgdh,:dflxr,:zjs,:zpzs,:zje,:psfs,:dbfs,:djzs,:dysj,"
                                                    ":zdjh,:zsl,:djlx )")});
        // Every value except zdjh comes from the first working line, the form or the settings, so
        // it repeats on each sheet.
        in.bindText(QStringLiteral("khmc"), first.text(QStringLiteral("khmc")));
        in.bindText(QStringLiteral("khdh"), first.text(QStringLiteral("khdh")));
        in.bindText(QStringLiteral("khdz"), first.text(QStringLiteral("khdz")));
        in.bindText(QStringLiteral("gsmc"), title);
        in.bindText(QStringLiteral("jsr"), first.text(QStringLiteral("jsr")));
        in.bindText(QStringLiteral("drq"), dateText(first.text(QStringLiteral("drq"))));
        in.bindText(QStringLiteral("djh"), first.text(QStringLiteral("djh")));
        in.bindText(QStringLiteral("gsdh"), settings.str_gsdh);
        in.bindText(QStringLiteral("gsdz"), settings.str_gsdz);
        in.bindText(QStringLiteral("ylk"), form.ylk);
        in.bindText(QStringLiteral("ywy"), form.ywy);
        in.bindText(QStringLiteral("jedx"), totalInCapitals);
        in.bindText(QStringLiteral("zl"), first.text(QStringLiteral("zl")));
        in.bindText(QStringLiteral("sgdh"), form.sgdh);
        in.bindText(QStringLiteral("dflxr"), form.dflxr);
        in.bindText(QStringLiteral("zjs"), form.zjs);
        in.bindText(QStringLiteral("zpzs"), form.zpzs);
        in.bindText(QStringLiteral("zje"), FormatMoney(StrToFloat(form.totalAmount)));
        in.bindText(QStringLiteral("psfs"), form.psfs);
        in.bindText(QStringLiteral("dbfs"), form.dbfs);
        in.bindText(QStringLiteral("djzs"), form.zjs);
        in.bindText(QStringLiteral("dysj"), printTime());
        in.bindText(QStringLiteral("zdjh"), zdjh);
        in.bindText(QStringLiteral("zsl"), form.totalQuantity);
        in.bindText(QStringLiteral("djlx"), documentType);
        in.send();
    }
}

} // namespace

bool NumberSubDocuments(TDemoDM &dm, const TGlobal &settings)
{
    Query &lines = dm.qsplsb;
    // With no rows nothing is cleared or numbered.
    if (!lines.hasRows())
        return false;
    try {
        InTransaction(dm.democnn, [&] {
            // Every zdjh is blanked first, so lines numbered by an earlier run start over.
            Query &up = Prepare(dm.qup, QStringLiteral("update x_djmxlsb set zdjh= :zdjh "));
            up.bindText(QStringLiteral("zdjh"), QString());
            up.send();

            // Reopened after the clearing, so the loop sees the blank zdjh just written.
            reopen(lines);
            int count = 0;
            int sheet = 1;
            for (; !lines.eof(); lines.next()) {
                if (!lines.text(QStringLiteral("zdjh")).isEmpty())
                    continue;
                ++count;
                // up is prepared again with an iid filter for each line, replacing the unfiltered
                // update used above.
                Prepare(up, QStringLiteral("update x_djmxlsb set zdjh= :zdjh where iid= :iid "));
                up.bindText(QStringLiteral("zdjh"),
                            lines.text(QStringLiteral("djh")) + QLatin1Char('_') + QString::number(sheet));
                up.bindInteger(QStringLiteral("iid"), lines.integer(QStringLiteral("iid")));
                up.send();
                if (count >= StrToInt(settings.strdyhs)) {
                    count = 0;
                    ++sheet;
                }
            }
        });
    } catch (...) {
        // The grid shows what the table holds after the rollback.
        reopen(lines);
        throw;
    }
    // The caller gets the grid reopened on the numbered rows, with the first row current.
    reopen(lines);
    return true;
}

void FillHeaderDefaults(const TDemoDM &dm, PrintHeaderFields &form)
{
    if (form.zjs.isEmpty())
        form.zjs = QStringLiteral("1");
    if (form.zpzs.isEmpty()) {
        const Query &lines = dm.qsplsb;
        // Example: an open qsplsb with 7 rows gives "7".
        form.zpzs = lines.isActive() ? QString::number(lines.recordCount()) : QStringLiteral("1");
    }
}

void FillPrintStaging(TDemoDM &dm, const TGlobal &settings, const PrintHeaderFields &form)
{
    Query &lines = dm.qcx;
    InTransaction(dm.democnn, [&] {
        // Both staging tables are emptied first, so rows from an earlier print are not mixed with
        // this one.
        Prepare(dm.qdel, QStringLiteral("delete from tb_khb ")).send();
        Prepare(dm.qdel, QStringLiteral("delete from tb_mxb ")).send();

        // Only an inbound note can be treated as a return, and then only when TraceCodes'
        // workingCustomerWasShipped is true.
        const bool returned = form.inbound && TraceCodes(dm).workingCustomerWasShipped();
        Reopen(lines, QStringLiteral("select * from x_djmxlsb order by iid "));
        stageLines(dm, lines);

        // stageLines leaves lines past its last row, so it is moved back to the first row, whose
        // values fill every header.
        lines.first();
        stageHeaders(dm, settings, lines, form, returned);
    });
    // Closing the report datasets makes their next open read the fresh staging rows.
    dm.qz.close();
    lines.close();
    dm.qkh.close();
    dm.qdd.close();
}

ReportData ReadPrintStaging(TDemoDM &dm)
{
    const QVector<ReportRecord> headers = readAll(dm.qkh);
    QVector<ReportRecord> lines = readAll(dm.qdd);
    // The lines are staged from the working lines in their order; each gets the number of its traceability codes,
    // and its codes (qzsm) with the batch and expiry each carries, or the line's where it carries none.
    const QList<QList<TraceCodes::Scanned>> scanned = TraceCodes(dm).workingCodesByLine();
    // Codes are attached only when there is exactly one code list per staged line; otherwise no
    // line gets zsms and every code list stays empty.
    const bool withCodes = scanned.size() == lines.size();
    // Sized to the lines in every case, so codes[i] exists for the grouping below even when no
    // codes are attached.
    QVector<QVector<ReportRecord>> codes(lines.size());
    for (int i = 0; withCodes && i < lines.size(); ++i) {
        lines[i].insert(QStringLiteral("zsms"), QString::number(scanned[i].size()));
        for (int c = 0; c < scanned[i].size(); ++c) {
            const TraceCodes::Scanned &code = scanned[i][c];
            codes[i].append({{QStringLiteral("xh"), QString::number(c + 1)},
                             {QStringLiteral("zsm"), code.zsm},
                             {QStringLiteral("xs"), code.caseCode ? code.xs + QStringLiteral(" 整箱") : code.xs},
                             {QStringLiteral("dys"), FloatToStr(code.dys)},
                             {QStringLiteral("ph"), code.ph.isEmpty() ? lines[i].value(QStringLiteral("ph")) : code.ph},
                             {QStringLiteral("yxrq"), code.yxrq.isEmpty() ? lines[i].value(QStringLiteral("yxrq")) : code.yxrq}});
        }
    }

    struct SheetRows
    {
        QVector<ReportRecord> lines;
        QVector<QVector<ReportRecord>> codes;
    };
    QHash<QString, SheetRows> bySheet;
    for (int i = 0; i < lines.size(); ++i) {
        // Lines are grouped by zdjh in their staged order, and each line's codes are kept at the
        // same position in the sheet.
        SheetRows &sheet = bySheet[lines[i].value(QStringLiteral("zdjh"))];
        sheet.lines.append(lines[i]);
        sheet.codes.append(codes[i]);
    }

    // Every sheet names the note's review: reviewer, time and the goods' condition, empty before the review.
    const QString number = headers.isEmpty() ? QString() : headers.first().value(QStringLiteral("djh"));
    // The review is looked up once, by the first header's djh. No header or no review gives an
    // empty Review, so the fields below become empty strings.
    const NoteReview::Review review = number.isEmpty() ? NoteReview::Review() : NoteReview(dm).Of(number).value_or(NoteReview::Review());

    ReportData data;
    data.sheets.reserve(headers.size());
    // header is a copy, so the review fields are added only to the returned record.
    for (ReportRecord header : headers) {
        header.insert(QStringLiteral("fhr"), review.reviewer);
        header.insert(QStringLiteral("fhsj"), review.time);
        header.insert(QStringLiteral("zlzk"), review.quality);
        // A header whose zdjh has no staged lines gets empty line and code lists.
        const SheetRows rows = bySheet.value(header.value(QStringLiteral("zdjh")));
        data.sheets.append({header, rows.lines, rows.codes});
    }
    return data;
}
