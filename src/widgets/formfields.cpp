/*
 * Fills and reads a form's fields through one table of field and column pairs. text and setText
 * choose the widget by kind: a date field when one is set, else a drop-down, else a line edit.
 * Both show overloads walk the table in order and write only into the fields they select.
 */
#include "widgets/formfields.h"

#include "data/query.h"
#include "widgets/datefield.h"

#include <QComboBox>
#include <QLineEdit>

FormFields::FormFields(std::initializer_list<FormField> fields) : m_fields(fields)
{
    for (const FormField &field : m_fields)
        field.widget->setProperty("column", field.column);
}

QString FormFields::text(const FormField &field)
{
    if (field.date)
        return field.date->Given();
    if (auto *box = qobject_cast<QComboBox *>(field.widget))
        return box->currentText();
    return static_cast<QLineEdit *>(field.widget)->text();
}

void FormFields::setText(const FormField &field, const QString &text)
{
    if (field.date)
        field.date->Take(text);
    else if (auto *box = qobject_cast<QComboBox *>(field.widget))
        box->setEditText(text);
    else
        static_cast<QLineEdit *>(field.widget)->setText(text);
}

void FormFields::show(const Query &row, const QStringList &columns) const
{
    for (const FormField &field : m_fields) {
        // An empty column list selects every field marked shown; a given list overrides shown, so
        // a field with shown false is still filled when its column is named.
        const bool wanted = columns.isEmpty() ? field.shown : columns.contains(field.column);
        if (wanted && row.fieldIndex(field.column) >= 0)
            setText(field, row.text(field.column));
    }
}

void FormFields::show(const QHash<QString, QString> &texts, const QStringList &columns) const
{
    for (const FormField &field : m_fields) {
        if (columns.isEmpty() ? field.shown : columns.contains(field.column))
            setText(field, texts.value(field.column));
    }
}
