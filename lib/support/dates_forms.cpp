// Conversions between the stored and the shown forms of dates and times.
#include <string.h>

#include "support/dates.h"
#include "support/dates_core.h"
#include "support/dstr.h"
#include "support/edition.h"

// Where each character of a shown form comes from in the compact form;
// -1 marks a separator place.
struct Form {
  int shown, compact;
  int from[10];
};
static const Form ymd6 = {8, 6, {4, 5, -1, 2, 3, -1, 0, 1}};
static const Form ymd8 = {10, 8, {6, 7, -1, 4, 5, -1, 0, 1, 2, 3}};
static const Form hhmm = {5, 4, {0, 1, -1, 2, 3}};

// out (room for f.shown + 1) becomes the shown form of compact; the
// separator goes in unless the value is all blanks (zeros are a value
// here: midnight shows as 00.00), or always when always is set.
static void to_shown(const Form& f, const char* compact, char* out, int sep, bool always) {
  char c[11];
  date_field(compact, c, f.compact);
  for (int i = 0; i < f.shown; i++) out[i] = f.from[i] < 0 ? ' ' : c[f.from[i]];
  out[f.shown] = 0;
  if (always || out[strspn(out, " ")])
    for (int i = 0; i < f.shown; i++)
      if (f.from[i] < 0) out[i] = (char)sep;
}

// out (room for f.compact + 1) becomes the compact form of shown.
static void to_compact(const Form& f, const char* shown, char* out) {
  char s[11];
  date_field(shown, s, f.shown);
  for (int i = 0; i < f.shown; i++)
    if (f.from[i] >= 0) out[f.from[i]] = s[i];
  out[f.compact] = 0;
}

static char* convert(const Form& f, char* buf, std::size_t size, int sep, bool always) {
  char in[11], t[11];
  std::size_t n = strnlen(buf, size < 10 ? size : 10);
  memcpy(in, buf, n);
  in[n] = 0;
  if (sep) {
    if (size < (std::size_t)f.shown + 1) return nullptr;
    to_shown(f, in, t, sep, always);
    memcpy(buf, t, f.shown + 1);
  } else {
    if (size < (std::size_t)f.compact + 1) return nullptr;
    to_compact(f, in, t);
    memcpy(buf, t, f.compact + 1);
  }
  return buf;
}

char* ymd6fmt(char* buf, std::size_t size, int sep) { return convert(ymd6, buf, size, sep, false); }
char* ymd8fmt(char* buf, std::size_t size, int sep) { return convert(ymd8, buf, size, sep, false); }

char* hhmmfmt(char* buf, std::size_t size, int sep) {
  return convert(hhmm, buf, size, sep, edition() == Edition::flatout);
}

int ymdpad(char* date, std::size_t size) {
  int len = (int)strnlen(date, size);
  if (len >= 6) return len;
  if (size < 7) return -1;
  memmove(date + 6 - len, date, len);
  memset(date, '0', 6 - len);
  date[6] = 0;
  return 6;
}

// A private copy of a compact date, padded; returns its length (a text
// longer than 8 characters counts as 8).
static int padded_copy(const char* date, char* c) {
  int len = date ? (int)strnlen(date, 8) : 0;
  if (len) memcpy(c, date, len);
  c[len] = 0;
  return ymdpad(c, 9);
}

void ymdsplit(const char* date, int* day, int* month, int* year) {
  char c[9];
  char f[9];
  int len = padded_copy(date, c);
  date_field(c, f, 8);
  if (len == 6) {
    *year = fullyear(date_group(f, 0, 2));
    *month = date_group(f, 2, 2);
    *day = date_group(f, 4, 2);
  } else {
    *year = date_group(f, 0, 4);
    *month = date_group(f, 4, 2);
    *day = date_group(f, 6, 2);
  }
}

char* datepack(const char* shown, char* out, std::size_t size) {
  const Form& f = shown && strnlen(shown, 9) == 8 ? ymd6 : ymd8;
  if (size < (std::size_t)f.compact + 1) {
    if (size) out[0] = 0;
    return nullptr;
  }
  to_compact(f, shown, out);
  return out;
}

char* dateshow(const char* compact, char* out, std::size_t size) {
  char c[9];
  const Form& f = padded_copy(compact, c) == 6 ? ymd6 : ymd8;
  if (size < (std::size_t)f.shown + 1) {
    if (size) out[0] = 0;
    return nullptr;
  }
  if (ISZERO(c)) {
    int n = edition() == Edition::flatout ? 0 : f.shown;
    memset(out, ' ', n);
    out[n] = 0;
    return out;
  }
  to_shown(f, c, out, '/', false);
  return out;
}
