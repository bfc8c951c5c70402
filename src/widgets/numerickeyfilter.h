#pragma once

#include <QObject>

// The key filter of price, quantity and package-count fields: digits, "-", "." and Backspace pass, every other
// character key is swallowed (navigation keys such as the arrows, Delete and Tab are not characters and pass, and
// so do the field's Ctrl editing keys). Pasting, by the keys or the field's menu, passes only text of those
// characters.
bool NumericKeyFilter(QChar key);
bool NumericPaste(const QString &text);

// The filter as an event filter of a line edit: field->installEventFilter(new NumericKeyFilterObject(field)).
// An event filter installed later runs first, so install this one FIRST and the field's Enter handler after it:
// Enter then moves the focus, and is swallowed here when the handler lets it through.
class NumericKeyFilterObject : public QObject
{
    Q_OBJECT
public:
    explicit NumericKeyFilterObject(QObject *parent = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;
};
