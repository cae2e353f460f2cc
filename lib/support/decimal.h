#pragma once
#include "support/dstr.h"

// Exact arithmetic on numbers held as text.
//
// Input: the characters before the first digit or point are skipped (the
// number is negative when a "-" is among them); the number is the run of
// digits that follows, with at most one point; a second point or any other
// character ends it. A text without digits is zero. "  -12.50 руб" is
// -12.5, "1.2.3" is 1.2.
//
// Output: an optional "-", the integer digits without leading zeros ("0"
// when only a fraction follows), then a point and the fraction without
// trailing zeros when there is one. Zero is the empty text: "12.5",
// "0.05", "-0.5", "".
//
// Every result is a growing string owned by the caller's variable (the
// Dstr conventions: the routine replaces the buffer, sized exactly, and
// returns the new pointer or a code). An operand may be the destination's
// own text. Out of memory ends the run with the routine's label, code 8.

// *a becomes *a + b (*a - b). Returns -1 for a negative result, 0 for
// zero, otherwise the code of the result's first character (positive).
int szplus(Dstr* a, const char* b);
int szminus(Dstr* a, const char* b);

// -1 if a < b, 0 if equal, 1 if a > b. Allocates nothing.
int szsravn(const char* a, const char* b);

// *out becomes a * b, exactly. Returns *out.
char* szmul(const char* a, const char* b, Dstr* out);

// *out becomes a / b, computed in double precision and rounded half away
// from zero to n decimals (n < 0 counts as 0). Returns 0 when done. When
// the quotient cannot be had, *out becomes a copy of a and the result is
// 1 for a zero divisor, 2 for operands or a quotient out of the range of
// a double.
int szdiv(const char* a, const char* b, Dstr* out, int n);

// *buf becomes *buf * 10^k; the text is read as it stands (a leading sign
// is kept, blanks in the number count as zeros, no other skipping).
// Returns -1 for a negative result, else the code of the first character
// (0 for zero).
int Sumde(Dstr* buf, int k);

// Rounds *buf half away from zero: k < 0 to -k decimals, k = 0 to a whole
// number, k > 0 to a multiple of 10^k. A rounding that only cuts keeps the
// digits it leaves ("1.204" to 2 decimals is "1.20", "49" to hundreds is
// "00"); one that carries comes out normalised ("1.295" gives "1.3").
// Returns *buf.
char* szround(Dstr* buf, int k);

// *out becomes value with exactly n decimals (n > 0), further digits cut
// off; the digits are those of the shortest text that reads back as the
// same double. "0" and a non-finite value give the empty text; a result
// made of zeros has no sign. Returns *out.
char* szfromd(double value, int n, Dstr* out);
