#pragma once
// The line editor. Its settings ed_allow, ed_more, ed_showmode,
// ed_arrowsleave and ed_insert are in screen/editstate.h.
#include "screen/editstate.h"

// Edits text in place inside the window (top, left)-(bottom, right): the
// length of text is the field width and never changes. bottom 0 means the
// row of top, right 0 means left + length - 1. type is a letter: 'N' or
// 'n' numeric entry with the given decimals, 'R' number characters only,
// right-justified on leaving, 'O' the first typed character clears the
// field, anything else plain text. Ends on the first key that is not an
// editing key and leaves it as the last key. Returns 0.
int editfld(char* text, int top, int left, int bottom, int right, int type, int decimals);

// For a pop-up that has put back the screen it covered: an insert/replace
// indicator found there is made to show the mode as it is now (Insert may
// have been pressed inside the pop-up).
void ed_modeshown();

// Hidden input: the characters typed are stored into text from its start
// (its length is the width) and shown as stars at (row, col). Returns 0
// on Enter or Esc; the last key tells which.
int editmask(char* text, int row, int col);
