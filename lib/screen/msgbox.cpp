// The message box: framed lines of text, centred; the caller removes it by
// restoring the block it returns.
#include <cstring>

#include "screen/dialogs.h"
#include "screen/dialogutil.h"
#include "support/dstr.h"

SavedBlock msgbox(const char* text, const char* colours, int blink, int top, int left) {
  curset(25, 0);
  SavedColours caller;
  if (!colours || !*colours) colours = "Б/С+,Ж/С+";
  setcolor(colours);
  char c[12];
  std::strcpy(c, setcolor(""));
  if (blink) {
    // Blink on the text colour: position 9 is the modifier place of the
    // second part of the usual "Б/С+,Ж/С+".
    std::size_t n = std::strlen(c);
    if (n >= 10) c[9] = '*';
    else { c[n] = '*'; c[n + 1] = '\0'; }
  }
  Marr lines = nullptr;
  int n = STRSPLIT(text ? text : "", &lines, ';');
  int w = longest(lines);
  if (top == -1) top = 10;
  int bottom = top + n + 1;
  if (left == -1) left = (68 - w) / 2;
  int right = left + w + 11;

  SavedBlock under = saves(top, left, bottom, right);
  setcolor(c);
  vbox(top, left, bottom, right, 2, ' ');
  errtone();
  setcolor_second(c);
  Dstr line = nullptr;
  for (int i = 1; i <= n; i++) {
    STRCPY(&line, item(lines, i));
    PADC(&line, w + 9, ' ');
    vprint_row(top + i, left + 1, line ? line : "");
  }
  STRFREE(&line);
  M_AFREE(&lines);
  caller.restore();
  return under;
}
