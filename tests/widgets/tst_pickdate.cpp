/*
 * Checks the date picker dialog TBrDateForm: its starting day, its year and month steps, its
 * captions and how each way of closing it sets the result. It then checks the DateField and
 * FieldButton helpers, which lay a >>> button over a line edit and show it only while the focus is
 * on that field or the button. Those helpers are built on plain line edits in a bare window, as
 * the query pages have them, and driven with focus changes of given reasons and with key clicks,
 * because the button's visibility depends on how the focus moves. The picker opened by
 * DateField::Pick is answered from a zero timer while it runs modally. The numeric key filter is
 * checked both as a function and as an event filter on a field.
 */
#include "widgets/action.h"
#include "widgets/datefield.h"
#include "widgets/fieldbutton.h"
#include "widgets/numerickeyfilter.h"
#include "widgets/pickdate.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {
QDate Today()
{
    return QDate::currentDate();
}

// The three labels of the picker as they read.
QString Shown(const TBrDateForm &f)
{
    // The labels show the numbers without leading zeros, so the expected form below must not pad
    // them either.
    return f.nf->text() + QLatin1Char('-') + f.yf->text() + QLatin1Char('-') + f.rq->text();
}

QString ShownForm(const QDate &date)
{
    // Example: 29 February 2024 reads "2024-2-29", while a field filled by the picker gets
    // "2024-02-29".
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

// Two date fields of a from-to pair and one more field, as the query pages have them.
struct DatePair
{
    QWidget window;
    // Members are built in the order they are declared, so the window exists before the fields
    // parented to it, and the fields exist before the DateFields that take their pointers. The
    // DateFields are destroyed first, before the window deletes its children.
    QLineEdit *Edit14 = new QLineEdit(&window);
    QLineEdit *Edit15 = new QLineEdit(&window);
    QLineEdit *Edit16 = new QLineEdit(&window);
    QPushButton *BitBtn18 = new QPushButton(QStringLiteral(">>>"), &window);
    QPushButton *BitBtn19 = new QPushButton(QStringLiteral(">>>"), &window);
    // The first field of the pair is given Edit15 as the field to move on to. The second gets
    // nullptr, and after a pick its focus stays in place.
    DateField from{Edit14, BitBtn18, Edit15};
    DateField to{Edit15, BitBtn19, nullptr};

    DatePair()
    {
        Edit14->setObjectName(QStringLiteral("Edit14"));
        Edit15->setObjectName(QStringLiteral("Edit15"));
        Edit16->setObjectName(QStringLiteral("Edit16"));
        // The two buttons are left out of the layout because DateField lays each one over its own
        // field.
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(Edit14);
        layout->addWidget(Edit15);
        layout->addWidget(Edit16);
        QObject::connect(BitBtn18, &QPushButton::clicked, &window, [this] { RunAction([this] { from.Pick(); }); });
        QObject::connect(BitBtn19, &QPushButton::clicked, &window, [this] { RunAction([this] { to.Pick(); }); });
    }
};
} // namespace

class TestPickDate : public QObject
{
    Q_OBJECT

private slots:
    void pickerOpensOnToday();
    void stepsKeepTheDayWithinTheMonth_data();
    void stepsKeepTheDayWithinTheMonth();
    void closingGivesItsResult_data();
    void closingGivesItsResult();
    void tabbingPastTheButtonHidesIt();

    void buttonFollowsTheFieldsFocus();
    void buttonCanAlsoHideWhenItLosesTheFocus();
    void pickWritesTheDateAndMovesTheFocus_data();
    void pickWritesTheDateAndMovesTheFocus();

    void numericKeys_data();
    void numericKeys();
    void numericFieldTakesOnlyNumericKeys();
};

void TestPickDate::pickerOpensOnToday()
{
    TBrDateForm f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // The picker opens on today and puts the focus on its calendar, with the week starting on
    // Sunday and a bold 12 px font.
    QCOMPARE(f.windowTitle(), QStringLiteral("选择日期"));
    QCOMPARE(f.SelectedDate(), Today());
    QCOMPARE(Shown(f), ShownForm(Today()));
    QVERIFY(f.Calendar->hasFocus());
    QCOMPARE(f.Calendar->firstDayOfWeek(), Qt::Sunday);
    QCOMPARE(f.font().pixelSize(), 12);
    QVERIFY(f.font().bold());
    QVERIFY(f.OKBtn->isDefault());
    // Each button answers to its underlined letter.
    const QStringList captions{"prioryear 上年&P", "nextyear 下年&N", "PrevMonthBtn 上月&S", "NextMonthBtn 下月&X",
                               "OKBtn 确定&Y", "cancelBtn 关闭&C "};
    for (const QString &caption : captions) {
        // Each entry is an object name, a space, then the caption. The cancel caption keeps its
        // trailing space, and the comparison requires it.
        const QString name = caption.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(f.findChild<QPushButton *>(name)->text(), caption.mid(name.size() + 1));
    }

    // The arrow keys move the day at once, and the labels follow.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // Right moves the selection one day forward at once, without a confirmation, and the labels
    // follow.
    QCOMPARE(f.SelectedDate(), Today().addDays(1));
    QCOMPARE(Shown(f), ShownForm(Today().addDays(1)));
}

