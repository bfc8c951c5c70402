#pragma once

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

private:
    QPointer<QWidget> m_focusAfterPick;
};
