#pragma once

#include <QString>

// The amount in Chinese capital numerals for printed notes (壹仟贰佰元伍角整 for 1200.50).
// Takes the amount as plain decimal text ("1200.5", "0.05"); rounds to two decimals half away from zero;
// a leading "-" gives "负" before the wording of the absolute value.
QString AmountInCapitals(const QString &amount);
