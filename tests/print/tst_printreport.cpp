/*
 * Tests report printing, from staged note lines to paper. Each test opens a TestEnv, adds note
 * lines through NoteLines and stages them. ReadPrintStaging turns the staging tables into
 * ReportData, and a ReportRenderer lays that out with a template from the source tree's report
 * folder. Output reaches a PDF either through ExportReportPdf or through PrintReport and
 * PreviewReport, whose printer SetPrintInterceptor redirects to a file; cleanup clears the
 * interceptor after every test. The PDF is read back with pdftotext and pdfinfo, and PrintedText
 * records what the renderer painted so the two can be compared.
 */
#include "../support/notelines.h"
#include "../support/testenv.h"

#include "common/error.h"
#include "document/printstaging.h"
#include "document/tracecodes.h"
#include "print/reportfields.h"
#include "print/reportpdf.h"
#include "print/reportrenderer.h"
#include "print/templatexml.h"
#include "widgets/reportdesignerdialog.h"
#include "widgets/reportpreviewdialog.h"
#include "widgets/reportrunner.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

QString shippedTemplate(const QString &name)
{
    // The template as it stands in the source tree, not the copy beside the test binary that
    // TemplateFileFor points to.
    return QStringLiteral(PELLORA_SOURCE_DIR "/report/") + name;
}

// The PDF's pages as pdftotext reads them: laid out as on paper, or (raw) in the order they were painted.
QStringList pdfPages(const QString &file, bool raw = false)
{
    QProcess p;
    // An output name of "-" makes pdftotext write to stdout. -layout places text as it sits on
    // paper, while -raw keeps the order of the content stream.
    p.start(QStringLiteral("pdftotext"), {raw ? QStringLiteral("-raw") : QStringLiteral("-layout"), file,
                                          QStringLiteral("-")});
    // A failure or a run of more than 60 seconds gives an empty list, so the page-count checks
    // fail instead of the test hanging.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // Pages are separated by form feeds and the text ends with one, leaving an empty last piece
    // that is dropped: three pages give four pieces and three are kept.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The paper of the PDF's first page in whole millimetres, as pdfinfo reads it ("210 x 99").
QString pdfPaper(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(60000);
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    const auto m = size.match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch())
        return {};
    // Points become millimetres rounded to the nearest half. For example, 420.94 pt is 148.498 mm,
    // doubled and rounded to 297, then halved to 148.5, so A4 in halves reads "210 x 148.5".
    const auto mm = [](const QString &points) { return qRound(points.toDouble() * 25.4 / 72 * 2) / 2.0; };
    return QStringLiteral("%1 x %2").arg(mm(m.captured(1))).arg(mm(m.captured(2)));
}

// Whether a page read back holds the text, regardless of the blanks that the layout puts between characters.
bool has(const QString &page, const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Blanks are removed on both sides, since -layout spreads ideographs apart with spaces and a
    // wrapped cell breaks a phrase over lines.
    return QString(page).remove(blanks).contains(QString(text).remove(blanks));
}

