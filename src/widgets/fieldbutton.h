#pragma once

#include <QObject>

class QLineEdit;
class QPushButton;

// The ">>>" button laid over the right end of a field: shown while the field has the focus, hidden when the
// focus leaves the field unless it moved onto the button itself; optionally also hidden when the button
// itself loses the focus.
class FieldButton : public QObject
{
    Q_OBJECT
public:
    FieldButton(QLineEdit *field, QPushButton *button, bool hideWhenButtonLosesFocus = false);
    QLineEdit *field() const;
    QPushButton *button() const;
    // Hides the button (after a pick). When the field keeps the focus, the button stays hidden until the focus
    // enters the field again.
    void hide();
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeButton();

    QLineEdit *m_field;
    QPushButton *m_button;
    bool m_hideWhenButtonLosesFocus;
    // The field holds its window's focus. Switching windows neither enters nor leaves it: only a move of the
    // focus inside the window shows or hides the button.
    bool m_entered = false;
};
