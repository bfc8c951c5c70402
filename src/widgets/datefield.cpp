#include "widgets/datefield.h"

#include "common/convert.h"
#include "widgets/pickdate.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

DateField::DateField(QLineEdit *field, QPushButton *button, QWidget *focusAfterPick)
    : FieldButton(field, button, true), m_focusAfterPick(focusAfterPick)
{
}

void DateField::Pick()
{
    // The picker goes and the button hides however the pick ends, an escaping error included.
    struct HideButton
    {
        DateField *owner;
        ~HideButton() { owner->hide(); }
    } hideButton{this};
    const auto picker = std::make_unique<TBrDateForm>(field()->window());

    const bool picked = picker->exec() == QDialog::Accepted;
    if (picked)
        field()->setText(DateToStr(picker->SelectedDate()));
    // Without a next field the focus goes back to the field rather than wandering off with the hidden button.
    if (picked && m_focusAfterPick)
        m_focusAfterPick->setFocus(Qt::OtherFocusReason);
    else
        field()->setFocus(Qt::OtherFocusReason);
}
