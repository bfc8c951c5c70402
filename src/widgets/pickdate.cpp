/*
 * Builds a modal date picker whose calendar alone holds the date. Every change of its selection,
 * whether by click, arrow key or MoveTo, reaches ShowSelectedDate through selectionChanged, so the
 * year, month and day labels follow it. Four buttons step the selection by a year or a month. OK
 * and a day's activation end the dialog with QDialog::Accepted, while the close button and reject
 * end it with CancelResult. A show by code centres the dialog on its screen and gives the calendar
 * the focus.
 */
#include "widgets/pickdate.h"

#include "common/today.h"
#include "print/fonts.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Differs from QDialog::Rejected (0) and QDialog::Accepted (1), so the result tells closing apart
// from both.
const int CancelResult = 2;

QPushButton *Button(const QString &caption, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel *Label(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}
} // namespace

// With CustomizeWindowHint only the listed hints show, so the title bar has its title and no close
// or maximize button.
TBrDateForm::TBrDateForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("BrDateForm"));
    setWindowTitle(QStringLiteral("选择日期"));
    QFont font = SongFont(9);
    // A pixel size replaces the point size the font held, so the text is 12 pixels high whatever
    // the screen's density.
    font.setPixelSize(12);
    font.setBold(true);
    setFont(font);

    nf = Label(QString(), QStringLiteral("nf"), this);
    yf = Label(QString(), QStringLiteral("yf"), this);
    rq = Label(QString(), QStringLiteral("rq"), this);

    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setFirstDayOfWeek(Qt::Sunday);
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // The dialog's own buttons step years and months.
    Calendar->setNavigationBarVisible(false);
    // The picker always opens on the current day, whatever the field holds.
    Calendar->setSelectedDate(CurrentDay());

    prioryear = Button(QStringLiteral("上年&P"), QStringLiteral("prioryear"), this);
    nextyear = Button(QStringLiteral("下年&N"), QStringLiteral("nextyear"), this);
    PrevMonthBtn = Button(QStringLiteral("上月&S"), QStringLiteral("PrevMonthBtn"), this);
    NextMonthBtn = Button(QStringLiteral("下月&X"), QStringLiteral("NextMonthBtn"), this);
    OKBtn = Button(QStringLiteral("确定&Y"), QStringLiteral("OKBtn"), this);
    // Enter in the dialog presses OK unless the focused widget takes the key itself, as the
    // calendar does through activated.
    OKBtn->setDefault(true);
    cancelBtn = Button(QStringLiteral("关闭&C "), QStringLiteral("cancelBtn"), this);

    auto *date = new QHBoxLayout;
    date->addStretch();
    date->addWidget(nf);
    date->addWidget(Label(QStringLiteral("年"), QStringLiteral("Label1"), this));
    date->addWidget(yf);
    date->addWidget(Label(QStringLiteral("月"), QStringLiteral("Label2"), this));
    date->addWidget(rq);
    date->addWidget(Label(QStringLiteral("日"), QStringLiteral("Label3"), this));
    date->addStretch();
    auto *steps = new QHBoxLayout;
    steps->addWidget(prioryear);
    steps->addWidget(nextyear);
    steps->addWidget(PrevMonthBtn);
    steps->addWidget(NextMonthBtn);
    auto *close = new QHBoxLayout;
    close->addStretch();
    close->addWidget(OKBtn);
    close->addWidget(cancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(date);
    layout->addWidget(Calendar);
    layout->addLayout(steps);
    layout->addLayout(close);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(prioryear, &QPushButton::clicked, this, &TBrDateForm::prioryearClick);
    connect(nextyear, &QPushButton::clicked, this, &TBrDateForm::nextyearClick);
    connect(PrevMonthBtn, &QPushButton::clicked, this, &TBrDateForm::PrevMonthBtnClick);
    connect(NextMonthBtn, &QPushButton::clicked, this, &TBrDateForm::NextMonthBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TBrDateForm::OKBtnClick);
    connect(cancelBtn, &QPushButton::clicked, this, &TBrDateForm::cancelBtnClick);
    // A double click or Enter on a day picks it.
    connect(Calendar, &QCalendarWidget::activated, this, &TBrDateForm::OKBtnClick);
    connect(Calendar, &QCalendarWidget::selectionChanged, this, &TBrDateForm::ShowSelectedDate);
    // The selection set above came before this connection, so the labels are filled by hand once.
    ShowSelectedDate();
}

QDate TBrDateForm::SelectedDate() const
{
    return Calendar->selectedDate();
}

void TBrDateForm::ShowSelectedDate()
{
    const QDate date = SelectedDate();
    nf->setText(QString::number(date.year()));
    yf->setText(QString::number(date.month()));
    rq->setText(QString::number(date.day()));
}

void TBrDateForm::MoveTo(const QDate &date)
{
    // A step that leaves QDate's range gives an invalid date, and the selection then stays where
    // it is.
    if (date.isValid())
        Calendar->setSelectedDate(date);
}

// Stepping keeps the day, cut to the last day of a shorter month (31 March back gives the end of February,
// 29 February a year on gives 28 February).
void TBrDateForm::prioryearClick()
{
    MoveTo(SelectedDate().addYears(-1));
}

void TBrDateForm::nextyearClick()
{
    MoveTo(SelectedDate().addYears(1));
}

void TBrDateForm::PrevMonthBtnClick()
{
    MoveTo(SelectedDate().addMonths(-1));
}

void TBrDateForm::NextMonthBtnClick()
{
    MoveTo(SelectedDate().addMonths(1));
}

void TBrDateForm::OKBtnClick()
{
    done(QDialog::Accepted);
}

void TBrDateForm::cancelBtnClick()
{
    done(CancelResult);
}

void TBrDateForm::reject()
{
    done(CancelResult);
}

void TBrDateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only a
    // show by code re-centres, so a restored dialog keeps its place.
    if (!event->spontaneous()) {
        // Aligns the centres: with 1920×1040 available at the origin (centre 959,519) and a
        // 300×280 dialog (centre 149,139), the dialog moves to 810,380.
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        // The arrow keys move the day at once.
        Calendar->setFocus(Qt::OtherFocusReason);
    }
}

bool TBrDateForm::event(QEvent *event)
{
    // Refreshes the labels each time the dialog's window becomes active; the event then goes on to
    // QDialog as usual.
    if (event->type() == QEvent::WindowActivate)
        ShowSelectedDate();
    return QDialog::event(event);
}
