#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

class DateField;
class Query;
class QWidget;

// A field of a form and the column of a note line it holds.
struct FormField
{
    QString column;
    // A QLineEdit or an editable QComboBox.
    QWidget *widget = nullptr;
    // The field's label; a value that does not convert is refused in its name.
    QString caption;
    // A date field that starts on a default: a row's date is taken into it, and only a date given is read.
    DateField *date = nullptr;
    // False for a field that a line is read from but that showing a row leaves as it is.
    bool shown = true;
};

// A form's fields as one table, read both ways: showing a row and reading a line walk the same pairs of widget and
// column, so the two never disagree. Each widget carries its column in the property "column" for the screen map.
class FormFields
{
public:
    FormFields() = default;
    FormFields(std::initializer_list<FormField> fields);

    const QList<FormField> &fields() const { return m_fields; }

    // A line edit's text, a drop-down's text, a date field's date as given.
    static QString text(const FormField &field);
    static void setText(const FormField &field, const QString &text);

    // Shows the row's values, in the table's order, in the shown fields whose column the row holds; with columns
    // given, only in theirs.
    void show(const Query &row, const QStringList &columns = {}) const;
    // The same for a row's columns as text, a column they lack emptying its field.
    void show(const QHash<QString, QString> &texts, const QStringList &columns = {}) const;
    // Reads every field into a record (a note line or header, by its take()), in the table's order; a text that
    // does not convert raises the standard error naming the field, before anything is written.
    template<typename Record>
    void read(Record &record) const
    {
        for (const FormField &field : m_fields)
            record.take(field.column, text(field), field.caption);
    }

private:
    QList<FormField> m_fields;
};
