#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Conversions between texts and values, in the program's one format: dates yyyy-MM-dd, times H:mm:ss,
// numbers in the general format. A text that does not convert raises PelloraError saying so.

double StrToFloat(const QString &text);
int StrToInt(const QString &text);
QDate StrToDate(const QString &text);
// A field's text as a number or a date; a refusal names the field and what it expects ("单价必须是数字，例如 4.2").
double FieldNumber(const QString &text, const QString &field);
QDate FieldDate(const QString &text, const QString &field);

// General number format: up to 15 significant digits, no thousands separator, no trailing zeros.
QString FloatToStr(double value);
// Two fixed decimals, as printed notes show money ("0.00").
QString FormatMoney(double value);

// A stored value as grids and exports show it: a null as empty text, a real in the general format.
QString ShownText(const QVariant &value);

QString DateToStr(const QDate &date);
// A date field's text as it is stored: blank text is empty, a readable date its yyyy-MM-dd form, any other text
// stays as typed. Two spellings of one date ("2027-6-5", "2027-06-05") so store the same text.
QString NormalisedDateText(const QString &text);
// Today as eight digits, the date part of a document number.
QString TodayCompact();
