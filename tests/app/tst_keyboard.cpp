// A clerk's day by keyboard alone: the keys that move between fields, buttons, grids and pages, the fields that keep
// what was keyed, and the question before keyed lines are lost.

#include "../support/gridrows.h"
#include "../support/program.h"

#include "entry/entrypage.h"
#include "entry/formxgyh.h"
#include "query/analysispage.h"
#include "query/detailquerypage.h"
#include "query/stockpage.h"
#include "query/summarypage.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

class TestKeyboard : public QObject, public EntryPageFixture
{
    Q_OBJECT

    void confirmLine(const QString &spec, const QString &quantity, const QString &price)
    {
        page->Edit3->setText(QStringLiteral("人民医院"));
        page->Edit6->setText(spec);
        page->Edit7->setText(QStringLiteral("布洛芬片") + spec);
        page->ComboBox1->setEditText(QStringLiteral("盒"));
        page->Edit9->setText(quantity);
        page->Edit8->setText(price);
        page->BitBtn5->click();
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Focused(), key, modifiers);
    }

    // The field's context menu as a right click opens it, its 粘贴 chosen when offered.
    static void pasteByMenu(QLineEdit *edit)
    {
        const QPoint at = edit->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &event);
        auto *menu = edit->findChild<QMenu *>();
        QVERIFY(menu && menu->isVisible());
        const QList<QAction *> actions = menu->actions();
        const auto paste = std::find_if(actions.cbegin(), actions.cend(), [](const QAction *action) {
            return action->text().startsWith(QStringLiteral("粘贴")) || action->text().startsWith(QStringLiteral("&Paste"));
        });
        QVERIFY(paste != actions.cend());
        if ((*paste)->isEnabled())
            (*paste)->trigger();
        menu->close();
    }

