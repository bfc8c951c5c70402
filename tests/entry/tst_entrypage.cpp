/*
 * Drives the entry page of a running program the way an operator would, through its fields,
 * buttons, keys and modal dialogs, and then checks the database through program->rows and the
 * messages recorded in program->env. Every test gets a freshly started program from init and gives
 * it up in cleanup, which also puts the calendar back. The private helpers confirm a line, read
 * the stock ledger and the working-table numbers, click grid rows, and write a note from a second
 * database connection. Each function ending in _data feeds rows to the test of the same name. main
 * runs the suite a second time against a server database when one is available.
 */
#include "../support/gridrows.h"
#include "../support/program.h"

#include "app/formmain.h"
#include "common/convert.h"
#include "common/today.h"
#include "document/licences.h"
#include "entry/entrypage.h"
#include "entry/formxgyh.h"
#include "query/detailquerypage.h"
#include "widgets/dbgrid.h"
#include "widgets/reportrunner.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>


// QObject with Q_OBJECT lets QTest::qExec find every private slot and run it as a test, with init
// before each one and cleanup after it.
class TestEntryPage : public QObject, public EntryPageFixture
{
    Q_OBJECT

    // A line put straight into the fields and confirmed.
    void confirmLine(const QString &customer, const QString &spec, const QString &name, const QString &maker,
                     const QString &quantity, const QString &price, const QString &form = QStringLiteral("片剂"))
    {
        // The fields are set with setText rather than typed, so no Enter handling and no lookup
        // dialog runs; only the click on BitBtn5 confirms the line. The unit is always the same
        // box unit here, so a test that needs another unit sets ComboBox1 itself and clicks
        // BitBtn5.
        page->Edit3->setText(customer);
        page->Edit6->setText(spec);
        page->Edit7->setText(name);
        page->Edit32->setText(maker);
        page->ComboBox1->setEditText(QStringLiteral("盒"));
        page->Edit56->setText(form);
        page->Edit9->setText(quantity);
        page->Edit8->setText(price);
        page->BitBtn5->click();
    }

    QString ledger(const QString &name) const
    {
        // Each x_jxcb row of the product is read as "sl|je", with rows joined by ';'. For example,
        // a stock set to 100 worth 250, less an outbound 10 at 2.5, reads "90|225". The name is
        // pasted into the SQL text as it is, so callers pass plain names.
        return program->rows(QStringLiteral("select sl, je from x_jxcb where spmc='%1'").arg(name)).join(QLatin1Char(';'));
    }

    QStringList lineNumbers() const
    {
        // Lists the note number of each row in x_djmxlsb, the table of lines on the form, in iid
        // order. An empty list means the form holds no lines, which the browse tests use to tell a
        // loaded note from an empty number.
        return program->rows(QStringLiteral("select djh from x_djmxlsb order by iid"));
    }

    // Another workstation saves a note of its own under number, over a connection of its own.
    void otherWorkstationSaves(const QString &number)
    {
        // A connection name of its own keeps this connection apart from the program's. It is
        // removed again at the end, so the helper can run twice in one test, as
        // aRenumberedSaveSaysSo does.
        const QString name = QStringLiteral("otherWorkstation");
        {
            QSqlDatabase db;
            // On a server run the second connection goes to the same server database. Otherwise it
            // opens the same SQLite file the program uses, so each side sees the rows the other
            // commits.
            if (program->env.server) {
                db = TestServerDatabase::connect(name, program->env.server->name);
            } else {
                db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(program->env.databaseFile());
                // A failed QVERIFY returns from this helper only. The failure is recorded, but the
                // calling test goes on.
                QVERIFY(db.open());
            }
            QSqlQuery q(db);
            // A header row in x_djhzb and a line with iid 0 in x_djmxb are written under the
            // number, which is how the page then finds the number taken by another workstation.
            QVERIFY(q.exec(QStringLiteral("insert into x_djhzb(djh,khmc) values('%1','别的工作站')").arg(number)));
            QVERIFY(q.exec(QStringLiteral("insert into x_djmxb(djh,khmc,iid) values('%1','别的工作站',0)").arg(number)));
        }
        QSqlDatabase::removeDatabase(name);
    }

