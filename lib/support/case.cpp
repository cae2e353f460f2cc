// Letter case in code page 866: Latin a-z, Cyrillic а-п (0xA0-0xAF) with
// А-П (0x80-0x8F) and р-я (0xE0-0xEF) with Р-Я (0x90-0x9F). Nothing else
// changes, Ё/ё (0xF0/0xF1) included.
#include "support/dstr.h"

namespace {

constexpr int up(unsigned c) {
  if ((c >= 0x61 && c <= 0x7A) || (c >= 0xA0 && c <= 0xAF)) return c - 0x20;
  if (c >= 0xE0 && c <= 0xEF) return c - 0x50;
  return c;
}

int low(unsigned c) {
  if ((c >= 0x41 && c <= 0x5A) || (c >= 0x80 && c <= 0x8F)) return c + 0x20;
  if (c >= 0x90 && c <= 0x9F) return c + 0x50;
  return c;
}

// The result keeps the form of the argument: a plain char value (negative
// from 0x80 on) gives a char value, a code 0..255 gives a code, so that
// UPCHAR(*p) == 'Д' holds for char data and UPCHAR(k) == 0x84 for codes.
int same_form(int arg, int code) { return arg < 0 ? static_cast<signed char>(code) : code; }

struct UpperTable {
  unsigned char up[256];
};
constexpr UpperTable upper_table() {
  UpperTable t{};
  for (unsigned c = 0; c < 256; c++) t.up[c] = static_cast<unsigned char>(up(c));
  return t;
}
constexpr UpperTable kUpper = upper_table();

}  // namespace

const unsigned char* const Uppercase = kUpper.up;

int UPCHAR(int c) { return same_form(c, up(static_cast<unsigned char>(c))); }
int LOCHAR(int c) { return same_form(c, low(static_cast<unsigned char>(c))); }

char* UPPER(char* s) {
  if (s)
    for (char* p = s; *p; p++) *p = static_cast<char>(up(static_cast<unsigned char>(*p)));
  return s;
}

char* LOWER(char* s) {
  if (s)
    for (char* p = s; *p; p++) *p = static_cast<char>(low(static_cast<unsigned char>(*p)));
  return s;
}
