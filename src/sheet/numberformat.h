#pragma once

#include <QString>

// How a number stored in a spreadsheet cell reads as text: in the general format, or as a date or a time when the
// cell's number format shows it as one. Both workbook readers share it so that one sheet reads the same from
// either file type.
class NumberFormat
{
public:
    enum class Kind { Number, Date, Time, DateTime };

    // The kind of a number format given by its built-in number and, where the file defines it, its code.
    static Kind kindOf(int id, const QString &code);
    // A date as yyyy-MM-dd, a time as hh:mm:ss, both with a blank between; a serial number that is no date in
    // the spreadsheet's calendar reads as a plain number.
    static QString text(double value, Kind kind, bool date1904);
};
