#include "screen/dialogs.h"
#include "screen/dialogutil.h"
#include "screen/keyboard.h"
#include "support/edition.h"

// The prompt is written over the row as it stands; the row comes back
// afterwards.
void anykey(int row) {
  if (edition() == Edition::flatout) row = 23;
  int crow = currow(), ccol = curcol();
  SavedColours caller;
  SavedBlock under = saves(row, 0, row, 79);
  setcolor("Б/Ч+");
  vprint(row, 17, "Для продолжения работы нажмите любую клавишу...", 4096);
  curset(25, 0);
  inkey(0);
  rests(under);
  caller.restore();
  curset(crow, ccol);
}
