#include "common/bar.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "screen/dialogs.h"
#include "screen/screen.h"
#include "support/memory.h"

namespace {

constexpr int kCells = 60;

void draw(Bar* bar, int cells) {
  char text[kCells + 1];
  std::memset(text, 0xDB, cells);
  text[cells] = '\0';
  setcolor("б/с+");
  vprint(8, 10, text, cells);
  bar->drawn = cells;
}

}  // namespace

void bar_draw(Bar* bar, std::int64_t count) {
  double cells = static_cast<double>(count) * bar->scale;
  int n = cells >= kCells ? kCells : static_cast<int>(cells);
  if (n > bar->drawn) draw(bar, n);
}

void bar_full(Bar* bar) { draw(bar, kCells); }

void bar_restart(Bar* bar) {
  if (bar->drawn == 0) return;
  char text[kCells + 1];
  std::memset(text, 0xB1, kCells);
  text[kCells] = '\0';
  setcolor("б/с+");
  vprint(8, 10, text, kCells);
  bar->drawn = 0;
}

void closing_message(const char* verb, long count, const char* note) {
  char text[96];
  std::snprintf(text, sizeof text, "Сделано !; %s %07ld записей.", verb, count);
  std::string shown = text;
  if (note && *note) shown = shown + ";" + note;
  SavedBlock box = msgbox(shown.c_str(), "Б/С+,Ж/С+", 0, -1, -1);
  anykey(23);
  mem_free(box);  // the caller restores the whole screen
}
