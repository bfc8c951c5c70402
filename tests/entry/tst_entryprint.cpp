/*
 * Tests printing from the entry page. Each test starts a fresh Program and installs a print
 * interceptor that counts print jobs, records the paper size and sends the output to a PDF in the
 * program's directory. Tests key lines with addLine, click the page's buttons and then check four
 * things: the messages shown, the print count, database rows and the PDF's text as read back by
 * pdftotext. cleanup removes the interceptor before the program is destroyed, so the lambda
 * capturing this does not outlive the test.
 */
#include "../support/program.h"

#include "common/global.h"
#include "entry/entrypage.h"
#include "widgets/reportrunner.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

// Printing from the entry page: the header checks, the template of the chosen layout, and printing on saving.
class TestEntryPrint : public QObject
{
    Q_OBJECT

    std::unique_ptr<Program> program;
    EntryPage *page = nullptr;
    QString pdf;
    QSizeF paper;
    int printed = 0;

    static QString pdfText(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        p.waitForFinished();
        // Spaces are stripped so that the padding added by -layout cannot split the expected
        // strings. If pdftotext cannot be started, the output is empty and every contains check
        // fails.
        return QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char(' '));
    }

    // Keys one line of the note through the page's own fields and confirms it.
    void addLine(const QString &name, const QString &quantity, const QString &price)
    {
        page->Edit6->setText(QStringLiteral("0.25g*24粒"));
        page->Edit7->setText(name);
        page->ComboBox1->setEditText(QStringLiteral("盒"));
        page->Edit9->setText(quantity);
        page->Edit8->setText(price);
        page->BitBtn5->click();
    }

private slots:
    void init()
    {
        program = std::make_unique<Program>();
        page = program->main->entry;
        pdf = program->env.dir.filePath(QStringLiteral("note.pdf"));
        printed = 0;
        // Runs before each print job. It records the full page size in millimetres and switches
        // the printer to PDF output at pdf, so the test can read the paper height and the printed
        // text back.
        SetPrintInterceptor([this](QPrinter &printer) {
            ++printed;
            paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        });
        // A customer is filled in by default so the header check passes. Only the note number is
        // left to vary between tests.
        page->Edit3->setText(QStringLiteral("仁和大药房"));
    }

    void cleanup()
    {
        SetPrintInterceptor({});
        program.reset();
    }

    void previewChecksTheHeaderFirst()
    {
        addLine(QStringLiteral("阿莫西林胶囊"), QStringLiteral("2"), QStringLiteral("12.5"));
        // Without a note number the preview must stop at the header check. The counts below
        // confirm that nothing was written to tb_khb or x_djmxlsb first.
        page->Edit2->clear();
        page->BitBtn3->click();
        QCOMPARE(program->env.texts(), QStringList{QStringLiteral("单据号不能为空！")});
        QCOMPARE(printed, 0);
        QCOMPARE(program->rows(QStringLiteral("select count(*) from tb_khb")), QStringList{QStringLiteral("0")});
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djmxlsb where zdjh is not null")),
                 QStringList{QStringLiteral("0")});
    }

    void previewOfAnEmptyNoteDoesNothing()
    {
        page->BitBtn3->click();
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(printed, 0);
    }

    void theLayoutChosenNowDecidesTheTemplate()
    {
        for (int i = 0; i < 7; ++i)
            addLine(QStringLiteral("阿莫西林胶囊"), QString::number(i + 1), QStringLiteral("2"));
        Global->stra43 = QStringLiteral("2");
        Global->strdyhs = QStringLiteral("12");
        page->BitBtn3->click();
        QCOMPARE(printed, 1);
        // Heights are compared as rounded integers to avoid floating-point equality: 148.5 mm × 10
        // rounds to 1485.
        QCOMPARE(qRound(paper.height() * 10), 1485);
        QCOMPARE(program->rows(QStringLiteral("select count(*) from tb_khb")), QStringList{QStringLiteral("1")});

        // The layout is changed between two clicks on the same note, so the second print must use
        // the value read at click time. With 7 lines and 6 per page, two sheets are expected: zdjh
        // rows ending _1 and _2, and "第2页共2页" in the PDF.
        Global->stra43 = QStringLiteral("3");
        Global->strdyhs = QStringLiteral("6");
        page->BitBtn3->click();
        QCOMPARE(printed, 2);
        QCOMPARE(qRound(paper.height()), 99);
        QCOMPARE(program->rows(QStringLiteral("select zdjh from tb_khb order by zdjh")),
                 (QStringList{page->Edit2->text() + QStringLiteral("_1"), page->Edit2->text() + QStringLiteral("_2")}));
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("仁和大药房")));
        QVERIFY(text.contains(QStringLiteral("第2页共2页")));
        // The defaults of the sheet and line counts are shown on the form.
        QCOMPARE(page->Edit54->text(), QStringLiteral("7"));
    }

    void savingPrintsWhatWasSavedWhenAsked()
    {
        // strdyf "Y" makes saving print as well. The large line count keeps the note on one page.
        Global->strdyf = QStringLiteral("Y");
        Global->stra43 = QStringLiteral("1");
        Global->strdyhs = QStringLiteral("1000");
        addLine(QStringLiteral("阿莫西林胶囊"), QStringLiteral("2"), QStringLiteral("12.5"));
        const QString number = page->Edit2->text();
        page->BitBtn2->click();
        QCOMPARE(printed, 1);
        QCOMPARE(qRound(paper.height()), 297);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("仁和大药房")));
        QVERIFY(text.contains(number));
        // One line of 2 × 12.5 gives the total 25.00 in the PDF.
        QVERIFY(text.contains(QStringLiteral("25.00")));
        // The note was saved before the print and the form cleared after it.
        QCOMPARE(program->rows(QStringLiteral("select djh from x_djhzb")), QStringList{number});
        QVERIFY(page->Edit3->text().isEmpty());

        // With strdyf "N" the second save must not print, so the count stays at 1.
        Global->strdyf = QStringLiteral("N");
        addLine(QStringLiteral("阿莫西林胶囊"), QStringLiteral("1"), QStringLiteral("1"));
        page->Edit3->setText(QStringLiteral("仁和大药房"));
        page->BitBtn2->click();
        QCOMPARE(printed, 1);
    }

    void designWithoutTheTemplateSaysSo()
    {
        Global->stra43 = QStringLiteral("3");
        const QString file = TemplateFileFor(Global->stra43);
        const QString aside = file + QStringLiteral(".aside");
        // The template for layout 3 is moved aside. Both the design button and the preview should
        // then report it missing, which gives the two messages.
        QVERIFY(QFile::rename(file, aside));
        page->BitBtn31->click();
        addLine(QStringLiteral("阿莫西林胶囊"), QStringLiteral("2"), QStringLiteral("12.5"));
        page->BitBtn3->click();
        // The file is restored before any QCOMPARE, because a failing compare returns early and
        // would otherwise leave the template missing for later tests.
        QVERIFY(QFile::rename(aside, file));
        QCOMPARE(program->env.texts(),
                 (QStringList{QStringLiteral("报表模板没有找到！"), QStringLiteral("报表模板没有找到！")}));
        QCOMPARE(printed, 0);
    }
};

QTEST_MAIN(TestEntryPrint)
#include "tst_entryprint.moc"