private slots:
    void initTestCase()
    {
        // Closing the window is tested; the test goes on after it.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init() { startProgram(); }

    void cleanup() { endProgram(); }

    // The number fields take editing keys and digits; letters never reach them, typed or pasted (by the keys or by
    // the field's menu).
    void numberFieldKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("shown");
        // Keys: a digit or letter is typed; A = Ctrl+A, V = Ctrl+V, H = Home, E = Shift+End, L = Left, D = Delete,
        // M = 粘贴 of the field's context menu, when the menu offers it.
        QTest::newRow("Ctrl+A replaces the quantity") << "Edit9" << "A36" << "4.2x" << "36";
        QTest::newRow("Home and Shift+End select") << "Edit9" << "HE7" << "4.2x" << "7";
        QTest::newRow("Left and Delete") << "Edit8" << "LD" << "4.2x" << "3";
        QTest::newRow("letters refused") << "Edit8" << "x" << "4.2x" << "30";
        QTest::newRow("pasting refused") << "Edit9" << "AV" << "4.2x" << "30";
        QTest::newRow("pasting a number") << "Edit9" << "AV" << "36" << "36";
        QTest::newRow("menu refuses pasting") << "Edit9" << "AM" << "4.2x" << "30";
        QTest::newRow("menu pastes a number") << "Edit8" << "AM" << "-4.5" << "-4.5";
    }

    void numberFieldKeys()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, clipboard);
        QFETCH(QString, shown);
        QApplication::clipboard()->setText(clipboard);
        auto *edit = page->findChild<QLineEdit *>(field);
        edit->setText(QStringLiteral("30"));
        edit->setFocus();
        edit->end(false);
        for (const QChar c : keys) {
            switch (c.unicode()) {
            case u'A': key(Qt::Key_A, Qt::ControlModifier); break;
            case u'V': key(Qt::Key_V, Qt::ControlModifier); break;
            case u'H': key(Qt::Key_Home); break;
            case u'E': key(Qt::Key_End, Qt::ShiftModifier); break;
            case u'L': key(Qt::Key_Left); break;
            case u'D': key(Qt::Key_Delete); break;
            case u'M': pasteByMenu(edit); break;
            default: QTest::keyClick(edit, c.toLatin1());
            }
        }
        QCOMPARE(edit->text(), shown);
    }

    // Enter on the focused 确定 of the line dialog changes the line; the line fields then show the changed line.
    void enterOnADialogButtonAndTheFieldsAfterTheChange()
    {
        confirmLine(QStringLiteral("0.1g"), QStringLiteral("20"), QStringLiteral("15.8"));
        confirmLine(QStringLiteral("5ml"), QStringLiteral("1"), QStringLiteral("4"));
        page->DBGrid1->setFocus();
        key(Qt::Key_Up);
        bool pressed = false;
        WhenModal([&pressed](QWidget *modal) {
            auto *dialog = qobject_cast<TFormxgyh *>(modal);
            dialog->Edit5->setFocus();
            dialog->Edit5->selectAll();
            QTest::keyClicks(dialog->Edit5, QStringLiteral("24"));
            dialog->BitBtn2->setFocus();
            QTest::keyClick(dialog->BitBtn2, Qt::Key_Return);
            pressed = !dialog->isVisible();
        });
        key(Qt::Key_Return); // Enter on a line of the grid opens it for correction
        QVERIFY(pressed);
        QCOMPARE(program->rows(QStringLiteral("select sl, je from x_djmxlsb order by iid")),
                 (QStringList{QStringLiteral("24|379.2"), QStringLiteral("1|4")}));
        QCOMPARE(page->Edit6->text(), QStringLiteral("0.1g"));
        QCOMPARE(page->Edit9->text(), QStringLiteral("24"));
        QCOMPARE(page->Edit10->text(), QStringLiteral("379.2"));
        // The grid shows every figure whole.
        const int amount = 9;
        const QString shown = page->DBGrid1->model()->index(0, amount).data().toString();
        QCOMPARE(shown, QStringLiteral("379.2"));
        QVERIFY(page->DBGrid1->columnWidth(amount) >= page->DBGrid1->sizeHintForIndex(
                    page->DBGrid1->model()->index(0, amount)).width());
    }

    // Tab leaves a grid for the next button; Ctrl+Tab and Ctrl+Shift+Tab change the page from inside one.
    void tabLeavesAGridAndCtrlTabTurnsThePage()
    {
        confirmLine(QStringLiteral("0.1g"), QStringLiteral("2"), QStringLiteral("3"));
        page->DBGrid1->setFocus();
        key(Qt::Key_Tab);
        QVERIFY(Focused() != page->DBGrid1);
        QVERIFY(qobject_cast<QPushButton *>(Focused()));

        page->DBGrid1->setFocus();
        key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(program->main->pg1->currentWidget(), program->main->TabSheet2);
        QVERIFY(DemoDM->qdjcx.isActive()); // brought to the front by the user: the page refreshed
        key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(program->main->pg1->currentWidget(), program->main->TabSheet1);
        key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(program->main->pg1->currentIndex(), program->main->pg1->count() - 1);
    }

    // Enter in any criterion of a query page runs its query.
    void enterInCriteriaRunsTheQuery_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("list");
        for (const char *field : {"Edit11", "Edit12", "Edit13", "Edit14", "Edit15"})
            QTest::newRow(field) << field << "qdjcx";
        for (const char *field : {"Edit16", "Edit17", "Edit19", "Edit20"})
            QTest::newRow(field) << field << "qdjhz";
        for (const char *field : {"Edit34", "Edit35"})
            QTest::newRow(field) << field << "qfx";
    }

    void enterInCriteriaRunsTheQuery()
    {
        QFETCH(QString, field);
        QFETCH(QString, list);
        auto *edit = program->main->pg1->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        Query *query = DemoDM->findChild<Query *>(list);
        QVERIFY(query);
        QVERIFY(!query->isActive());
        QTabWidget *pages = program->main->pg1;
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(edit))
                program->main->SelectPage(pages->widget(i));
        }
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(query->isActive());
        QVERIFY(program->env.shown.isEmpty());
    }

    // The lines of 单据汇总 follow the selected note, by keyboard as by click, and show nothing of another query.
    void summaryLinesFollowTheKeyboard()
    {
        confirmLine(QStringLiteral("0.1g"), QStringLiteral("2"), QStringLiteral("3"));
        page->BitBtn2->click();
        confirmLine(QStringLiteral("5ml"), QStringLiteral("1"), QStringLiteral("4"));
        page->BitBtn2->click();
        SummaryPage *summary = program->main->summary;
        program->main->pg1->setCurrentWidget(program->main->TabSheet2); // the detail query fills the shared lines
        QVERIFY(DemoDM->qdjcx.hasRows());
        program->main->pg1->setCurrentWidget(program->main->TabSheet3);
        QCOMPARE(summary->DBGrid4->model()->rowCount(), 0);

        summary->Edit20->setFocus();
        key(Qt::Key_Return);
        QCOMPARE(GridRows(summary->DBGrid4, {3}), QStringList{QStringLiteral("0.1g")});
        summary->DBGrid3->setFocus();
        key(Qt::Key_Down);
        QCOMPARE(GridRows(summary->DBGrid4, {3}), QStringList{QStringLiteral("5ml")});
        key(Qt::Key_Up);
        QCOMPARE(GridRows(summary->DBGrid4, {3}), QStringList{QStringLiteral("0.1g")});
    }

    // Closing the window asks only while confirmed lines are not saved: they are saved, dropped, or the window
    // stays open on them.
    void closingAsksForUnsavedLines_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("notes"); // saved notes afterwards
        enum { Save, Drop, Stay };
        QTest::newRow("nothing keyed") << "" << int(Stay) << false << true << 0;
        QTest::newRow("a line, stay") << "line" << int(Stay) << true << false << 0;
        QTest::newRow("a line, dropped") << "line" << int(Drop) << true << true << 0;
        QTest::newRow("a line, saved") << "line" << int(Save) << true << true << 1;
        QTest::newRow("saved") << "saved" << int(Stay) << false << true << 1;
        QTest::newRow("a saved note reopened") << "reopened" << int(Stay) << false << true << 1;
        QTest::newRow("a reopened note changed") << "deleted line" << int(Stay) << true << false << 1;
        QTest::newRow("a reopened note changed, saved") << "deleted line" << int(Save) << true << true << 1;
    }

    void closingAsksForUnsavedLines()
    {
        QFETCH(QString, before);
        QFETCH(int, choice);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QFETCH(int, notes);
        if (!before.isEmpty())
            confirmLine(QStringLiteral("0.1g"), QStringLiteral("2"), QStringLiteral("3"));
        if (!before.isEmpty() && before != QLatin1String("line")) {
            confirmLine(QStringLiteral("5ml"), QStringLiteral("1"), QStringLiteral("4"));
            page->BitBtn2->click();
        }
        if (before == QLatin1String("reopened") || before == QLatin1String("deleted line"))
            page->BitBtn10->click();
        if (before == QLatin1String("deleted line"))
            page->BitBtn13->click();
        program->env.shown.clear();
        program->env.choice = choice;
        QVERIFY(program->main->close() == closed);
        QCOMPARE(program->env.texts(), asked ? QStringList{QStringLiteral("当前单据尚未保存，要先保存吗？")}
                                             : QStringList());
        if (asked)
            QCOMPARE(program->env.shown.first().caption, QStringLiteral("询问"));
        QCOMPARE(program->main->isVisible(), !closed);
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djhzb")), QStringList{QString::number(notes)});
        if (before == QLatin1String("deleted line") && choice == 0) // saved
            QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djmxb")), QStringList{QStringLiteral("1")});
    }

    // Lines keyed without a batch number, or with the untouched start-up expiry default, leave no batch in the
    // expiry watch; an expiry the clerk typed is watched.
    void noPhantomBatchesInTheWatch()
    {
        QCOMPARE(page->Edit37->text(), Today());
        confirmLine(QStringLiteral("0.1g"), QStringLiteral("2"), QStringLiteral("3"));
        page->Edit36->setText(QStringLiteral("B1"));
        confirmLine(QStringLiteral("5ml"), QStringLiteral("2"), QStringLiteral("3"));
        QCOMPARE(program->rows(QStringLiteral("select ph, coalesce(yxrq, 'none') from x_jyb order by iid")),
                 (QStringList{QStringLiteral("|none"), QStringLiteral("B1|none")}));
        QCOMPARE(program->rows(QStringLiteral("select coalesce(yxrq, 'none') from x_djmxlsb")),
                 (QStringList{QStringLiteral("none"), QStringLiteral("none")}));
        page->Edit37->setFocus();
        page->Edit37->selectAll();
        Type(Today());
        page->Edit36->setText(QStringLiteral("B2"));
        confirmLine(QStringLiteral("10ml"), QStringLiteral("2"), QStringLiteral("3"));
        program->main->pg1->setCurrentWidget(program->main->TabSheet7);
        QCOMPARE(GridRows(program->main->stock->DBGrid15, {5}), QStringList{QStringLiteral("B2")});
    }

    // The inbound choice is the super-user's (or everyone's by the setting); while chosen the form says so.
    void inboundNotesForTheRightOperator_data()
    {
        QTest::addColumn<QString>("operatorNo");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("offered");
        QTest::newRow("clerk") << "001" << "N" << false;
        QTest::newRow("super-user") << "005" << "N" << true;
        QTest::newRow("clerk by the setting") << "001" << "Y" << true;
    }

    void inboundNotesForTheRightOperator()
    {
        QFETCH(QString, operatorNo);
        QFETCH(QString, setting);
        QFETCH(bool, offered);
        CurrentOperatorNo = operatorNo;
        Global->strrkd = setting;
        page->StartUp();
        program->main->stock->StartUp();
        QCOMPARE(page->GroupBox15->isVisible(), offered);
        QVERIFY(page->rrb7->isChecked());
        QVERIFY(page->GroupBox1->title().isEmpty());
        QCOMPARE(program->main->stock->findChild<QPushButton *>(QStringLiteral("BitBtn57"))->isVisibleTo(
                     program->main->stock), offered);
        if (!offered)
            return;
        page->rrb8->setChecked(true);
        QVERIFY(page->GroupBox1->title().contains(QStringLiteral("入库单")));
        QVERIFY(page->styleSheet().contains(QStringLiteral("background-color")));
        confirmLine(QStringLiteral("0.1g"), QStringLiteral("30"), QStringLiteral("2"));
        QVERIFY(!page->GroupBox15->isEnabled()); // the lines carry the type chosen before them
        QVERIFY(program->env.exec(QStringLiteral("update x_jxcb set sl=5, je=10")));
        page->BitBtn2->click();
        QVERIFY(page->GroupBox15->isEnabled());
        QCOMPARE(program->rows(QStringLiteral("select sl, je from x_jxcb")), QStringList{QStringLiteral("35|70")});
        QCOMPARE(program->rows(QStringLiteral("select djlx from x_djhzb")), QStringList{QStringLiteral("入库单")});
        page->rrb7->setChecked(true);
        QVERIFY(page->styleSheet().isEmpty());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
