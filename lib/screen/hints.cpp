// Key hint lines: items "key - meaning" separated by ";", spread evenly
// over the 80 columns, the key part in one colour and the rest in another.
// A line longer than the row loses the blanks around its items first, and
// only then the items that do not fit whole.
#include <cstring>
#include <string>
#include <vector>

#include "platform/video.h"
#include "screen/dialogutil.h"
#include "screen/keyboard.h"
#include "screen/status.h"

char hintcolors[kHintColoursSize];

void sethintcolors(const char* colours) {
  std::size_t n = colours ? std::strlen(colours) : 0;
  if (n > sizeof hintcolors - 1) n = sizeof hintcolors - 1;
  std::memmove(hintcolors, colours ? colours : "", n);  // may be hintcolors itself
  hintcolors[n] = '\0';
}

static constexpr int kHintMax = 255;  // longest text a mnemonic line becomes

// The key colours and the text colours, from hintcolors or the defaults.
static void hint_colours(std::string& keys, std::string& texts) {
  keys = "Б/Ч+";
  texts = "Б/Ч";
  if (!*hintcolors) return;
  const char* comma = std::strchr(hintcolors, ',');
  std::size_t n = comma ? std::size_t(comma - hintcolors) : std::strlen(hintcolors);
  if (n) keys.assign(hintcolors, n);  // a part left empty keeps its default
  if (comma && comma[1]) texts = comma + 1;
}

static void blank_row(int row) {
  setcolor("Б/Ч");
  vclear(row, 0, row, kScreenCols - 1);
}

// The items of a line that is too long for the row: without the blanks
// around each, so that single blanks part them, and only as many as then
// fit whole.
static std::vector<std::string> fitted(std::vector<std::string> items) {
  std::vector<std::string> kept;
  int used = -1;
  for (std::string& s : items) {
    std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    if (a == std::string::npos) continue;
    s = s.substr(a, b - a + 1);
    if (used + 1 + int(s.size()) > kScreenCols) break;
    used += 1 + int(s.size());
    kept.push_back(s);
  }
  return kept;
}

// Lays the items out on the row, spread evenly; a line too long for it is
// fitted first. The text colour stays the current one.
static void layout(const char* text, int row) {
  Marr split = nullptr;
  int k = STRSPLIT(text, &split, ';');
  std::vector<std::string> items;
  for (int i = 1; i <= k; i++) items.emplace_back(item(split, i));
  M_AFREE(&split);
  int n = 0;
  for (const std::string& s : items) n += int(s.size());
  if (n + k - 1 > kScreenCols) {
    items = fitted(items);
    k = int(items.size());
    n = 0;
    for (const std::string& s : items) n += int(s.size());
  }
  if (k <= 0) return;
  int gap = 1, col = 0;
  int free = kScreenCols - (n + (k - 1));
  if (free > 0) {
    int r = free % k, e = (free - r) / k;
    gap = 1 + e;
    col = (r + e) / 2;
  }
  std::string keys, texts;
  hint_colours(keys, texts);
  for (const std::string& s : items) {
    std::size_t dash = s.find('-');
    std::size_t keylen = dash == std::string::npos ? s.size() : dash;
    setcolor(keys.c_str());
    vprint_row(row, col, s.substr(0, keylen).c_str());
    setcolor(texts.c_str());
    vprint_row(row, col + int(keylen), s.c_str() + keylen);
    col += int(s.size()) + gap;
  }
}

void hintline(const char* text, int row, int clear) {
  if (clear) blank_row(row);
  if (!text || !*text) return;
  layout(text, row);
}

// One item of a mnemonic line: leading blanks, the mnemonic (at most two
// characters, ended early by a blank or the "-"), the rest as it stands.
static void convert_item(const char* s, std::string& out) {
  std::size_t i = 0;
  while (s[i] == ' ') out += s[i++];
  std::string mnemonic;
  while (mnemonic.size() < 2 && s[i] && s[i] != ' ' && s[i] != '-') mnemonic += s[i++];
  out += keyname(mnemonic.c_str());
  out += s + i;
  out += ';';
}

void keyhints(const char* text, int row) {
  std::string converted;
  Marr items = nullptr;
  int k = STRSPLIT(text ? text : "", &items, ';');
  for (int i = 1; i <= k; i++) convert_item(item(items, i), converted);
  M_AFREE(&items);
  if (converted.size() > std::size_t(kHintMax)) converted.resize(kHintMax);
  if (row == 0 || row == kScreenRows - 1) blank_row(row);
  layout(converted.c_str(), row);
}
