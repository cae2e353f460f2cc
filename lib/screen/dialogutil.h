#pragma once
// Small helpers shared by the dialogs.
#include <cstring>

#include "platform/video.h"
#include "screen/screen.h"
#include "support/arrays.h"

// Length of the longest element of a string array.
inline int longest(const Marr a) {
  int w = 0;
  for (int i = 1; i <= M_ALEN(a); i++) {
    int n = a[i] ? int(std::strlen(a[i])) : 0;
    if (n > w) w = n;
  }
  return w;
}

inline const char* item(const Marr a, int i) { return a[i] ? a[i] : ""; }

// Applies the part of a colour string after its first comma; without a
// comma the string as a whole.
inline void setcolor_second(const char* colours) {
  const char* comma = std::strchr(colours, ',');
  setcolor(comma ? comma + 1 : colours);
}

// Prints text on one row, only the part that falls on columns 0-79: a box
// wider than the screen must not run on into the rows around it.
inline void vprint_row(int row, int col, const char* text) {
  int len = int(std::strlen(text));
  int skip = col < 0 ? -col : 0;
  if (skip >= len || row < 0 || row >= kScreenRows) return;
  int n = len - skip;
  if (n > kScreenCols - (col + skip)) n = kScreenCols - (col + skip);
  if (n > 0) vprint(row, col + skip, text + skip, n);
}