void TestPickDate::stepsKeepTheDayWithinTheMonth_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("expected");
    // A month step keeps the day if it can and otherwise takes the last day of the target month:
    // 31 March 2024 back one month gives 29 February.
    QTest::newRow("31 March back to leap February") << QDate(2024, 3, 31) << "PrevMonthBtn" << QDate(2024, 2, 29);
    QTest::newRow("31 March back to February") << QDate(2023, 3, 31) << "PrevMonthBtn" << QDate(2023, 2, 28);
    QTest::newRow("31 January on to February") << QDate(2024, 1, 31) << "NextMonthBtn" << QDate(2024, 2, 29);
    QTest::newRow("31 May on to June") << QDate(2024, 5, 31) << "NextMonthBtn" << QDate(2024, 6, 30);
    QTest::newRow("January back over the year") << QDate(2024, 1, 15) << "PrevMonthBtn" << QDate(2023, 12, 15);
    QTest::newRow("December on over the year") << QDate(2024, 12, 15) << "NextMonthBtn" << QDate(2025, 1, 15);
    // A year step from 29 February lands on 28 February, because 2025 is not a leap year.
    QTest::newRow("29 February a year on") << QDate(2024, 2, 29) << "nextyear" << QDate(2025, 2, 28);
    QTest::newRow("29 February a year back") << QDate(2024, 2, 29) << "prioryear" << QDate(2023, 2, 28);
    QTest::newRow("a year back") << QDate(2023, 6, 10) << "prioryear" << QDate(2022, 6, 10);
}

void TestPickDate::stepsKeepTheDayWithinTheMonth()
{
    QFETCH(QDate, start);
    QFETCH(QString, button);
    QFETCH(QDate, expected);
    TBrDateForm f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.Calendar->setSelectedDate(start);
    QCOMPARE(Shown(f), ShownForm(start));
    QTest::mouseClick(f.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(f.SelectedDate(), expected);
    QCOMPARE(Shown(f), ShownForm(expected));
    // Stepping only moves the date: the picker stays open.
    QVERIFY(f.isVisible());
}

void TestPickDate::closingGivesItsResult_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    // 1 is QDialog::Accepted. Every way of leaving without OK gives 2, not QDialog::Rejected's 0.
    QTest::newRow("OK button") << "OKBtn" << 1;
    QTest::newRow("cancel button") << "cancelBtn" << 2;
    QTest::newRow("Enter on the calendar") << "Enter" << 1;
    QTest::newRow("double click on a day") << "double click" << 1;
    QTest::newRow("Esc") << "Esc" << 2;
    QTest::newRow("window closed") << "close" << 2;
}

void TestPickDate::closingGivesItsResult()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    TBrDateForm f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    if (how == QLatin1String("Enter")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else if (how == QLatin1String("double click")) {
        auto *view = f.Calendar->findChild<QTableView *>();
        QVERIFY(view);
        // A cell inside the calendar's grid. The single click comes first, as in a real double
        // click, and the double click then accepts.
        const QPoint day = view->visualRect(view->model()->index(3, 3)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, day);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, day);
    } else if (how == QLatin1String("Esc")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (how == QLatin1String("close")) {
        // A plain close, as from the title bar, counts as leaving without OK.
        f.close();
    } else {
        QTest::mouseClick(f.findChild<QPushButton *>(how), Qt::LeftButton);
    }
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), result);
}

