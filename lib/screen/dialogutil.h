#pragma once
// Small helpers shared by the dialogs.
#include <cstring>

#include "screen/screen.h"
#include "support/arrays.h"

// The caller's colour string and attributes, put back by restore().
struct SavedColours {
  char text[12];
  unsigned char normal, highlight;
  SavedColours() : normal(scr.normal), highlight(scr.highlight) {
    std::strncpy(text, setcolor(""), sizeof text - 1);
    text[sizeof text - 1] = '\0';
  }
  void restore() const {
    setcolor(text);
    scr.normal = normal;
    scr.highlight = highlight;
  }
};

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
