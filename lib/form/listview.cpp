// The browse list shared by Sellist and Sellistn: box, rows, moves.
#include <algorithm>
#include <cstring>

#include "form/listint.h"
#include "index/ntx.h"
#include "platform/video.h"
#include "screen/keyboard.h"
#include "screen/status.h"
#include "support/dstr.h"
#include "support/edition.h"
#include "support/memory.h"
#include "table/dbf.h"

// Keeps a page of records on the screen in step with the table's current record. Between moves the
// loaded record is the one in the highlighted row v.row, and v.num is its number; a move steps the
// table first and then draws from it. lv_setup comes first, then v.count is filled in, since
// lv_geometry computes the rows from it and lv_box uses the result; lv_free ends the list. The
// moves go through lv_step, which leaves out records the query rejects.
void lv_setup(ListView& v, int top, int left, int bottom, int right, const char* fields, const char* headers) {
  std::memset(&v, 0, sizeof v);
  v.cut = -1;
  // Wild boxes from a script are brought onto the screen.
  v.top = std::clamp(top, 0, 21);
  v.left = std::clamp(left, 0, 77);
  v.right = std::clamp(right, v.left + 2, 79);
  v.bottom = std::max(bottom, v.top + 1);
  STRSPLIT(fields ? fields : "", &v.fields, '+');
  if (!lv_none(headers)) STRSPLIT(headers, &v.heads, ';');
  v.nheads = M_ALEN(v.heads);
}

void lv_geometry(ListView& v, int headers) {
  // With top 5, bottom 20 and 3 records the bottom becomes 9 and R is 9 - 5 - 1 = 3; headers move
  // the bottom to 11 and m to 7, and R is still 3.
  if (v.top + v.count + 1 < v.bottom) v.bottom = v.top + int(v.count) + 1;
  if (headers) v.bottom += 2;
  v.bottom = std::min(v.bottom, 22);
  v.m = headers ? v.top + 2 : v.top;
  v.R = std::clamp(v.bottom - v.m - 1, 0, kMaxRows);
  if (edition() == Edition::flatin) {
    // Every value is cut to the room the last column has.
    int w = v.right - v.left - 1;
    int n = M_ALEN(v.fields);
    for (int i = 1; i < n; i++)
      if (Fldnum(v.fields[i])) w -= fldlen + 1;
    // With 39 columns inside the frame and fields 10 and 5 long before the last, 39 - 11 - 6
    // leaves 22.
    v.cut = std::max(w, 0);
  }
}

void lv_box(ListView& v) {
  v.under = saves(v.top, v.left, v.bottom, v.right);
  setcolor(kListFrame);
  vbox(v.top, v.left, v.bottom, v.right, 1, ' ');
  if (v.count > v.R) {
    vid_putch(v.top + 1, v.right, 0x18);
    vid_putch(v.bottom - 1, v.right, 0x19);
  }
  if (v.title) vprint(v.top, v.left + 2, v.title, std::max(v.right - v.left - 3, 0));
  if (v.m > v.top) {
    setcolor(kListHeads);
    int col = v.left + 1;
    for (int i = 1; i <= v.nheads && col < v.right; i++) {
      const char* h = v.heads[i] ? v.heads[i] : "";
      int n = int(std::strlen(h));
      int room = std::min(n, v.right - col);
      vprint(v.top + 1, col, h, room);
      for (int k = 0; k < room; k++) vid_putch(v.top + 2, col + k, 0xC4);
      // Listrow moves on by the same header length plus one, which keeps values under their
      // headers.
      col += n + 1;
    }
  }
  vid_sync();
}

void lv_free(ListView& v, int keep) {
  lv_unmessage(v);
  if (keep) mem_free(v.under);
  else rests(v.under);
  v.under = nullptr;
  M_AFREE(&v.fields);
  M_AFREE(&v.heads);
}

void lv_row(ListView& v, int r, bool high) {
  // Row 0, which stands for no record shown, draws nothing.
  if (r < 1 || r > v.R) return;
  setcolor(high ? kListHigh : kListRow);
  Listrow(v.m + r, v.left + 1, v.fields, v.heads, v.numw, v.num, v.cut);
}

void lv_clear_rows(ListView& v, int from) {
  if (from > v.R) return;
  setcolor(kListFrame);
  vclear(v.m + std::max(from, 1), v.left + 1, v.m + v.R, v.right - 1);
}

bool lv_step(ListView& v, int dir) {
  std::int32_t from = Dbfrecno(), num = v.num;
  for (;;) {
    Ntxskip(dir);
    if (dir > 0 ? Dbfeof() : Dbfbof()) break;
    // Rejected records are counted too, so v.num follows the index order and not the matches
    // alone.
    v.num += dir;
    if (Querymatch(v.fields)) return true;
  }
  Dbfgoto(from);
  v.num = num;
  return false;
}

