// Painting one field's value where the current line shows it, as the
// built-ins do after they store.
#include <cstring>
#include <string>

#include "form/formint.h"
#include "platform/video.h"
#include "screen/screen.h"

// Prints n characters of text on one row, only what falls on the screen.
static void print_clipped(int row, int col, const char* text, int n) {
  if (row < 0 || row >= kScreenRows || n <= 0) return;
  int skip = col < 0 ? -col : 0;
  if (skip >= n) return;
  int room = kScreenCols - (col + skip);
  if (room <= 0) return;
  vprint(row, col + skip, text + skip, n - skip < room ? n - skip : room);
}

void paintfld(FormDef* f, int i, int k, int rowwise) {
  if (!f || i < 1 || i > Formfields(f) || !flagset(f->shown, i)) return;
  if (rowwise) {
    paint_field(f, i, fs.curline, form_colour(k));
    return;
  }
  int row = field_row(f, i, fs.curline);
  int col = fs.autolayout && !flagset(f->fixed, i) ? auto_column(f, i) : f->columns[i];
  if (fs.autolayout && !flagset(f->fixed, i) && col < 0) return;  // scrolled off
  SavedColours colours;
  setcolor(form_colour(k));
  const char* v = fldvalue(f, i);
  print_clipped(row, col, v, int(std::strlen(v)));
}
