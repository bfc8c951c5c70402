#include "widgets/datefield.h"

#include "common/convert.h"
#include "widgets/pickdate.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

DateField::DateField(QLineEdit *field, QPushButton *button, QWidget *focusAfterPick)
    : FieldButton(field, button, true), m_focusAfterPick(focusAfterPick)
{
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_default.changed(text); });
    // Typing gives a date, even one that reads as the default.
    connect(field, &QLineEdit::textEdited, this, [this] { m_default.given(); });
}

void DateField::StartDefault(int daysFromToday)
{
    field()->setText(m_default.start(daysFromToday));
}

void DateField::Take(const QString &date)
{
    field()->setText(date);
    m_default.given();
}

QString DateField::Given() const
{
    return m_default.dateGiven(field()->text());
}

void DateField::FollowCalendar()
{
    if (const std::optional<QString> today = m_default.moved())
        field()->setText(*today);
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
        Take(DateToStr(picker->SelectedDate()));
    // Without a next field the focus goes back to the field rather than wandering off with the hidden button.
    if (picked && m_focusAfterPick)
        m_focusAfterPick->setFocus(Qt::OtherFocusReason);
    else
        field()->setFocus(Qt::OtherFocusReason);
}
