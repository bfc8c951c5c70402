#pragma once

#include <QDate>
#include <QString>

#include <optional>

// A drug traceability code (药品追溯码) as a scanner types it. Two forms are read:
// - the national code: 20 digits, the first 7 naming the drug and its package (the product prefix);
// - a GS1 element string: (01) GTIN-14 first, then (17) expiry YYMMDD, (10) batch and (21) serial in any order;
//   the serial is required, since only it tells one package from another.
// Variable fields end at the group separator (ASCII 29), at a visible substitute some scanners type for it
// ("<GS>", "[GS]", "{GS}", "^]", "␝"), or at the end. When a scanner types no separator at all, the fields are
// split wherever only one split gives a valid string; otherwise the code is refused.
struct TraceCode
{
    enum class Form { National, Gs1 };

    Form form = Form::National;
    // What tells one package from every other: the 20 digits, or "01" GTIN "21" serial.
    QString code;
    // What ties the code to a product: the 7-digit prefix, or the GTIN.
    QString productKey;
    QString batch;
    QDate expiry;
    QString serial;
};

struct TraceCodeReading
{
    std::optional<TraceCode> code;
    // Why the scan was refused, for the clerk; empty when a code was read.
    QString error;
};

TraceCodeReading ReadTraceCode(const QString &scanned);

// How a scan field shows the group separator a scanner types (the character or Ctrl+]): "<GS>", which the reader
// takes for the separator.
QString ShownGroupSeparator();

// The form's name in the lists: "国家码" or "GS1".
QString TraceCodeFormName(TraceCode::Form form);

// The packages one case code stands for by a product's packaging ("1*400" → 400): the product of the whole numbers
// in it; none when it names no count.
std::optional<int> CaseUnits(const QString &packaging);