    void clickLine(int row)
    {
        // visualRect gives the cell of column 0 in viewport coordinates, which is where the mouse
        // event must be sent. An off-screen row would give an empty rect.
        const QRect cell = page->DBGrid1->visualRect(page->DBGrid1->model()->index(row, 0));
        QTest::mouseClick(page->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    }

    void doubleClickLine(int row)
    {
        // The single click comes first, so the row is current before the double click opens the
        // line dialog on it.
        clickLine(row);
        const QRect cell = page->DBGrid1->visualRect(page->DBGrid1->model()->index(row, 0));
        QTest::mouseDClick(page->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    }

private slots:
    // Every test starts from a new program with the entry page shown, so no form or database state
    // passes from one test to the next.
    void init() { startProgram(); }

    void cleanup()
    {
        endProgram();
        // An empty function puts the calendar back on the real date. cleanup also runs after a
        // failed check, so a test that moved to the next day cannot leak that date into the next
        // test.
        SetCalendar({});
    }

    // Keys a whole note with nothing but typing and Enter. Each step types into the focused field,
    // presses Enter and checks where focus lands. This pins down the page's Enter order, including
    // the stop at the address for a customer not yet known and at the name for an unknown product.
    void wholeNoteByEnterAlone()
    {
        QCOMPARE(Focused(), page->Edit1);
        QCOMPARE(page->Edit1->text(), Today());
        QCOMPARE(page->Edit2->text(), Number(1));
        QCOMPARE(page->Edit37->text(), Today());
        QCOMPARE(page->ComboBox2->currentText(), QStringLiteral("张经理"));
        // A new document shows price and quantity "0" and an empty amount, as every reset does.
        QCOMPARE(page->Edit8->text(), QStringLiteral("0"));
        QCOMPARE(page->Edit9->text(), QStringLiteral("0"));
        QCOMPARE(page->Edit10->text(), QString());

        struct Step { QString typed; QWidget *next; };
        const QList<Step> steps = {
            {QString(), page->Edit3},
            {QStringLiteral("新华大药房"), page->Edit5}, // no such customer yet: its address comes next
            {QStringLiteral("解放路1号"), page->ComboBox2},
            {QString(), page->Edit6},
            {QStringLiteral("0.25g*24粒"), page->Edit7}, // no such product yet: its name comes next
            {QStringLiteral("阿莫西林胶囊"), page->Edit32},
            {QStringLiteral("华北制药"), page->ComboBox1},
            {QStringLiteral("盒"), page->Edit9},
            {QStringLiteral("1x0"), page->Edit56},
            {QStringLiteral("胶囊剂"), page->Edit36},
            {QStringLiteral("B2401"), page->Edit37},
            {QStringLiteral("2027-06-30"), page->Edit8},
            {QStringLiteral("2.5"), page->Edit10},
            {QString(), page->ckmc},
            {QStringLiteral("常温库"), page->ComboBox8},
            {QStringLiteral("国药准字H13023964"), page->BitBtn5},
        };
        // Type goes to whichever widget has focus, so each step depends on the previous Enter
        // having moved focus. A wrong focus fails at that step's check rather than as wrong data
        // later.
        for (const Step &step : steps) {
            Type(step.typed);
            Enter();
            QCOMPARE(Focused(), step.next);
        }
        QCOMPARE(page->Edit9->text(), QStringLiteral("10")); // the letter never arrived
        // The amount is price times quantity: 2.5 × 10 gives 25.
        QCOMPARE(page->Edit10->text(), QStringLiteral("25"));

        Enter(); // on the confirmation button
        // After the confirmation focus goes back to Edit6, the field confirmLine fills with the
        // specification, so the next line starts there while the header keeps its values.
        QCOMPARE(Focused(), page->Edit6);
        // No question is shown, although both the customer and the product are new.
        QVERIFY(program->env.shown.isEmpty());
        // The line stores the codes the page derived from the customer and product names, the note
        // type of the checked outbound button, and js 0.
        QCOMPARE(program->rows(QStringLiteral("select djh,khmc,khzjh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,sccj,jx,ph,"
                                              "yxrq,djlx,pzwj,js,ckmc,zl from x_djmxlsb")),
                 QStringList{Number(1) + QStringLiteral("|新华大药房|xhdyf|解放路1号|") + Today()
                             + QStringLiteral("|张经理|阿莫西林胶囊|amxljn|0.25g*24粒|盒|2.5|10|25|华北制药|胶囊剂|B2401|"
                                              "2027-06-30|出库单|国药准字H13023964|0|常温库|")});
        // Confirming one line already writes the customer, product, ledger, manufacturer and batch
        // records. The ledger row starts at 0|0, and only the save moves it.
        QCOMPARE(program->rows(QStringLiteral("select khmc,khdh,khdz,pyzjh from x_khmcb")),
                 QStringList{QStringLiteral("新华大药房||解放路1号|xhdyf")});
        QCOMPARE(program->rows(QStringLiteral("select spmc,xhgg,dw,dj,pyzjh,jx,pzwj,sccj from x_spmcb")),
                 QStringList{QStringLiteral("阿莫西林胶囊|0.25g*24粒|盒|2.5|amxljn|胶囊剂|国药准字H13023964|华北制药")});
        QCOMPARE(program->rows(QStringLiteral("select spmc,xhgg,dw,jx,sl,je from x_jxcb")),
                 QStringList{QStringLiteral("阿莫西林胶囊|0.25g*24粒|盒|胶囊剂|0|0")});
        QCOMPARE(program->rows(QStringLiteral("select sccj,pyzjh from x_sccjb")), QStringList{QStringLiteral("华北制药|hbzy")});
        QCOMPARE(program->rows(QStringLiteral("select spmc,xhgg,sccj,ph,pzwj,yxrq from x_jyb")),
                 QStringList{QStringLiteral("阿莫西林胶囊|0.25g*24粒|华北制药|B2401|国药准字H13023964|2027-06-30")});

        // The next line starts from the remembered values; the header stays.
        QCOMPARE(page->sb1Panel(0), QStringLiteral("总数量"));
        // Panels 1 and 3 of the status bar hold the running totals: one line of 10 worth 25.
        QCOMPARE(page->sb1Panel(1), QStringLiteral("10"));
        QCOMPARE(page->sb1Panel(2), QStringLiteral("总金额"));
        QCOMPARE(page->sb1Panel(3), QStringLiteral("25"));
        QCOMPARE(page->Edit8->text(), QStringLiteral("0"));
        QCOMPARE(page->Edit9->text(), QStringLiteral("0"));
        QCOMPARE(page->Edit10->text(), QString());
        // The approval-number combo, the expiry, ckmc and ComboBox6 keep their values for the next
        // line, while price, quantity and amount go back to their reset values. Edit54 counts the
        // confirmed lines, here 1.
        QCOMPARE(page->ComboBox8->currentText(), QStringLiteral("国药准字H13023964"));
        QCOMPARE(page->Edit37->text(), QStringLiteral("2027-06-30"));
        QCOMPARE(page->ckmc->currentText(), QStringLiteral("常温库"));
        QCOMPARE(page->ComboBox6->currentText(), QStringLiteral("合格"));
        QCOMPARE(page->Edit3->text(), QStringLiteral("新华大药房"));
        QCOMPARE(page->Edit53->text(), QStringLiteral("0"));
        QCOMPARE(page->Edit54->text(), QStringLiteral("1"));
        // DemoDM->qsplsb holds one record, the line just confirmed.
        QCOMPARE(DemoDM->qsplsb.recordCount(), 1);

        // The save moves the line from x_djmxlsb to x_djmxb with iid 1 and writes the header with
        // totals 10 and 25. It also lowers the ledger by the outbound 10 worth 25, from 0|0 to
        // -10|-25.
        QTest::mouseClick(page->BitBtn2, Qt::LeftButton);
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(program->rows(QStringLiteral("select djh,spmc,sl,je,iid from x_djmxb")),
                 QStringList{Number(1) + QStringLiteral("|阿莫西林胶囊|10|25|1")});
        QCOMPARE(program->rows(QStringLiteral("select djh,khmc,khzjh,khdz,drq,jsr,zsl,zje,djlx,zl,zjs,zpzs,djzs from x_djhzb")),
                 QStringList{Number(1) + QStringLiteral("|新华大药房|xhdyf|解放路1号|") + Today()
                             + QStringLiteral("|张经理|10|25|出库单||0|1|0")});
        QCOMPARE(ledger(QStringLiteral("阿莫西林胶囊")), QStringLiteral("-10|-25"));
        // A new document follows, with the next number and the clerk just used.
        QVERIFY(program->rows(QStringLiteral("select * from x_djmxlsb")).isEmpty());
        QCOMPARE(page->Edit2->text(), Number(2));
        QCOMPARE(page->ComboBox2->currentText(), QStringLiteral("张经理"));
        // The clerk is also stored in Global->str_skr, and the new note's clerk combo shows the
        // same name.
        QCOMPARE(Global->str_skr, QStringLiteral("张经理"));
        QCOMPARE(page->sb1Panel(1), QString());
        // The new note puts focus back on the date field, as at start-up.
        QCOMPARE(Focused(), page->Edit1);
    }

    void shownLineConfirmsAsItWas()
    {
        // The form reads a line through the same fields it shows one in: shown and confirmed again, it is the same.
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        // Every column the form shows is changed behind its back. A field the page fails to load
        // or fails to write back would then make the copy differ from the original.
        QVERIFY(program->env.exec(QStringLiteral(
            "update x_djmxlsb set khdh='0571-1', khdz='解放路1号', jsr='李四', dw='瓶', dj=3, sl=4, je=11, ylk='阴凉',"
            " ywy='王五', jx='胶囊剂', ph='B9', zl='不合格', yxrq='2031-05-06', pzwj='国药准字H1', ckdj='5.5'")));
        // ReloadWorkingLines refreshes the grid from the changed table before the double click
        // reads the line.
        page->ReloadWorkingLines();
        // The line dialog is cancelled with BitBtn3. The double click has still loaded the line
        // into the entry fields, so BitBtn5 confirms it again as a second row.
        WhenModal([](QWidget *modal) { qobject_cast<TFormxgyh *>(modal)->BitBtn3->click(); });
        doubleClickLine(0);
        page->BitBtn5->click();
        // The line's unit, changed behind the product's back, would add a product: asked, and answered Yes.
        QCOMPARE(program->env.texts(), QStringList{QStringLiteral("新建商品 布洛芬片 0.1g 甲厂，单位瓶，剂型胶囊剂？"
                                                                  "已有同名同规格同厂家的商品，单位盒，剂型片剂。")});
        const QStringList lines = program->rows(QStringLiteral(
            "select djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,ylk,ywy,sccj,jx,ph,zl,yxrq,djlx,pzwj,"
            "js,ckdj,ckmc from x_djmxlsb order by iid"));
        // There are two rows, equal in every compared column. iid is left out because each
        // confirmation gets its own.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1], lines[0]);
    }

    // Traces the ledger through save, resave and delete. The stock of 100|250 less 10 at 2.5 gives
    // 90|225. The resave undoes the 10, back to 100|250, and takes 12 worth 30, giving 88|220. The
    // delete undoes the 12, giving 100|250 again.
    void ledgerFollowsSaveResaveAndDelete()
    {
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        // The ledger row is set by hand to a stock of 100 worth 250, so the arithmetic below
        // starts from known numbers.
        QVERIFY(program->env.exec(QStringLiteral("update x_jxcb set sl=100, je=250")));
        page->BitBtn2->click();
        QCOMPARE(ledger(QStringLiteral("布洛芬片")), QStringLiteral("90|225"));

        // Brought back, changed in the line dialog to 12 worth 30, saved again.
        page->BitBtn10->click();
        // Going back from the new note 2 loads note 1, with its customer and the outbound button
        // rrb7 checked.
        QCOMPARE(page->Edit2->text(), Number(1));
        QCOMPARE(page->Edit3->text(), QStringLiteral("人民医院"));
        QVERIFY(page->rrb7->isChecked());
        QString amountShown;
        // The handler runs while the dialog is modal. It changes the quantity, reads the amount
        // the dialog recomputed (12 × 2.5 = 30), and accepts with BitBtn2.
        WhenModal([&amountShown](QWidget *modal) {
            auto *dialog = qobject_cast<TFormxgyh *>(modal);
            QVERIFY(dialog);
            dialog->Edit5->setText(QStringLiteral("12"));
            amountShown = dialog->Edit6->text();
            dialog->BitBtn2->click();
        });
        doubleClickLine(0);
        QCOMPARE(amountShown, QStringLiteral("30"));
        // Accepting the dialog writes the changed line to the working table at once and updates
        // the status totals. The saved rows change only at the next save.
        QCOMPARE(program->rows(QStringLiteral("select sl, je from x_djmxlsb")), QStringList{QStringLiteral("12|30")});
        QCOMPARE(page->sb1Panel(1), QStringLiteral("12"));
        QCOMPARE(page->sb1Panel(3), QStringLiteral("30"));
        page->BitBtn2->click();
        QCOMPARE(ledger(QStringLiteral("布洛芬片")), QStringLiteral("88|220"));
        QCOMPARE(program->rows(QStringLiteral("select zsl, zje from x_djhzb")), QStringList{QStringLiteral("12|30")});
        // The resaved note keeps its single line, with iid 1, instead of gaining a second one.
        QCOMPARE(program->rows(QStringLiteral("select iid from x_djmxb")), QStringList{QStringLiteral("1")});

        // Deleted: the stock comes back and the number is free again.
        page->BitBtn10->click();
        // The first delete is answered No, and the ledger stays 88|220. The second is answered Yes
        // and goes through. Both ask the same question, which gives the two texts.
        program->env.answer = false;
        page->BitBtn4->click();
        QCOMPARE(ledger(QStringLiteral("布洛芬片")), QStringLiteral("88|220"));
        program->env.answer = true;
        page->BitBtn4->click();
        QCOMPARE(program->env.texts(), (QStringList(2, QStringLiteral("您确定要删除整张单据吗？"))));
        QCOMPARE(program->env.shown.last().caption, QStringLiteral("询问"));
        QCOMPARE(ledger(QStringLiteral("布洛芬片")), QStringLiteral("100|250"));
        QVERIFY(program->rows(QStringLiteral("select * from x_djmxb")).isEmpty());
        QVERIFY(program->rows(QStringLiteral("select * from x_djhzb")).isEmpty());
        QVERIFY(lineNumbers().isEmpty());
        // With note 1 gone, number 1 is free again: the form shows it and focus is on the date
        // field.
        QCOMPARE(page->Edit2->text(), Number(1));
        QCOMPARE(program->main->focusWidget(), page->Edit1);

        // A saved inbound document brought back by an operator with the inbound right is saved as inbound again:
        // its earlier stock effect is undone and applied once more, so the ledger stands still.
        program->env.global->strrkd = QStringLiteral("Y");
        QVERIFY(program->env.exec(QStringLiteral("insert into x_djmxb(djh,khmc,drq,spmc,xhgg,dw,jx,sl,je,djlx,iid) values"
                                                 "('%1','甲厂','%2','布洛芬片','0.1g','盒','片剂',5,12.5,'入库单',7)")
                                      .arg(Number(2), Today())));
        QVERIFY(program->env.exec(QStringLiteral("insert into x_djhzb(djh,khmc,drq,jsr,djlx,zsl,zje) values"
                                                 "('%1','甲厂','%2','张经理','入库单',5,12.5)").arg(Number(2), Today())));
        // BitBtn11 steps from the form on number 1 to note 2, and the inbound button rrb8 is
        // checked.
        page->BitBtn11->click();
        QCOMPARE(page->Edit2->text(), Number(2));
        QVERIFY(page->rrb8->isChecked());
        // The resave undoes the +5 and applies it again, so the ledger stays 100|250. The note
        // type and iid of the saved rows are kept.
        page->BitBtn2->click();
        QCOMPARE(ledger(QStringLiteral("布洛芬片")), QStringLiteral("100|250"));
        QCOMPARE(program->rows(QStringLiteral("select djlx, zsl from x_djhzb")), QStringList{QStringLiteral("入库单|5")});
        QCOMPARE(program->rows(QStringLiteral("select djlx, iid from x_djmxb")), QStringList{QStringLiteral("入库单|7")});
    }

    // Without the inbound right a saved inbound note is viewed, but neither saved nor deleted, and the empty number
    // browsed onto after it keys an outbound note.
    void inboundNotesAreOnlyViewedWithoutTheRight()
    {
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        // Note 1, saved as outbound, leaves the ledger at 90|225. Note 2 is then inserted directly
        // as an inbound note of 5.
        QVERIFY(program->env.exec(QStringLiteral("update x_jxcb set sl=100, je=250")));
        page->BitBtn2->click();
        QVERIFY(program->env.exec(QStringLiteral("insert into x_djmxb(djh,khmc,drq,spmc,xhgg,dw,jx,sl,je,djlx,iid) values"
                                                 "('%1','甲厂','%2','布洛芬片','0.1g','盒','片剂',5,12.5,'入库单',7)")
                                      .arg(Number(2), Today())));
        QVERIFY(program->env.exec(QStringLiteral("insert into x_djhzb(djh,khmc,drq,jsr,djlx,zsl,zje) values"
                                                 "('%1','甲厂','%2','张经理','入库单',5,12.5)").arg(Number(2), Today())));
        // From a new note, BitBtn10 steps back onto note 2, the inbound one.
        page->BitBtn9->click();
        page->BitBtn10->click();
        QCOMPARE(page->Edit2->text(), Number(2));
        QVERIFY(page->rrb8->isChecked());
        const QString refusal = QStringLiteral("您没有录入入库单的权限：入库单只能查看和打印，不能保存或删除。");
        // Save and delete both meet the same refusal. shown is cleared before each click, so each
        // button is checked on its own.
        for (QPushButton *button : {page->BitBtn2, page->BitBtn4}) {
            program->env.shown.clear();
            button->click();
            QCOMPARE(program->env.texts(), QStringList{refusal});
        }
        // The refused actions left the ledger at 90|225 and both headers in place.
        QCOMPARE(ledger(QStringLiteral("布洛芬片")), QStringLiteral("90|225"));
        QCOMPARE(program->rows(QStringLiteral("select djh, djlx from x_djhzb order by djh")),
                 (QStringList{Number(1) + QStringLiteral("|出库单"), Number(2) + QStringLiteral("|入库单")}));

        // Going forward from note 2 reaches the empty number 3, which starts as an outbound note
        // with rrb7 checked.
        page->BitBtn11->click();
        QCOMPARE(page->Edit2->text(), Number(3));
        QVERIFY(page->rrb7->isChecked());
    }

    // A note saved on an earlier day is changed or deleted only with a reason (修改原因), which its history entry
    // keeps; cancelling the question leaves the note as it was saved and the form as it is.
    void anEarlierDaysNoteAsksForAReason()
    {
        // The note is saved today and loaded again, and only then is the calendar moved a day on,
        // so the next save meets a note dated before today.
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        page->BitBtn2->click();
        // SetCalendar takes a function that supplies the program's idea of today. This one returns
        // tomorrow; SetCalendar({}) goes back to the real date.
        const auto nextDay = [] { SetCalendar([] { return QDate::currentDate().addDays(1); }); };
        page->BitBtn10->click();
        const QString number = page->Edit2->text();
        nextDay();
        WhenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TFormxgyh *>(modal);
            QVERIFY(dialog);
            dialog->Edit5->setText(QStringLiteral("12"));
            dialog->BitBtn2->click();
        });
        doubleClickLine(0);
        // With env.reason reset, no reason is given, and the question counts as cancelled. The
        // saved header keeps 10, while the working line keeps the dialog's 12.
        program->env.reason.reset();
        page->BitBtn2->click();
        QCOMPARE(program->env.asked.size(), 1);
        // The recorded question must name the note number.
        QVERIFY2(program->env.asked.first().contains(number), qPrintable(program->env.asked.first()));
        QCOMPARE(program->rows(QStringLiteral("select zsl from x_djhzb")), QStringList{QStringLiteral("10")});
        QCOMPARE(program->rows(QStringLiteral("select sl from x_djmxlsb")), QStringList{QStringLiteral("12")});

        // With a reason, the save goes through and x_xgjl gets an entry holding the reason. It
        // follows the entry of the first day's save, whose reason is empty.
        program->env.reason = QStringLiteral("客户要求改数量");
        page->BitBtn2->click();
        QCOMPARE(program->env.asked.size(), 2);
        QCOMPARE(program->rows(QStringLiteral("select zsl from x_djhzb")), QStringList{QStringLiteral("12")});
        QCOMPARE(program->rows(QStringLiteral("select dz, yy from x_xgjl order by id")),
                 (QStringList{QStringLiteral("保存|"), QStringLiteral("修改|客户要求改数量")}));

        // Back on the real date, BitBtn9 and then BitBtn10 load the note again before the day is
        // moved for the delete.
        SetCalendar({});
        page->BitBtn9->click();
        page->BitBtn10->click();
        QCOMPARE(page->Edit2->text(), number);
        nextDay();
        program->env.reason = QStringLiteral("重复开单");
        // The delete asks a third time. Given a reason, it removes the header and logs that reason
        // as the last x_xgjl entry.
        page->BitBtn4->click();
        QCOMPARE(program->env.asked.size(), 3);
        QVERIFY(program->rows(QStringLiteral("select * from x_djhzb")).isEmpty());
        QCOMPARE(program->rows(QStringLiteral("select dz, yy from x_xgjl order by id")).last(), QStringLiteral("删除|重复开单"));
    }