bool lv_gotop(ListView& v) {
  Ntxtop();
  v.num = 1;
  if (Dbfeof()) return false;
  return Querymatch(v.fields) || lv_step(v, 1);
}

bool lv_isfirst() {
  std::int32_t at = Dbfrecno();
  Ntxskip(-1);
  if (Dbfbof()) {
    Dbfgoto(at);  // clears the flag the step left
    return true;
  }
  Ntxskip(1);
  return false;
}

int lv_backfill(ListView& v, int wanted) {
  int b = 0;
  while (b < wanted && lv_step(v, -1)) b++;
  return b + 1;
}

void lv_page(ListView& v, int hl) {
  std::int32_t recs[kMaxRows + 1], nums[kMaxRows + 1];
  int n = 0;
  // An index rebuilt under the steps (a key changed in place by another
  // program) may have let a record pass: the rows again from the first.
  long repairs = Ntxrepairs;
  for (int pass = 0; pass < 3; pass++) {
    if (pass > 0) {
      Dbfgoto(recs[1]);
      v.num = nums[1];
    }
    n = 0;
    v.atend = Dbfeof() != 0;  // nothing to show
    while (n < v.R && !v.atend) {
      n++;
      recs[n] = Dbfrecno();
      nums[n] = v.num;
      lv_row(v, n, false);
      if (n < v.R && !lv_step(v, 1)) {
        v.atend = true;
        break;
      }
    }
    // A pass that ended without a new repair stands; otherwise the count is noted anew and the
    // rows are drawn again, in three passes at most.
    if (Ntxrepairs == repairs || n == 0) break;
    repairs = Ntxrepairs;
  }
  lv_clear_rows(v, n + 1);
  if (n == 0) {
    v.row = 0;
    return;
  }
  hl = std::clamp(hl, 1, n);
  // The walk ended on the last drawn record, so the highlighted one is loaded again.
  if (recs[hl] != Dbfrecno()) Dbfgoto(recs[hl]);
  v.num = nums[hl];
  v.row = hl;
  lv_row(v, hl, true);
}

// The rows move one row up (dir 1) or down (dir -1) as a block.
static void lv_scroll(ListView& v, int dir) {
  if (v.R < 2) return;
  int l = v.left + 1, r = v.right - 1, first = v.m + 1, last = v.m + v.R;
  // The row left behind holds an old copy until lv_down or lv_up draws the new record there.
  if (dir > 0) putsave(first, l, last - 1, r, saves(first + 1, l, last, r), 1);
  else putsave(first + 1, l, last, r, saves(first, l, last - 1, r), 1);
}

static void lv_down(ListView& v) {
  // The highlight is taken off first, because lv_scroll copies the row as it stands.
  lv_row(v, v.row, false);
  if (!lv_step(v, 1)) {
    errtone();
    v.atend = true;
  } else if (v.row == v.R) {
    lv_scroll(v, 1);
    v.attop = false;
  } else {
    v.row++;
  }
  lv_row(v, v.row, true);
}

static void lv_up(ListView& v) {
  lv_row(v, v.row, false);
  if (!lv_step(v, -1)) {
    errtone();
  } else if (v.row == 1) {
    lv_scroll(v, -1);
    v.atend = false;
  } else {
    v.row--;
  }
  lv_row(v, v.row, true);
}

static void lv_pgdn(ListView& v) {
  if (v.atend) {
    errtone();
    return;
  }
  for (int i = v.row; i < v.R; i++)
    if (!lv_step(v, 1)) break;
  v.attop = false;
  lv_page(v, 1);
}

static void lv_pgup(ListView& v) {
  if (v.attop) {
    errtone();
    return;
  }
  // With row 3 and R 10 this is 11 steps: 2 to reach row 1 and 9 more, so that the old first row
  // becomes the last.
  int back = v.row + v.R - 2, i = 0;
  while (i < back && lv_step(v, -1)) i++;
  if (i < back) {
    lv_gotop(v);
    v.attop = true;
  }
  lv_page(v, 1);
}

int lv_movekey() {
  if (keyis("MD")) return 1;
  if (keyis("MU")) return 2;
  if (keyis("NS")) return 3;
  if (keyis("PS")) return 4;
  return 0;
}

void lv_move(ListView& v, int what) {
  if (!v.row) errtone();
  else if (what == 1) lv_down(v);
  else if (what == 2) lv_up(v);
  else if (what == 3) lv_pgdn(v);
  else if (what == 4) lv_pgup(v);
}

void lv_message(ListView& v, const char* text) {
  // An earlier message goes first, or msgunder would save its text instead of the screen beneath.
  lv_unmessage(v);
  v.msgunder = saves(statrow, 0, statrow, 79);
  statmsg(text, 0, kListMsg, 0, 0);
}

void lv_unmessage(ListView& v) {
  if (v.msgunder) rests(v.msgunder);
  v.msgunder = nullptr;
}
