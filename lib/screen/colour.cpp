// Colour strings: "Б/С+,Ж/С+" is the normal attribute, a comma and the
// highlight attribute. Each part is read by position: foreground letter,
// any separator, background letter, then "+" (bright) and "*" (blink).
#include <cstdio>
#include <cstring>

#include "platform/video.h"
#include "screen/screen.h"

static const char kLetters[] = "ЧСЗГКФЖБчсзгкфжб";

// The last colour string given to setcolor, at most 11 characters.
static char current[12] = "Б*Ч  ,Ч*Б  ";

static int colour_of(char c) {
  if (c == '\0') return -1;
  const char* p = std::strchr(kLetters, c);
  return p ? int(p - kLetters) % 8 : -1;
}

// Green, cyan and white stay light on a monochrome adapter.
static bool light(int colour) { return colour == 2 || colour == 3 || colour == 7; }

static unsigned char parse_part(const char* s) {
  int fg = -1, bg = -1, mods = 0;
  fg = colour_of(s[0]);
  if (s[0] && s[1]) {
    bg = colour_of(s[2]);
    if (s[2]) {
      for (int i = 3; i <= 4; i++) {
        if (s[i] == '+') mods |= 0x08;
        else if (s[i] == '*') mods |= 0x80;
        if (!s[i]) break;
      }
    }
  }
  int attr = 0;
  if (!vid_monochrome()) {
    attr = (fg < 0 ? 0 : fg) + 16 * (bg < 0 ? 0 : bg);
  } else {
    // One pass in table order: reaching the foreground replaces the
    // attribute, so a light background met earlier is lost.
    for (int c = 0; c < 8; c++) {
      if (c == fg) attr = light(c) ? 0x07 : 0;
      if (c == bg && light(c)) attr += 0x70;
    }
  }
  return (unsigned char)(attr | mods);
}

SavedColours::SavedColours() : normal(scr.normal), highlight(scr.highlight) {
  std::snprintf(text, sizeof text, "%s", setcolor(""));
}

void SavedColours::restore() const {
  setcolor(text);
  scr.normal = normal;
  scr.highlight = highlight;
}

const char* setcolor(const char* s) {
  if (!s || !*s) return current;
  scr.normal = parse_part(s);
  if (const char* comma = std::strchr(s, ',')) scr.highlight = parse_part(comma + 1);
  std::size_t n = std::strlen(s);
  if (n > sizeof current - 1) n = sizeof current - 1;
  std::memmove(current, s, n);  // s may be the buffer itself
  current[n] = '\0';
  return current;
}
