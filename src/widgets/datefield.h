#pragma once

#include "common/today.h"
#include "widgets/fieldbutton.h"

#include <QPointer>

class QWidget;

// A date field with its ">>>" button: the pick sequence opens TBrDateForm (always on today); on OK the date goes
// into the field as yyyy-MM-dd and the focus moves to focusAfterPick (nullptr: not moved); the picker is freed and
// the button hidden also when an error escapes. Tab from the field lands on the button; the button hides as soon
// as the focus has left both.
class DateField : public FieldButton
{
    Q_OBJECT
public:
    DateField(QLineEdit *field, QPushButton *button, QWidget *focusAfterPick);
    // The click handler of the button (BitBtn6Click etc. call it).
    void Pick();

    // Starts the field on today moved by a number of days: a default until a date is typed, picked or taken.
    void StartDefault(int daysFromToday);
    // A date taken from a record goes into the field: a date given, also where it reads as the default.
    void Take(const QString &date);
    // The field's date as somebody gave it: empty while the field holds its untouched default.
    QString Given() const;
    // An untouched default of an earlier day moves to today.
    void FollowCalendar();

private:
    QPointer<QWidget> m_focusAfterPick;
    DateDefault m_default;
};
