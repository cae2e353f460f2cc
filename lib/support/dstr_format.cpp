// Growing strings made from numbers and templates.
#include <cstdio>
#include <cstring>

#include "support/dstr.h"
#include "support/dstr_internal.h"
#include "support/edition.h"
#include "support/memory.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The expansion of a template; writes it into out when out is not null.
std::size_t expand(const char* t, char* out) {
  std::size_t n = 0, i = 0;
  while (t[i]) {
    for (; t[i] && t[i] != '@'; i++, n++)
      if (out) out[n] = t[i];
    // The text ended without a marker; stopping here keeps STRTOI from reading past the NUL.
    if (t[i] != '@') break;
    // The digits after the marker give the number of blanks: "ab@3c" becomes "ab", three blanks
    // and "c", length 6. A count of zero or less adds nothing.
    int blanks = STRTOI(t + i + 1);
    if (blanks > 0) {
      if (out) std::memset(out + n, ' ', blanks);
      n += blanks;
    }
    while (t[i] == '@' || is_digit(t[i])) i++;  // the marker, and any marker right after it
  }
  return n;
}

}  // namespace

char* STREXPAND(const char* templ, Dstr* dst) {
  const char* t = templ ? templ : "";
  // The first pass only measures, so the second fills a block of exactly that size. templ may be
  // the old text of *dst, which is freed only at the install.
  std::size_t n = expand(t, nullptr);
  char* s = static_cast<char*>(mem_alloc(n + 1, "STRSIM:"));
  expand(t, s);
  s[n] = '\0';
  return dstr_install(dst, s);
}

char* STRFMTN(Dstr* dst, int width, int decimals) {
  if (*dst) ALLTRIM(*dst);
  if (ISZERO(*dst)) return STRSIM(dst, width, ' ');
  // Decimals are cut, not rounded, and an empty integer part stays empty: with two decimals
  // "12.349" gives "12.34" and ".5" gives ".50".
  std::size_t n = numfmt_layout(*dst, decimals, ".", false, false, nullptr);
  char* s = static_cast<char*>(mem_alloc(n + 1, "STRSIM:"));
  numfmt_layout(*dst, decimals, ".", false, false, s);
  s[n] = '\0';
  dstr_install(dst, s);
  ALLTRIM(*dst);
  return PADL(dst, width, ' ');
}

char* ITOS(int value, Dstr* dst, int width, int fill) {
  // Sizes the buffer first, since ITOAR writes in place and needs width + 1 bytes.
  STRSIM(dst, width, '\0');
  return ITOAR(*dst, value, width, fill);
}

char* LTOS(std::uint32_t value, Dstr* dst, int width, int fill) {
  // Ten digits at most (4294967295) and the NUL fit.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(value));
  if (edition() == Edition::flatin) NUMNORM(digits);
  STRCPY(dst, digits);
  return PADL(dst, width, fill);
}
