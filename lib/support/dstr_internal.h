#pragma once
// Helpers shared by the growing-string routines.
#include <cstddef>
#include <cstring>

#include "support/dstr.h"
#include "support/memory.h"

// Length of a text; a null text is empty.
inline std::size_t dstr_len(const char* s) { return s ? std::strlen(s) : 0; }

// A negative count or width counts as 0.
inline std::size_t dstr_count(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// Makes fresh the new buffer of *dst and releases the old one. Routines
// that read texts build their result in a fresh block and install it at
// the end, so an argument may be dst's own buffer (or a part of it).
inline char* dstr_install(Dstr* dst, char* fresh) {
  mem_free(*dst);
  *dst = fresh;
  return fresh;
}

// Lays out a trimmed numeric text as its integer part (the text before the
// first "."), then, when decimals > 0, sep and exactly decimals fraction
// digits (the text after that ".", cut or padded with "0", no rounding).
// With int_zero an empty integer part becomes "0"; with minus_zero a lone
// "-" becomes "-0" (only when decimals > 0). Writes into out (which must
// have room for the result) when out is not null; returns the length.
std::size_t numfmt_layout(const char* t, int decimals, const char* sep, bool int_zero,
                          bool minus_zero, char* out);
