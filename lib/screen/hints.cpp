// Key hint lines: items "key - meaning" separated by ";", spread evenly
// over the 80 columns, the key part in one colour and the rest in another.
#include <cstring>
#include <string>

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

// Lays the items out on the row, cut at its end. The text colour stays the
// current one.
static void layout(const char* text, int row) {
  Marr items = nullptr;
  int k = STRSPLIT(text, &items, ';');
  if (k <= 0) {
    M_AFREE(&items);
    return;
  }
  int n = 0;
  for (int i = 1; i <= k; i++) n += int(std::strlen(item(items, i)));
  int gap = 1, col = 0;
  int free = kScreenCols - (n + (k - 1));
  if (free > 0) {
    int r = free % k, e = (free - r) / k;
    gap = 1 + e;
    col = (r + e) / 2;
  }
  std::string keys, texts;
  hint_colours(keys, texts);
  for (int i = 1; i <= k; i++) {
    const char* s = item(items, i);
    const char* dash = std::strchr(s, '-');
    int keylen = dash ? int(dash - s) : int(std::strlen(s));
    std::string key(s, std::size_t(keylen));
    setcolor(keys.c_str());
    vprint_row(row, col, key.c_str());
    setcolor(texts.c_str());
    vprint_row(row, col + keylen, s + keylen);
    col += int(std::strlen(s)) + gap;
  }
  M_AFREE(&items);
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
