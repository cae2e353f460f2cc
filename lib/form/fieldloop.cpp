// The field loop: one record's fields, entered one after the other
// through the line editor, with their enter and leave triggers.
#include <cstring>

#include "form/formint.h"
#include "index/ntx.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "support/edition.h"
#include "table/dbf.h"

namespace {

bool has_script(const Marr list, int i) { return i <= mlen(list) && list[i] && *list[i]; }

// The field is a part of the controlling index's key.
bool in_key(const FormDef* f, int i) {
  const char* expr = Ntxexpr();
  if (!expr || !*expr) return false;
  Marr parts = nullptr;
  int n = STRSPLIT(expr, &parts, '+');
  bool found = false;
  for (int k = 1; k <= n && !found; k++) {
    char* p = ALLTRIM(parts[k]);
    if (p[0] == '@') p = std::strlen(p) >= 2 ? p + 2 : p + std::strlen(p);
    found = STRICMPB(p, f->names[i]) == 0;
  }
  M_AFREE(&parts);
  return found;
}

int next_visited(const FormDef* f, int i, int dir) {
  int n = Formfields(f);
  for (int j = i + dir; j >= 1 && j <= n; j += dir)
    if (visited_in_mode(f, j)) return j;
  return 0;
}

int first_visited(const FormDef* f, int dir) {
  int n = Formfields(f);
  return next_visited(f, dir > 0 ? 0 : n + 1, dir);
}

// Moves the sideways position so that field j shows; repaints when it
// moved. Returns false when a write refused the move.
bool bring_into_view(FormDef* f, std::int32_t top, int j) {
  if (!fs.autolayout || !flagset(f->shown, j) || flagset(f->fixed, j) || auto_column(f, j) >= 0) return true;
  if (fs.modified) {
    if (fs.mode == FM_NEW) return false;
    if (Formwrite(f) != 0) return false;
  }
  if (j < fs.firstscroll) {
    fs.firstscroll = j;
  } else {
    while (fs.firstscroll < j && auto_column(f, j) < 0) fs.firstscroll++;
  }
  paint_lines(top, f, 0);
  fs.lastpainted = top;
  setcolor(form_colour(2));
  paint_lines(top, f, fs.curline);
  return true;
}

int allow_edit(const FormDef* f, int i) {
  if (fs.mode == FM_QUERY) return flagset(f->queryable, i);
  if (fs.viewonly) return 0;
  if (fs.mode == FM_NEW) {
    if (edition() == Edition::flatin)
      if (fs.chww && flagset(f->locked, i)) return 0;
    return 1;
  }
  return !flagset(f->locked, i);
}

// Edits field i in its place; returns true when the value changed.
bool edit(FormDef* f, int i) {
  int w = f->widths[i] > 0 ? f->widths[i] : 1;
  int row = field_row(f, i, fs.curline), col, last;
  if (fs.autolayout && !flagset(f->fixed, i)) {
    col = auto_column(f, i);
    last = row;
  } else {
    col = f->columns[i];
    last = row + (f->last_rows[i] - f->rows[i]);
  }
  if (row < 0) row = 0;
  if (row > 24) row = 24;
  if (last < row) last = row;
  if (last > 24) last = 24;
  if (col < 0) col = 0;
  int right = col + w - 1;
  if (right > 79) right = 79;
  if (right < col) right = col;

  Dstr copy = nullptr;
  STRCPY(&copy, f->values[i]);
  ed_allow = allow_edit(f, i);
  ed_arrowsleave = fs.lrout;
  Formmode = fs.mode;
  char type = field_type(f, i);
  if (fieldlen(f, i) == 0) {
    inkey(0);  // nothing to edit: the key still moves on
  } else if (type == 'P') {
    editmask(f->values[i], row, col);
  } else {
    editfld(f->values[i], row, col, last, right, type, i <= ilen(f->decimals) ? f->decimals[i] : 0);
  }
  status_clear();
  bool changed = std::strcmp(copy, f->values[i]) != 0;
  STRFREE(&copy);
  return changed;
}

// Runs a field's leave trigger; a value it stored into any buffer counts
// as typed (outside query input), whichever routine stored it. An enter
// trigger's value is not: it is there before the user edits (a preset, as
// the copy the edit compares with is taken after it); the built-ins that
// store a choice of the user's mark the record changed themselves.
int field_trigger(FormDef* f, const char* script, std::int16_t* out) {
  const int n = Formfields(f);
  Marr before = nullptr;
  for (int i = 1; i <= n; i++) M_AADD(&before, f->values[i]);
  int r = call_trg(f, script, out);
  for (int i = 1; i <= n && fs.mode != FM_QUERY; i++)
    if (std::strcmp(before[i], f->values[i]) != 0) fs.modified = 1;
  M_AFREE(&before);
  return r;
}

}  // namespace