    void headerComesFromTheSelectedLine_data()
    {
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("header");
        // -1 means no click, so the current line is the one confirmed last.
        QTest::newRow("the newest line, as confirming leaves it") << -1 << QStringLiteral("中心诊所|2024-05-02");
        QTest::newRow("another line clicked before saving") << 0 << QStringLiteral("人民医院|2024-05-01");
    }

    // Confirms two lines with different customers and dates. The saved header takes its customer
    // and date from whichever grid line is current at the save, while both lines are saved in iid
    // order.
    void headerComesFromTheSelectedLine()
    {
        QFETCH(int, clicked);
        QFETCH(QString, header);
        // The date field is set before each confirmation, so each line carries its own date.
        page->Edit1->setText(QStringLiteral("2024-05-01"));
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        page->Edit1->setText(QStringLiteral("2024-05-02"));
        confirmLine(QStringLiteral("中心诊所"), QStringLiteral("5ml"), QStringLiteral("维生素C"), QStringLiteral("乙厂"),
                    QStringLiteral("1"), QStringLiteral("4"));
        if (clicked >= 0)
            clickLine(clicked);
        page->BitBtn2->click();
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(program->rows(QStringLiteral("select djh, khmc, drq from x_djhzb")),
                 QStringList{Number(1) + QLatin1Char('|') + header});
        QCOMPARE(program->rows(QStringLiteral("select khmc from x_djmxb order by iid")),
                 (QStringList{QStringLiteral("人民医院"), QStringLiteral("中心诊所")}));
    }

