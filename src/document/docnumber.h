#pragma once

#include <QString>

class TDemoDM;

// Document numbers: today's date as yyyyMMdd followed by a six-digit sequence of the day.

// The next free number of today: one after the greatest saved number of today (qlsh); nothing reserved.
QString NewDocumentNumber(TDemoDM &dm);
// The decimal text of n padded with zeros to six characters; six or more digits unchanged.
QString PadSequence(qint64 n);
// Today's date followed by the sequence of current (characters 9-14) moved by step. Raises PelloraError when
// those characters are no integer.
QString StepDocumentNumber(const QString &current, int step);
