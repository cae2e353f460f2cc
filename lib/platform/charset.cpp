// Code page 866 and Unicode.
#include "platform/charset.h"

namespace {

// 0x80-0xFF: Cyrillic, box drawing and blocks, Ё/ё and the Ukrainian and
// Belarusian letters, signs.
constexpr char16_t kHigh[128] = {
    // 0x80 А-П
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    // 0x90 Р-Я
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0 а-п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0 ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 0xC0 └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 0xD0 ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0 р-я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0 ЁёЄєЇїЎў°∙·√№¤■ and the no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Pictures the display shows for the control codes 1-31.
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kDelGlyph = 0x2302;  // ⌂

// Appends one character as UTF-8, the lead byte carrying the top bits and each later byte six
// more. U+0410 becomes D0 90, and U+2592 becomes E2 96 92.
void put_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Codes below 0x80, control characters included, stand for themselves; the table covers only the
// upper half.
char32_t text_char(unsigned char c) { return c < 0x80 ? c : kHigh[c - 0x80]; }

}  // namespace

// The control codes and 0x7F are taken out first, since text_char would pass them through
// unchanged.
char32_t cp866_glyph(unsigned char c) {
  if (c < 0x20) return kLow[c];
  if (c == 0x7F) return kDelGlyph;
  return text_char(c);
}

std::string cp866_to_utf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  // The loop variable must be unsigned: as a signed char, codes from 0x80 up would be negative and
  // miss the table.
  for (unsigned char c : cp866) put_utf8(out, text_char(c));
  return out;
}

std::string cp866_glyphs_to_utf8(std::string_view cp866) {
  std::string out;
  // Three bytes per cell is the most that can be needed, as every table value lies below 0x10000.
  out.reserve(cp866.size() * 3);
  for (unsigned char c : cp866) put_utf8(out, cp866_glyph(c));
  return out;
}

// Only the text forms map back: the pictures of the control codes do not,
// so that typing "♪" never turns into Enter.
int unicode_to_cp866(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  // The Cyrillic letters sit in two blocks, split after п by the box drawing codes: U+043F gives
  // 0xAF, but U+0440 gives 0xE0.
  if (u >= 0x0410 && u <= 0x043F) return static_cast<int>(u - 0x0410 + 0x80);
  if (u >= 0x0440 && u <= 0x044F) return static_cast<int>(u - 0x0440 + 0xE0);
  // The table holds 16-bit values, so nothing above can match. What remains is searched one by
  // one: Ё, U+0401, is found at index 0x70 and gives 0xF0.
  if (u > 0xFFFF) return -1;
  for (int i = 0; i < 128; i++)
    if (kHigh[i] == u) return 0x80 + i;
  return -1;
}

// i must be inside s. On failure *u is left untouched.
std::size_t utf8_decode(std::string_view s, std::size_t i, char32_t* u) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    *u = c;
    return 1;
  }
  std::size_t len;
  char32_t v, min;
  // The ranges leave out bytes that cannot start a character: 0x80-0xBF are continuation bytes, C0
  // and C1 could only begin overlong forms, and F5 and up would exceed U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2, v = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, v = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, v = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A character cut off by the end of the string counts as invalid, and the bytes past the end are
  // not read.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; k++) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(i + k) & 0x3F);
  }
  // min catches forms longer than necessary: E0 9F BF decodes to 0x7FF, which fits in two bytes,
  // so it is refused. F4 90 80 80 gives 0x110000 and fails the upper limit.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *u = v;
  return len;
}

std::string utf8_to_cp866(std::string_view utf8) {
  std::string out;
  // Each step consumes at least one byte and writes exactly one, so the result is never longer
  // than the input.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t u;
    std::size_t n = utf8_decode(utf8, i, &u);
    // Moving on by a single byte lets decoding pick up again at the next valid character. The
    // CP866 bytes 8F E0 pass through unchanged: 8F cannot start a character, and E0 lacks its two
    // following bytes.
    if (n == 0) {  // not UTF-8: keep the byte
      out += utf8[i++];
      continue;
    }
    int c = unicode_to_cp866(u);
    out += c < 0 ? '?' : static_cast<char>(c);
    i += n;
  }
  return out;
}
