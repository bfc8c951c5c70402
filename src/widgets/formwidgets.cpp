/*
 * Builds the forms' line edits, drop-downs, buttons and labels with the same settings, and
 * provides two key filters. One makes Enter press a focused button, the other makes Enter in a
 * field move the focus to a chosen widget. NewButton turns off auto-default and installs the press
 * filter, so Enter in a field presses no button but Enter on the button itself does.
 */
#include "widgets/formwidgets.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Enter on a focused button presses it, as Space does; buttons that are no dialog's default need this.
class EnterPresses : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            auto *button = static_cast<QAbstractButton *>(watched);
            // Only Enter with no modifier but the keypad flag counts, so Shift+Enter or Ctrl+Enter
            // passes on, as does Enter on a disabled button.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & ~Qt::KeypadModifier) && button->isEnabled()) {
                button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Enter in a field moves the focus on, as the forms do.
class EnterMoves : public QObject
{
public:
    // The filter is a child of the field and is deleted with it; next is not owned and must
    // outlive the field's key presses.
    EnterMoves(QWidget *field, QWidget *next) : QObject(field), m_next(next) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Returning true consumes the key, so neither the field nor its dialog's default
                // button sees this Enter.
                m_next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_next;
};
} // namespace

void EnterMovesTo(QWidget *field, QWidget *next)
{
    field->installEventFilter(new EnterMoves(field, next));
}

void PressedByEnter(QAbstractButton *button)
{
    button->installEventFilter(new EnterPresses(button));
}

QLineEdit *NewLineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QComboBox *NewComboBox(QWidget *parent, const char *name, int rows)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(rows);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    return box;
}

QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    PressedByEnter(button);
    return button;
}

void FitTextHeight(QLabel *label)
{
    // The height is the larger of the sample Chinese text's bounding box and the font's line
    // height, plus the frame on both sides and two pixels.
    const int text = label->fontMetrics().boundingRect(QStringLiteral("总金额数量")).height();
    label->setMinimumHeight(qMax(text, label->fontMetrics().height()) + 2 * label->frameWidth() + 2);
}

QLabel *NewLabel(QWidget *parent, const QString &caption, QWidget *buddy)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
