#pragma once
#include "screen/screen.h"

SavedBlock msgbox(const char* text, const char* colours, int blink, int top, int left);
int ask(const char* question, const char* colours, int top, int left);
int buttons(int row, int left, int gap, int right, const char* colours, int first, const char* labels);
#include <cstdint>

SavedBlock progress(const char* title, double* step, int top, int left, const char* colours);

// The bar of a progress window opened at top, left: step cells per unit of
// work (what progress gave, or the caller's own), 60 cells at most, drawn
// in the window's colours as it grows; the caller's colours stay.
struct ProgressBar {
  int row, col;
  const char* colours;
  double step;
  int shown;
};
inline ProgressBar progress_bar(int top, int left, const char* colours) {
  return {top + 1, left + 4, colours, 0, 0};
}
void progress_draw(ProgressBar* b, int cells);
// done * step cells. Asked for every record; it draws only as the bar grows.
inline void progress_fill(ProgressBar* b, std::int64_t done) {
  if (b->shown < 60 && static_cast<double>(done) * b->step >= b->shown + 1) [[unlikely]] {
    double cells = static_cast<double>(done) * b->step;
    progress_draw(b, cells >= 60 ? 60 : static_cast<int>(cells));
  }
}
inline void progress_full(ProgressBar* b) { progress_draw(b, 60); }
// The empty bar again, for work that starts over.
void progress_empty(ProgressBar* b);
// flatout shows the prompt on row 23; flatin on the given row.
void anykey(int row = 23);
