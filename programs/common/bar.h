#pragma once
// The bar of the transfer's progress window: 60 cells at row 8, column 10.
#include <cstdint>

struct Bar {
  double scale;  // cells per record
  int drawn;     // cells shown
};

// Shows count * scale cells (never more than the bar's 60); draws only
// when that number grows, which is asked for every record.
void bar_draw(Bar* bar, std::int64_t count);
inline void bar_show(Bar* bar, std::int64_t count) {
  if (bar->drawn < 60 && static_cast<double>(count) * bar->scale >= bar->drawn + 1) [[unlikely]]
    bar_draw(bar, count);
}
// The whole bar, at the end of the transfer.
void bar_full(Bar* bar);
// The empty bar again, for a transfer that starts over.
void bar_restart(Bar* bar);

// The message box at the end of a transfer: "Сделано !", the verb and the
// count of records, and a notice when one is given; it waits for a key.
void closing_message(const char* verb, long count, const char* note = nullptr);
