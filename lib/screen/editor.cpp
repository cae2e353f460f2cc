// editfld: the line editor every typed value goes through.
//
// The edit position i indexes the working copy; scroll is the index shown
// in the window's first cell, so the cursor cell is always i - scroll,
// counted row by row through the window. Nothing is ever written outside
// the copy (its length is the field width) or outside the screen.
#include <cstring>

#include "platform/video.h"
#include "screen/editor.h"
#include "screen/editstate.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "support/dstr.h"
#include "support/memory.h"


namespace {

enum Mode { kText, kNumber, kOtherNumber };

constexpr int kLeft = 1075, kRight = 1077, kHome = 1071, kEnd = 1079;
constexpr int kUp = 1072, kDown = 1080, kInsert = 1082, kDelete = 1083;
constexpr int kBackspace = 8, kEsc = 27;

struct Cell {
  bool saved;
  unsigned char ch, attr;
};

struct Edit {
  char* text;  // the caller's buffer
  char* copy;  // working copy, always len characters
  int len;
  int top, left, bottom, right, width, cells;
  int type;
  Mode mode;
  int decimals;
  // Point layout of the numeric modes: the point belongs at index intw
  // and decw digits follow it. decw == 0 means no point (intw == len).
  int intw, decw;
  int i, scroll;
  bool touched, typed, full, redraw;
  Cell before, after;  // the cells left and right of the window
};

bool on_screen(int row, int col) {
  return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
}

Cell save_cell(int row, int col) {
  if (!on_screen(row, col)) return {false, 0, 0};
  return {true, vid_ch(row, col), vid_attr(row, col)};
}

void restore_cell(const Cell& c, int row, int col) {
  if (c.saved) vid_put(row, col, c.ch, c.attr);
}

bool numeric(const Edit& e) { return e.mode != kText; }
bool has_point(const Edit& e) { return e.decw > 0; }

int cell_row(const Edit& e, int k) { return e.top + k / e.width; }
int cell_col(const Edit& e, int k) { return e.left + k % e.width; }

// Keeps index i inside the window, scrolling as little as possible.
void follow(Edit& e) {
  if (e.i < e.scroll) {
    e.scroll = e.i;
    e.redraw = true;
  } else if (e.i - e.scroll >= e.cells) {
    e.scroll = e.i - e.cells + 1;
    e.redraw = true;
  }
}

void show(Edit& e, int from, unsigned char attr) {
  for (int k = 0; k < e.cells && from + k < e.len; k++)
    vid_put(cell_row(e, k), cell_col(e, k), static_cast<unsigned char>(e.copy[from + k]), attr);
  if (!ed_more) return;
  // The mark goes once the rest of the text fits again.
  if (from + e.cells < e.len)
    vid_put(e.bottom, e.right + 1, '>', scr.normal);
  else
    restore_cell(e.after, e.bottom, e.right + 1);
}

const char kInsertMode[] = " Вставка ";
const char kReplaceMode[] = " Замена  ";

void show_mode() {
  if (!ed_showmode) return;
  keyinit();  // the first inkey would reset the insert mode shown here
  SavedColours colours;
  setcolor("б/г+");
  vprint(0, 71, ed_insert ? kInsertMode : kReplaceMode, 4096);
}

void place_cursor(const Edit& e) {
  int k = e.i - e.scroll;
  int row = cell_row(e, k), col = cell_col(e, k);
  if (row > kScreenRows - 1) row = kScreenRows - 1;
  if (col > kScreenCols - 1) col = kScreenCols - 1;
  curset(row, col);
}

void blank_copy(Edit& e) { std::memset(e.copy, ' ', e.len); }

// Normalises a number to the field width; a value whose normal form is
// longer than the field is left as it stands.
void normalise(Edit& e) {
  Dstr t = nullptr;
  STRCPY(&t, e.copy);
  STRFMTN(&t, e.len, e.decimals);
  if (t && static_cast<int>(std::strlen(t)) == e.len) std::memcpy(e.copy, t, e.len);
  STRFREE(&t);
}

// The point layout of the copy as it stands: a number's own, or, for a
// blank one and the other modes, the field's decimals.
void layout(Edit& e) {
  e.intw = e.len;
  e.decw = 0;
  if (e.mode == kNumber && !ISZERO(e.copy)) {
    const char* p = std::strchr(e.copy, '.');
    if (p && p - e.copy < e.len - 1) {
      e.intw = static_cast<int>(p - e.copy);
      e.decw = e.len - e.intw - 1;
    }
  } else if (e.decimals > 0 && e.len - e.decimals - 1 >= 1) {
    // Decimals that leave no room for an integer digit are edited as if
    // the field had none.
    e.intw = e.len - e.decimals - 1;
    e.decw = e.decimals;
  }
}

void setup(Edit& e, char* text, int top, int left, int bottom, int right, int type, int decimals) {
  e = Edit{};
  e.text = text;
  e.len = static_cast<int>(std::strlen(text));
  if (bottom == 0 || bottom < top) bottom = top;
  if (right == 0) right = left + (e.len > 0 ? e.len - 1 : 0);
  if (right < left) right = left;
  e.top = top;
  e.left = left;
  e.bottom = bottom;
  e.right = right;
  e.width = right - left + 1;
  e.cells = e.width * (bottom - top + 1);
  e.type = type;
  e.decimals = decimals > 0 ? decimals : 0;
  e.copy = static_cast<char*>(mem_alloc(e.len + 1, "editfld:"));
  std::memcpy(e.copy, text, e.len);
  e.copy[e.len] = '\0';

  e.mode = kText;
  if ((type == 'N' || type == 'n') && e.len > 0) {
    char c = e.copy[0];
    if ((c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '.') {
      e.mode = kNumber;
      normalise(e);
    } else {
      e.mode = kOtherNumber;
    }
  }
  std::memcpy(text, e.copy, e.len);
  layout(e);

  e.before = save_cell(top, left - 1);
  e.after = save_cell(bottom, right + 1);
  show_mode();
  e.redraw = true;
}

// Removes the character at index at; the rest moves left and the last
// place becomes a blank. With skip_points the points stay where they are
// and the characters move across them.
void remove_at(Edit& e, int at, bool skip_points) {
  int prev = -1;
  for (int j = at; j < e.len; j++) {
    if (skip_points && e.copy[j] == '.') continue;
    if (prev >= 0) e.copy[prev] = e.copy[j];
    prev = j;
  }
  if (prev >= 0) e.copy[prev] = ' ';
}

bool accepted(const Edit& e, int c) {
  if (!numeric(e) && e.type != 'R') return true;
  if (c >= '0' && c <= '9') return true;
  if (c == ' ') return true;
  if (c == '.') return e.type == 'R' || (e.decimals > 0 && has_point(e) && e.i <= e.intw);
  if (c == '+' || c == '-') return e.i == 0;
  if (c == '<' || c == '>') return e.i == 0 && Formmode == FM_QUERY;
  return false;
}

void type_char(Edit& e, int c) {
  if (!ed_allow || e.len == 0) {
    errtone();
    return;
  }
  if (!e.touched && (numeric(e) || e.type == 'R' || e.type == 'O')) {
    blank_copy(e);
    // A value that did not fit its format leaves its layout behind.
    layout(e);
    if (numeric(e) && has_point(e)) e.copy[e.intw] = '.';
    e.scroll = 0;
    follow(e);
    e.redraw = true;
  }
  e.touched = e.typed = true;
  if (!accepted(e, c)) {
    errtone();
    return;
  }
  if (numeric(e) && c == '.') {
    // What was typed so far becomes the integer part.
    int shift = e.intw - e.i;
    std::memmove(e.copy + shift, e.copy, e.i);
    std::memset(e.copy, ' ', shift);
    e.copy[e.intw] = '.';
    e.i = e.intw + 1;
    e.scroll = 0;
    follow(e);
    e.redraw = true;
    return;
  }
  if (numeric(e) && e.copy[e.i] == '.') return;

  int k = e.i - e.scroll;
  if (!ed_insert) {
    e.copy[e.i] = static_cast<char>(c);
    vid_putch(cell_row(e, k), cell_col(e, k), static_cast<unsigned char>(c));
  } else {
    // Inside the integer part of a number only the integer part moves.
    int end = numeric(e) && has_point(e) && e.i < e.intw ? e.intw : e.len;
    std::memmove(e.copy + e.i + 1, e.copy + e.i, end - e.i - 1);
    e.copy[e.i] = static_cast<char>(c);
    e.redraw = true;
  }

  if (e.i < e.len - 1) e.full = false;
  if (e.full)
    errtone();
  else if (e.i == e.len - 1)
    e.full = true;
  else
    e.i++;
  follow(e);

  if (numeric(e) && has_point(e) && e.i == e.intw) {
    if (e.copy[e.intw] != '.') {
      e.copy[e.intw] = '.';
      e.redraw = true;
    }
    e.i++;
    follow(e);
  }
}

void key_end(Edit& e) {
  int j = e.len;
  while (j > 0 && e.copy[j - 1] == ' ') j--;
  e.i = j < e.len - 1 ? j : (e.len > 0 ? e.len - 1 : 0);
  int k = e.i < e.cells - 1 ? e.i : e.cells - 1;
  e.scroll = e.i - k;
  e.redraw = true;
}

// Handles one key; false when the key ends the edit.
bool handle(Edit& e, int key) {
  int k = e.i - e.scroll;
  switch (key) {
    case kLeft:
      if (ed_arrowsleave) return false;
      if (e.i > 0) {
        e.i--;
        follow(e);
      } else {
        errtone();
      }
      return true;
    case kRight:
      if (ed_arrowsleave) return false;
      e.touched = true;
      if (e.i < e.len - 1) {
        e.i++;
        follow(e);
      } else {
        errtone();
      }
      return true;
    case kHome:
      e.i = e.scroll = 0;
      e.redraw = true;
      return true;
    case kEnd:
      key_end(e);
      return true;
    case kUp:
      // On the window's top row the key leaves, so that callers can move
      // between fields.
      if (k < e.width) return false;
      e.i -= e.width;
      return true;
    case kDown:
      if (cell_row(e, k) >= e.bottom || e.i + e.width >= e.len) return false;
      e.i += e.width;
      return true;
    case kInsert:
      ed_insert = !ed_insert;
      show_mode();
      return true;
    case kDelete:
      if (!ed_allow || e.len == 0) {
        errtone();
        return true;
      }
      remove_at(e, e.i, numeric(e));
      e.redraw = true;
      return true;
    case kBackspace:
      if (k == 0 || !ed_allow) {
        errtone();
        return true;
      }
      e.i--;
      if (ed_insert)
        remove_at(e, e.i, false);
      else
        e.copy[e.i] = ' ';
      e.redraw = true;
      return true;
    case kEsc:
      if (!e.touched) return false;
      std::memcpy(e.copy, e.text, e.len);
      layout(e);
      e.touched = e.typed = e.full = false;
      e.i = e.scroll = 0;
      e.redraw = true;
      return true;
  }
  if (key < 32 || key > 1000) return false;
  if (key > 250)
    errtone();
  else
    type_char(e, key);
  return true;
}

// The integer part of a number moves to end just before the point (or the
// field's end); the decimal places left blank become zeros.
void finish_number(Edit& e) {
  int pe = has_point(e) ? e.intw : e.len;
  int end = pe;
  while (end > 0 && e.copy[end - 1] == ' ') end--;
  int start = end;
  while (start > 0 && e.copy[start - 1] != ' ') start--;
  int n = end - start;
  std::memmove(e.copy + pe - n, e.copy + start, n);
  std::memset(e.copy, ' ', pe - n);
  if (e.decimals > 0 && has_point(e)) {
    e.copy[e.intw] = '.';
    for (int j = e.len - 1; j > e.intw && e.copy[j] == ' '; j--) e.copy[j] = '0';
  }
}

void right_justify(Edit& e) {
  int start = 0, end = e.len;
  while (start < end && e.copy[start] == ' ') start++;
  while (end > start && e.copy[end - 1] == ' ') end--;
  int n = end - start;
  std::memmove(e.copy + e.len - n, e.copy + start, n);
  std::memset(e.copy, ' ', e.len - n);
}

void finish(Edit& e) {
  if (numeric(e) && e.typed) finish_number(e);
  if (e.type == 'R') right_justify(e);
  std::memcpy(e.text, e.copy, e.len);
  e.scroll = 0;
  show(e, 0, scr.normal);
  mem_free(e.copy);
  restore_cell(e.before, e.top, e.left - 1);
  restore_cell(e.after, e.bottom, e.right + 1);
  curset(25, 0);
}

}  // namespace

void ed_modeshown() {
  if (!ed_showmode) return;
  const char* now = ed_insert ? kInsertMode : kReplaceMode;
  const char* other = ed_insert ? kReplaceMode : kInsertMode;
  for (int k = 0; other[k]; k++)
    if (vid_ch(0, 71 + k) != static_cast<unsigned char>(other[k])) return;
  for (int k = 0; now[k]; k++) vid_putch(0, 71 + k, static_cast<unsigned char>(now[k]));
}

int editfld(char* text, int top, int left, int bottom, int right, int type, int decimals) {
  Edit e;
  setup(e, text, top, left, bottom, right, type, decimals);
  for (;;) {
    if (e.redraw) {
      show(e, e.scroll, scr.highlight);
      e.redraw = false;
    }
    place_cursor(e);
    if (!handle(e, inkey(0))) break;
  }
  finish(e);
  return 0;
}