int visited_in_mode(const FormDef* f, int i) {
  return fs.mode == FM_QUERY ? flagset(f->queryable, i) : flagset(f->enterable, i);
}

void field_loop(FormDef* f, std::int32_t top) {
  setcolor(form_colour(3));
  if (top != fs.lastpainted || fs.repaint) {
    paint_lines(top, f, 0);
    fs.lastpainted = top;
  }
  fs.repaint = 0;
  if (fs.noedit) {
    scr.lastkey = std::int16_t(keycode("ES"));
    return;
  }
  ed_allow = 1;
  const int n = Formfields(f);
  bool first = true;
  int passed = 0;  // fields passed over since the last edit
  while (fs.curfield <= n) {
    if (first) {
      first = false;
      if (!fs.modified) {
        load_buffers(f);
        if (f->record_trigger && *f->record_trigger) {
          std::int16_t out = 0;
          if (call_trg(f, f->record_trigger, &out) >= 0 && out < 0) break;
        }
      }
      setcolor(form_colour(2));
      paint_lines(top, f, fs.curline);
    }
    if (fs.curfield < 1) fs.curfield = 1;
    int i = fs.curfield;
    // A round over every field without an edit ends the loop on the
    // next key, as a form without enterable fields does.
    if (passed >= n) {
      curset(25, 0);
      inkey(0);
      break;
    }
    if (!visited_in_mode(f, i)) {
      passed++;
      fs.curfield = i < n ? i + 1 : 1;
      continue;
    }
    setcolor(form_colour(2));
    if (has_script(f->enter_triggers, i)) {
      fs.entering = 1;
      std::int16_t out = 0;
      int r = call_trg(f, f->enter_triggers[i], &out);
      if (r >= 0 && out != 0) {
        passed++;
        if (fs.curfield == i) fs.curfield = i < n ? i + 1 : 1;
        continue;
      }
      if (fs.curfield != i) continue;  // the trigger chose another field
    }
    if (!bring_into_view(f, top, i)) {
      if (fs.mode == FM_NEW && fs.modified) scr.lastkey = std::int16_t(keycode("CR"));
      break;
    }
    passed = 0;
    bool changed = edit(f, i);
    if (changed) {
      if (fs.mode != FM_QUERY) fs.modified = 1;
      if (field_type(f, i) == 'N') blankzero(f->values[i]);
      if (fs.lines > 1 && has_table() && fs.mode != FM_NEW && in_key(f, i)) fs.key_changed = 1;
    }
    char type = field_type(f, i);
    if (type == 'D' || type == 'G') {
      std::int16_t out = 0;
      call_trg(f, "kdate", &out);
      if (out == -1) continue;
    }
    if (has_script(f->leave_triggers, i)) {
      fs.entering = 0;
      std::int16_t out = 0;
      int r = field_trigger(f, f->leave_triggers[i], &out);
      if (r >= 0 && out != 0) {
        if (fs.curfield != i) continue;
        if (out > 0) fs.curfield = i < n ? i + 1 : 1;
        continue;
      }
    }
    if (scr.lastkey == 0) continue;
    bool single = fs.lines == 1 && fs.updown;
    int dir = 0;
    if (keyis("NF") || (single && keyis("MD")) || (fs.lrout && keyis("MR"))) dir = 1;
    else if (keyis("PF") || (single && keyis("MU")) || (fs.lrout && keyis("ML"))) dir = -1;
    if (!dir) break;
    int j = next_visited(f, i, dir);
    if (!j) {
      if (!fs.wrap || fs.autolayout) break;
      j = first_visited(f, dir);
      if (!j) break;
    }
    fs.curfield = j;
  }
  if (f->after_record_trigger && *f->after_record_trigger) {
    std::int16_t out = 0;
    call_trg(f, f->after_record_trigger, &out);
  }
  if (fs.mode == FM_QUERY) fs.modified = 0;
}
