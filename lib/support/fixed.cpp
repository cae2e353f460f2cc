// Editing texts in caller-owned buffers. Nothing here allocates, and no
// routine writes past the text's own NUL (STRFILL: past n).
#include <cstring>

#include "platform/files.h"
#include "support/dstr.h"

char* RTRIM(char* s) {
  if (!s) return s;
  std::size_t n = std::strlen(s);
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\n' || s[n - 1] == '\r')) n--;
  s[n] = '\0';
  return s;
}

// RTRIM goes first, so a text of blanks alone is already empty here. At the front only blanks are
// dropped; line ends there stay.
char* ALLTRIM(char* s) {
  if (!RTRIM(s)) return s;
  std::size_t lead = std::strspn(s, " ");
  if (lead) std::memmove(s, s + lead, std::strlen(s + lead) + 1);
  return s;
}

// Keeps the first blank of each inner run and drops leading ones: "  a   b " becomes "a b". The
// write position never passes the read position, so it can work in place; the single blank a
// trailing run leaves is removed after the loop.
char* SQUEEZE(char* s) {
  if (!s) return s;
  char* w = s;
  char prev = '\0';
  for (char* p = s; *p; p++) {
    char c = *p;
    if (!(c == ' ' && (p == s || prev == ' '))) *w++ = c;
    prev = c;
  }
  if (w > s && w[-1] == ' ') w--;
  *w = '\0';
  return s;
}

int LENTRIM(const char* s) {
  if (!s) return 0;
  std::size_t n = std::strlen(s);
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\n')) n--;
  return static_cast<int>(n);
}

char* STRFILL(char* buf, int n, int c) {
  if (n < 0) n = 0;
  std::memset(buf, c, n);
  buf[n] = '\0';
  return buf;
}

char* CHOMP(char* s) {
  if (!s) return s;
  std::size_t n = std::strlen(s);
  if (n > 0 && s[n - 1] == '\n') s[n - 1] = '\0';
  return s;
}

// A null or empty path answers 0 without reaching file_exists.
int FEXIST(const char* path) { return path && *path && file_exists(path) ? 1 : 0; }
