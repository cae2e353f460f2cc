/*
 * Checks the table that pairs key names with key codes, and the scripts that write keys as those
 * names, quoted text and # comments. A script is parsed in one call into a vector of codes, or fed
 * to a KeyScriptReader in pieces and then finished, which leaves the keys packed in a byte string.
 * The one-call result serves as the reference for the piecewise one, so both must agree on
 * success, keys and error text. Codes from 1 to 255 are single characters; keys without a
 * character lie above 1000.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/keyscript.h"
#include "platform/keytable.h"
#include "u8.h"

namespace {

// The check does not stop the test: on a failed parse the script and its error are printed, and
// the caller still compares whatever the vector holds.
std::vector<int> parse_ok(const std::string& script) {
  std::vector<int> keys;
  std::string error;
  EXPECT_TRUE(keyscript_parse(script, keys, error)) << script << ": " << error;
  return keys;
}

std::string parse_error(const std::string& script) {
  std::vector<int> keys{42};
  std::string error;
  EXPECT_FALSE(keyscript_parse(script, keys, error)) << script;
  return error;
}

}  // namespace

TEST(KeyTable, LibraryKeysInOrder) {
  const KeyName* t = key_table();
  struct Row { int index; const char* name; int code; int scan; };
  // Each row ties a name to its position, so a name inserted among the library keys shifts the
  // later ones and fails here. Positions count from 1.
  const Row rows[] = {
      {1, "F1", 1059, 0x3B},         {10, "F10", 1068, 0x44},      {11, "F11", 1133, 0x85},
      {12, "F12", 1134, 0x86},       {13, "UP", 1072, 0x48},       {16, "PGDOWN", 1081, 0x51},
      {19, "INSERT", 1082, 0x52},    {22, "RIGHT", 1077, 0x4D},    {23, "ALT+F1", 1104, 0x68},
      {32, "ALT+F10", 1113, 0x71},   {34, "ALT+F12", 1140, 0x8C},  {35, "SHIFT+F1", 1084, 0x54},
      {44, "SHIFT+F10", 1093, 0x5D}, {47, "SHIFT+TAB", 1015, 0x0F}, {48, "CTRL+F1", 1094, 0x5E},
      {56, "CTRL+F9", 1102, 0x66},   {59, "CTRL+F12", 1138, 0x8A}, {60, "TAB", 9, 0},
      {61, "ENTER", 13, 0},          {62, "CTRL+DOWN", 1145, 0x91}, {63, "CTRL+UP", 1141, 0x8D},
      {64, "ESC", 27, 0},            {65, "CTRL+RIGHT", 1116, 0x74}, {66, "BACKSPACE", 8, 0},
      {67, "CTRL+LEFT", 1115, 0x73}, {68, "CTRL+K", 11, 0},        {69, "ALT+1", 1120, 0},
      {72, "ALT+4", 1123, 0},        {73, "CTRL+PGDOWN", 1118, 0}, {74, "CTRL+PGUP", 1132, 0},
  };
  for (const Row& r : rows) {
    EXPECT_STREQ(t[r.index].name, r.name) << r.index;
    EXPECT_EQ(t[r.index].code, r.code) << r.index;
    EXPECT_EQ(t[r.index].scan, r.scan) << r.index;
  }
  // Function-key scan codes follow their codes; the 74 names are distinct.
  std::set<std::string> names;
  for (int i = 1; i <= kLibraryKeys; i++) {
    names.insert(t[i].name);
    // F1 has scan 0x3B, which is 59, hence code 1059. A zero scan does not mean a character: ALT+1
    // has scan 0 and code 1120.
    if (t[i].scan) {
      EXPECT_EQ(t[i].code, 1000 + t[i].scan) << i;
    }
  }
  EXPECT_EQ(names.size(), 74u);
}

TEST(KeyTable, WholeTableIsConsistent) {
  const KeyName* t = key_table();
  int size = key_table_size();
  EXPECT_GT(size, kLibraryKeys + 1);
  // The size is the index of the closing entry with the null name, so the named entries run from 1
  // to size - 1.
  EXPECT_EQ(t[size].name, nullptr);
  std::set<std::string> names;
  for (int i = 1; i < size; i++) {
    // This must stop the test, because the next line builds a std::string from the name.
    ASSERT_NE(t[i].name, nullptr) << i;
    EXPECT_TRUE(names.insert(t[i].name).second) << "twice: " << t[i].name;
    EXPECT_EQ(key_by_name(t[i].name), t[i].code) << t[i].name;
    // The condition covers both comparisons: codes 1 to 255 need a zero scan, and everything else
    // must exceed 1000. A code of 0 or 500 therefore fails.
    EXPECT_TRUE(t[i].code > 0 && t[i].code < 256 ? t[i].scan == 0 : t[i].code > 1000) << t[i].name;
  }
}

// Names match in any letter case but only as a whole, so "F1 " with its blank is unknown and gives
// 0. Several names may share a code: CTRL+H is 8 too, yet the way back from 8 gives BACKSPACE.
TEST(KeyTable, Lookups) {
  EXPECT_EQ(key_by_name("f10"), 1068);
  EXPECT_EQ(key_by_name("Ctrl+PgDown"), 1118);
  EXPECT_EQ(key_by_name("ctrl+a"), 1);
  EXPECT_EQ(key_by_name("CTRL+Z"), 26);
  EXPECT_EQ(key_by_name("SPACE"), 32);
  EXPECT_EQ(key_by_name("ALT+Q"), 1016);
  EXPECT_EQ(key_by_name("ALT+M"), 1050);
  EXPECT_EQ(key_by_name("ALT+5"), 1124);
  EXPECT_EQ(key_by_name("ALT+0"), 1129);
  EXPECT_EQ(key_by_name("CTRL+HOME"), 1119);
  EXPECT_EQ(key_by_name("CTRL+END"), 1117);
  EXPECT_EQ(key_by_name("F13"), 0);
  EXPECT_EQ(key_by_name(""), 0);
  EXPECT_EQ(key_by_name("F1 "), 0);
  EXPECT_STREQ(key_name_of(9), "TAB");
  EXPECT_STREQ(key_name_of(13), "ENTER");
  EXPECT_STREQ(key_name_of(8), "BACKSPACE");
  EXPECT_STREQ(key_name_of(11), "CTRL+K");
  EXPECT_STREQ(key_name_of(1), "CTRL+A");
  EXPECT_STREQ(key_name_of(1132), "CTRL+PGUP");
  EXPECT_EQ(key_name_of(0), nullptr);
  EXPECT_EQ(key_name_of(1999), nullptr);
  EXPECT_EQ(key_name_of('a'), nullptr);
}

// Empty text adds no key, and a # ends a name even without a blank before it, while inside quotes
// it is an ordinary character.
TEST(KeyScript, Scripts) {
  struct Case { const char* script; std::vector<int> keys; };
  const Case cases[] = {
      {"", {}},
      {"  \n\t ", {}},
      {"F10", {1068}},
      {"f10 shift+f9\nCTRL+PGDOWN ALT+1", {1068, 1092, 1118, 1120}},
      {"ENTER ESC UP TAB CTRL+K", {13, 27, 1072, 9, 11}},
      {"# a comment\nF2 # another\r\nF3", {1060, 1061}},
      {"F2#glued comment", {1060}},
      {"\"ab 1\"", {'a', 'b', ' ', '1'}},
      {"\"\" F1", {1059}},
      {"\"say \\\"hi\\\" \\\\\" ENTER", {'s', 'a', 'y', ' ', '"', 'h', 'i', '"', ' ', '\\', 13}},
      {"\"#not a comment\"", {'#', 'n', 'o', 't', ' ', 'a', ' ', 'c', 'o', 'm', 'm', 'e', 'n', 't'}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_ok(c.script), c.keys) << c.script;
}

TEST(KeyScript, TextIsTypedAsCp866) {
  EXPECT_EQ(parse_ok(U8(u8"\"Ёж №1\" F2")), (std::vector<int>{0xF0, 0xA6, ' ', 0xFC, '1', 1060}));
  std::vector<int> expect;
  // The unsigned type matters: П is 0x8F, or 143, and would become -113 through a signed char.
  for (unsigned char c : std::string("Привет")) expect.push_back(c);
  EXPECT_EQ(parse_ok(U8(u8"\"Привет\"")), expect);
}

TEST(KeyScript, Errors) {
  struct Case { std::string script; std::string error; };
  const Case cases[] = {
      {"F1 F2\n\nF13", "line 3: unknown key 'F13'"},
      {"F1 a", "line 1: unknown key 'a'"},
      {"CTRL-F1", "line 1: unknown key 'CTRL-F1'"},
      {"F1\n\"abc", "line 2: unterminated text '\"abc'"},
      {"\"abc\ndef\"", "line 1: unterminated text '\"abc'"},
      {"\"a\\nb\"", "line 1: bad escape in text '\"a\\nb\"' (only \\\" and \\\\)"},
      {"\"ab\"F1", "line 1: text must be followed by a blank: '\"ab\"F1'"},
      {U8(u8"\n\"€\""), U8(u8"line 2: no CP866 code for '€' in text '\"€\"'")},
      {"\"\x8F\"", "line 1: no CP866 code for '\\x8f' in text '\"\x8F\"'"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_error(c.script), c.error) << c.script;
  // A failed parse leaves the keys alone.
  std::vector<int> keys{7};
  std::string error;
  // F1 is valid by itself, so finding only the 7 afterwards shows that keys read before the
  // mistake are not handed over either.
  EXPECT_FALSE(keyscript_parse("F1 F99", keys, error));
  EXPECT_EQ(keys, std::vector<int>{7});
}

// A script read in pieces, cut anywhere (inside a name, a text, a UTF-8
// character), gives the keys and the errors of the whole; the keys are
// held as one byte each, two for keys without a character.
TEST(KeyScript, ReadInPiecesAsWhole) {
  const std::string scripts[] = {
      "f10 shift+f9\nCTRL+PGDOWN ALT+1",
      "# a comment\nF2 # another\r\nF3",
      "\"say \\\"hi\\\" \\\\\" ENTER",
      U8(u8"\"Ёж №1\" F2 \"Привет\""),
      "F1 F2\n\nF13",
      "F1\n\"abc",
      "\"a\\nb\" F1\nF2",
      "\"ab\"F1",
      U8(u8"\n\"€\""),
      "\"\x8F\"",
      "\"\xD0\"\n",
  };
  for (const std::string& s : scripts) {
    // The 42 must be gone after a successful parse, which replaces the vector's contents instead
    // of appending; otherwise the comparison below fails.
    std::vector<int> whole{42};
    std::string whole_error;
    bool ok = keyscript_parse(s, whole, whole_error);
    // Both ends are included, so the first or the second piece may also be empty.
    for (std::size_t cut = 0; cut <= s.size(); cut++) {
      std::string bytes;
      KeyScriptReader r;
      r.keys = &bytes;
      bool fed = keyscript_feed(&r, std::string_view(s).substr(0, cut));
      // The call stands before "&& fed" so that the second piece is fed even after the first one
      // failed; the first error must survive that, and keyscript_finish as well.
      fed = keyscript_feed(&r, std::string_view(s).substr(cut)) && fed;
      bool done = keyscript_finish(&r) && fed;
      EXPECT_EQ(done, ok) << s << " cut at " << cut;
      EXPECT_EQ(r.error, whole_error) << s << " cut at " << cut;
      if (ok) {
        std::vector<int> keys;
        // keybytes_next moves the position itself, by as many bytes as the key takes.
        for (std::size_t at = 0; at < bytes.size();) keys.push_back(keybytes_next(bytes, &at));
        EXPECT_EQ(keys, whole) << s << " cut at " << cut;
      }
    }
  }
  std::string bytes;
  for (int k : {int('a'), 0xF0, 13, 1068, 1132, 1000, 0, -5, 70000}) keybytes_add(bytes, k);
  // The first three keys take one byte each, 1068 and 1132 two each, and 1000, 0, -5 and 70000 six
  // each: 3 + 4 + 24 = 31 bytes for 9 keys.
  EXPECT_EQ(bytes.size(), 3u + 2 * 2 + 4 * 6);
  EXPECT_EQ(keybytes_count(bytes), 9u);
  std::size_t at = 0;
  for (int k : {int('a'), 0xF0, 13, 1068, 1132, 1000, 0, -5, 70000}) EXPECT_EQ(keybytes_next(bytes, &at), k);
  EXPECT_EQ(at, bytes.size());
  // Reading at the end gives 0, but 0 can also be a stored key, so a loop must test the position
  // and not the value.
  EXPECT_EQ(keybytes_next(bytes, &at), 0);
}
