#pragma once
#include "support/dstr.h"

// The calculator's arithmetic, exact on decimal text except division,
// which is rounded to precision decimals.

// *value becomes the value of expr: terms separated by "+" and "-", each
// a chain of factors joined by "*" and "/", which bind tighter; a sign
// right after "*" or "/" belongs to the factor. A factor has at most 31
// characters. False for a malformed expression, a division
// by zero or a number past the calculator's range; *value is then
// undefined (but owned and valid).
bool calc_eval(const char* expr, int precision, Dstr* value);

// *result becomes *result op v ("+" and "-" add, the minus lying in v;
// "*" multiplies; "/" divides), rounded to precision decimals. False, with
// *result unchanged, for a division by zero or a result out of range.
bool calc_apply(Dstr* result, int op, const char* v, int precision);