void TestPickDate::buttonFollowsTheFieldsFocus()
{
    DatePair p;
    p.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&p.window));
    // The window's first field has the focus and shows its button.
    QVERIFY(p.Edit14->hasFocus());
    QVERIFY(p.BitBtn18->isVisible());
    QVERIFY(!p.BitBtn19->isVisible());
    // Laid over the right end of its field.
    QCOMPARE(p.BitBtn18->parentWidget(), p.Edit14);
    // The button is reparented onto its field and laid flush with the field's right edge.
    QCOMPARE(p.BitBtn18->geometry().right(), p.Edit14->rect().right());

    p.Edit15->setFocus(Qt::TabFocusReason);
    // Moving the focus to the other field of the pair hides the first button and shows the second.
    QVERIFY(!p.BitBtn18->isVisible());
    QVERIFY(p.BitBtn19->isVisible());

    // Clicking the button takes the focus onto it: the button stays.
    p.BitBtn19->setFocus(Qt::MouseFocusReason);
    // A mouse focus change onto the button keeps it shown, because the click has to reach it.
    QVERIFY(p.BitBtn19->isVisible());

    p.Edit16->setFocus(Qt::TabFocusReason);
    p.Edit15->setFocus(Qt::TabFocusReason);
    p.Edit16->setFocus(Qt::BacktabFocusReason);
    // Entering Edit15 shows its button again, and leaving it backwards with Backtab hides it, just
    // as leaving with Tab does.
    QVERIFY(!p.BitBtn19->isVisible());
}

void TestPickDate::tabbingPastTheButtonHidesIt()
{
    // As on the pages, each button is made right after its field, so Tab goes from the field onto its button.
    QWidget window;
    auto *Edit1 = new QLineEdit(&window);
    // With no explicit tab order, Tab follows the order the widgets were made in, so this button
    // sits between Edit1 and Edit3 in the tab chain even though it is not in the layout.
    auto *BitBtn6 = new QPushButton(QStringLiteral(">>>"), &window);
    auto *Edit3 = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(Edit1);
    layout->addWidget(Edit3);
    DateField date(Edit1, BitBtn6, Edit3);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    Edit1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Edit1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), BitBtn6);
    QVERIFY(BitBtn6->isVisible());
    QTest::keyClick(BitBtn6, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Edit3);
    // Tab from the button onto the next field hides it.
    QVERIFY(!BitBtn6->isVisible());
    // Back into the field shows it again; from the button back into its field keeps it.
    QTest::keyClick(Edit3, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Edit1);
    QVERIFY(BitBtn6->isVisible());
    QTest::keyClick(Edit1, Qt::Key_Tab);
    // Backtab from the button returns to its own field, and that keeps it shown.
    QTest::keyClick(BitBtn6, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Edit1);
    QVERIFY(BitBtn6->isVisible());
}

void TestPickDate::buttonCanAlsoHideWhenItLosesTheFocus()
{
    QWidget window;
    auto *Edit3 = new QLineEdit(&window);
    auto *Edit4 = new QLineEdit(&window);
    auto *BitBtn7 = new QPushButton(QStringLiteral(">>>"), &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(Edit3);
    layout->addWidget(Edit4);
    // With its third argument true, this FieldButton keeps the button while the focus is on the
    // button itself and hides it once the focus moves on to another field.
    FieldButton lookup(Edit3, BitBtn7, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    Edit3->setFocus(Qt::TabFocusReason);
    QVERIFY(BitBtn7->isVisible());
    BitBtn7->setFocus(Qt::MouseFocusReason);
    QVERIFY(BitBtn7->isVisible());
    Edit4->setFocus(Qt::TabFocusReason);
    QVERIFY(!BitBtn7->isVisible());
}

void TestPickDate::pickWritesTheDateAndMovesTheFocus_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    // A pick with OK writes the date padded as yyyy-MM-dd and moves on to Edit15. The second field
    // has no next field, so the focus stays on it.
    QTest::newRow("first of the pair") << false << true << "2024-02-29" << "Edit15";
    QTest::newRow("second of the pair keeps the focus") << true << true << "2024-02-29" << "Edit15";
    // Closing without OK leaves the text as it was and the focus on the field.
    QTest::newRow("first closed without OK") << false << false << "2020-01-05" << "Edit14";
    QTest::newRow("second closed without OK") << true << false << "2020-01-05" << "Edit15";
}

void TestPickDate::pickWritesTheDateAndMovesTheFocus()
{
    QFETCH(bool, second);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    DatePair p;
    p.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&p.window));
    QLineEdit *field = second ? p.Edit15 : p.Edit14;
    QPushButton *button = second ? p.BitBtn19 : p.BitBtn18;
    // The field holds an old date, but the picker still opens on today, as the check of opened
    // below requires.
    field->setText(QStringLiteral("2020-01-05"));
    field->setFocus(Qt::TabFocusReason);

    QDate opened;
    bool answered = false;
    // The click below blocks while the picker runs modally, and this zero timer fires from inside
    // that loop. If no picker is the modal widget, answered stays false and the test fails after
    // the click.
    QTimer::singleShot(0, [&] {
        auto *picker = qobject_cast<TBrDateForm *>(QApplication::activeModalWidget());
        if (!picker)
            return;
        answered = true;
        opened = picker->SelectedDate();
        // The button stays while its picker is open.
        if (!button->isVisible())
            opened = QDate();
        picker->Calendar->setSelectedDate(QDate(2024, 2, 29));
        QTest::mouseClick(ok ? picker->OKBtn : picker->cancelBtn, Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);

    QVERIFY(answered);
    QCOMPARE(opened, Today());
    QCOMPARE(field->text(), text);
    QVERIFY(!QApplication::activeModalWidget());
    // Once the picker closes, the button is hidden before the window has the focus back.
    QVERIFY(!button->isVisible());
    // The window comes back to the front, as the desktop makes it do when the picker closes.
    p.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&p.window));
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(!button->isVisible());
    // The focus entering the field again brings the button back.
    p.Edit16->setFocus(Qt::TabFocusReason);
    field->setFocus(Qt::BacktabFocusReason);
    // Entering with Backtab shows the button as entering with Tab does.
    QVERIFY(button->isVisible());
}

