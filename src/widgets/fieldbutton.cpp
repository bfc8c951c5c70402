#include "widgets/fieldbutton.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Focus that leaves because another window or a popup became active has not left the field for the operator.
bool LeavesTheWindow(const QEvent *event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
        || reason == Qt::MenuBarFocusReason;
}
} // namespace

FieldButton::FieldButton(QLineEdit *field, QPushButton *button, bool hideWhenButtonLosesFocus)
    : QObject(field), m_field(field), m_button(button), m_hideWhenButtonLosesFocus(hideWhenButtonLosesFocus)
{
    // The button sits inside the field at its right end; Enter in the field must never press it.
    m_button->setParent(m_field);
    m_button->setAutoDefault(false);
    m_button->setDefault(false);
    m_button->hide();
    placeButton();
    m_field->installEventFilter(this);
    m_button->installEventFilter(this);
}

QLineEdit *FieldButton::field() const
{
    return m_field;
}

QPushButton *FieldButton::button() const
{
    return m_button;
}

void FieldButton::hide()
{
    m_button->hide();
    if (m_field->window()->focusWidget() == m_field)
        m_entered = true;
}

void FieldButton::placeButton()
{
    const int width = qMax(m_button->fontMetrics().horizontalAdvance(m_button->text()) + 8, m_field->height());
    m_button->setGeometry(m_field->width() - width, 0, width, m_field->height());
}

bool FieldButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::Resize:
            placeButton();
            break;
        case QEvent::FocusIn:
            if (!m_entered) {
                m_entered = true;
                m_button->show();
                m_button->raise();
            }
            break;
        case QEvent::FocusOut:
            if (LeavesTheWindow(event))
                break;
            m_entered = false;
            // Clicking the button moves the focus onto it; the button stays until its action is done.
            if (QApplication::focusWidget() != m_button)
                m_button->hide();
            break;
        default:
            break;
        }
    } else if (watched == m_button && event->type() == QEvent::FocusOut && m_hideWhenButtonLosesFocus) {
        if (!LeavesTheWindow(event) && QApplication::focusWidget() != m_field)
            m_button->hide();
    }
    return QObject::eventFilter(watched, event);
}
