// Comparing and searching texts. Trailing blanks do not count; characters
// compare as signed bytes, so every code from 0x80 (Cyrillic letters
// included) sorts before ASCII and before the end of the other text.
#include <cstring>

#include "support/dstr.h"

namespace {

// Compares the characters reached after the common prefix of length i.
int tail_compare(const char* a, const char* b, std::size_t i) {
  std::size_t ia = i, ib = i;
  if (!a[i])
    while (b[ib] == ' ') ib++;
  else if (!b[i])
    while (a[ia] == ' ') ia++;
  signed char ca = static_cast<signed char>(a[ia]), cb = static_cast<signed char>(b[ib]);
  return ca < cb ? -1 : ca > cb ? 1 : 0;
}

}  // namespace

int STRCMPB(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  std::size_t i = 0;
  while (a[i] && a[i] == b[i]) i++;
  return tail_compare(a, b, i);
}

int STRICMPB(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  std::size_t i = 0;
  while (a[i] && b[i] && UPCHAR(static_cast<unsigned char>(a[i])) == UPCHAR(static_cast<unsigned char>(b[i])))
    i++;
  return tail_compare(a, b, i);
}

int STRAT(const char* text, const char* pattern, int start) {
  if (!text || !pattern || !*pattern) return 0;
  std::size_t n = std::strlen(text), m = std::strlen(pattern);
  std::size_t from = start > 0 ? static_cast<std::size_t>(start) : 0;
  for (std::size_t i = from; i + m <= n; i++) {
    std::size_t k = 0;
    while (k < m && UPCHAR(static_cast<unsigned char>(text[i + k])) ==
                        UPCHAR(static_cast<unsigned char>(pattern[k])))
      k++;
    if (k == m) return static_cast<int>(i + 1);
  }
  return 0;
}