void TestPickDate::numericKeys_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("passes");
    // Each digit row is named after the digit itself.
    for (char c = '0'; c <= '9'; ++c)
        QTest::newRow(QByteArray(1, c).constData()) << QChar::fromLatin1(c) << true;
    // Only the ten ASCII digits, the minus sign, the full stop and backspace pass.
    QTest::newRow("minus") << QChar(u'-') << true;
    QTest::newRow("full stop") << QChar(u'.') << true;
    QTest::newRow("backspace") << QChar(u'\b') << true;
    QTest::newRow("letter") << QChar(u'a') << false;
    QTest::newRow("exponent") << QChar(u'E') << false;
    QTest::newRow("plus") << QChar(u'+') << false;
    QTest::newRow("comma") << QChar(u',') << false;
    QTest::newRow("blank") << QChar(u' ') << false;
    // Enter and the tab character do not pass the filter. The field test below shows Tab still
    // moves the focus, so the filter does not block focus keys.
    QTest::newRow("enter") << QChar(u'\r') << false;
    QTest::newRow("tab character") << QChar(u'\t') << false;
    // The full-width digit is refused even though it is a digit, because only ASCII digits pass.
    QTest::newRow("full-width digit") << QChar(u'１') << false;
    QTest::newRow("ideograph") << QChar(u'元') << false;
    QTest::newRow("null") << QChar(u'\0') << false;
}

void TestPickDate::numericKeys()
{
    QFETCH(QChar, key);
    QFETCH(bool, passes);
    QCOMPARE(NumericKeyFilter(key), passes);
}

void TestPickDate::numericFieldTakesOnlyNumericKeys()
{
    QWidget window;
    auto *Edit8 = new QLineEdit(&window);
    auto *Edit9 = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(Edit8);
    layout->addWidget(Edit9);
    Edit8->installEventFilter(new NumericKeyFilterObject(Edit8));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Edit8->setFocus();
    QSignalSpy returns(Edit8, &QLineEdit::returnPressed);

    QTest::keyClicks(Edit8, QStringLiteral("1a2.b- 3"));
    // The letters and the blank are dropped while the rest is typed in order: "1a2.b- 3" gives
    // "12.-3".
    QCOMPARE(Edit8->text(), QStringLiteral("12.-3"));
    // A key with text but no key code is still filtered by its text.
    QTest::sendKeyEvent(QTest::Click, Edit8, Qt::Key_unknown, QStringLiteral("元"), Qt::NoModifier);
    QCOMPARE(Edit8->text(), QStringLiteral("12.-3"));
    QTest::keyClick(Edit8, Qt::Key_Backspace);
    QCOMPARE(Edit8->text(), QStringLiteral("12.-"));
    QTest::keyClick(Edit8, Qt::Key_Left);
    // Editing keys still work: Left puts the cursor before the "-" and Delete removes it.
    QTest::keyClick(Edit8, Qt::Key_Delete);
    QCOMPARE(Edit8->text(), QStringLiteral("12."));
    QTest::keyClick(Edit8, Qt::Key_Return);
    // The filter swallows Enter, so the field never emits returnPressed.
    QCOMPARE(returns.count(), 0);

    // Text from an input method keeps only what the keys would let through.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("5元6"));
    QApplication::sendEvent(Edit8, &composed);
    // "5元6" is committed as "56": the filter removes the ideograph from the committed string and
    // the field appends what is left.
    QCOMPARE(Edit8->text(), QStringLiteral("12.56"));

    QTest::keyClick(Edit8, Qt::Key_Tab);
    // Tab still moves the focus on to the next field.
    QVERIFY(Edit9->hasFocus());
}

// The tests show widgets, so QTEST_MAIN is used here with a widget application.
QTEST_MAIN(TestPickDate)
#include "tst_pickdate.moc"