    void failureHalfWayChangesNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("action");
        // Each row names when an aborting SQLite trigger fires and which page action it is meant
        // to break part-way.
        QTest::newRow("save") << QStringLiteral("before insert on x_djhzb") << QStringLiteral("save");
        // Undoing the earlier version raises the stock and passes; applying the new one lowers it and fails.
        QTest::newRow("save, stock") << QStringLiteral("before update on x_jxcb when new.sl < old.sl")
                                     << QStringLiteral("save");
        QTest::newRow("delete") << QStringLiteral("before delete on x_djhzb") << QStringLiteral("delete");
        QTest::newRow("confirm") << QStringLiteral("before insert on x_jyb") << QStringLiteral("confirm");
        // Loading the next note empties the working table first.
        QTest::newRow("browse") << QStringLiteral("before delete on x_djmxlsb") << QStringLiteral("browse");
    }

    // Starts from saved note 1 loaded back on the form, snapshots every table with dump, then
    // makes one statement of the action abort. The snapshot afterwards must match exactly, so
    // every write the action made before the failure has to be undone.
    void failureHalfWayChangesNothing()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, action);
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        page->BitBtn2->click();
        page->BitBtn10->click();
        QCOMPARE(lineNumbers(), QStringList{Number(1)});
        const QStringList before = program->dump();

        // RAISE(ABORT,'boom') aborts the statement with that message, which the error box must
        // then carry.
        QVERIFY(program->env.exec(QStringLiteral("create trigger boom %1 begin select raise(abort,'boom'); end;").arg(trigger)));
        // The confirm case uses a new customer, product and manufacturer, so the confirmation
        // reaches the x_jyb insert that fails.
        if (action == QStringLiteral("save"))
            page->BitBtn2->click();
        else if (action == QStringLiteral("delete"))
            page->BitBtn4->click();
        else if (action == QStringLiteral("browse"))
            page->BitBtn11->click();
        else
            confirmLine(QStringLiteral("新客户"), QStringLiteral("5ml"), QStringLiteral("新药"), QStringLiteral("新厂"),
                        QStringLiteral("1"), QStringLiteral("3"));

        QCOMPARE(program->dump(), before);
        // Delete asks its question first, so it shows two messages with the error last. The other
        // actions show only the error.
        QCOMPARE(program->env.shown.size(), action == QStringLiteral("delete") ? 2 : 1);
        QCOMPARE(program->env.shown.last().kind, Messages::Kind::Error);
        QVERIFY2(program->env.shown.last().text.contains(QStringLiteral("boom")), qPrintable(program->env.shown.last().text));
        QCOMPARE(page->Edit2->text(), Number(1)); // the form was not reset either
    }

    void aFailedLoadLeavesTheFormAndDeleteTakesTheNoteShown()
    {
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        // Two outbound notes, of 10 and of 4 at 2.5, take the ledger from 100|250 to 90|225 and
        // then to 86|215.
        QVERIFY(program->env.exec(QStringLiteral("update x_jxcb set sl=100, je=250")));
        page->BitBtn2->click();
        confirmLine(QStringLiteral("中心诊所"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("4"), QStringLiteral("2.5"));
        page->BitBtn2->click();
        QCOMPARE(ledger(QStringLiteral("布洛芬片")), QStringLiteral("86|215"));
        page->BitBtn10->click();
        QCOMPARE(page->Edit2->text(), Number(2));

        // Bringing back the first note fails half-way: the form and the working table stay on the second.
        QVERIFY(program->env.exec(QStringLiteral("create trigger boom before insert on x_djmxlsb when new.djh='%1' "
                                                 "begin select raise(abort,'boom'); end;").arg(Number(1))));
        // The trigger fires only for note 1's lines, so loading note 1 fails part-way. The number,
        // the customer and the working table must still show note 2.
        page->BitBtn10->click();
        QCOMPARE(program->env.shown.size(), 1);
        QVERIFY(program->env.shown.last().text.contains(QStringLiteral("boom")));
        QCOMPARE(page->Edit2->text(), Number(2));
        QCOMPARE(page->Edit3->text(), QStringLiteral("中心诊所"));
        QCOMPARE(lineNumbers(), QStringList{Number(2)});
        // The trigger is dropped so that the delete below runs normally.
        QVERIFY(program->env.exec(QStringLiteral("drop trigger boom")));

        // Deleting undoes and removes the second note, the one shown; the first keeps its stock and its rows.
        page->BitBtn4->click();
        // Undoing note 2's 4 worth 10 brings the ledger from 86|215 back to 90|225.
        QCOMPARE(ledger(QStringLiteral("布洛芬片")), QStringLiteral("90|225"));
        QCOMPARE(program->rows(QStringLiteral("select distinct djh from x_djmxb")), QStringList{Number(1)});
        QCOMPARE(program->rows(QStringLiteral("select djh from x_djhzb")), QStringList{Number(1)});
        QVERIFY(lineNumbers().isEmpty());
    }

    void aBatchTypedTwoWaysIsOneRecord()
    {
        // With batch records on (strqyjy Y), the expiry spellings 2027-6-5 and 2027-06-05 end as
        // one zero-padded x_jyb row for batch B01.
        Global->strqyjy = QStringLiteral("Y");
        for (const QString &expiry : {QStringLiteral("2027-6-5"), QStringLiteral("2027-06-05")}) {
            page->Edit36->setText(QStringLiteral("B01"));
            page->Edit37->setText(expiry);
            confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"),
                        QStringLiteral("甲厂"), QStringLiteral("1"), QStringLiteral("2"));
        }
        QCOMPARE(program->rows(QStringLiteral("select ph, yxrq from x_jyb")), QStringList{QStringLiteral("B01|2027-06-05")});

        // The batch lookup hands the date back as the line stores it.
        page->Edit6->setText(QStringLiteral("0.1g"));
        page->Edit7->setText(QStringLiteral("布洛芬片"));
        page->Edit32->setText(QStringLiteral("甲厂"));
        page->Edit37->clear();
        // The lookup dialog is found as the modal widget, and its BitBtn1 takes the current
        // record.
        WhenModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click(); });
        page->BitBtn51->click();
        QCOMPARE(page->Edit36->text(), QStringLiteral("B01"));
        QCOMPARE(page->Edit37->text(), QStringLiteral("2027-06-05"));
    }

    void sameCustomerAnyCaseAndProductPerManufacturer()
    {
        // Two customer names that differ only in letter case are one customer. The second line's
        // address replaces the first, but the stored name and its code keep the first spelling.
        page->Edit5->setText(QStringLiteral("旧址"));
        confirmLine(QStringLiteral("ABC药店"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        page->Edit5->setText(QStringLiteral("新址"));
        confirmLine(QStringLiteral("abc药店"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("乙厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(program->rows(QStringLiteral("select khmc, khdz, pyzjh from x_khmcb")),
                 QStringList{QStringLiteral("ABC药店|新址|ABCyd")});
        // The same name and specification from two manufacturers make two products.
        QCOMPARE(program->rows(QStringLiteral("select sccj from x_spmcb order by iid")),
                 (QStringList{QStringLiteral("甲厂"), QStringLiteral("乙厂")}));
        // Both manufacturers' products share the one ledger row of their form.
        QCOMPARE(program->rows(QStringLiteral("select spmc,xhgg,dw,jx from x_jxcb")),
                 QStringList{QStringLiteral("布洛芬片|0.1g|盒|片剂")});

        // Every line moves the ledger row of its product form, whatever the manufacturer, once.
        QVERIFY(program->env.exec(QStringLiteral("update x_jxcb set sl=100, je=250")));
        // Two lines of 10 at 2.5 take the shared row from 100|250 to 80|200.
        page->BitBtn2->click();
        QCOMPARE(ledger(QStringLiteral("布洛芬片")), QStringLiteral("80|200"));
    }

    void browsingTodaysDocuments()
    {
        // Three saved notes are numbers 1 to 3, and the form waits on 4.
        for (int i = 1; i <= 3; ++i) {
            confirmLine(QStringLiteral("客户%1").arg(i), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"),
                        QStringLiteral("甲厂"), QStringLiteral("1"), QStringLiteral("2"));
            page->BitBtn2->click();
        }
        QCOMPARE(page->Edit2->text(), Number(4));

        // Deleting the newest document frees its number for the next one.
        page->BitBtn10->click();
        page->BitBtn4->click();
        // The freed number 3 is offered again, not 4, and is saved again for the third customer.
        QCOMPARE(page->Edit2->text(), Number(3));
        confirmLine(QStringLiteral("客户3"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("1"), QStringLiteral("2"));
        page->BitBtn2->click();
        // A gap: document 2 goes.
        page->BitBtn10->click();
        // Two steps back from the form on 4 reach note 2.
        page->BitBtn10->click();
        QCOMPARE(page->Edit3->text(), QStringLiteral("客户2"));
        page->BitBtn4->click();
        // Deleting an older note does not put the form on that number: it goes to the next free
        // one, 4, while 2 stays a gap.
        QCOMPARE(page->Edit2->text(), Number(4));

        // Each step presses a browse button and checks the number, the customer, the message and
        // the working lines. An empty customer marks a number with no saved note, whose working
        // table must be empty.
        struct Step { QPushButton *button; int number; QString customer; QString message; };
        const QString first = QStringLiteral("已经是今天第一张了！");
        const QString last = QStringLiteral("已经是今天最后一张了！");
        const QList<Step> steps = {
            {page->BitBtn10, 3, QStringLiteral("客户3"), QString()},
            {page->BitBtn10, 2, QString(), QString()},          // into the gap without a word
            {page->BitBtn10, 1, QStringLiteral("客户1"), QString()},
            {page->BitBtn10, 1, QStringLiteral("客户1"), first}, // stays, working lines untouched
            {page->BitBtn11, 2, QString(), last},              // the gap going forward looks like the end
            {page->BitBtn11, 3, QStringLiteral("客户3"), QString()},
            {page->BitBtn11, 4, QString(), last},
        };
        // shown is cleared before each click, so each expected message belongs to that click.
        for (const Step &step : steps) {
            program->env.shown.clear();
            step.button->click();
            QCOMPARE(page->Edit2->text(), Number(step.number));
            QCOMPARE(page->Edit3->text(), step.customer);
            QCOMPARE(program->env.texts(), step.message.isEmpty() ? QStringList() : QStringList{step.message});
            QCOMPARE(lineNumbers(), step.customer.isEmpty() ? QStringList() : QStringList{Number(step.number)});
        }
        // A loaded note starts with empty line fields: nothing of another note's line is offered.
        for (QLineEdit *field : {page->Edit6, page->Edit7, page->Edit32, page->Edit56, page->Edit36, page->Edit37})
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));

        // Past the newest document the date is empty too, so a line is refused there.
        QCOMPARE(page->Edit1->text(), QString());
        program->env.shown.clear();
        // A line confirmed on the empty number past the newest note is refused for its empty date,
        // before anything is written.
        confirmLine(QStringLiteral("客户5"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("1"), QStringLiteral("2"));
        QCOMPARE(program->env.texts(), QStringList{QStringLiteral("日期不能为空！")});
    }

    void lineRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        // field names the widget to empty, a special case, or, with '=', a field and the text to
        // put into it.
        QTest::newRow("date") << "Edit1" << QStringLiteral("日期不能为空！");
        QTest::newRow("number") << "Edit2" << QStringLiteral("单据号不能为空！");
        QTest::newRow("customer") << "Edit3" << QStringLiteral("客户名称不能为空！");
        QTest::newRow("specification") << "Edit6" << QStringLiteral("自编码不能为空！");
        QTest::newRow("name") << "Edit7" << QStringLiteral("商品名称不能为空！");
        QTest::newRow("unit") << "ComboBox1" << QStringLiteral("商品单位不能为空！");
        // BitBtn1 resets the form. After it the amount is empty, and the empty amount is what gets
        // refused.
        QTest::newRow("right after a reset") << "BitBtn1" << QStringLiteral("金额必须是数字，例如 4.2");
        // 2024-02-30 is a day that does not exist, so it fails as a date.
        QTest::newRow("no date") << "date" << QStringLiteral("填单日期必须是年-月-日形式的日期，例如 2026-03-05");
        QTest::newRow("price no number") << "price" << QStringLiteral("单价必须是数字，例如 4.2");
        const QString expiry = QStringLiteral("有效日期必须是年-月-日形式的日期，例如 2026-03-05");
        QTest::newRow("expiry of a month 13") << "Edit37=2027-13-45" << expiry;
        QTest::newRow("expiry a number") << "Edit37=33.5" << expiry;
        QTest::newRow("expiry a word") << "Edit37=长期" << expiry;
    }

    // Fills a valid line, breaks one thing as the row says, and checks that the single message
    // appears and dump is unchanged, so a refused line writes nothing.
    void lineRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        page->Edit3->setText(QStringLiteral("人民医院"));
        page->Edit6->setText(QStringLiteral("0.1g"));
        page->Edit7->setText(QStringLiteral("布洛芬片"));
        page->ComboBox1->setEditText(QStringLiteral("盒"));
        page->Edit9->setText(QStringLiteral("2"));
        page->Edit8->setText(QStringLiteral("3"));
        if (field == QStringLiteral("BitBtn1")) {
            // A reset leaves price and quantity "0" and the amount empty; the product is typed again.
            page->BitBtn1->click();
            page->Edit6->setText(QStringLiteral("0.1g"));
            page->Edit7->setText(QStringLiteral("布洛芬片"));
            page->ComboBox1->setEditText(QStringLiteral("盒"));
        } else if (field == QStringLiteral("date")) {
            page->Edit1->setText(QStringLiteral("2024-02-30"));
        } else if (field == QStringLiteral("price")) {
            page->Edit8->setText(QStringLiteral("4.2x"));
        } else if (field.contains(QLatin1Char('='))) {
            // section splits text such as "Edit37=2027-13-45" into the field name and the text to
            // set.
            page->findChild<QLineEdit *>(field.section(QLatin1Char('='), 0, 0))->setText(field.section(QLatin1Char('='), 1));
        } else if (auto *edit = page->findChild<QLineEdit *>(field)) {
            edit->clear();
        } else {
            // A name that matches no QLineEdit is taken to be a combo box, ComboBox1 here, whose
            // edit text is emptied.
            page->findChild<QComboBox *>(field)->setEditText(QString());
        }
        const QStringList before = program->dump();
        page->BitBtn5->click();
        QCOMPARE(program->env.texts(), QStringList{message});
        QCOMPARE(program->dump(), before);
    }

    void aLineWaitsForAValidLicence_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("onlyAsk");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<int>("kept");
        // The licence saved below expired on 2024-04-30 and the note is dated 2024-05-01, one day
        // later, so the check fires.
        const QString refusal = QStringLiteral("客户 人民医院 的药品经营许可证已于 2024-04-30 过期");
        QTest::newRow("refused") << "Y" << "N" << true << QStringList{refusal} << 0;
        QTest::newRow("asked, kept back") << "Y" << "Y" << false << QStringList{refusal + QStringLiteral("，仍要继续吗？")} << 0;
        QTest::newRow("asked, sent") << "Y" << "Y" << true << QStringList{refusal + QStringLiteral("，仍要继续吗？")} << 1;
        QTest::newRow("not checked") << "N" << "N" << true << QStringList{} << 1;
    }

    // Saves an expired licence for the customer and confirms a line dated a day after it. With
    // strshzz N there is no check. With Y and strzzts N the line is refused with a message. With
    // strzzts Y it becomes a question whose answer decides.
    void aLineWaitsForAValidLicence()
    {
        QFETCH(QString, check);
        QFETCH(QString, onlyAsk);
        QFETCH(bool, answer);
        QFETCH(QStringList, told);
        QFETCH(int, kept);
        program->env.global->strshzz = check;
        program->env.global->strzzts = onlyAsk;
        LicenceRecords records(*program->env.dm);
        Licence licence;
        licence.zzlx = QStringLiteral("药品经营许可证");
        licence.zzbh = QStringLiteral("浙AA5710001");
        licence.yxq = QDate(2024, 4, 30);
        licence.jyfw = QStringList{QStringLiteral("化学药制剂")};
        records.Save(QStringLiteral("人民医院"), licence);
        page->Edit1->setText(QStringLiteral("2024-05-01"));
        program->env.answer = answer;
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("2"), QStringLiteral("3"));
        QCOMPARE(program->env.texts(), told);
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djmxlsb")), QStringList{QString::number(kept)});
        // A line that went through ends the test, since the renewal part needs the line still on
        // the form.
        if (kept == 1)
            return;
        // Still on the form; renewed, the same line goes, with a hint for a product without a category.
        QCOMPARE(page->Edit7->text(), QStringLiteral("布洛芬片"));
        // The licence is read back and saved with validity to 2029. The same confirmation then
        // passes without a message, and lblXqts only hints at the product's missing category.
        licence = records.Of(QStringLiteral("人民医院")).first();
        licence.yxq = QDate(2029, 4, 30);
        records.Save(QStringLiteral("人民医院"), licence);
        program->env.shown.clear();
        page->BitBtn5->click();
        QCOMPARE(program->env.texts(), QStringList{});
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djmxlsb")), QStringList{QStringLiteral("1")});
        QCOMPARE(page->lblXqts->text(), QStringLiteral("提示：商品 布洛芬片 未设经营类别，未审核经营范围"));
    }

    void expiryOfTheConfirmedLine_data()
    {
        QTest::addColumn<int>("expiresIn");
        QTest::addColumn<bool>("outbound");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("hint");
        // The hints are built from the real date: -1 is yesterday, 0 is today, 180 is the last day
        // that still gets a near-expiry hint, and 181 gets none.
        const QString expired = QStringLiteral("提示：批号B01已过有效期（%1）").arg(DateToStr(QDate::currentDate().addDays(-1)));
        const QString near = QStringLiteral("提示：批号B01的有效期至%1，还有%2天");
        QTest::newRow("expired, kept back") << -1 << true << false << true << false << QString();
        QTest::newRow("expired, sent all the same") << -1 << true << true << true << true << expired;
        QTest::newRow("expired on an inbound note") << -1 << false << false << false << true << expired;
        QTest::newRow("expires today") << 0 << true << false << false << true << near.arg(Today()).arg(0);
        QTest::newRow("last day in the window") << 180 << true << false << false << true
                                                << near.arg(DateToStr(QDate::currentDate().addDays(180))).arg(180);
        QTest::newRow("first day after") << 181 << true << false << false << true << QString();
    }

    // Checks the outbound or inbound button, types a batch and an expiry relative to today,
    // confirms, and checks the question, the kept line and the hint. Only an outbound line with an
    // expired batch is asked about; an inbound one is kept, with the expired hint.
    void expiryOfTheConfirmedLine()
    {
        QFETCH(int, expiresIn);
        QFETCH(bool, outbound);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, kept);
        QFETCH(QString, hint);
        (outbound ? page->rrb7 : page->rrb8)->click();
        page->Edit36->setText(QStringLiteral("B01"));
        // Typed by the clerk: today's date reads as the start-up default does, and is an expiry all the same.
        page->Edit37->setFocus();
        page->Edit37->selectAll();
        // Type sends the date as keystrokes into the selected field, so the page sees a date the
        // clerk gave rather than the untouched default.
        Type(DateToStr(QDate::currentDate().addDays(expiresIn)));
        program->env.answer = answer;
        const QStringList before = program->dump();
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QString(),
                    QStringLiteral("2"), QStringLiteral("3"));
        QCOMPARE(program->env.texts(), asked ? QStringList{QStringLiteral("该批号已过有效期，确定要出库吗？")} : QStringList{});
        if (asked)
            QCOMPARE(program->env.shown.first().caption, QStringLiteral("询问"));
        QCOMPARE(program->rows(QStringLiteral("select ph from x_djmxlsb")), kept ? QStringList{"B01"} : QStringList{});
        if (!kept) {
            // Kept back: nothing written, the line still on the form to correct.
            QCOMPARE(program->dump(), before);
            QCOMPARE(page->Edit7->text(), QStringLiteral("布洛芬片"));
        }
        QCOMPARE(page->lblXqts->text(), hint);
        // The next note, the line dropped, starts without it.
        program->env.choice = 1;
        page->BitBtn9Click();
        QCOMPARE(page->lblXqts->text(), QString());
    }

    // An outbound line of a product with batch stock: Enter in its empty batch number offers the batches it may
    // take, nearest expiry first, the first current, and Enter takes it; shipping more than the batch holds is asked
    // (default No).
    void theBatchOfferTakenByEnter()
    {
        // The ledger row's 9 equals the batches' 5 + 4 + 0.
        QVERIFY(program->env.exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values"
                                                 "('布洛芬片','0.1g','盒','片剂',9,18)")));
        // L0 holds nothing and is not offered. L1 expires before L2, so it is listed first and is
        // the row Enter takes.
        QVERIFY(program->env.exec(QStringLiteral("insert into x_phkcb(spmc,xhgg,dw,jx,ph,yxrq,sl) values"
                                                 "('布洛芬片','0.1g','盒','片剂','L2','2031-03-31',5),"
                                                 "('布洛芬片','0.1g','盒','片剂','L1','2030-09-30',4),"
                                                 "('布洛芬片','0.1g','盒','片剂','L0','2029-01-31',0)")));
        page->Edit3->setText(QStringLiteral("人民医院"));
        page->Edit6->setText(QStringLiteral("0.1g"));
        page->Edit7->setText(QStringLiteral("布洛芬片"));
        page->ComboBox1->setEditText(QStringLiteral("盒"));
        page->Edit56->setText(QStringLiteral("片剂"));
        page->Edit36->setFocus();
        QStringList offered;
        // The handler reads columns 0 to 2 of the dialog's grid (batch, expiry, stock) and then
        // presses Return on the grid to take its current row.
        WhenModal([&offered](QWidget *modal) {
            auto *grid = modal->findChild<DbGrid *>(QStringLiteral("DBGrid1"));
            offered = GridRows(grid, {0, 1, 2});
            QTest::keyClick(grid, Qt::Key_Return);
        });
        // Enter in the empty batch field opens the offer.
        Enter();
        QCOMPARE(offered, (QStringList{QStringLiteral("L1|2030-09-30|4"), QStringLiteral("L2|2031-03-31|5")}));
        QCOMPARE(page->Edit36->text(), QStringLiteral("L1"));
        QCOMPARE(page->Edit37->text(), QStringLiteral("2030-09-30"));
        // After the batch is taken, focus moves on to the expiry field.
        QCOMPARE(page->window()->focusWidget(), page->Edit37);

        page->Edit9->setText(QStringLiteral("5"));
        page->Edit8->setText(QStringLiteral("2"));
        // Shipping 5 from L1, which holds 4, is asked about. Answered No, the line is not written.
        program->env.answer = false;
        page->BitBtn5->click();
        QCOMPARE(program->env.texts(), QStringList{QStringLiteral("批号 L1 的库存只有 4，本行出库 5，确定要出库吗？")});
        QCOMPARE(program->env.shown.first().caption, QStringLiteral("询问"));
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djmxlsb")), QStringList{QStringLiteral("0")});
        // What the batch holds goes without a question.
        program->env.shown.clear();
        page->Edit9->setText(QStringLiteral("4"));
        page->BitBtn5->click();
        QCOMPARE(program->env.texts(), QStringList{});
        QCOMPARE(program->rows(QStringLiteral("select ph, yxrq, sl from x_djmxlsb")), QStringList{QStringLiteral("L1|2030-09-30|4")});
    }

    // A program left open overnight: the expiry date still at its start-up default is yesterday's now, and is no
    // batch's expiry; only a date the clerk gave is asked about.
    void overnightOnlyAGivenExpiryIsAskedAbout_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("asked");
        // An empty given leaves Edit37 at the value it got when the program started.
        QTest::newRow("the start-up default, untouched") << QString() << false;
        QTest::newRow("typed") << QStringLiteral("typed") << true;
        QTest::newRow("picked") << QStringLiteral("picked") << true;
        // The record's date reads as the default does.
        QTest::newRow("taken from a batch record") << QStringLiteral("batch") << true;
    }

    void overnightOnlyAGivenExpiryIsAskedAbout()
    {
        QFETCH(QString, given);
        QFETCH(bool, asked);
        // started keeps the program's start-up date. Once the calendar moves a day on, started is
        // yesterday, and the untouched default holds the same date.
        const QString started = Today();
        SetCalendar([] { return QDate::currentDate().addDays(1); });
        page->Edit6->setText(QStringLiteral("0.1g"));
        page->Edit7->setText(QStringLiteral("布洛芬片"));
        page->Edit32->setText(QStringLiteral("甲厂"));
        if (given == QStringLiteral("typed")) {
            page->Edit37->setFocus();
            page->Edit37->selectAll();
            Type(started);
        } else if (given == QStringLiteral("picked")) {
            WhenModal([](QWidget *modal) {
                modal->findChild<QPushButton *>(QStringLiteral("PrevMonthBtn"))->click();
                modal->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            });
            page->BitBtn37->click();
        } else if (given == QStringLiteral("batch")) {
            // For the batch case, batch records are switched on and an x_jyb record with expiry
            // started is taken through the lookup. The field then reads exactly like the default.
            Global->strqyjy = QStringLiteral("Y");
            QVERIFY(program->env.exec(QStringLiteral("insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) values"
                                                     "('布洛芬片','0.1g','甲厂','B01','H1','%1')").arg(started)));
            WhenModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click(); });
            page->BitBtn51->click();
            QCOMPARE(page->Edit37->text(), started);
        }
        // Answering No keeps back any line that is asked about, so the count of working rows shows
        // whether the question came.
        program->env.answer = false;
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("2"), QStringLiteral("3"));
        QCOMPARE(program->env.texts(), asked ? QStringList{QStringLiteral("该批号已过有效期，确定要出库吗？")} : QStringList{});
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djmxlsb")), QStringList{asked ? "0" : "1"});
        if (!asked)
            QCOMPARE(page->lblXqts->text(), QString());
    }

    void amountFollowsPriceAndQuantity_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("dialogAmount");
        // 2.5 × 4 gives 10 and 1.15 × 3 gives 3.45, so the amount is shown without trailing zeros.
        // 2 × -3 gives -6.
        QTest::newRow("whole") << "2.5" << "4" << "10" << "10";
        QTest::newRow("cents") << "1.15" << "3" << "3.45" << "3.45";
        QTest::newRow("tenths") << "0.1" << "3" << "0.3" << "0.3";
        QTest::newRow("negative") << "2" << "-3" << "-6" << "-6";
        // The quantity 5 set first, with price 2, gives 10. A lone '-' is no number, so the page
        // keeps 10, while the dialog, starting from 7, keeps 7 and reports the error.
        QTest::newRow("half typed keeps the amount") << "2" << "-" << "10" << "7";
        // An emptied price reads 0 on the page and gives an amount of 0. The dialog needs both
        // fields filled, so it keeps 7 and says nothing.
        QTest::newRow("emptied is 0") << "" << "3" << "0" << "7";
    }

    void amountFollowsPriceAndQuantity()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        QFETCH(QString, dialogAmount);
        // Quantity 5 is set first so the page has an amount to keep when the later quantity is no
        // number.
        page->Edit9->setText(QStringLiteral("5"));
        page->Edit8->setText(price);
        page->Edit9->setText(quantity);
        QCOMPARE(page->Edit10->text(), amount);
        QCOMPARE(page->Edit8->text(), price.isEmpty() ? QStringLiteral("0") : price);
        QVERIFY(program->env.shown.isEmpty()); // silent on the entry page

        // The line dialog computes only when both are filled, and a text that is no number is an error at once.
        TFormxgyh dialog(*DemoDM);
        dialog.Edit6->setText(QStringLiteral("7"));
        dialog.Edit4->setText(price);
        dialog.Edit5->setText(quantity);
        QCOMPARE(dialog.Edit6->text(), dialogAmount);
        QCOMPARE(program->env.texts(), quantity == QStringLiteral("-")
                     ? QStringList{QStringLiteral("数量必须是数字，例如 4.2")} : QStringList());
    }

    void keysTheFieldsRefuse()
    {
        // Edit8 takes only digits and a point, so "1a.5" arrives as "1.5". Edit5 holds at most 254
        // bytes: 300 letters stop at 254. After a backspace, 253 plus a two-byte character would
        // make 255, so the character is refused, while one more letter reaches 254.
        page->Edit8->setFocus();
        page->Edit8->selectAll();
        QTest::keyClicks(page->Edit8, QStringLiteral("1a.5"));
        QCOMPARE(page->Edit8->text(), QStringLiteral("1.5"));
        QTest::keyClick(page->Edit8, Qt::Key_Backspace);
        QCOMPARE(page->Edit8->text(), QStringLiteral("1."));
        page->Edit5->setFocus();
        QTest::keyClicks(page->Edit5, QString(300, QLatin1Char('a')));
        QCOMPARE(page->Edit5->text().size(), 254);
        QTest::keyClick(page->Edit5, Qt::Key_Backspace);
        Type(QStringLiteral("路"));
        QCOMPARE(page->Edit5->text().size(), 253); // a Chinese character takes two bytes of the 254
        Type(QStringLiteral("b"));
        QCOMPARE(page->Edit5->text().size(), 254);
        // A longer address set by the program can be shortened, not lengthened.
        page->Edit5->setText(QString(300, QLatin1Char('c')));
        page->Edit5->end(false);
        QTest::keyClick(page->Edit5, Qt::Key_Backspace);
        // Backspace shortens 300 to 299, which is still over the limit, so the typed d is refused.
        QCOMPARE(page->Edit5->text(), QString(299, QLatin1Char('c')));
        Type(QStringLiteral("d"));
        QCOMPARE(page->Edit5->text(), QString(299, QLatin1Char('c')));
    }

    void aFailedPrintKeepsTheSavedNoteOnTheForm()
    {
        // strdyf Y makes the save go on to printing, and refuseInserts on tb_khb makes that step
        // fail with boom after the note is already saved.
        Global->strdyf = QStringLiteral("Y");
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        QVERIFY(program->env.exec(QStringLiteral("update x_jxcb set sl=100, je=250")));
        QVERIFY(program->env.refuseInserts(QStringLiteral("tb_khb")));
        page->BitBtn2->click();
        QCOMPARE(program->env.shown.size(), 1);
        QVERIFY(program->env.shown.last().text.contains(QStringLiteral("boom")));
        // Saved, but the error ended the save before the new document.
        QCOMPARE(program->rows(QStringLiteral("select djh from x_djhzb")), QStringList{Number(1)});
        // The form stays on note 1 with its line, rather than starting note 2.
        QCOMPARE(page->Edit2->text(), Number(1));
        QCOMPARE(lineNumbers(), QStringList{Number(1)});

        // Saved again, and the print fails again: the note this form saved is replaced, not saved a second time.
        page->BitBtn2->click();
        QCOMPARE(program->env.shown.size(), 2);
        QVERIFY(program->env.shown.last().text.contains(QStringLiteral("boom")));
        QCOMPARE(program->rows(QStringLiteral("select djh from x_djhzb")), QStringList{Number(1)});
        QCOMPARE(program->rows(QStringLiteral("select djh from x_djmxb")), QStringList{Number(1)});
        // The ledger moved once: 100|250 less 10 worth 25 gives 90|225, not 80|200.
        QCOMPARE(ledger(QStringLiteral("布洛芬片")), QStringLiteral("90|225"));
        QCOMPARE(page->Edit2->text(), Number(1));
    }

    void aRenumberedSaveSaysSo_data()
    {
        QTest::addColumn<bool>("previewed");
        QTest::newRow("nothing printed yet") << false;
        QTest::newRow("previewed under the old number") << true;
    }

    // An empty form takes, at its first line, the number free then, whatever other workstations saved since it was
    // made. A number taken while the note is keyed is given up at the save for the next free one: said in the status
    // bar and on the number field, and in a box as well when a preview (which prints) showed the old number.
    void aRenumberedSaveSaysSo()
    {
        QFETCH(bool, previewed);
        // Every print goes to a PDF file in the test directory, so the preview runs without a
        // printer.
        SetPrintInterceptor([this](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(program->env.dir.filePath(QStringLiteral("note.pdf")));
        });
        QCOMPARE(page->Edit2->text(), Number(1));
        // Another connection takes number 1 before any line. The form still shows 1, since it has
        // not looked since.
        otherWorkstationSaves(Number(1));
        QCOMPARE(page->Edit2->text(), Number(1)); // nothing asked yet
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        // The first confirmed line takes the number free at that moment, 2, and the working line
        // carries it.
        QCOMPARE(page->Edit2->text(), Number(2));
        QCOMPARE(lineNumbers(), QStringList{Number(2)});
        if (previewed)
            page->BitBtn3->click();
        // Number 2 is now taken as well, so the save must move the note to 3.
        otherWorkstationSaves(Number(2));
        page->BitBtn2->click();
        SetPrintInterceptor({});

        const QString notice = QStringLiteral("单据号%1已被其他工作站保存，本单已保存为%2。").arg(Number(2), Number(3));
        QCOMPARE(program->env.texts(), previewed ? QStringList{notice} : QStringList{});
        QCOMPARE(page->sb1Panel(4), notice);
        QCOMPARE(page->Edit2->toolTip(), notice);
        QCOMPARE(program->rows(QStringLiteral("select djh from x_djhzb where khmc='人民医院'")), QStringList{Number(3)});
        // The other connection's two notes stay untouched.
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djhzb where khmc='别的工作站'")), QStringList{"2"});
        // The next note starts on the next free number, the notice gone once it is saved.
        QCOMPARE(page->Edit2->text(), Number(4));
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("1"), QStringLiteral("2.5"));
        page->BitBtn2->click();
        QCOMPARE(page->sb1Panel(4), QString());
        QCOMPARE(page->Edit2->toolTip(), QString());
    }

    void lookupsFillTheForm()
    {
        // Two customers share the code prefix rm; one product has the code blfp.
        QVERIFY(program->env.exec(QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values"
                                                 "('人民医院','110','中山路','rmyy'),('人民药店','120','北京路','rmyd')")));
        QVERIFY(program->env.exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,pzwj,bz,sccj,ckdj) values"
                                                 "('布洛芬片','0.1g','盒',2.5,'blfp','片剂','H1','10盒','甲厂','3')")));
        QVERIFY(program->env.fillNamePairs());
        QWidget *window = program->main.get();
        // The window is active again once a dialog has closed.
        auto reactivate = [window] {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
        };

        // Several customers: the operator picks one in the dialog; Enter then goes on to the clerk.
        page->Edit3->setFocus();
        Type(QStringLiteral("rm"));
        // setRow(1) on qdckh chooses the second customer found, 人民药店, before BitBtn1 takes it.
        WhenModal([](QWidget *modal) {
            DemoDM->qdckh.setRow(1);
            modal->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        });
        Enter();
        QCOMPARE(page->Edit3->text(), QStringLiteral("人民药店"));
        QCOMPARE(page->Edit4->text(), QStringLiteral("120"));
        QCOMPARE(page->Edit5->text(), QStringLiteral("北京路"));
        QCOMPARE(window->focusWidget(), page->ComboBox2);
        reactivate();

        // One customer is taken without a dialog.
        page->Edit3->setText(QStringLiteral("人民医"));
        page->Edit3->setFocus();
        Enter();
        QCOMPARE(page->Edit5->text(), QStringLiteral("中山路"));
        QCOMPARE(window->focusWidget(), page->ComboBox2);

        // One product still shows its dialog; cancelling keeps the fields, picking fills them.
        page->Edit6->setFocus();
        // BL finds blfp without regard to case. BitBtn2 cancels, leaving BL in the field and the
        // name empty.
        Type(QStringLiteral("BL"));
        WhenModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click(); });
        Enter();
        QCOMPARE(page->Edit6->text(), QStringLiteral("BL"));
        QCOMPARE(page->Edit7->text(), QString());
        reactivate();
        // Quantity 4 is set first, so the price the product brings, 2.5, gives an amount of 10.
        page->Edit9->setText(QStringLiteral("4"));
        // Edit6 still holds BL, so Enter finds the product again, and BitBtn1 takes it this time.
        page->Edit6->setFocus();
        WhenModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click(); });
        Enter();
        QCOMPARE(page->Edit6->text(), QStringLiteral("0.1g"));
        QCOMPARE(page->Edit7->text(), QStringLiteral("布洛芬片"));
        QCOMPARE(page->ComboBox1->currentText(), QStringLiteral("盒"));
        QCOMPARE(page->Edit8->text(), QStringLiteral("2.5"));
        QCOMPARE(page->Edit10->text(), QStringLiteral("10"));
        QCOMPARE(page->Edit56->text(), QStringLiteral("片剂"));
        QCOMPARE(page->ComboBox8->currentText(), QStringLiteral("H1"));
        QCOMPARE(page->Edit33->text(), QStringLiteral("10盒"));
        QCOMPARE(page->Edit32->text(), QStringLiteral("甲厂"));
        QCOMPARE(page->Edit58->text(), QStringLiteral("3"));
        // Taking the product moves focus to the name field.
        QCOMPARE(window->focusWidget(), page->Edit7);

        // With batch records switched off the batch button does nothing.
        Global->strqyjy = QStringLiteral("N");
        page->BitBtn51->click();
        // qdcjy stays closed and no message shows.
        QVERIFY(!DemoDM->qdcjy.isActive());
        QVERIFY(program->env.shown.isEmpty());
    }

    // A product a line brought in is found by the initials of its name read word by word, and by a part of its
    // name after the names that start with that part.
    void productsFoundByWordCodeAndByPart()
    {
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.25g"), QStringLiteral("阿莫西林胶囊"),
                    QStringLiteral("甲厂"), QStringLiteral("1"), QStringLiteral("9"));
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("10g"), QStringLiteral("白术"), QStringLiteral("乙厂"),
                    QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("饮片"));
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("2ml"), QStringLiteral("西林瓶"), QStringLiteral("丙厂"),
                    QStringLiteral("1"), QStringLiteral("0.5"), QStringLiteral("注射剂"));
        QStringList listed;
        // The handler collects spmc from each record of qdcsp in the order listed, goes back to
        // the first record and takes it with BitBtn1.
        const auto pickFirst = [&listed](QWidget *modal) {
            listed.clear();
            Query &q = DemoDM->qdcsp;
            for (q.first(); !q.eof(); q.next())
                listed << q.text(QStringLiteral("spmc"));
            q.first();
            modal->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        };

        page->Edit6->clear();
        page->Edit6->setFocus();
        // bz lists only 白术, and picking it fills the name and the specification.
        Type(QStringLiteral("bz"));
        WhenModal(pickFirst);
        Enter();
        QCOMPARE(listed, QStringList{QStringLiteral("白术")});
        QCOMPARE(page->Edit7->text(), QStringLiteral("白术"));
        QCOMPARE(page->Edit6->text(), QStringLiteral("10g"));

        // The window is activated again after the dialog so that the keys go to it.
        program->main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(program->main.get()));
        page->Edit6->clear();
        page->Edit6->setFocus();
        Type(QStringLiteral("西林"));
        WhenModal(pickFirst);
        Enter();
        // 西林 matches 西林瓶 at its start and 阿莫西林胶囊 in its middle, and the match at the start is
        // listed first.
        QCOMPARE(listed, (QStringList{QStringLiteral("西林瓶"), QStringLiteral("阿莫西林胶囊")}));
        QCOMPARE(page->Edit7->text(), QStringLiteral("西林瓶"));
    }

    // A note keyed and not saved is never dropped without a question: every way off it offers to save it, to drop
    // it or to stay.
    void leavingAnUnsavedNoteAsks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("shown");   // the note on the form afterwards
        QTest::addColumn<bool>("saved");  // the note keyed was saved
        QTest::addColumn<QStringList>("lines");
        const QStringList none, first{Number(1)}, second{Number(2)};
        // The enum follows the order of the offered buttons (save, don't save, cancel); env.choice
        // picks a button by that index.
        enum { Save, Drop, Stay };
        // Saving from new stores note 2 and moves the form to the new number 3, which has no
        // working lines.
        QTest::newRow("new, saved") << "new" << int(Save) << 3 << true << none;
        QTest::newRow("new, dropped") << "new" << int(Drop) << 2 << false << none;
        QTest::newRow("new, stayed") << "new" << int(Stay) << 2 << false << second;
        // Browsing steps from the note keyed, also where saving it moved the form on to the next new number.
        QTest::newRow("previous, saved") << "previous" << int(Save) << 1 << true << first;
        QTest::newRow("previous, dropped") << "previous" << int(Drop) << 1 << false << first;
        QTest::newRow("previous, stayed") << "previous" << int(Stay) << 2 << false << second;
        QTest::newRow("next, saved") << "next" << int(Save) << 3 << true << none;
        QTest::newRow("next, dropped") << "next" << int(Drop) << 3 << false << none;
        QTest::newRow("next, stayed") << "next" << int(Stay) << 2 << false << second;
        QTest::newRow("reopened from the query, saved") << "reopen" << int(Save) << 1 << true << first;
        QTest::newRow("reopened from the query, dropped") << "reopen" << int(Drop) << 1 << false << first;
        QTest::newRow("reopened from the query, stayed") << "reopen" << int(Stay) << 2 << false << second;
    }

    // Note 1 is saved, and the new note is left at once without a question because it has no
    // lines. Note 2 then gets one line and is left in one of four ways.
    void leavingAnUnsavedNoteAsks()
    {
        QFETCH(QString, action);
        QFETCH(int, choice);
        QFETCH(int, shown);
        QFETCH(bool, saved);
        QFETCH(QStringList, lines);
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        page->BitBtn2->click();
        // Nothing keyed on the new note: nothing to ask.
        page->BitBtn9->click();
        QVERIFY(program->env.shown.isEmpty());
        confirmLine(QStringLiteral("中心诊所"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("4"), QStringLiteral("2.5"));
        QCOMPARE(page->Edit2->text(), Number(2));

        program->env.choice = choice;
        if (action == QStringLiteral("new")) {
            page->BitBtn9->click();
        } else if (action == QStringLiteral("previous")) {
            page->BitBtn10->click();
        } else if (action == QStringLiteral("next")) {
            page->BitBtn11->click();
        } else {
            // The reopen case goes through the query tab. The query is placed on note 1, and
            // BitBtn15 switches the window back to the entry tab to load it.
            program->main->pg1->setCurrentWidget(program->main->TabSheet2);
            QVERIFY(DemoDM->qdjcx.locate(QStringLiteral("djh"), Number(1)));
            program->main->detail->BitBtn15->click();
            QCOMPARE(program->main->pg1->currentWidget(), program->main->TabSheet1);
        }
        QCOMPARE(program->env.shown.first().text, QStringLiteral("当前单据尚未保存，要先保存吗？"));
        QCOMPARE(program->env.shown.first().caption, QStringLiteral("询问"));
        const QStringList buttons = {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")};
        // The three button texts must be offered in this order.
        QCOMPARE(program->env.offered, buttons);
        QCOMPARE(page->Edit2->text(), Number(shown));
        QCOMPARE(lineNumbers(), lines);
        QCOMPARE(program->rows(QStringLiteral("select djh from x_djhzb order by djh")),
                 saved ? (QStringList{Number(1), Number(2)}) : QStringList{Number(1)});
        if (saved)
            QCOMPARE(program->rows(QStringLiteral("select khmc, sl from x_djmxb where djh='%1'").arg(Number(2))),
                     QStringList{QStringLiteral("中心诊所|4")});
        // Left or not, the question comes once; a note left without lines needs none the next time.
        program->env.shown.clear();
        page->BitBtn9->click();
        // After Stay, note 2 still holds its line, so BitBtn9 asks again. After save or drop there
        // is nothing left to ask about.
        QCOMPARE(program->env.texts().size(), choice == 2 ? 1 : 0);
    }

    // A purchase price is no selling price: only an outbound line updates the price of a known product.
    void onlyAnOutboundLineUpdatesTheProductsPrice_data()
    {
        QTest::addColumn<bool>("inbound");
        QTest::addColumn<QString>("price");
        QTest::newRow("outbound") << false << QStringLiteral("4|H2");
        QTest::newRow("inbound") << true << QStringLiteral("9.5|H2");
    }

    // The known product's price of 9.5 is replaced by the line's 4 only on an outbound line. The
    // H2 from ComboBox8 replaces H1 in both cases.
    void onlyAnOutboundLineUpdatesTheProductsPrice()
    {
        QFETCH(bool, inbound);
        QFETCH(QString, price);
        QVERIFY(program->env.exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,pzwj,sccj) values"
                                                 "('布洛芬片','0.1g','盒',9.5,'blfp','片剂','H1','甲厂')")));
        (inbound ? page->rrb8 : page->rrb7)->setChecked(true);
        page->ComboBox8->setEditText(QStringLiteral("H2"));
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("4"));
        QVERIFY(program->env.shown.isEmpty());
        // The approval number follows the line either way.
        QCOMPARE(program->rows(QStringLiteral("select dj, pzwj from x_spmcb")), QStringList{price});
        QCOMPARE(program->rows(QStringLiteral("select dj from x_djmxlsb")), QStringList{QStringLiteral("4")});
    }

    // A line that a slip would make wrong is asked about first (No is the default): a quantity of 0, keyed by Enter
    // through every field, and a product that differs from a known one only in its unit.
    void aLineASlipWouldSpoilIsAskedAbout_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("asked");
        // products counts both the x_spmcb and the x_jxcb rows after the confirmation.
        QTest::addColumn<int>("products");
        const QString zero = QStringLiteral("数量为0，确定要输入这一行吗？");
        const QString unit = QStringLiteral("新建商品 布洛芬片 0.1g 甲厂，单位瓶，剂型片剂？已有同名同规格同厂家的商品，单位盒，剂型片剂。");
        const QString both = QStringLiteral("新建商品 布洛芬片 0.1g 甲厂，单位瓶，剂型胶囊剂？已有同名同规格同厂家的商品，单位盒，剂型片剂。");
        // A differing form alone asks nothing, and the known product is used.
        QTest::newRow("the known product") << "2" << "盒" << "片剂" << false << QStringList() << 1;
        QTest::newRow("the known product in another form") << "2" << "盒" << "胶囊剂" << false << QStringList() << 1;
        QTest::newRow("quantity 0, kept back") << "0" << "盒" << "片剂" << false << QStringList{zero} << 1;
        QTest::newRow("quantity 0, confirmed") << "0" << "盒" << "片剂" << true << QStringList{zero} << 1;
        QTest::newRow("another unit, kept back") << "2" << "瓶" << "片剂" << false << QStringList{unit} << 1;
        QTest::newRow("another unit, a new product") << "2" << "瓶" << "片剂" << true << QStringList{unit} << 2;
        QTest::newRow("another unit and form") << "2" << "瓶" << "胶囊剂" << false << QStringList{both} << 1;
        // Quantity 0 together with a new unit and form: each is asked in turn, and both must be
        // answered Yes for the line to be written.
        QTest::newRow("both, each asked") << "0" << "瓶" << "胶囊剂" << true << QStringList{zero, both} << 2;
    }

    void aLineASlipWouldSpoilIsAskedAbout()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, unit);
        QFETCH(QString, form);
        QFETCH(bool, answer);
        QFETCH(QStringList, asked);
        QFETCH(int, products);
        // One known product and its ledger row, in the box unit and the tablet form, for the line
        // to differ from.
        QVERIFY(program->env.exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,sccj) values"
                                                 "('布洛芬片','0.1g','盒',2,'blfp','片剂','甲厂')")));
        QVERIFY(program->env.exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values"
                                                 "('布洛芬片','0.1g','盒','片剂',0,0)")));
        program->env.answer = answer;
        const QStringList before = program->dump();
        page->Edit3->setText(QStringLiteral("人民医院"));
        page->Edit6->setText(QStringLiteral("0.1g"));
        page->Edit7->setText(QStringLiteral("布洛芬片"));
        page->Edit32->setText(QStringLiteral("甲厂"));
        page->ComboBox1->setEditText(unit);
        page->Edit56->setText(form);
        page->Edit8->setText(QStringLiteral("2"));
        page->Edit9->setText(quantity);
        // Enter on the confirmation button, as after Enter through every field.
        page->BitBtn5->setFocus();
        Enter();
        QCOMPARE(program->env.texts(), asked);
        for (const auto &question : program->env.shown)
            QCOMPARE(question.kind, Messages::Kind::Question);
        // The line is written when nothing was asked or when every question was answered Yes.
        const bool confirmed = asked.isEmpty() || answer;
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djmxlsb")), QStringList{confirmed ? "1" : "0"});
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_spmcb")), QStringList{QString::number(products)});
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_jxcb")), QStringList{QString::number(products)});
        if (!confirmed) {
            // Kept back: nothing written, the line still on the form to correct.
            QCOMPARE(program->dump(), before);
            QCOMPARE(page->ComboBox1->currentText(), unit);
        }
    }

    // The batch and expiry date stay on the form for the next line of the same product only.
    void batchAndExpiryGoWithTheProduct()
    {
        QVERIFY(program->env.exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,sccj) values"
                                                 "('维生素C','5ml','盒',2,'wssc','片剂','乙厂')")));
        // 2020-01-31 is past, so the outbound confirmation asks, and answer Yes keeps the line.
        const QString expiry = QStringLiteral("2020-01-31");
        QWidget *window = program->main.get();
        // The keys go to the active window, also after a lookup dialog.
        auto activate = [window] {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
        };
        activate();
        page->Edit36->setText(QStringLiteral("B1"));
        page->Edit37->setText(expiry);
        program->env.answer = true;
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        QCOMPARE(program->env.texts(), QStringList{QStringLiteral("该批号已过有效期，确定要出库吗？")});
        // After the confirmation the expiry stays on the form.
        QCOMPARE(page->Edit37->text(), expiry);

        // The same product picked again: the expiry stays for its next batch line.
        page->Edit6->setFocus();
        // Typing the specification and taking the lookup's record picks 布洛芬片 again.
        Type(QStringLiteral("0.1g"));
        WhenModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click(); });
        Enter();
        QCOMPARE(page->Edit7->text(), QStringLiteral("布洛芬片"));
        QCOMPARE(page->Edit37->text(), expiry);
        activate();

        // Another product typed by hand: no batch or expiry of the last one.
        page->Edit36->setText(QStringLiteral("B1"));
        page->Edit6->clear();
        page->Edit7->clear();
        page->Edit6->setFocus();
        // Enter after the specification and after the name, as when keying a product by hand. That
        // clears the batch and the expiry.
        Type(QStringLiteral("10ml"));
        Enter();
        Type(QStringLiteral("止咳糖浆"));
        Enter();
        QCOMPARE(page->Edit36->text(), QString());
        QCOMPARE(page->Edit37->text(), QString());

        // Another product picked in the lookup: the same.
        page->Edit36->setText(QStringLiteral("B2"));
        page->Edit37->setText(expiry);
        page->Edit6->clear();
        page->Edit6->setFocus();
        Type(QStringLiteral("wssc"));
        WhenModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click(); });
        Enter();
        QCOMPARE(page->Edit7->text(), QStringLiteral("维生素C"));
        QCOMPARE(page->Edit36->text(), QString());
        QCOMPARE(page->Edit37->text(), QString());
        // Confirmed without a batch, nothing is asked about one.
        program->env.shown.clear();
        page->Edit9->setText(QStringLiteral("1"));
        page->BitBtn5->click();
        QVERIFY(program->env.shown.isEmpty());
        // coalesce shows that the second line stores yxrq as NULL.
        QCOMPARE(program->rows(QStringLiteral("select coalesce(yxrq, 'none') from x_djmxlsb order by iid")),
                 (QStringList{expiry, QStringLiteral("none")}));
    }

    // The line dialog moves on Enter as the entry form does; Enter on its last field confirms.
    void theLineDialogByEnterAlone()
    {
        // The handler walks Enter from Edit1, recording the focused widget each time, and types 12
        // in Edit5 when it gets there. 12 × 2.5 gives the 30 checked afterwards.
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        QStringList visited;
        WhenModal([&visited](QWidget *modal) {
            auto *dialog = qobject_cast<TFormxgyh *>(modal);
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            dialog->Edit1->setFocus();
            // The loop stops after 13 steps or once the last Enter has closed the dialog, so a
            // dialog that never closes cannot hang the test.
            for (int i = 0; i < 13 && dialog->isVisible(); ++i) {
                QWidget *at = dialog->focusWidget();
                visited << at->objectName();
                if (at == dialog->Edit5) {
                    dialog->Edit5->selectAll();
                    QTest::keyClicks(at, QStringLiteral("12"));
                }
                QTest::keyClick(at, Qt::Key_Return);
            }
            // Never left open, whatever went wrong.
            if (dialog->isVisible())
                dialog->reject();
        });
        doubleClickLine(0);
        QCOMPARE(visited, (QStringList{"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit9", "Edit10",
                                       "ComboBox1", "Edit12", "ComboBox2", "Edit13"}));
        QCOMPARE(program->rows(QStringLiteral("select sl, je from x_djmxlsb")), QStringList{QStringLiteral("12|30")});
        // No modal widget remains afterwards.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Every action of the page has a key, shown on its button and in its tooltip, that neither Qt nor the window
    // gives another meaning.
    void actionKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        // 0 matches no standard key, so a row with 0 may share none.
        QTest::addColumn<int>("meaning"); // the standard key it may share, as the same action
        QTest::newRow("save") << "Ctrl+S" << "BitBtn2" << QStringLiteral("保存整张单据(Ctrl+S)") << int(QKeySequence::Save);
        QTest::newRow("new note") << "Ctrl+N" << "BitBtn9" << QStringLiteral("新增一张单据(Ctrl+N)") << int(QKeySequence::New);
        QTest::newRow("previous note") << "Ctrl+PgUp" << "BitBtn10" << QStringLiteral("前一张单据(Ctrl+PgUp)") << 0;
        QTest::newRow("next note") << "Ctrl+PgDown" << "BitBtn11" << QStringLiteral("后一张单据(Ctrl+PgDown)") << 0;
        QTest::newRow("preview") << "F9" << "BitBtn3" << QStringLiteral("打印预览(F9)") << 0;
        // Printing has no button of its own; the empty button marks that case.
        QTest::newRow("print") << "Ctrl+P" << QString() << QString() << int(QKeySequence::Print);
        QTest::newRow("delete line") << "Ctrl+D" << "BitBtn13" << QStringLiteral("删除一行(Ctrl+D)") << 0;
        QTest::newRow("scan codes") << "F8" << "btnZsm" << QStringLiteral("扫描追溯码(F8)") << 0;
    }

    void actionKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(int, meaning);
        const QKeySequence sequence(key);
        // Every standard key from HelpContents to Cancel is checked against this platform's
        // bindings, except the one the action may share.
        for (int standard = QKeySequence::HelpContents; standard <= QKeySequence::Cancel; ++standard) {
            if (standard != meaning)
                QVERIFY2(!QKeySequence::keyBindings(QKeySequence::StandardKey(standard)).contains(sequence),
                         qPrintable(QString::number(standard)));
        }
        int uses = 0;
        // The key must belong to exactly one QShortcut in the whole main window.
        for (const QShortcut *shortcut : program->main->findChildren<QShortcut *>())
            uses += shortcut->keys().contains(sequence) ? 1 : 0;
        QCOMPARE(uses, 1);

        page->Edit6->setFocus();
        if (button.isEmpty()) {
            // Printing, which has no button: the preview's tooltip names it, and it checks the header as the
            // preview does.
            QVERIFY(page->BitBtn3->toolTip().contains(key));
            page->Edit3->clear();
            // With the customer emptied, the print key is refused by the header check the preview
            // also runs.
            QTest::keySequence(Focused(), sequence);
            QCOMPARE(program->env.texts(), QStringList{QStringLiteral("客户名称不能为空！")});
            return;
        }
        auto *pressed = page->findChild<QPushButton *>(button);
        QCOMPARE(pressed->text(), caption);
        QVERIFY(pressed->toolTip().contains(key));
        QSignalSpy clicked(pressed, &QPushButton::clicked);
        QTest::keySequence(Focused(), sequence);
        QCOMPARE(clicked.count(), 1);
        // The key belongs to the page: elsewhere in the window it does nothing.
        program->main->pg1->setCurrentWidget(program->main->TabSheet3);
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : program->main.get(), sequence);
        QCOMPARE(clicked.count(), 1);
    }

    void editAndDeleteLines()
    {
        // Two lines; after them Edit54 counts 2.
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("0.1g"), QStringLiteral("布洛芬片"), QStringLiteral("甲厂"),
                    QStringLiteral("10"), QStringLiteral("2.5"));
        confirmLine(QStringLiteral("人民医院"), QStringLiteral("5ml"), QStringLiteral("维生素C"), QStringLiteral("乙厂"),
                    QStringLiteral("1"), QStringLiteral("4"));
        QCOMPARE(page->Edit54->text(), QStringLiteral("2"));

        // Cancelling the dialog changes nothing but reloads the grid on the clicked line.
        WhenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TFormxgyh *>(modal);
            dialog->Edit5->setText(QStringLiteral("99"));
            dialog->BitBtn3->click();
        });
        // The cancelled dialog leaves both quantities alone. The grid's current record is the
        // clicked line, whose iid matches SelectedLineId.
        doubleClickLine(0);
        QCOMPARE(program->rows(QStringLiteral("select sl from x_djmxlsb order by iid")),
                 (QStringList{QStringLiteral("10"), QStringLiteral("1")}));
        QCOMPARE(page->Edit6->text(), QStringLiteral("0.1g")); // the entry form holds the loaded line
        QCOMPARE(DemoDM->qsplsb.integer(QStringLiteral("iid")), qint64(program->main->SelectedLineId));
        QCOMPARE(DemoDM->qsplsb.text(QStringLiteral("xhgg")), QStringLiteral("0.1g"));

        // The first delete is answered No and keeps both records. The second deletes the 0.1g
        // line, and the totals drop to the remaining line's 1 worth 4.
        program->env.answer = false;
        page->BitBtn13->click();
        QCOMPARE(DemoDM->qsplsb.recordCount(), 2);
        program->env.answer = true;
        page->BitBtn13->click();
        QCOMPARE(program->env.texts(), QStringList(2, QStringLiteral("您确定要删除型号规格为0.1g的一行记录吗？")));
        QCOMPARE(program->env.shown.last().caption, QStringLiteral("询问"));
        QCOMPARE(program->rows(QStringLiteral("select xhgg from x_djmxlsb")), QStringList{QStringLiteral("5ml")});
        QCOMPARE(page->sb1Panel(1), QStringLiteral("1"));
        QCOMPARE(page->sb1Panel(3), QStringLiteral("4"));
        QCOMPARE(page->Edit54->text(), QStringLiteral("2")); // a deletion leaves the line count
        // Deleting a line leaves both products in x_spmcb.
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_spmcb")), QStringList{QStringLiteral("2")});
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A fixed 96 DPI keeps widget geometry independent of the screen the tests run on.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Records the source directory so that test data can be found relative to this file.
    QTEST_SET_MAIN_SOURCE_PATH
    TestEntryPage test;
    // The first run uses the command line as given, so it runs all tests or only the ones named.
    int status = QTest::qExec(&test, argc, argv);
    // Saving again after a failed print also on a server database, where the print staging is the workstation's
    // own table; and the numbers another workstation takes there.
    if (argc == 1 && TestServerDatabase::available()) {
        // argc of 1 means no test was named. DataEnv::onServer puts the programs started from here
        // on the server database. The same object runs again with the two test names as arguments,
        // and the exit status is nonzero if either run failed.
        DataEnv::onServer = true;
        status |= QTest::qExec(&test, {QString::fromLocal8Bit(argv[0]), QStringLiteral("aFailedPrintKeepsTheSavedNoteOnTheForm"),
                                       QStringLiteral("aRenumberedSaveSaysSo")});
    }
    return status;
}

#include "tst_entrypage.moc"
