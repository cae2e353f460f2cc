// The outside character set: found from the locale, and the conversions
// between it and CP866 (literals here are CP866; the outside bytes are
// written out).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/codeset.h"
#include "u8.h"

namespace {

// Sets the locale variables for one case and puts them back after; an
// empty value is an unset variable.
struct LocaleVars {
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::optional<std::string> saved[3];
  LocaleVars(const char* all, const char* ctype, const char* lang) {
    const char* now[3] = {all, ctype, lang};
    for (int i = 0; i < 3; i++) {
      if (const char* v = std::getenv(kNames[i])) saved[i] = v;
      if (*now[i]) setenv(kNames[i], now[i], 1);
      else unsetenv(kNames[i]);
    }
  }
  ~LocaleVars() {
    for (int i = 0; i < 3; i++) {
      if (saved[i]) setenv(kNames[i], saved[i]->c_str(), 1);
      else unsetenv(kNames[i]);
    }
  }
};

// Each test leaves UTF-8 in use, as the tests expect it.
struct Codeset : testing::Test {
  void TearDown() override { ASSERT_TRUE(outside_use("UTF-8")); }
};

}  // namespace

TEST_F(Codeset, FollowsTheLocale) {
  // "xx_XX" is installed nowhere: its name alone tells the set.
  struct {
    const char *all, *ctype, *lang, *codeset;
  } cases[] = {
      {"", "", "", "UTF-8"},                            // the C locale
      {"C", "", "", "UTF-8"},
      {"POSIX", "", "xx_XX.KOI8-R", "UTF-8"},           // LC_ALL wins
      {"", "", "C.UTF-8", "UTF-8"},
      {"", "", "xx_XX.KOI8-R", "KOI8-R"},
      {"", "", "xx_XX.KOI8-R@euro", "KOI8-R"},
      {"", "xx_XX.CP866", "C.UTF-8", "CP866"},          // LC_CTYPE before LANG
      {"", "C.UTF-8", "xx_XX.KOI8-R", "UTF-8"},
      {"xx_XX.CP1251", "C.UTF-8", "", "CP1251"},
      {"", "", "xx_XX", "UTF-8"},                       // no set named
      {"", "", "xx_XX.NO-SUCH-SET", "UTF-8"},           // one iconv does not know
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.all) + "/" + c.ctype + "/" + c.lang);
    LocaleVars vars(c.all, c.ctype, c.lang);
    EXPECT_EQ(locale_codeset(), c.codeset);
  }
}

TEST_F(Codeset, UnknownSetIsRefused) {
  ASSERT_TRUE(outside_use("KOI8-R"));
  EXPECT_FALSE(outside_use("NO-SUCH-SET"));
  EXPECT_STREQ(outside_codeset(), "KOI8-R");
}

TEST_F(Codeset, Cp866ToOutside) {
  struct {
    const char* codeset;
    std::string cp866, text, glyphs;
  } cases[] = {
      {"UTF-8", "Ёж №\x01\n", U8(u8"Ёж №\x01\n"), U8(u8"Ёж №☺◙")},
      {"KOI8-R", "Привет, Ёж!", "\xF0\xD2\xC9\xD7\xC5\xD4, \xB3\xD6!", "\xF0\xD2\xC9\xD7\xC5\xD4, \xB3\xD6!"},
      {"KOI8-R", "╔═╗░▒▓█", "\xA5\xA0\xA8\x90\x91\x92\x8D", "\xA5\xA0\xA8\x90\x91\x92\x8D"},
      {"KOI8-R", std::string("№a\r\n\x1b\x01\x00", 7), std::string("?a\r\n\x1b\x01\x00", 7), "?a???? "},
      {"CP1251", "№Ёё╔═╗║▓", "\xB9\xA8\xB8+-+|#", "\xB9\xA8\xB8+-+|#"},
      {"ISO-8859-5", "Жж№", "\xB6\xD6\xF0", "\xB6\xD6\xF0"},
      // CP866 itself: text as it is, control codes have no picture.
      {"IBM866", std::string("Ёж\x01\x7F\x00", 5), std::string("Ёж\x01\x7F\x00", 5), "Ёж?? "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset);
    ASSERT_TRUE(outside_use(c.codeset));
    EXPECT_EQ(cp866_to_outside(c.cp866), c.text);
    EXPECT_EQ(cp866_glyphs_to_outside(c.cp866), c.glyphs);
  }
}

TEST_F(Codeset, OutsideToCp866) {
  struct {
    const char* codeset;
    std::string text, cp866;
  } cases[] = {
      {"UTF-8", U8(u8"Ёж€"), "Ёж?"},
      {"UTF-8", "\x80\xD0", "\x80\xD0"},  // not UTF-8: kept
      {"KOI8-R", "\xB3\xD6 x\xA5", "Ёж x╔"},
      {"CP1251", "\xA8\xB8\x88", "Ёё?"},  // the euro sign has no CP866 form
      {"CP866", "\xD0\x96", "\xD0\x96"},
      {"EUC-JP", "\xA7\xA1\xA7", "А?"},   // a character cut short
      {"EUC-JP", "\xFF" "a", "?a"},       // a byte that is none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset);
    ASSERT_TRUE(outside_use(c.codeset));
    EXPECT_EQ(outside_to_cp866(c.text), c.cp866);
  }
}

TEST_F(Codeset, TypedBytesToUtf8) {
  struct {
    const char* codeset;
    std::string bytes, utf8;
    std::size_t used;
  } cases[] = {
      {"UTF-8", "\xD0", "\xD0", 1},  // the key decoder waits for the rest
      {"KOI8-R", "\x1b[A\xC1", U8(u8"\x1b[Aа"), 4},
      {"CP866", "\xD0\x96", U8(u8"╨Ц"), 2},
      {"EUC-JP", "a\xA7", "a", 1},  // the rest of the character is still coming
      {"EUC-JP", "\xFF" "b", "b", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset);
    ASSERT_TRUE(outside_use(c.codeset));
    std::string utf8;
    EXPECT_EQ(outside_to_utf8(c.bytes, &utf8), c.used);
    EXPECT_EQ(utf8, c.utf8);
  }
}

TEST_F(Codeset, MessagesOnStandardOutputAndError) {
  ASSERT_TRUE(outside_use("KOI8-R"));
  testing::internal::CaptureStdout();
  out_text("Код\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\xEB\xCF\xC4\n");
  testing::internal::CaptureStderr();
  err_text("Ёж\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\xB3\xD6\n");
}
