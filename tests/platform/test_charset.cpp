/*
 * Checks the conversions between CP866 bytes and Unicode text in both directions. All 256 codes
 * must survive a round trip, and the upper half must also match what iconv gives. Fixed cases then
 * cover letters, control codes, characters with no CP866 form and malformed UTF-8.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include "platform/charset.h"
#include "platform/codeset.h"
#include "u8.h"

namespace {

std::string all_bytes() {
  // The counter is an int because a char could never reach 256 and the loop would not end.
  std::string s;
  for (int c = 0; c < 256; c++) s += static_cast<char>(c);
  return s;
}

}  // namespace

TEST(Charset, EveryCodeRoundTripsThroughText) {
  std::string bytes = all_bytes();
  EXPECT_EQ(utf8_to_cp866(cp866_to_utf8(bytes)), bytes);
  for (int c = 0; c < 256; c++) {
    std::string one(1, static_cast<char>(c));
    EXPECT_EQ(utf8_to_cp866(cp866_to_utf8(one)), one) << c;
  }
}

TEST(Charset, HighHalfAgreesWithTheSystemConverter) {
  iconv_t cd = iconv_open("UTF-8", "CP866");
  ASSERT_NE(cd, (iconv_t)-1);
  for (int c = 0x80; c < 256; c++) {
    char in = static_cast<char>(c), out[8];
    char *ip = &in, *op = out;
    // iconv moves the pointers and lowers both counts, so they are set afresh for each byte; op -
    // out is then the length written.
    size_t il = 1, ol = sizeof out;
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), (size_t)-1) << c;
    EXPECT_EQ(cp866_to_utf8(std::string(1, in)), std::string(out, op - out)) << std::hex << c;
  }
  iconv_close(cd);
}

TEST(Charset, KnownLetters) {
  // The codes are the ends of the letter ranges: lower case is split, with а-п at A0-AF and р-я at
  // E0-EF.
  EXPECT_EQ(cp866_to_utf8("\x80\x9F\xA0\xAF\xE0\xEF\xF0\xF1"), U8(u8"АЯапряЁё"));
  // Literals of the program are CP866 already.
  EXPECT_EQ(cp866_to_utf8("Сделано !"), U8(u8"Сделано !"));
  EXPECT_EQ(utf8_to_cp866(U8(u8"╔═╗║╝╚┌─┐│┘└░▒▓█")),
            "\xC9\xCD\xBB\xBA\xBC\xC8\xDA\xC4\xBF\xB3\xD9\xC0\xB0\xB1\xB2\xDB");
}

TEST(Charset, TextKeepsControlsGlyphsShowThem) {
  // Characters outside CP866 stay out of the assertion macros, whose
  // texts become CP866 literals.
  const std::string pictures = U8(u8" ☺☻♪↑▼⌂");
  const char32_t arrow = U'►', square = U'■';
  EXPECT_EQ(cp866_to_utf8(std::string("a\r\n\x01\x7F", 5)), std::string("a\r\n\x01\x7F", 5));
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  EXPECT_EQ(cp866_glyphs_to_utf8(std::string("\x00\x01\x02\x0D\x18\x1F\x7F", 7)), pictures);
  EXPECT_EQ(cp866_glyph(0), U' ');
  EXPECT_EQ(cp866_glyph(0x10), arrow);
  EXPECT_EQ(cp866_glyph(0xFE), square);
  EXPECT_EQ(cp866_glyph('A'), U'A');
}

TEST(Charset, UnicodeToCp866) {
  const char32_t euro = U'€', smiley = U'☺', note = U'♪', zhe = U'Ж', number = U'№';
  EXPECT_EQ(unicode_to_cp866(U'A'), 'A');
  EXPECT_EQ(unicode_to_cp866(zhe), 0x86);
  EXPECT_EQ(unicode_to_cp866(number), 0xFC);
  EXPECT_EQ(unicode_to_cp866(euro), -1);
  EXPECT_EQ(unicode_to_cp866(smiley), -1);  // pictures never become control codes
  EXPECT_EQ(unicode_to_cp866(note), -1);
}

TEST(Charset, Utf8WithoutCp866FormOrInvalid) {
  const std::string euro = U8(u8"a€b"), emoji = U8(u8"😀");
  // One question mark stands for a whole character, not for each of its three or four bytes.
  EXPECT_EQ(utf8_to_cp866(euro), "a?b");
  EXPECT_EQ(utf8_to_cp866(emoji), "?");
  // Bytes that are not UTF-8 stay, so most CP866 text passes unchanged
  // ("АБВ", "Пр" at the end); a run that happens to be UTF-8 does not.
  EXPECT_EQ(utf8_to_cp866("\x80\x81\x82"), "\x80\x81\x82");
  EXPECT_EQ(utf8_to_cp866("\x8F\xE0"), "\x8F\xE0");
  EXPECT_EQ(utf8_to_cp866("\xC0\x80"), "\xC0\x80");          // overlong
  EXPECT_EQ(utf8_to_cp866("\xED\xA0\x80"), "\xED\xA0\x80");  // surrogate
  EXPECT_EQ(utf8_to_cp866("\xD0"), "\xD0");                  // cut short
  // D0 90 is valid UTF-8 for U+0410, the letter А, so two bytes become the single code 80.
  EXPECT_EQ(utf8_to_cp866("x\xD0\x90"), "x\x80");
}

// Needs UTF-8 to be the outside set in use, which it does not select itself.
TEST(Charset, OutTextWritesUtf8) {
  testing::internal::CaptureStdout();
  out_text("Код\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), U8(u8"Код\n"));
}
