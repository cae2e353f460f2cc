// Terminal input to BIOS key codes.
//
// A terminal sends a key as a byte, a character (in UTF-8 by the time it
// comes here), or an escape sequence: CSI (ESC [ ...), SS3 (ESC O ...),
// or ESC before a character for Alt. The BIOS gives a character code, or 1000 + scan code for keys
// without one; Alt wins over Ctrl, Ctrl over Shift, as in the BIOS.
// The eight-bit CSI (0x9B) is not known: in CP866 that byte is a letter.
#include "platform/keydecode.h"

#include "platform/charset.h"

namespace {

constexpr unsigned char kEsc = 0x1B;

// An escape sequence longer than this is not a key; it is swallowed.
constexpr std::size_t kMaxSeq = 32;

constexpr int X(int scan) { return 1000 + scan; }

// Keys that have a code per modifier.
struct ModKey {
  int plain, shift, ctrl, alt;
};

enum Key {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kTab, kEnter, kEscKey, kBack,
  kNoKey
};

constexpr ModKey kModKeys[] = {
    {X(0x3B), X(0x54), X(0x5E), X(0x68)},  // F1
    {X(0x3C), X(0x55), X(0x5F), X(0x69)},
    {X(0x3D), X(0x56), X(0x60), X(0x6A)},
    {X(0x3E), X(0x57), X(0x61), X(0x6B)},
    {X(0x3F), X(0x58), X(0x62), X(0x6C)},
    {X(0x40), X(0x59), X(0x63), X(0x6D)},
    {X(0x41), X(0x5A), X(0x64), X(0x6E)},
    {X(0x42), X(0x5B), X(0x65), X(0x6F)},
    {X(0x43), X(0x5C), X(0x66), X(0x70)},
    {X(0x44), X(0x5D), X(0x67), X(0x71)},  // F10
    {X(0x85), X(0x87), X(0x89), X(0x8B)},  // F11
    {X(0x86), X(0x88), X(0x8A), X(0x8C)},  // F12
    // Shift does not change the cursor keys in the BIOS.
    {X(0x48), X(0x48), X(0x8D), X(0x98)},  // Up
    {X(0x50), X(0x50), X(0x91), X(0xA0)},  // Down
    {X(0x4D), X(0x4D), X(0x74), X(0x9D)},  // Right
    {X(0x4B), X(0x4B), X(0x73), X(0x9B)},  // Left
    {X(0x47), X(0x47), X(0x77), X(0x97)},  // Home
    {X(0x4F), X(0x4F), X(0x75), X(0x9F)},  // End
    {X(0x49), X(0x49), X(0x84), X(0x99)},  // PgUp
    {X(0x51), X(0x51), X(0x76), X(0xA1)},  // PgDn
    {X(0x52), X(0x52), X(0x92), X(0xA2)},  // Insert
    {X(0x53), X(0x53), X(0x93), X(0xA3)},  // Delete
    {9, X(0x0F), X(0x94), X(0xA5)},        // Tab
    {13, 13, 10, X(0x1C)},                 // Enter
    {27, 27, 27, X(0x01)},                 // Esc
    {8, 8, 127, X(0x0E)},                  // Backspace
};

enum { kShift = 1, kAlt = 2, kCtrl = 4 };

int with_mods(int k, int mods) {
  if (k == kNoKey) return 0;
  const ModKey& m = kModKeys[k];
  if (mods & kAlt) return m.alt;
  if (mods & kCtrl) return m.ctrl;
  if (mods & kShift) return m.shift;
  return m.plain;
}

// The xterm modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
int mods_of(int param) {
  if (param < 2) return 0;
  int bits = param - 1;
  int mods = bits & 7;
  if (bits & 8) mods |= kAlt;
  return mods;
}

// Scan codes of the letter keys a..z.
constexpr unsigned char kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Shifted characters of the US layout and the keys they are on.
constexpr char kShifted[] = "!@#$%^&*()_+{}:\"~|<>?";
constexpr char kUnshifted[] = "1234567890-=[];'`\\,./";

char unshift(char c) {
  for (int i = 0; kShifted[i]; i++)
    if (kShifted[i] == c) return kUnshifted[i];
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

char shift(char c) {
  for (int i = 0; kUnshifted[i]; i++)
    if (kUnshifted[i] == c) return kShifted[i];
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

// Alt with a printable ASCII character: the code of the key it is on.
int alt_code(char c) {
  c = unshift(c);
  if (c >= 'a' && c <= 'z') return X(kLetterScan[c - 'a']);
  if (c >= '1' && c <= '9') return X(0x78 + (c - '1'));
  switch (c) {
    case '0': return X(0x81);
    case '-': return X(0x82);
    case '=': return X(0x83);
    case '[': return X(0x1A);
    case ']': return X(0x1B);
    case ';': return X(0x27);
    case '\'': return X(0x28);
    case '`': return X(0x29);
    case '\\': return X(0x2B);
    case ',': return X(0x33);
    case '.': return X(0x34);
    case '/': return X(0x35);
    case ' ': return ' ';
  }
  return 0;
}

// Ctrl with a printable ASCII character, as the BIOS gives it.
int ctrl_code(char c) {
  c = unshift(c);
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  switch (c) {
    case '[': return 27;
    case '\\': return 28;
    case ']': return 29;
    case '6': return 30;
    case '-': return 31;
    case '2': return X(0x03);
    case ' ': return ' ';
  }
  return 0;
}

// The Latin key under a Cyrillic letter of the Russian layout, or 0.
char latin_key(char32_t u) {
  // а..я
  static constexpr char kLower[] = "f,dult;pbqrkvyjghcnea[wxio]sm'.z";
  if (u >= 0x410 && u <= 0x42F) u += 0x20;
  if (u >= 0x430 && u <= 0x44F) return kLower[u - 0x430];
  if (u == 0x401 || u == 0x451) return '`';
  return 0;
}

// Length of the UTF-8 character at p: > 0 with *u set, 0 when the bytes
// there are a proper prefix of one, -1 when they are not UTF-8.
int utf8_char(const unsigned char* p, std::size_t n, char32_t* u) {
  unsigned char c = p[0];
  int len;
  char32_t v;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2, v = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, v = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, v = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i < len; i++) {
    if (static_cast<std::size_t>(i) >= n) return 0;
    unsigned char b = p[i];
    if (i == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return -1;
    v = (v << 6) | (b & 0x3F);
  }
  *u = v;
  return len;
}

// A Unicode character as a key: its CP866 code, 0 if it has none.
int char_key(char32_t u) {
  if (u < 0x80) return u >= 0x20 && u < 0x7F ? static_cast<int>(u) : 0;
  int c = unicode_to_cp866(u);
  return c >= 0x80 ? c : 0;
}

// A character with modifiers, as the extended keyboard reports give it
// (CSI code ; mods u and CSI 27 ; mods ; code ~).
int char_with_mods(long code, int mods) {
  switch (code) {
    case 9: return with_mods(kTab, mods);
    case 13: return with_mods(kEnter, mods);
    case 27: return with_mods(kEscKey, mods);
    case 8:
    case 127: return with_mods(kBack, mods);
  }
  if (code < 0x20 || code > 0x10FFFF) return 0;
  if (code < 0x7F) {
    char c = static_cast<char>(code);
    if (mods & kAlt) return alt_code(c);
    if (mods & kCtrl) return ctrl_code(c);
    if (mods & kShift) return static_cast<unsigned char>(shift(c));
    return c;
  }
  char32_t u = static_cast<char32_t>(code);
  if (mods & kAlt) {
    char k = latin_key(u);
    return k ? alt_code(k) : 0;
  }
  if (mods & kShift) {
    if (u >= 0x430 && u <= 0x44F) u -= 0x20;
    if (u == 0x451) u = 0x401;
  }
  return char_key(u);
}

// Parameters of a sequence: numbers separated by ';' (sub-parameters
// after ':' are skipped). Missing numbers are 0.
struct Params {
  long v[4] = {0, 0, 0, 0};
  int count = 0;
  bool odd = false;  // a private marker or a byte out of place
};

// Reads parameter bytes from buf[i..n); returns the index after them.
std::size_t read_params(const unsigned char* buf, std::size_t i, std::size_t n, Params* p) {
  bool sub = false;
  if (i < n && buf[i] >= 0x3C && buf[i] <= 0x3F) {
    p->odd = true;
    i++;
  }
  bool any = false;
  for (; i < n && buf[i] >= 0x30 && buf[i] <= 0x3F; i++) {
    unsigned char b = buf[i];
    any = true;
    if (b == ';') {
      sub = false;
      if (p->count < 4) p->count++;
    } else if (b == ':') {
      sub = true;
    } else if (b >= '0' && b <= '9') {
      if (!sub && p->count < 4 && p->v[p->count] < 1000000) p->v[p->count] = p->v[p->count] * 10 + (b - '0');
    } else {
      p->odd = true;
    }
  }
  if (any && p->count < 4) p->count++;
  return i;
}

// The key of CSI code ~ (and the rxvt forms ending in $ ^ @).
int tilde_key(const Params& p, int mods) {
  long code = p.v[0];
  Key k = kNoKey;
  switch (code) {
    case 1: case 7: k = kHome; break;
    case 2: k = kIns; break;
    case 3: k = kDel; break;
    case 4: case 8: k = kEnd; break;
    case 5: k = kPgUp; break;
    case 6: k = kPgDn; break;
    case 11: case 12: case 13: case 14: case 15: k = static_cast<Key>(kF1 + (code - 11)); break;
    case 17: case 18: case 19: case 20: case 21: k = static_cast<Key>(kF6 + (code - 17)); break;
    case 23: k = kF11; break;
    case 24: k = kF12; break;
    // F13..F20 of the VT220 layout: Shift+F3..Shift+F10.
    case 25: case 26: k = static_cast<Key>(kF3 + (code - 25)); mods |= kShift; break;
    case 28: case 29: k = static_cast<Key>(kF5 + (code - 28)); mods |= kShift; break;
    case 31: case 32: case 33: case 34: k = static_cast<Key>(kF7 + (code - 31)); mods |= kShift; break;
    case 27: return p.count >= 3 ? char_with_mods(p.v[2], mods) : 0;
  }
  return with_mods(k, mods);
}

// Keys named by a final letter, common to CSI and SS3.
Key letter_key(unsigned char f) {
  switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
  }
  return kNoKey;
}

// ESC [ ... : buf[0..1] is ESC [.
std::size_t decode_csi(const unsigned char* buf, std::size_t n, bool final, int* key) {
  if (n == 2) {
    if (!final) return 0;
    *key = alt_code('[');
    return 2;
  }
  if (buf[2] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (n == 3) return final ? 3 : 0;
    unsigned char f = buf[3];
    if (f >= 'A' && f <= 'E') *key = with_mods(static_cast<Key>(kF1 + (f - 'A')), 0);
    return f >= 0x40 && f <= 0x7E ? 4 : 3;
  }
  Params p;
  std::size_t i = read_params(buf, 2, n, &p);
  // Intermediate bytes; rxvt ends Shift+key with '$', which is one of them.
  bool rxvt_shift = false;
  if (i < n && buf[i] == '$' && !p.odd && p.count > 0) {
    rxvt_shift = true;
  } else {
    while (i < n && buf[i] >= 0x20 && buf[i] <= 0x2F) {
      p.odd = true;
      i++;
    }
  }
  if (i >= n) return final || i >= kMaxSeq ? i : 0;
  if (i >= kMaxSeq) return i;
  unsigned char f = buf[i];
  if (f < 0x40 || f > 0x7E) {
    if (!rxvt_shift) return i;  // not a sequence: drop what came so far
  }
  std::size_t len = i + 1;
  if (p.odd) return len;  // mouse reports, replies, ...
  int mods = p.count >= 2 ? mods_of(static_cast<int>(p.v[1])) : 0;
  if (rxvt_shift) {
    *key = tilde_key(p, mods | kShift);
    return len;
  }
  switch (f) {
    case '~': *key = tilde_key(p, mods); return len;
    case '^': *key = tilde_key(p, mods | kCtrl); return len;
    case '@': *key = tilde_key(p, mods | kCtrl | kShift); return len;
    case 'Z': *key = with_mods(kTab, kShift); return len;
    case 'u': *key = char_with_mods(p.v[0], mods); return len;
    case 'a': case 'b': case 'c': case 'd':  // rxvt Shift+arrows
      *key = with_mods(letter_key(static_cast<unsigned char>(f - 'a' + 'A')), kShift);
      return len;
  }
  *key = with_mods(letter_key(f), mods);
  return len;
}

// ESC O ... : buf[0..1] is ESC O.
std::size_t decode_ss3(const unsigned char* buf, std::size_t n, bool final, int* key) {
  if (n == 2) {
    if (!final) return 0;
    *key = alt_code('O');
    return 2;
  }
  Params p;
  std::size_t i = read_params(buf, 2, n, &p);
  if (i >= n) return final || i >= kMaxSeq ? i : 0;
  if (i >= kMaxSeq) return i;
  unsigned char f = buf[i];
  if (f < 0x40 || f > 0x7E) {
    if (i > 2) return i;
    *key = alt_code('O');  // Alt+Shift+O and then some control key
    return 2;
  }
  std::size_t len = i + 1;
  if (p.odd) return len;
  // ESC O 2 P and ESC O 1 ; 2 P: the modifier is the last number.
  int mods = p.count > 0 ? mods_of(static_cast<int>(p.v[p.count - 1])) : 0;
  if (f == 'M') {
    *key = with_mods(kEnter, mods);
  } else if (f >= 'j' && f <= 'y') {  // keypad in application mode
    *key = static_cast<unsigned char>("*+,-./0123456789"[f - 'j']);
  } else if (f == 'X') {
    *key = '=';
  } else if (f >= 'a' && f <= 'd') {  // rxvt Ctrl+arrows
    *key = with_mods(letter_key(static_cast<unsigned char>(f - 'a' + 'A')), kCtrl);
  } else {
    *key = with_mods(letter_key(f), mods);
  }
  return len;
}

std::size_t decode_esc(const unsigned char* buf, std::size_t n, bool final, int* key) {
  if (n == 1) {
    if (!final) return 0;
    *key = 27;
    return 1;
  }
  unsigned char b = buf[1];
  if (b == '[') return decode_csi(buf, n, final, key);
  if (b == 'O') return decode_ss3(buf, n, final, key);
  if (b >= 0x20 && b < 0x7F) {
    *key = alt_code(static_cast<char>(b));
    return 2;
  }
  switch (b) {
    case 0x7F:
    case 0x08: *key = with_mods(kBack, kAlt); return 2;
    case 13:
    case 10: *key = with_mods(kEnter, kAlt); return 2;
    case 9: *key = with_mods(kTab, kAlt); return 2;
  }
  if (b >= 1 && b <= 26) {  // Ctrl+Alt+letter
    *key = alt_code(static_cast<char>('a' + b - 1));
    return 2;
  }
  if (b >= 0x80) {  // Alt with a Cyrillic letter: the key it is on
    char32_t u;
    int len = utf8_char(buf + 1, n - 1, &u);
    if (len == 0 && !final) return 0;
    char k = len > 0 ? latin_key(u) : 0;
    if (k) {
      *key = alt_code(k);
      return 1 + static_cast<std::size_t>(len);
    }
  }
  *key = 27;  // Esc, and the next byte is a key of its own
  return 1;
}

}  // namespace

std::size_t key_decode(const unsigned char* buf, std::size_t n, bool final, int* key) {
  *key = 0;
  if (n == 0) return 0;
  unsigned char c = buf[0];
  if (c == kEsc) return decode_esc(buf, n, final, key);
  if (c >= 0x80) {
    char32_t u;
    int len = utf8_char(buf, n, &u);
    if (len == 0 && !final) return 0;
    if (len <= 0) {  // not UTF-8: a CP866 byte as it is
      *key = c;
      return 1;
    }
    *key = char_key(u);
    return static_cast<std::size_t>(len);
  }
  switch (c) {
    case 10:
    case 13: *key = 13; break;
    case 0x7F: *key = 8; break;
    case 0: *key = X(0x03); break;  // Ctrl+@ / Ctrl+Space
    default: *key = c;
  }
  return 1;
}
