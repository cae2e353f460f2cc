// Painting one field's value where the current line shows it.
#include <cstring>
#include <string>

#include "form/form.h"
#include "form/trg.h"
#include "platform/video.h"
#include "screen/screen.h"
#include "support/dstr.h"

static int entry(const Iarr a, int i) { return i >= 1 && i <= I_ALEN(a) ? a[i] : 0; }

// Prints n characters of text on one row, only what falls on the screen.
static void print_clipped(int row, int col, const char* text, int n) {
  if (row < 0 || row >= kScreenRows || n <= 0) return;
  int skip = col < 0 ? -col : 0;
  if (skip >= n) return;
  int room = kScreenCols - (col + skip);
  if (room <= 0) return;
  vprint(row, col + skip, text + skip, n - skip < room ? n - skip : room);
}

static int heading_width(const FormDef* f, int i) {
  Dstr h = nullptr;
  STREXPAND(i <= M_ALEN(f->headings) && f->headings[i] ? f->headings[i] : "", &h);
  int n = h ? int(std::strlen(h)) : 0;
  STRFREE(&h);
  return n;
}

// Column of field i in the automatic layout, walking the headings as the
// record lines are painted; -1 when the field is not on the screen.
static int auto_column(const FormDef* f, int i) {
  int col = fs.autofirst;
  for (int k = 1; k <= M_ALEN(f->names); k++) {
    if (!flagset(f->shown, k) || flagset(f->fixed, k)) continue;
    if (k < fs.firstscroll && !flagset(f->frozen, k)) continue;
    int w = heading_width(f, k);
    if (col + w - 1 > fs.autolast) return -1;
    if (k == i) return col;
    col += w + 1;
  }
  return -1;
}

void paintfld(const FormDef* f, int i, int k, int rowwise) {
  if (!f || i < 1 || i > M_ALEN(f->names) || !flagset(f->shown, i)) return;
  bool fixed = flagset(f->fixed, i);
  int shift = fixed ? 0 : (fs.curline - 1) * fs.rowstep;
  int row = entry(f->rows, i) + shift, col = entry(f->columns, i);
  if (fs.autolayout && !fixed) {
    row = (fs.curline - 1) * fs.rowstep + fs.autorow;
    col = auto_column(f, i);
    if (col < 0) return;
  }

  std::string colours = setcolor("");
  unsigned char normal = scr.normal, highlight = scr.highlight;
  if (k >= 1 && k <= 4) setcolor(fs.colours[k - 1]);
  const char* v = fldvalue(f, i);
  int len = int(std::strlen(v));
  if (!rowwise) {
    print_clipped(row, col, v, len);
  } else {
    int width = entry(f->widths, i), last = entry(f->last_rows, i) + shift;
    for (int r = row, at = 0; r <= last && at < len && width > 0; r++, at += width)
      print_clipped(r, col, v + at, len - at < width ? len - at : width);
  }
  setcolor(colours.c_str());
  scr.normal = normal;
  scr.highlight = highlight;
}
