// The progress window: a title in the top edge and, for a table with
// records, an empty bar of 60 cells that the caller fills as it goes.
#include <cstring>

#include "screen/dialogs.h"
#include "screen/dialogutil.h"
#include "support/dstr.h"
#include "table/dbf.h"

static constexpr int kBar = 60;

SavedBlock progress(const char* title, double* step, int top, int left, const char* colours) {
  if (!title) title = "";
  int len = int(std::strlen(title));
  int right = len < 66 ? left + 66 : left + len + 1;
  int bottom = top + 2;
  Dstr head = nullptr;
  STRCPY(&head, title);
  PADC(&head, right - left - 1, 0xC4);  // centred in the line character

  SavedBlock under = saves(top, left, bottom, right);
  curset(25, 0);
  SavedColours caller;
  setcolor(colours);
  vbox(top, left, bottom, right, 1, ' ');
  errtone();
  vprint_row(top, left + 1, head ? head : "");
  STRFREE(&head);

  std::int32_t records = Dbfreccount();  // 0 without a current area
  double s = records > 0 ? double(kBar) / records : 0.0;
  if (step) *step = s;
  if (s != 0) {
    char bar[kBar + 1];
    std::memset(bar, 0xB1, kBar);
    bar[kBar] = '\0';
    vprint_row(top + 1, left + 4, bar);
  }
  caller.restore();
  return under;
}

namespace {

// n cells of the bar in the bar's colours, all of them c.
void paint(const ProgressBar* b, int n, char c) {
  char text[kBar + 1];
  std::memset(text, c, static_cast<std::size_t>(n));
  text[n] = '\0';
  SavedColours caller;
  setcolor(b->colours);
  vprint(b->row, b->col, text, n);
}

}  // namespace

void progress_draw(ProgressBar* b, int cells) {
  if (cells > kBar) cells = kBar;
  if (cells < 0) cells = 0;
  paint(b, cells, '\xDB');
  b->shown = cells;
}

void progress_empty(ProgressBar* b) {
  if (b->shown == 0) return;
  paint(b, kBar, '\xB1');
  b->shown = 0;
}
