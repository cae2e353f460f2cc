#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// CP866 <-> Unicode.
//
// Text conversion keeps the control characters 0x00-0x1F and 0x7F as they
// are (line ends stay line ends). Glyph conversion, for showing screen
// cells, maps every code to a visible character: 1-31 to their picture
// glyphs (smileys, arrows, ...), 0 to a blank.
std::string cp866_to_utf8(std::string_view cp866);
std::string cp866_glyphs_to_utf8(std::string_view cp866);
char32_t cp866_glyph(unsigned char c);

// UTF-8 to CP866. Characters without a CP866 form become '?'; bytes that
// are not valid UTF-8 are kept as they are (they may already be CP866).
std::string utf8_to_cp866(std::string_view utf8);
// The CP866 code of one Unicode character, or -1. Only text forms map
// back: the pictures of the control codes (☺, ♪, ...) give -1.
int unicode_to_cp866(char32_t u);
// Decodes the UTF-8 character at s[i]: its length and *u, or 0 when the
// bytes there are not valid UTF-8 (overlong forms and surrogates included).
std::size_t utf8_decode(std::string_view s, std::size_t i, char32_t* u);

