#pragma once
#include <string.h>

// Internals shared by the date routines.

// Copies text into a fixed-length field of n characters (blanks past its
// end, the rest cut) followed by a NUL.
inline void date_field(const char* text, char* to, int n) {
  int len = text ? (int)strnlen(text, n) : 0;
  for (int i = 0; i < n; i++) to[i] = i < len ? text[i] : ' ';
  to[n] = 0;
}

// The number written by the digits in s[from .. from + n); other
// characters there are passed over.
inline int date_group(const char* s, int from, int n) {
  int v = 0;
  for (int i = from; i < from + n; i++)
    if (s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i] - '0');
  return v;
}
