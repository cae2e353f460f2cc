// Painting the record lines of a form: fixed places or the automatic
// left-to-right layout with its headings and sideways position.
#include <cstring>

#include "form/formint.h"
#include "index/ntx.h"
#include "screen/screen.h"
#include "table/dbf.h"

namespace {

// Writes n characters of text at (row, col), clipped to the row and the
// screen, blanks after the text's end.
void put(int row, int col, const char* text, int n) {
  if (row < 0 || row > 24 || n <= 0) return;
  int len = text ? int(std::strlen(text)) : 0;
  for (int k = 0; k < n; k++) {
    int c = col + k;
    if (c < 0) continue;
    if (c > 79) break;
    char ch[2] = {k < len ? text[k] : ' ', 0};
    vprint(row, c, ch, 1);
  }
}

int last_column() { return fs.autolast > 0 ? fs.autolast : 79; }

bool auto_candidate(const FormDef* f, int i) {
  if (!flagset(f->shown, i) || flagset(f->fixed, i)) return false;
  return i >= fs.firstscroll || flagset(f->frozen, i);
}

void paint_one(FormDef* f, int i, int line) {
  if (!flagset(f->shown, i)) return;
  int w = f->widths[i];
  const char* v = f->values[i];
  if (fs.autolayout && !flagset(f->fixed, i)) {
    int col = auto_column(f, i);
    if (col < 0) return;
    put(auto_row(line), col, v, w);
    return;
  }
  int first = field_row(f, i, line), last = first + (f->last_rows[i] - f->rows[i]);
  int len = int(std::strlen(v));
  for (int r = first, at = 0; r <= last; r++, at += w) put(r, f->columns[i], at < len ? v + at : "", w);
}

// Paints the fields of one line with the buffers as they stand; fixed
// fields only when the line is painted alone (they show its record).
void paint_line(FormDef* f, int line, bool single) {
  int n = Formfields(f);
  for (int i = 1; i <= n; i++) {
    if (flagset(f->fixed, i)) {
      if (!single) continue;
      SavedColours keep;
      setcolor(fs.fixedcol ? fs.fixedcol : form_colour(2));
      paint_one(f, i, line);
      continue;
    }
    paint_one(f, i, line);
  }
}

// The lines down from the top record, recording the block list; the
// number of lines that hold a record.
int paint_down(FormDef* f, std::int32_t top) {
  L_AFREE(&fs.blocklist);
  goto_record(top);
  bool end = !Curarea || Dbfreccount() == 0 || top <= 0;
  int shown = 0;
  for (int l = 1; l <= fs.lines; l++) {
    if (end) break;
    L_AADD(&fs.blocklist, Dbfrecno());
    load_buffers(f);
    if (f->record_trigger && *f->record_trigger) {
      std::int16_t out = 0;
      if (call_trg(f, f->record_trigger, &out) >= 0 && out < 0) break;
    }
    paint_line(f, l, fs.lines == 1);
    shown = l;
    if (l == fs.lines) break;  // no step past the last line
    if (fs.single || !step_record(f, +1)) end = true;
  }
  return shown;
}

void blank_values(FormDef* f) {
  for (int i = 1; i <= Formfields(f); i++) STRSIM(&f->values[i], fieldlen(f, i), ' ');
}

}  // namespace

// A block painted from its last line up: the table stands on the record
// of that line; each step back paints the line above, so every record of
// the block is read once. 0 when the table began before the first line
// (the block is then to be painted again as it was).
int paint_block_upward(FormDef* f) {
  if (fs.modified || fs.mode == FM_QUERY || fs.mode == FM_NEW || !has_table()) return 0;
  Larr list = nullptr;
  L_ASIZE(&list, fs.lines);
  if (fs.autolayout) {
    SavedColours keep;
    paint_headings(f);
  }
  fs.painting = 1;
  bool ok = true;
  long repairs = Ntxrepairs;
  for (int l = fs.lines; l >= 1 && ok; l--) {
    if (l < fs.lines) ok = step_record(f, -1);
    if (!ok) break;
    list[l] = Dbfrecno();
    load_buffers(f);
    if (f->record_trigger && *f->record_trigger) {
      std::int16_t out = 0;
      call_trg(f, f->record_trigger, &out);
    }
    paint_line(f, l, false);
  }
  fs.painting = 0;
  if (!ok) {
    L_AFREE(&list);
    fs.repaint = 1;
    return 0;
  }
  L_AFREE(&fs.blocklist);
  fs.blocklist = list;
  fs.toprec = fs.currec = list[1];
  fs.lastpainted = fs.toprec;
  fs.curline = 1;
  // The index was rebuilt under the steps (a key changed in place): the
  // lines are painted again down from the top record reached.
  if (Ntxrepairs != repairs) fs.repaint = 1;
  load_buffers(f);
  return 1;
}

