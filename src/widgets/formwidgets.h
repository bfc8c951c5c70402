#pragma once

#include <QString>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The controls the forms are built from, made the same way everywhere.

QLineEdit *NewLineEdit(QWidget *parent, const char *name);
// An editable drop-down that neither completes typed text nor adds it to its list.
QComboBox *NewComboBox(QWidget *parent, const char *name, int rows = 10);
// Enter in field moves the focus to next. Installed after a key filter, it sees Enter first.
void EnterMovesTo(QWidget *field, QWidget *next);
// Enter on the focused button presses it, whether or not it is its dialog's default.
void PressedByEnter(QAbstractButton *button);
// A button that Enter in a field never presses (the forms move the focus with Enter instead), but Enter on the
// focused button does.
QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption);
// A label at least as high as Chinese text needs in its font, glyphs of a fallback font included, and its frame.
void FitTextHeight(QLabel *label);
// A field's caption, its buddy, so that the field is found and reached by its label.
QLabel *NewLabel(QWidget *parent, const QString &caption, QWidget *buddy);
