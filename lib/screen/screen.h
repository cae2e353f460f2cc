#pragma once
#include <cstdint>
#include "support/arrays.h"

// Display state shared by the screen and keyboard layers.
struct ScreenState {
  unsigned char normal;     // attribute of every drawing operation
  unsigned char highlight;  // attribute of the text being edited
  std::int16_t lastkey;     // last key inkey returned, 0 while it waits
  std::int16_t currow;      // logical cursor
  std::int16_t curcol;
  std::int16_t* keycodes;   // key-code table of the keyboard layer
};
extern ScreenState scr;

// A saved screen rectangle: "TTLLBBRR" header (ITOAL width 2 each), the
// cells as in video memory, NUL. Made by saves, put back and released by
// rests, released without putting it back by dropsave.
using SavedBlock = char*;

const char* setcolor(const char* colours);

// The caller's colour string and attributes, put back by restore() and
// when the object goes: what a routine that draws in colours of its own
// leaves as it found.
struct SavedColours {
  char text[12];
  unsigned char normal, highlight;
  SavedColours();
  ~SavedColours() { restore(); }
  SavedColours(const SavedColours&) = delete;
  SavedColours& operator=(const SavedColours&) = delete;
  void restore() const;
};
void vbox(int top, int left, int bottom, int right, int style, int fill);
void vframe(int top, int left, int bottom, int right, int style);
void vline(int top, int left, int bottom, int right, int style);
void vclear(int top, int left, int bottom, int right);
int vprint(int row, int col, const char* text, int max);
SavedBlock saves(int top, int left, int bottom, int right);
void rests(SavedBlock block);
void dropsave(SavedBlock block);
void putsave(int top, int left, int bottom, int right, SavedBlock block, int release);
void curset(int row, int col);
int currow();
int curcol();
void beep(int hz, int ms);
char* blankzero(char* s);
void listpalette(Marr* arr);

// The error tone.
inline void errtone() { beep(700, 25); }