int auto_row(int line) { return (line - 1) * fs.rowstep + fs.autorow; }

int field_row(const FormDef* f, int i, int line) {
  if (fs.autolayout && !flagset(f->fixed, i)) return auto_row(line);
  return f->rows[i] + (flagset(f->fixed, i) ? 0 : (line - 1) * fs.rowstep);
}

int heading_width(const FormDef* f, int i) {
  Dstr h = nullptr;
  STREXPAND(f->headings[i], &h);
  int n = h ? int(std::strlen(h)) : 0;
  STRFREE(&h);
  if (n > 80) n = 80;
  // A heading narrower than its field would let the next field overlap it.
  return n > f->widths[i] ? n : f->widths[i];
}

int auto_column(const FormDef* f, int i) {
  int col = fs.autofirst;
  for (int k = 1; k <= Formfields(f); k++) {
    if (!auto_candidate(f, k)) continue;
    int w = heading_width(f, k);
    if (col + w - 1 > last_column()) return -1;
    if (k == i) return col;
    col += w + 1;
  }
  return -1;
}

void paint_headings(FormDef* f) {
  int top = fs.autorow - 2;
  vclear(top < 0 ? 0 : top, fs.autofirst, auto_row(fs.lines), last_column());
  setcolor(form_colour(1));
  int col = fs.autofirst;
  for (int k = 1; k <= Formfields(f); k++) {
    if (!auto_candidate(f, k)) continue;
    int w = heading_width(f, k);
    if (col + w - 1 > last_column()) break;
    Dstr h = nullptr;
    STREXPAND(f->headings[k], &h);
    int hn = h ? int(std::strlen(h)) : 0;
    put(top, col, h, hn);
    Dstr rule = nullptr;
    STRSIM(&rule, hn, 196);
    put(top + 1, col, rule, hn);
    STRFREEV(&h, &rule, nullptr);
    col += w + 1;
  }
}

void paint_field(FormDef* f, int i, int line, const char* colour) {
  SavedColours keep;
  if (colour) setcolor(colour);
  paint_one(f, i, line);
}

// line 0: the whole block from the top record, recording the block list;
// otherwise only that line with the buffers as they stand. Buffers that
// hold unsettled changes (or a query being typed) are kept.
void paint_lines(std::int32_t top, FormDef* f, int line) {
  if (line > 0) {
    paint_line(f, line, true);
    return;
  }
  int n = Formfields(f);
  Marr keep = nullptr;
  if (fs.modified || fs.mode == FM_QUERY)
    for (int i = 1; i <= n; i++) M_AADD(&keep, f->values[i]);
  if (fs.autolayout) {
    SavedColours colours;
    paint_headings(f);
  }

  int saved_modified = fs.modified;
  fs.modified = 0;
  fs.painting = 1;
  int shown = 0;  // lines that hold a record
  if (fs.mode == FM_NEW) {
    // The records above the new one, then the new record's line.
    while (llen(fs.blocklist) >= fs.lines) L_ADEL(&fs.blocklist, 1);
    int k = llen(fs.blocklist);
    for (int l = 1; l <= k && l <= fs.lines; l++) {
      goto_record(fs.blocklist[l]);
      load_buffers(f);
      paint_line(f, l, fs.lines == 1);
      shown = l;
    }
    fs.curline = shown < fs.lines ? shown + 1 : fs.lines;
  } else if (fs.mode == FM_QUERY) {
    fs.curline = 1;
  } else if (has_table() || fs.single) {
    // An index rebuilt under the steps (a key changed in place by another
    // program) may have let a record pass: the lines again from the top.
    long repairs = Ntxrepairs;
    for (int pass = 0; pass < 3; pass++) {
      shown = paint_down(f, top);
      if (Ntxrepairs == repairs) break;
      repairs = Ntxrepairs;
    }
    if (fs.curline > shown) fs.curline = shown > 0 ? shown : 1;
  }
  // Lines without a record show blanks.
  if (shown < fs.lines) {
    blank_values(f);
    for (int l = shown + 1; l <= fs.lines; l++) paint_line(f, l, fs.lines == 1);
  }
  fs.painting = 0;
  fs.modified = saved_modified;

  // The table stands on the current line's record again, its buffers
  // loaded, unless they hold what the user typed.
  if (fs.mode == FM_NEW) {
    int k = llen(fs.blocklist);
    if (k > 0) goto_record(fs.blocklist[k]);
  } else if (fs.curline >= 1 && fs.curline <= llen(fs.blocklist)) {
    fs.currec = fs.blocklist[fs.curline];
    goto_record(fs.currec);
  }
  if (keep) {
    for (int i = 1; i <= n; i++) STRCPY(&f->values[i], keep[i]);
    M_AFREE(&keep);
  } else {
    load_buffers(f);
  }
  paint_line(f, fs.curline, true);
  if (fs.mode == FM_QUERY) fs.modified = 0;
}