// The words of a PDF's first page with their boxes in points, as pdftotext reads them.
QList<QPair<QString, QRectF>> pdfWords(const QString &file)
{
    QProcess p;
    // -bbox writes an HTML page with one word element per word; -l 1 stops after the first page.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), file,
                                          QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<QPair<QString, QRectF>> words;
    for (auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                      QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// A page device that keeps the text the painter hands to it, in painting order: what a page prints.
class PrintedText : public QPaintDevice
{
public:
    // The renderer lays out against this paper at Dpi pixels per inch, as on a printer: 210 mm
    // wide reports 210 / 25.4 * 600, rounded to 4961 pixels.
    explicit PrintedText(const QSizeF &paperMm) : m_paperMm(paperMm) {}

    // The engine is mutable because paintEngine() is const while QPainter writes through the
    // engine it gets.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QString text() const { return m_engine.text; }

protected:
    // The pixel sizes follow the paper and Dpi, and the device pixel ratio is 1, so nothing scales
    // the renderer's layout.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return qRound(m_paperMm.width() / 25.4 * Dpi);
        case PdmHeight:
            return qRound(m_paperMm.height() / 25.4 * Dpi);
        case PdmWidthMM:
            return qRound(m_paperMm.width());
        case PdmHeightMM:
            return qRound(m_paperMm.height());
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return Dpi;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    static constexpr int Dpi = 600;

    // An engine that draws nothing and keeps only text items. begin always succeeds, and pixmaps,
    // polygons and state changes are accepted and dropped.
    struct Engine : QPaintEngine
    {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        // Text items are appended with no separator, so a page's text is one string in painting
        // order.
        void drawTextItem(const QPointF &, const QTextItem &item) override { text += item.text(); }
        Type type() const override { return User; }
        QString text;
    };

    QSizeF m_paperMm;
    mutable Engine m_engine;
};

// The text painted on each page of a report.
QStringList printedPages(const ReportRenderer &renderer)
{
    QStringList pages;
    for (int page = 0; page < renderer.pageCount(); ++page) {
        // Each page gets a fresh device, so each page's text stands alone; its size is the
        // renderer's full paper in millimetres.
        PrintedText device(renderer.pageLayout().fullRect(QPageLayout::Millimeter).size());
        QPainter painter(&device);
        renderer.paintPage(painter, page);
        // Ending the painter closes the page before its text is taken.
        painter.end();
        pages << device.text();
    }
    return pages;
}

QString withoutBlanks(QString text)
{
    // The same blank removal as in has(), used to compare two whole texts.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.remove(blanks);
}

// The three delivered note templates, one row each.
void DeliveredTemplates()
{
    // Shared by the _data functions of the tests that run over the three delivered templates.
    QTest::addColumn<QString>("templateName");
    QTest::newRow("A4 in thirds") << "sdgr4.rmf";
    QTest::newRow("A4 in halves") << "sdgr.rmf";
    QTest::newRow("whole A4") << "sdgr1.rmf";
}

// Three working lines, the second with the scanned codes (national codes of the serials 1 to count first).
void LinesWithCodes(TestEnv &env, int count, const QStringList &first = {})
{
    // Row 1 of the opened lines is the second line, the only one that gets codes.
    NoteLines::add(env, 3);
    NoteLines::openLines();
    DemoDM->qsplsb.setRow(1);
    const TraceCodes::Line line = TraceCodes::LineOf(DemoDM->qsplsb);
    QStringList scanned = first;
    for (int serial = 1; serial <= count; ++serial)
        scanned << QStringLiteral("8123456%1").arg(serial, 13, 10, QLatin1Char('0'));
    for (const QString &code : std::as_const(scanned))
        TraceCodes(*DemoDM).add(line, *ReadTraceCode(code).code);
}
} // namespace

class TestPrintReport : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test, passed or failed, so a redirect set by one test never reaches the
    // next.
    void cleanup() { SetPrintInterceptor({}); }

    void fieldsExpand_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("inDetail");
        QTest::addColumn<QString>("result");
        QTest::newRow("header field") << "客户：[qkhdb_s.khmc]" << false << "客户：仁和";
        QTest::newRow("case ignored") << "[QKHDB_S.KHMC]" << false << "仁和";
        QTest::newRow("line field") << "[qdddb_s.je]元" << true << "12.50元";
        QTest::newRow("empty column prints empty") << "<[qkhdb_s.khdh]>" << false << "<>";
        QTest::newRow("pages and line") << "第 [page] 页 共 [pages] 页 [line]" << true << "第 2 页 共 3 页 7";
        QTest::newRow("line outside detail") << "[qdddb_s.je][line]" << false << "[qdddb_s.je][line]";
        QTest::newRow("misspelt column") << "[qkhdb_s.kmc]" << false << "[qkhdb_s.kmc]";
        QTest::newRow("unknown dataset") << "[x.khmc] [note]" << false << "[x.khmc] [note]";
    }

    void fieldsExpand()
    {
        QFETCH(QString, expression);
        QFETCH(bool, inDetail);
        QFETCH(QString, result);
        const ReportRecord header{{QStringLiteral("khmc"), QStringLiteral("仁和")}, {QStringLiteral("khdh"), QString()}};
        const ReportRecord line{{QStringLiteral("je"), QStringLiteral("12.50")}};
        // A null line record is how the context says the element lies outside the detail band.
        ReportFieldContext context{&header, inDetail ? &line : nullptr, 2, 3, 7};
        QCOMPARE(ExpandFields(expression, context), result);
    }

    void conditionsChooseElements_data()
    {
        // Conditions take the form [dataset.column]=value. Blanks around the parts are ignored, an
        // empty value matches an empty column and an empty condition always holds; an unknown
        // column or a missing equals sign never holds.
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("holds");
        QTest::newRow("none") << "" << true;
        QTest::newRow("equal") << "[qkhdb_s.djlx]=入库单" << true;
        QTest::newRow("other value") << "[qkhdb_s.djlx]=出库单" << false;
        QTest::newRow("blanks around") << " [qkhdb_s.djlx] = 入库单 " << true;
        QTest::newRow("empty column") << "[qkhdb_s.khdh]=" << true;
        QTest::newRow("misspelt column") << "[qkhdb_s.djl]=入库单" << false;
        QTest::newRow("no equals sign") << "[qkhdb_s.djlx]" << false;
    }

    void conditionsChooseElements()
    {
        QFETCH(QString, condition);
        QFETCH(bool, holds);
        const ReportRecord header{{QStringLiteral("djlx"), QStringLiteral("入库单")}, {QStringLiteral("khdh"), QString()}};
        QCOMPARE(ConditionHolds(condition, ReportFieldContext{&header, nullptr, 1, 1, 0}), holds);
    }

    void templateChoiceFollowsThePaperLayout_data()
    {
        // Each layout value maps to a file in the report folder beside the application; a value
        // outside the four known ones falls back to whole A4.
        QTest::addColumn<QString>("stra43");
        QTest::addColumn<QString>("file");
        QTest::newRow("thirds") << "3" << "sdgr4.rmf";
        QTest::newRow("halves") << "2" << "sdgr.rmf";
        QTest::newRow("whole") << "1" << "sdgr1.rmf";
        QTest::newRow("whole, listing the codes") << "4" << "zsmqd.rmf";
        QTest::newRow("never chosen") << "Y" << "sdgr1.rmf";
    }

    void templateChoiceFollowsThePaperLayout()
    {
        QFETCH(QString, stra43);
        QFETCH(QString, file);
        // Only the path is compared; nothing checks that the file exists there.
        QCOMPARE(TemplateFileFor(stra43), QCoreApplication::applicationDirPath() + QStringLiteral("/report/") + file);
    }

    void templatesSurviveAWriteAndARead()
    {
        QTemporaryDir dir;
        // Each delivered template is written, read and written again. The two written files must
        // be equal byte for byte, so the written form is stable after one pass.
        for (const QString &name : {QStringLiteral("sdgr4.rmf"), QStringLiteral("sdgr.rmf"), QStringLiteral("sdgr1.rmf")}) {
            const ReportTemplate shipped = ReadReportTemplate(shippedTemplate(name));
            QVERIFY(!shipped.band(ReportBand::Kind::Detail).elements.isEmpty());
            const QString once = dir.filePath(QStringLiteral("once.rmf"));
            const QString twice = dir.filePath(QStringLiteral("twice.rmf"));
            WriteReportTemplate(shipped, once);
            const ReportTemplate reread = ReadReportTemplate(once);
            WriteReportTemplate(reread, twice);
            QFile a(once), b(twice);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QCOMPARE(a.readAll(), b.readAll());
            // Beyond the bytes, the page, the margins and the first detail element's text, box,
            // alignment and borders must survive the read.
            QCOMPARE(reread.pageSize, shipped.pageSize);
            QCOMPARE(reread.margins, shipped.margins);
            const ReportElement &first = reread.band(ReportBand::Kind::Detail).elements.first();
            const ReportElement &original = shipped.band(ReportBand::Kind::Detail).elements.first();
            QCOMPARE(first.text, original.text);
            QCOMPARE(first.geometry, original.geometry);
            QCOMPARE(first.alignment, original.alignment);
            QCOMPARE(first.borders, original.borders);
            QStringList conditions;
            for (const ReportElement &e : reread.band(ReportBand::Kind::Header).elements)
                conditions << e.condition;
            // The header keeps the print condition of the inbound title, the same condition the
            // designer test edits.
            QVERIFY(conditions.contains(QStringLiteral("[qkhdb_s.djlx]=入库单")));
        }
    }

    // Numbers a template cannot print with, sizes beyond what the designer offers among them (a font of 2000
    // points would take seconds a page to shrink), are refused when the template is read, naming line and attribute.
    void aBrokenTemplateNamesItsLine_data()
    {
        // Each row puts its attributes on the template's only text element and names the attribute
        // that the error must mention.
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<QString>("attribute");
        QTest::newRow("not a number") << QByteArray(R"(x="0" y="0" width="wide" height="6")") << "width";
        QTest::newRow("font too large") << QByteArray(R"(width="60" height="6" size="2000" shrink="true")") << "size";
        QTest::newRow("font beyond doubles") << QByteArray(R"(width="60" height="6" size="8e92" shrink="true")") << "size";
        QTest::newRow("font too small") << QByteArray(R"(width="60" height="6" size="0")") << "size";
        QTest::newRow("not a finite number") << QByteArray(R"(x="inf" width="60" height="6")") << "x";
        QTest::newRow("no number at all") << QByteArray(R"(width="nan" height="6")") << "width";
        QTest::newRow("negative") << QByteArray(R"(width="60" height="-6")") << "height";
        QTest::newRow("far off the page") << QByteArray(R"(y="1e6" width="60" height="6")") << "y";
        QTest::newRow("pen too wide") << QByteArray(R"(width="60" height="6" border="all" line-width="1e9")") << "line-width";
    }

    void aBrokenTemplateNamesItsLine()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(QString, attribute);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("broken.rmf"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("<report version=\"1\">\n<page width=\"210\" height=\"99\"/>\n<band kind=\"detail\" height=\"6\">\n"
                  "<text " + attributes + ">[qdddb_s.spmc]</text>\n</band>\n</report>\n");
        out.close();
        // Reading must throw PelloraError; returning normally fails the row.
        try {
            ReadReportTemplate(file);
            QFAIL("no error raised");
        } catch (const PelloraError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("broken.rmf 第 4 行")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(attribute + QLatin1Char('=')), qPrintable(e.message()));
        }
    }

    void notesPrintOnEveryTemplate_data()
    {
        // Each row gives the template, lines per sheet, line count, printing or previewing, and
        // the expected page count and paper in millimetres. For example, 12 lines at 6 per sheet
        // on thirds give 2 pages of 210 x 99, and 40 lines on whole A4 run onto 2 pages.
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("linesPerSheet");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("paper");
        QTest::newRow("A4 in thirds, previewed") << "sdgr4.rmf" << "6" << 12 << false << 2 << "210 x 99";
        QTest::newRow("A4 in halves, printed") << "sdgr.rmf" << "12" << 12 << true << 1 << "210 x 148.5";
        QTest::newRow("whole A4, previewed") << "sdgr1.rmf" << "1000" << 12 << false << 1 << "210 x 297";
        QTest::newRow("whole A4 overflowing") << "sdgr1.rmf" << "1000" << 40 << true << 2 << "210 x 297";
    }

    void notesPrintOnEveryTemplate()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, linesPerSheet);
        QFETCH(int, lines);
        QFETCH(bool, direct);
        QFETCH(int, pages);
        QFETCH(QString, paper);
        TestEnv env;
        env.open();
        Global->str_gsmc = QStringLiteral("杭州康宁医药有限公司");
        NoteLines::add(env, lines);
        NoteLines::stage(env, linesPerSheet);

        const QString pdf = env.dir.filePath(QStringLiteral("note.pdf"));
        int intercepted = 0;
        // The redirect writes the printer's output to a PDF, and the count proves that the command
        // reached the printer exactly once.
        SetPrintInterceptor([&](QPrinter &printer) {
            ++intercepted;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        });
        const QString file = shippedTemplate(templateName);
        const ReportData data = ReadPrintStaging(*DemoDM);
        QVERIFY(direct ? PrintReport(nullptr, data, file) : PreviewReport(nullptr, data, file));
        QCOMPARE(intercepted, 1);
        // No message may have been shown to the user on the way.
        QVERIFY(env.shown.isEmpty());

        QCOMPARE(pdfPaper(pdf), paper);
        const QStringList text = pdfPages(pdf);
        QCOMPARE(text.size(), pages);
        // The totals of the 12-line and the 40-line notes, in capitals and in figures, as the test
        // data sums them.
        const QString total = lines == 12 ? QStringLiteral("柒佰捌拾贰元伍角整") : QStringLiteral("捌仟贰佰零贰元伍角整");
        const QString totalFigure = lines == 12 ? QStringLiteral("782.50") : QStringLiteral("8202.50");
        for (int page = 0; page < pages; ++page) {
            const QString &onPage = text[page];
            QVERIFY2(has(onPage, QStringLiteral("杭州康宁医药有限公司")), qPrintable(text[page]));
            QVERIFY(has(onPage, QStringLiteral("出库单")));
            QVERIFY(!has(onPage, QStringLiteral("入库单")));
            QVERIFY(has(onPage, NoteLines::Customer));
            QVERIFY(has(onPage, NoteLines::Number));
            QVERIFY(has(onPage, QStringLiteral("第%1页共%2页").arg(page + 1).arg(pages)));
            QVERIFY(has(onPage, QStringLiteral("药品名称")));
            // With one page, or with 12 lines split into sheets of 6, every page ends a sheet and
            // must carry the totals and signature. Otherwise the total may appear on the last page
            // only.
            const bool closesASheet = pages == 1 || lines == 12; // the overflow's footer is on its last page only
            if (closesASheet || page == pages - 1) {
                QVERIFY2(has(onPage, total), qPrintable(text[page]));
                QVERIFY(has(onPage, totalFigure));
                QVERIFY(has(onPage, QStringLiteral("经手人：张三")));
            } else {
                QVERIFY(!has(onPage, total));
            }
        }
        // The first page holds the first line's drug, amount, approval number and expiry. The last
        // line's batch ends in its number padded to two digits, B240312 for 12 lines and B240340
        // for 40.
        const QString &first = text.first();
        QVERIFY(has(first, QStringLiteral("阿莫西林胶囊")));
        QVERIFY(has(first, QStringLiteral("12.50")));
        QVERIFY(has(first, QStringLiteral("国药准字H13023964")));
        QVERIFY(has(first, QStringLiteral("2026-03-31")));
        // The last line of the document is on the last page, numbered.
        QVERIFY(has(text.last(), QStringLiteral("B2403%1").arg(lines, 2, 10, QLatin1Char('0'))));
    }

    void inboundNotesPrintTheirTitle_data() { DeliveredTemplates(); }

    void inboundNotesPrintTheirTitle()
    {
        QFETCH(QString, templateName);
        TestEnv env;
        env.open();
        Global->str_gsmc = QStringLiteral("杭州康宁医药有限公司");
        NoteLines::add(env, 3);
        // strdyhs is set to 1000 as the whole-note tests stage it, and the single page checked
        // below depends on the three lines sharing one sheet.
        Global->strdyhs = QStringLiteral("1000");
        NoteLines::openLines();
        QVERIFY(NumberSubDocuments(*DemoDM, *Global));
        PrintHeaderFields f = NoteLines::form(env);
        // Marking the form inbound must switch both the title and the note kind printed on every
        // delivered template.
        f.inbound = true;
        FillPrintStaging(*DemoDM, *Global, f);
        const ReportRenderer renderer(ReadReportTemplate(shippedTemplate(templateName)), ReadPrintStaging(*DemoDM));
        const QString pdf = env.dir.filePath(QStringLiteral("inbound.pdf"));
        ExportReportPdf(renderer, pdf);
        const QStringList text = pdfPages(pdf);
        QCOMPARE(text.size(), 1);
        // Once blanks are removed, the company name and the title read as one run.
        QVERIFY2(has(text.first(), QStringLiteral("杭州康宁医药有限公司入库清单")), qPrintable(text.first()));
        QVERIFY(has(text.first(), QStringLiteral("入库单")));
        QVERIFY(!has(text.first(), QStringLiteral("出库单")));
    }

    // The note's review reaches every sheet: the delivered templates print the reviewer, and any template may print
    // the time and the goods' condition; a note not reviewed prints them empty.
    void reviewedNotesPrintTheirReviewer_data() { DeliveredTemplates(); }

    void reviewedNotesPrintTheirReviewer()
    {
        QFETCH(QString, templateName);
        TestEnv env;
        env.open();
        NoteLines::add(env, 3);
        NoteLines::stage(env, QStringLiteral("1000"));
        const ReportData before = ReadPrintStaging(*DemoDM);
        // Before any review row exists, the reviewer expands empty and only its caption prints.
        QCOMPARE(ExpandFields(QStringLiteral("复核人：[qkhdb_s.fhr]"), {&before.sheets.first().header}),
                 QStringLiteral("复核人："));
        // A review row for the staged note's number. The staging is read again because the earlier
        // ReportData was taken before the row existed.
        QVERIFY(env.exec(QStringLiteral("insert into x_ckfhb(djh,fhr,fhrbh,fhsj,zlzk) values('%1','系统管理员','005',"
                                        "'2026-03-02 10:15:00','外箱破损一件')")
                             .arg(NoteLines::Number)));
        const ReportData data = ReadPrintStaging(*DemoDM);
        QCOMPARE(ExpandFields(QStringLiteral("[qkhdb_s.fhr] [qkhdb_s.fhsj] [qkhdb_s.zlzk]"), {&data.sheets.first().header}),
                 QStringLiteral("系统管理员 2026-03-02 10:15:00 外箱破损一件"));
        const ReportRenderer renderer(ReadReportTemplate(shippedTemplate(templateName)), data);
        const QString pdf = env.dir.filePath(QStringLiteral("reviewed.pdf"));
        ExportReportPdf(renderer, pdf);
        const QStringList text = pdfPages(pdf);
        // The reviewer prints on the last page with the other signatures.
        QVERIFY2(has(text.last(), QStringLiteral("复核人：系统管理员")), qPrintable(text.last()));
        QVERIFY(has(text.last(), QStringLiteral("经手人：张三")));
        QVERIFY(has(text.last(), QStringLiteral("发货人：")));
    }

    // A template may print each line's number of traceability codes.
    void linesCarryTheirCodeCount()
    {
        TestEnv env;
        env.open();
        LinesWithCodes(env, 2);
        // Two lines per sheet split the three lines over two sheets, and the counts are gathered
        // across the sheets in order.
        NoteLines::stage(env, QStringLiteral("2"));
        const ReportData data = ReadPrintStaging(*DemoDM);
        QStringList counts;
        for (const ReportSheet &sheet : data.sheets) {
            for (const ReportRecord &record : sheet.lines)
                counts << ExpandFields(QStringLiteral("[qdddb_s.zsms]"), {&sheet.header, &record, 1, 1, 1});
        }
        // One count per line: a line without codes prints 0, not an empty field.
        QCOMPARE(counts, (QStringList{"0", "2", "0"}));
    }

    // Every delivered template prints each line's number of codes in a column of its own, at the right edge.
    void deliveredTemplatesPrintTheCodeCount_data() { DeliveredTemplates(); }

    void deliveredTemplatesPrintTheCodeCount()
    {
        QFETCH(QString, templateName);
        TestEnv env;
        env.open();
        // Seven codes on the second line and six lines per sheet, so all three lines share one
        // sheet.
        LinesWithCodes(env, 7);
        NoteLines::stage(env, QStringLiteral("6"));
        const ReportRenderer renderer(ReadReportTemplate(shippedTemplate(templateName)), ReadPrintStaging(*DemoDM));
        const QString pdf = env.dir.filePath(QStringLiteral("codes.pdf"));
        ExportReportPdf(renderer, pdf);
        // The column lies 180 to 190 mm right of the left margin of 10 mm: 538 to 567 points from the paper's edge;
        // its caption, then the three lines of at most 7 mm each under it.
        QStringList column;
        // top stays -1 until the caption is met, so every word above it is ignored.
        double top = -1;
        for (const auto &[word, box] : pdfWords(pdf)) {
            if (word == QStringLiteral("追溯码"))
                top = box.top();
            // 3 * 20 points covers three lines of at most 7 mm (19.8 pt) each below the caption's
            // top, with 5 points to spare.
            if (top >= 0 && box.top() < top + 3 * 20 + 5 && box.center().x() > 538 && box.center().x() < 567)
                column << word;
        }
        // The caption, then one count per line from top to bottom.
        QCOMPARE(column, (QStringList{QStringLiteral("追溯码"), QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("0")}));
    }

    // The code list prints every line's codes under it, each with its own batch and expiry or the line's; codes that
    // fill a page go on on the next under the repeated header.
    void theCodeListPrintsCodesUnderTheirLines()
    {
        TestEnv env;
        env.open();
        // One GS1 code first, then 60 national codes, all on the second line. QChar(0x1D), the GS1
        // group separator, ends the variable-length batch so the serial after it is read apart.
        LinesWithCodes(env, 60,
                       {QStringLiteral("0106901234567892") + QStringLiteral("1727013110BL2405003") + QChar(0x1D)
                        + QStringLiteral("21SN1")});
        NoteLines::stage(env, QStringLiteral("1000"));
        const ReportRenderer renderer(ReadReportTemplate(shippedTemplate(QStringLiteral("zsmqd.rmf"))),
                                      ReadPrintStaging(*DemoDM));
        const QString pdf = env.dir.filePath(QStringLiteral("codelist.pdf"));
        ExportReportPdf(renderer, pdf);
        // Raw order with blanks removed turns each page into one string in painting order, so
        // indexOf positions show what printed before what.
        const QStringList pages = pdfPages(pdf, true);
        // 61 codes under one line fill the first page and run onto a second.
        QCOMPARE(pages.size(), 2);
        const QString first = QString(pages[0]).remove(QRegularExpression(QStringLiteral("\\s+")));
        const int secondLine = int(first.indexOf(QStringLiteral("头孢克肟分散片")));
        const int gs1 = int(first.indexOf(QStringLiteral("010690123456789221SN1")));
        // The second line's drug comes after the first line's, and the GS1 code comes after the
        // second line, under it.
        QVERIFY2(secondLine > first.indexOf(QStringLiteral("阿莫西林胶囊")) && gs1 > secondLine, qPrintable(first));
        // The GS1 code's own batch and expiry; the national code's are its line's.
        QVERIFY(first.mid(gs1).startsWith(QStringLiteral("010690123456789221SN1BL24050032027-01-31GS1")));
        // The first national code is followed by its line's batch B240302 and the line's expiry.
        QVERIFY(first.contains(QStringLiteral("追溯码281234560000000000001B2403022026-03-31国家码1")));
        // The third line must not have started on the first page.
        QVERIFY(!first.contains(QStringLiteral("布洛芬缓释胶囊")));
        const QString second = QString(pages[1]).remove(QRegularExpression(QStringLiteral("\\s+")));
        // The second page repeats the header with the note number, and the last code, serial 60,
        // prints there before the third line.
        QVERIFY(second.contains(NoteLines::Number));
        QVERIFY2(second.indexOf(QStringLiteral("81234560000000000060")) < second.indexOf(QStringLiteral("布洛芬缓释胶囊")),
                 qPrintable(second));
    }

    void largeAmountsPrintAtFullSize_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("linesPerSheet");
        QTest::newRow("A4 in thirds") << "sdgr4.rmf" << "6";
        QTest::newRow("A4 in halves") << "sdgr.rmf" << "12";
        QTest::newRow("whole A4") << "sdgr1.rmf" << "1000";
    }

    // Shrinking text to its box keeps it whole, but the document total must not come out smaller than the lines.
    void largeAmountsPrintAtFullSize()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, linesPerSheet);
        TestEnv env;
        env.open();
        NoteLines::add(env, 6);
        // The first line's amount is raised to 123456.78, so the six lines total 123656.78, a
        // figure and capitals wide enough to tempt shrinking.
        QVERIFY(env.exec(QStringLiteral("update x_djmxlsb set je=123456.78 where iid=(select min(iid) from x_djmxlsb)")));
        NoteLines::stage(env, linesPerSheet);
        const ReportRenderer renderer(ReadReportTemplate(shippedTemplate(templateName)), ReadPrintStaging(*DemoDM));
        const QString pdf = env.dir.filePath(QStringLiteral("large.pdf"));
        ExportReportPdf(renderer, pdf);

        const auto words = pdfWords(pdf);
        // Returns the first word containing the text, or an empty pair when none does.
        auto find = [&words](const QString &text) {
            for (const auto &w : words) {
                if (w.first.contains(text))
                    return w;
            }
            return QPair<QString, QRectF>();
        };
        // 123456.78 + 20 + 30 + 40 + 50 + 60
        const auto capitals = find(QStringLiteral("壹拾贰万叁仟陆佰伍拾陆元柒角捌分"));
        const auto total = find(QStringLiteral("123656.78"));
        const auto drug = find(QStringLiteral("头孢克肟分散片"));
        const auto amount = find(QStringLiteral("20.00"));
        QVERIFY(!capitals.first.isEmpty() && !total.first.isEmpty() && !drug.first.isEmpty() && !amount.first.isEmpty());
        // Ideographs are one em wide: the capitals are at least the size of a drug name.
        const double capitalsSize = capitals.second.width() / capitals.first.size();
        const double drugSize = drug.second.width() / drug.first.size();
        QVERIFY2(capitalsSize >= 0.98 * drugSize, qPrintable(QStringLiteral("%1 < %2").arg(capitalsSize).arg(drugSize)));
        // Digits are narrower than an em, so the figures' box heights are compared instead.
        QVERIFY2(total.second.height() >= 0.98 * amount.second.height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(total.second.height()).arg(amount.second.height())));
    }

    void pdfTextIsWhatWasPrinted_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("linesPerSheet");
        QTest::addColumn<bool>("exported");
        QTest::newRow("A4 in thirds, exported") << "sdgr4.rmf" << "6" << true;
        QTest::newRow("A4 in thirds, printed") << "sdgr4.rmf" << "6" << false;
        QTest::newRow("A4 in halves, exported") << "sdgr.rmf" << "12" << true;
        QTest::newRow("A4 in halves, printed") << "sdgr.rmf" << "12" << false;
        QTest::newRow("whole A4, exported") << "sdgr1.rmf" << "1000" << true;
        QTest::newRow("whole A4, printed") << "sdgr1.rmf" << "1000" << false;
    }

    // Read back from the file, every page gives exactly the characters painted on it, in the order painted:
    // customer, drugs, manufacturers, figures, totals and capitals can be searched and copied.
    void pdfTextIsWhatWasPrinted()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, linesPerSheet);
        QFETCH(bool, exported);
        TestEnv env;
        env.open();
        Global->str_gsmc = QStringLiteral("杭州康宁医药有限公司");
        Global->str_gsdz = QStringLiteral("杭州市滨江区江南大道588号");
        NoteLines::add(env, 12);
        NoteLines::stage(env, linesPerSheet);
        const ReportRenderer renderer(ReadReportTemplate(shippedTemplate(templateName)), ReadPrintStaging(*DemoDM));
        const QString pdf = env.dir.filePath(QStringLiteral("note.pdf"));
        // Both paths must give the same text. The exported file comes from this renderer, while
        // PrintReport builds its own from the same staging and template.
        if (exported) {
            ExportReportPdf(renderer, pdf);
        } else {
            SetPrintInterceptor([&](QPrinter &printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
            });
            QVERIFY(PrintReport(nullptr, ReadPrintStaging(*DemoDM), shippedTemplate(templateName)));
        }

        // What this renderer paints, page by page, is the reference the file is checked against.
        const QStringList printed = printedPages(renderer);
        const QStringList read = pdfPages(pdf, true);
        // The page counts must match, and then each page's characters, ignoring blanks.
        QCOMPARE(read.size(), printed.size());
        for (int page = 0; page < printed.size(); ++page) {
            QCOMPARE(withoutBlanks(read[page]), withoutBlanks(printed[page]));
            // U+2E80 to U+2FDF are the CJK radical blocks, which look like ideographs but are
            // other code points; read back in place of ideographs, they would break searching and
            // copying.
            for (const QChar c : read[page])
                QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(read[page]));
        }
        // Spot checks on the joined painted text: customer, manufacturer, approval number, last
        // batch, the total in capitals and figures, and the page numbering.
        const QString all = withoutBlanks(printed.join(QString()));
        for (const QString &expected : {NoteLines::Customer, QStringLiteral("华北制药股份有限公司"),
                                        QStringLiteral("国药准字H13023964"), QStringLiteral("B240312"),
                                        QStringLiteral("柒佰捌拾贰元伍角整"), QStringLiteral("782.50"),
                                        QStringLiteral("第1页共")})
            QVERIFY2(all.contains(expected), qPrintable(expected));
    }

    void exportedPdfReadsBack()
    {
        TestEnv env;
        env.open();
        NoteLines::add(env, 12);
        NoteLines::stage(env, QStringLiteral("6"));
        const ReportRenderer renderer(ReadReportTemplate(shippedTemplate(QStringLiteral("sdgr4.rmf"))),
                                      ReadPrintStaging(*DemoDM));
        // 12 lines at 6 per sheet on thirds make two sheets of one page each.
        QCOMPARE(renderer.pageCount(), 2);
        const QString pdf = env.dir.filePath(QStringLiteral("export.pdf"));
        ExportReportPdf(renderer, pdf);
        const QStringList text = pdfPages(pdf);
        QCOMPARE(text.size(), 2);
        QVERIFY(has(text[1], QStringLiteral("第2页共2页")));
        QVERIFY(has(text[1], QStringLiteral("B240312")));
        // A line that printed on the wrong page would show here.
        QVERIFY(!has(text[0], QStringLiteral("B240307"))); // line 7 opens the second sheet
    }

    void thePreviewShowsThePagesAndOffersPdf()
    {
        TestEnv env;
        env.open();
        NoteLines::add(env, 12);
        NoteLines::stage(env, QStringLiteral("6"));
        const ReportRenderer renderer(ReadReportTemplate(shippedTemplate(QStringLiteral("sdgr4.rmf"))),
                                      ReadPrintStaging(*DemoDM));
        // The preview renders into a high-resolution printer set to the renderer's page layout.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(renderer.pageLayout());
        ReportPreviewDialog dialog(renderer, NoteLines::Number, &printer);
        dialog.show();
        auto *pages = dialog.findChild<QPrintPreviewWidget *>();
        QVERIFY(pages);
        // The preview widget builds its pages after the dialog shows, so the count is polled until
        // it reaches 2.
        QTRY_COMPARE(pages->pageCount(), 2);
        auto *exportPdf = dialog.findChild<QAction *>(QStringLiteral("actExportPdf"));
        QVERIFY(exportPdf);
        QCOMPARE(exportPdf->text(), QStringLiteral("导出PDF"));
        // Associated objects show that the action has been added to a widget where the user can
        // reach it, not merely created.
        QVERIFY(!exportPdf->associatedObjects().isEmpty());
        dialog.reject();
    }

    void aMissingTemplateStopsEveryCommand()
    {
        TestEnv env;
        env.open();
        NoteLines::add(env, 2);
        NoteLines::stage(env, QStringLiteral("5"));
        int intercepted = 0;
        SetPrintInterceptor([&](QPrinter &) { ++intercepted; });
        // A path in the test folder where no template exists.
        const QString missing = env.dir.filePath(QStringLiteral("report/sdgr1.rmf"));
        // Preview and print return false and design returns nothing. Each shows the same message
        // once, three in all, and the printer is never reached.
        QVERIFY(!PreviewReport(nullptr, ReadPrintStaging(*DemoDM), missing));
        QVERIFY(!PrintReport(nullptr, ReadPrintStaging(*DemoDM), missing));
        DesignReport(nullptr, ReadPrintStaging(*DemoDM), missing);
        QCOMPARE(intercepted, 0);
        QCOMPARE(env.texts(), QStringList(3, QStringLiteral("报表模板没有找到！")));
    }

    void theDesignerEditsAndSavesTheTemplate()
    {
        TestEnv env;
        env.open();
        NoteLines::add(env, 3);
        NoteLines::stage(env, QStringLiteral("6"));
        const QString file = env.dir.filePath(QStringLiteral("sdgr4.rmf"));
        QVERIFY(QFile::copy(shippedTemplate(QStringLiteral("sdgr4.rmf")), file));
        // Owner read and write make the copy writable whatever permissions it came with, so the
        // designer can save into it.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        ReportDesignerDialog dialog(file, ReadReportTemplate(file), ReadPrintStaging(*DemoDM));
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("tvBands"));
        auto *text = dialog.findChild<QLineEdit *>(QStringLiteral("edText"));
        auto *preview = dialog.findChild<QLabel *>(QStringLiteral("lblPreview"));
        QVERIFY(tree && text && preview);
        // The tree shows five bands, and the preview is drawn before anything is selected.
        QCOMPARE(tree->topLevelItemCount(), 5);
        QVERIFY(!preview->pixmap().isNull());

        // The first element of the first band, the header, is selected, which loads its text into
        // the editor.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        QCOMPARE(text->text(), QStringLiteral("[qkhdb_s.gsmc]"));
        const QImage before = preview->pixmap().toImage();
        text->setText(QStringLiteral("[qkhdb_s.gsmc]销售出库"));
        QVERIFY(dialog.isModified());
        // Editing the text marks the dialog modified and redraws the preview at once.
        QVERIFY(preview->pixmap().toImage() != before); // the preview follows the edit

        // Closing unsaved asks; "No" closes without writing.
        env.answer = false;
        // With answer false the close question is declined: exactly one question is shown and the
        // file keeps its old text.
        dialog.reject();
        QCOMPARE(env.shown.size(), 1);
        QCOMPARE(env.shown.first().kind, Messages::Kind::Question);
        QCOMPARE(ReadReportTemplate(file).band(ReportBand::Kind::Header).elements.first().text,
                 QStringLiteral("[qkhdb_s.gsmc]"));

        // Saving writes the edited text and clears the modified state.
        dialog.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        QVERIFY(!dialog.isModified());
        QCOMPARE(ReadReportTemplate(file).band(ReportBand::Kind::Header).elements.first().text,
                 QStringLiteral("[qkhdb_s.gsmc]销售出库"));

        // The title's print condition is edited like any property and saved with it.
        auto *when = dialog.findChild<QLineEdit *>(QStringLiteral("edWhen"));
        QVERIFY(when);
        // The header's third element carries the inbound condition. It is edited in edWhen and
        // written by a second save.
        tree->setCurrentItem(tree->topLevelItem(0)->child(2));
        QCOMPARE(when->text(), QStringLiteral("[qkhdb_s.djlx]=入库单"));
        when->setText(QStringLiteral("[qkhdb_s.djlx]=退货单"));
        dialog.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        QCOMPARE(ReadReportTemplate(file).band(ReportBand::Kind::Header).elements.at(2).condition,
                 QStringLiteral("[qkhdb_s.djlx]=退货单"));
    }
};

// QTEST_MAIN creates a full application object, which the dialogs and the preview widget need.
QTEST_MAIN(TestPrintReport)
#include "tst_printreport.moc"
