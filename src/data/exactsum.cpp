#include "data/exactsum.h"

#include <sqlite3.h>

#include <cmath>

namespace {
struct Sum
{
    double high;
    double low; // what the additions to high rounded away
    sqlite3_int64 integer;
    sqlite3_int64 count;
    bool real; // a value that was no integer went in: the result is a real
    bool overflow;
};

void AddReal(Sum &s, double v)
{
    // Neumaier's form of compensated summation: whichever addend is smaller loses the bits that are kept.
    const double t = s.high + v;
    if (std::fabs(s.high) >= std::fabs(v))
        s.low += (s.high - t) + v;
    else
        s.low += (v - t) + s.high;
    s.high = t;
}

void Add(sqlite3_context *context, sqlite3_value *value, int sign)
{
    const int type = sqlite3_value_numeric_type(value);
    if (type == SQLITE_NULL)
        return;
    auto *s = static_cast<Sum *>(sqlite3_aggregate_context(context, sizeof(Sum)));
    if (!s)
        return;
    s->count += sign;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(value);
        AddReal(*s, sign * double(v));
        if (!s->real && !s->overflow
            && (sign > 0 ? __builtin_add_overflow(s->integer, v, &s->integer)
                         : __builtin_sub_overflow(s->integer, v, &s->integer)))
            s->real = s->overflow = true;
    } else {
        AddReal(*s, sign * sqlite3_value_double(value));
        s->real = true;
    }
}

void Step(sqlite3_context *context, int, sqlite3_value **argv)
{
    Add(context, argv[0], 1);
}

void Inverse(sqlite3_context *context, int, sqlite3_value **argv)
{
    Add(context, argv[0], -1);
}

void Value(sqlite3_context *context)
{
    const auto *s = static_cast<const Sum *>(sqlite3_aggregate_context(context, 0));
    if (!s || s->count <= 0)
        sqlite3_result_null(context);
    else if (s->overflow)
        sqlite3_result_error(context, "integer overflow", -1);
    else if (s->real)
        // An infinity leaves no finite low part to add.
        sqlite3_result_double(context, std::isfinite(s->low) ? s->high + s->low : s->high);
    else
        sqlite3_result_int64(context, s->integer);
}
} // namespace

void InstallExactSum(sqlite3 *db)
{
    // As a window function too, so that sum() keeps every use the built-in one has.
    sqlite3_create_window_function(db, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, Step,
                                   Value, Value, Inverse, nullptr);
}
