// The outbound review from the entry page: the loaded note reviewed through the review dialog by keys alone, a wrong
// password refused there, the review cleared by a change only once the operator agrees, a deletion that names it, and
// the delivery print held back until the review where the settings require it.

#include "../support/program.h"

#include "entry/entrypage.h"
#include "widgets/reportrunner.h"
#include "widgets/reviewdialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>

class TestEntryReview : public QObject, public EntryPageFixture
{
    Q_OBJECT

    int printed = 0;

    // A note of one line keyed, saved and loaded again, as a reviewer finds it.
    void keyLine(const QString &quantity)
    {
        page->Edit3->setText(QStringLiteral("人民医院"));
        page->Edit6->setText(QStringLiteral("0.1g"));
        page->Edit7->setText(QStringLiteral("布洛芬片"));
        page->ComboBox1->setEditText(QStringLiteral("盒"));
        page->Edit9->setText(quantity);
        page->Edit8->setText(QStringLiteral("2.5"));
        page->BitBtn5->click();
    }

    QString saveAndLoad()
    {
        keyLine(QStringLiteral("10"));
        page->BitBtn2->click();
        page->BitBtn10->click();
        return page->Edit2->text();
    }

    QStringList reviews() const { return program->rows(QStringLiteral("select djh, fhr, fhrbh, zlzk from x_ckfhb")); }

    // The review dialog answered by keys: the reviewer as offered, the password typed, the condition kept.
    void reviewWith(const QString &password)
    {
        WhenModal([password](QWidget *modal) {
            auto *dialog = qobject_cast<TFormckfh *>(modal);
            QVERIFY(dialog);
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            // The password field has the focus as the dialog opens.
            QCOMPARE(dialog->focusWidget(), dialog->edFhmm);
            QTest::keyClicks(dialog->edFhmm, password);
            QTest::keyClick(dialog->edFhmm, Qt::Key_Return);
            QCOMPARE(dialog->focusWidget(), dialog->cbZlzk);
            QTest::keyClick(dialog->cbZlzk, Qt::Key_Return);
            QCOMPARE(dialog->focusWidget(), dialog->BitBtn1);
            QTest::keyClick(dialog->BitBtn1, Qt::Key_Return);
            // Refused, the dialog stays for another try, its password emptied.
            if (dialog->isVisible()) {
                QVERIFY(dialog->edFhmm->text().isEmpty());
                dialog->BitBtn2->click();
            }
        });
        page->BitBtnCkfh->click();
    }

private slots:
    void init()
    {
        startProgram();
        printed = 0;
        SetPrintInterceptor([this](QPrinter &printer) {
            ++printed;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(program->env.dir.filePath(QStringLiteral("printed.pdf")));
        });
    }

    void cleanup()
    {
        SetPrintInterceptor({});
        endProgram();
    }

    void aReviewIsGivenWithAPassword()
    {
        const QString number = saveAndLoad();
        bool offered = false;
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFormckfh *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->lblDjh->text(), number);
            // The clerk (the operator, 张经理) is no reviewer.
            QCOMPARE(dialog->cbFhr->count(), 1);
            QCOMPARE(dialog->cbFhr->currentText(), QStringLiteral("系统管理员（005）"));
            QCOMPARE(dialog->cbZlzk->currentText(), QStringLiteral("合格"));
            offered = true;
            dialog->BitBtn2->click();
        });
        page->BitBtnCkfh->click();
        QVERIFY(offered);

        reviewWith(QStringLiteral("999"));
        QCOMPARE(program->env.texts().last(), QStringLiteral("复核人的编号或密码不对！"));
        QCOMPARE(reviews(), QStringList{});

        reviewWith(QStringLiteral("123"));
        QCOMPARE(program->env.texts().last(), QStringLiteral("单据 %1 复核完成。").arg(number));
        QCOMPARE(reviews(), QStringList{number + QStringLiteral("|系统管理员|005|合格")});
        QCOMPARE(program->rows(QStringLiteral("select dz, czy from x_xgjl order by id")).last(), QStringLiteral("复核|张经理"));

        // Asked again, the page says who reviewed it.
        page->BitBtnCkfh->click();
        QVERIFY2(program->env.texts().last().startsWith(QStringLiteral("单据 %1 已由 系统管理员 于 ").arg(number)),
                 qPrintable(program->env.texts().last()));
    }

    // A note keyed and not saved, or changed since, is saved before it is reviewed.
    void onlyTheSavedNoteIsReviewed()
    {
        saveAndLoad();
        keyLine(QStringLiteral("12"));
        page->BitBtnCkfh->click();
        QCOMPARE(program->env.texts().last(), QStringLiteral("请先保存单据，保存以后才能复核。"));
        QCOMPARE(reviews(), QStringList{});
    }

    // Changing a reviewed note asks first: No keeps the note and its review, Yes saves and clears it. Deleting it
    // says that it was reviewed.
    void aReviewedNoteIsChangedOrDeletedAsked()
    {
        const QString number = saveAndLoad();
        reviewWith(QStringLiteral("123"));
        keyLine(QStringLiteral("12"));
        program->env.answer = false;
        page->BitBtn2->click();
        QVERIFY2(program->env.texts().last().contains(QStringLiteral("保存修改将撤销复核")), qPrintable(program->env.texts().last()));
        QCOMPARE(reviews().size(), 1);
        QCOMPARE(program->rows(QStringLiteral("select zsl from x_djhzb")), QStringList{QStringLiteral("10")});

        program->env.answer = true;
        page->BitBtn2->click();
        QCOMPARE(reviews(), QStringList{});
        QCOMPARE(program->rows(QStringLiteral("select zsl from x_djhzb")), QStringList{QStringLiteral("22")});
        QCOMPARE(program->rows(QStringLiteral("select dz from x_xgjl order by id")).mid(1),
                 (QStringList{QStringLiteral("复核"), QStringLiteral("修改"), QStringLiteral("撤销复核")}));

        page->BitBtn10->click();
        QCOMPARE(page->Edit2->text(), number);
        reviewWith(QStringLiteral("123"));
        program->env.answer = false;
        page->BitBtn4->click();
        QVERIFY2(program->env.texts().last().startsWith(QStringLiteral("单据 %1 已由 系统管理员 于 ").arg(number)),
                 qPrintable(program->env.texts().last()));
        QVERIFY(program->env.texts().last().endsWith(QStringLiteral("您确定要删除整张单据吗？")));
        QCOMPARE(reviews().size(), 1);
    }

    // With "出库必须复核" the note prints for delivery only once reviewed.
    void aDeliveryPrintWaitsForTheReview()
    {
        program->env.global->strbxfh = QStringLiteral("Y");
        const QString number = saveAndLoad();
        page->PrintKeyed();
        QCOMPARE(printed, 0);
        QCOMPARE(program->env.texts().last(),
                 QStringLiteral("出库必须复核：单据 %1 还没有复核，复核以后才能打印出库。").arg(number));
        page->BitBtn3->click();
        QCOMPARE(program->env.texts().last(),
                 QStringLiteral("出库必须复核：单据 %1 还没有复核，复核以后才能打印出库。").arg(number));
        reviewWith(QStringLiteral("123"));
        page->PrintKeyed();
        QCOMPARE(printed, 1);
    }
};

QTEST_MAIN(TestEntryReview)
#include "tst_entryreview.moc"
