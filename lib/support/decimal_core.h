#pragma once
#include <cstddef>
#include "support/dstr.h"

// Internals shared by the decimal routines.

// A number read from a text; the digit pointers point into that text.
struct Dnum {
  bool neg;
  bool hadint;      // integer digits were written (perhaps only zeros)
  const char* ip;   // integer digits, leading zeros dropped
  int ni;
  const char* fp;   // fraction digits
  int nf;
};

// Reads a number by the input rules of decimal.h. The fraction keeps its
// trailing zeros; a number made only of zeros is not negative.
Dnum dnum_read(const char* s);

// dnum_read, then the trailing zeros of the fraction dropped.
Dnum dnum_norm(const char* s);

bool dnum_zero(const Dnum& x);

// Compares the magnitudes of two normalised numbers: -1, 0 or 1.
int dnum_cmpmag(const Dnum& x, const Dnum& y);

// *dst becomes x + y in the output form. x and y may point into *dst.
// Returns -1 for a negative result, 0 for zero, else the first character.
int dnum_sum(const Dnum& x, const Dnum& y, Dstr* dst, const char* label);

// Writes into out the output form of the digits d (ni integer places,
// then nf fraction places, most significant first) with a "-" in front
// when neg; d must lie at out + 3 or later. Returns the length, 0 for zero.
std::size_t dnum_pack(char* out, bool neg, const char* d, int ni, int nf);

// Puts the len characters of fresh (a block from mem_alloc of at least
// len + 1 bytes) into *dst, trimming the block to size, freeing the old
// text. Returns the result code of dnum_sum for the new text.
int dnum_install(Dstr* dst, char* fresh, std::size_t len, const char* label);
