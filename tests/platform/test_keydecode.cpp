#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/keydecode.h"
#include "platform/keytable.h"
#include "u8.h"
#include "xtermkeys.h"

namespace {

using Case = xterm::KeySeq;
using xterm::fkey;
using xterm::library_keys;

struct Decoded {
  int key;
  std::size_t used;
};

// Decodes from a buffer of exactly the input's size, so that a read past
// the end is caught by the address sanitizer.
Decoded decode(const std::string& s, bool final = false) {
  std::vector<unsigned char> buf(s.begin(), s.end());
  int key = -1;
  std::size_t used = key_decode(buf.data(), buf.size(), final, &key);
  return {key, used};
}

int code(const char* name) {
  int c = key_by_name(name);
  EXPECT_NE(c, 0) << name;
  return c;
}

void expect_keys(const std::vector<Case>& cases, bool final = false) {
  for (const Case& c : cases) {
    Decoded d = decode(c.seq, final);
    EXPECT_EQ(d.key, code(c.name.c_str())) << c.name;
    EXPECT_EQ(d.used, c.seq.size()) << c.name;
  }
}

}  // namespace

TEST(KeyDecode, EveryLibraryKeyFromItsXtermSequence) {
  std::vector<Case> cases = library_keys();
  expect_keys(cases);
  // Esc alone is only known once the wait for more bytes ran out.
  expect_keys({{"\x1b", "ESC"}}, true);
  cases.push_back({"\x1b", "ESC"});
  for (int i = 1; i <= kLibraryKeys; i++) {
    bool found = false;
    for (const Case& c : cases) found = found || c.name == key_table()[i].name;
    EXPECT_TRUE(found) << "no case for " << key_table()[i].name;
  }
}

TEST(KeyDecode, OtherTerminalsForms) {
  expect_keys({
      // tmux and VT220
      {"\x1b[11~", "F1"}, {"\x1b[12~", "F2"}, {"\x1b[13~", "F3"}, {"\x1b[14~", "F4"},
      {"\x1b[1~", "HOME"}, {"\x1b[4~", "END"}, {"\x1b[7~", "HOME"}, {"\x1b[8~", "END"},
      {"\x1b[1;5~", "CTRL+HOME"}, {"\x1b[4;5~", "CTRL+END"},
      // Linux console
      {"\x1b[[A", "F1"}, {"\x1b[[B", "F2"}, {"\x1b[[C", "F3"}, {"\x1b[[D", "F4"}, {"\x1b[[E", "F5"},
      // cursor keys in application mode
      {"\x1bOA", "UP"}, {"\x1bOB", "DOWN"}, {"\x1bOC", "RIGHT"}, {"\x1bOD", "LEFT"},
      {"\x1bOH", "HOME"}, {"\x1bOF", "END"},
      // modifiers after SS3
      {"\x1bO2P", "SHIFT+F1"}, {"\x1bO5Q", "CTRL+F2"}, {"\x1bO1;3R", "ALT+F3"},
      // F13..F20 as Shift+F3..F10
      {"\x1b[25~", "SHIFT+F3"}, {"\x1b[26~", "SHIFT+F4"}, {"\x1b[28~", "SHIFT+F5"},
      {"\x1b[29~", "SHIFT+F6"}, {"\x1b[31~", "SHIFT+F7"}, {"\x1b[32~", "SHIFT+F8"},
      {"\x1b[33~", "SHIFT+F9"}, {"\x1b[34~", "SHIFT+F10"},
      // rxvt
      {"\x1b[11^", "CTRL+F1"}, {"\x1b[23$", "SHIFT+F11"}, {"\x1b[5^", "CTRL+PGUP"},
      {"\x1b[6^", "CTRL+PGDOWN"}, {"\x1bOa", "CTRL+UP"}, {"\x1bOd", "CTRL+LEFT"}, {"\x1b[a", "UP"},
      // keypad Enter in application mode, line feed, Ctrl+H
      {"\x1bOM", "ENTER"}, {"\n", "ENTER"}, {"\b", "BACKSPACE"},
  });
  EXPECT_EQ(decode("\x1bOp").key, '0');
  EXPECT_EQ(decode("\x1bOk").key, '+');
}

TEST(KeyDecode, Modifiers) {
  expect_keys({
      {"\x1b[1;5H", "CTRL+HOME"}, {"\x1b[1;5F", "CTRL+END"}, {"\x1b[2;5~", "CTRL+INSERT"},
      {"\x1b[3;5~", "CTRL+DELETE"}, {"\x1b[1;3A", "ALT+UP"}, {"\x1b[1;3B", "ALT+DOWN"},
      {"\x1b[1;3C", "ALT+RIGHT"}, {"\x1b[1;3D", "ALT+LEFT"}, {"\x1b[1;3H", "ALT+HOME"},
      {"\x1b[1;3F", "ALT+END"}, {"\x1b[5;3~", "ALT+PGUP"}, {"\x1b[6;3~", "ALT+PGDOWN"},
      {"\x1b[2;3~", "ALT+INSERT"}, {"\x1b[3;3~", "ALT+DELETE"},
      // Shift does not change the cursor keys; Alt wins over Ctrl, Ctrl over Shift
      {"\x1b[1;2A", "UP"}, {"\x1b[6;2~", "PGDOWN"}, {"\x1b[1;7A", "ALT+UP"},
      {"\x1b[21;6~", "CTRL+F10"}, {"\x1b[21;8~", "ALT+F10"},
      // Meta counts as Alt
      {"\x1b[1;9P", "ALT+F1"},
      // the extended reports of characters with modifiers
      {"\x1b[97;5u", "CTRL+A"}, {"\x1b[9;5u", "CTRL+TAB"}, {"\x1b[13;3u", "ALT+ENTER"},
      {"\x1b[127;3u", "ALT+BACKSPACE"}, {"\x1b[27;5;9~", "CTRL+TAB"}, {"\x1b[27;5;13~", "CTRL+ENTER"},
      {"\x1b[120;3u", "ALT+X"}, {"\x1b[9;2u", "SHIFT+TAB"},
  });
  EXPECT_EQ(decode("\x1b[97;2u").key, 'A');
  EXPECT_EQ(decode("\x1b[49;2u").key, '!');
  EXPECT_EQ(decode(U8(u8"\x1b[1078u")).key, 0xA6);  // ж
  EXPECT_EQ(decode("\x1b[1078;2u").key, 0x86);  // Shift+ж is Ж
}

TEST(KeyDecode, AltAndCtrlWithCharacters) {
  std::vector<Case> cases;
  for (char c = 'a'; c <= 'z'; c++) {
    std::string up(1, static_cast<char>(c - 'a' + 'A'));
    cases.push_back({std::string("\x1b") + c, "ALT+" + up});
    if (c != 'o') cases.push_back({"\x1b" + up, "ALT+" + up});  // Alt+Shift+letter; ESC O starts a sequence
    if (c != 'j') cases.push_back({std::string(1, static_cast<char>(c - 'a' + 1)), "CTRL+" + up});
    // Ctrl+Alt; Ctrl+H, I, J and M are Backspace, Tab and Enter
    if (std::string("hijm").find(c) == std::string::npos)
      cases.push_back({std::string("\x1b") + static_cast<char>(c - 'a' + 1), "ALT+" + up});
  }
  for (char c = '0'; c <= '9'; c++) cases.push_back({std::string("\x1b") + c, std::string("ALT+") + c});
  cases.push_back({"\x1b-", "ALT+-"});
  cases.push_back({"\x1b=", "ALT+="});
  cases.push_back({"\x1b!", "ALT+1"});
  cases.push_back({"\x1b\x7f", "ALT+BACKSPACE"});
  cases.push_back({"\x1b\r", "ALT+ENTER"});
  cases.push_back({"\x1b\t", "ALT+TAB"});
  // Alt with a Cyrillic letter is Alt with the key it is on
  cases.push_back({U8(u8"\x1bф"), "ALT+A"});
  cases.push_back({U8(u8"\x1bЯ"), "ALT+Z"});
  cases.push_back({" ", "SPACE"});
  expect_keys(cases);
  EXPECT_EQ(decode("a").key, 'a');
  EXPECT_EQ(decode("~").key, '~');
  EXPECT_EQ(decode(U8(u8"\x1bж")).key, 1039);  // the ; key
  EXPECT_EQ(decode(std::string(1, '\0')).key, 1003);  // Ctrl+@
}

TEST(KeyDecode, EscAloneAndAsPrefix) {
  Decoded d = decode("\x1b");
  EXPECT_EQ(d.used, 0u);  // more may come
  d = decode("\x1b", true);
  EXPECT_EQ(d.key, 27);
  EXPECT_EQ(d.used, 1u);
  d = decode("\x1b\x1b");  // Esc twice: the first is Esc at once
  EXPECT_EQ(d.key, 27);
  EXPECT_EQ(d.used, 1u);
  EXPECT_EQ(decode("\x1b[").used, 0u);
  EXPECT_EQ(decode("\x1b[", true).key, 1026);  // Alt+[
  EXPECT_EQ(decode("\x1bO", true).key, code("ALT+O"));
  // Esc before a byte that starts no sequence: Esc, then that byte
  d = decode("\x1b\x1c");
  EXPECT_EQ(d.key, 27);
  EXPECT_EQ(d.used, 1u);
  d = decode("\x1b\x86");  // not UTF-8 after Esc
  EXPECT_EQ(d.key, 27);
  EXPECT_EQ(d.used, 1u);
}

TEST(KeyDecode, Utf8ToCp866) {
  struct {
    std::string in;
    int key;
  } cases[] = {
      {U8(u8"Ж"), 0x86}, {U8(u8"ж"), 0xA6}, {U8(u8"А"), 0x80}, {U8(u8"я"), 0xEF},
      {U8(u8"Ё"), 0xF0}, {U8(u8"ё"), 0xF1}, {U8(u8"№"), 0xFC}, {U8(u8"╔"), 0xC9},
      {U8(u8"€"), 0},    {U8(u8"😀"), 0},  // no CP866 form: swallowed
  };
  for (auto& c : cases) {
    Decoded d = decode(c.in);
    EXPECT_EQ(d.key, c.key) << c.in;
    EXPECT_EQ(d.used, c.in.size()) << c.in;
  }
  // Bytes that are not UTF-8 are CP866 as they are.
  struct {
    std::string in;
    int key;
  } raw[] = {{"\x86", 0x86}, {"\xC0\x80", 0xC0}, {"\xED\xA0\x80", 0xED}, {"\xD0" "A", 0xD0}, {"\xFF", 0xFF}};
  for (auto& c : raw) {
    Decoded d = decode(c.in);
    EXPECT_EQ(d.key, c.key);
    EXPECT_EQ(d.used, 1u);
  }
  EXPECT_EQ(decode("\xD0").used, 0u);  // the rest may come
  EXPECT_EQ(decode("\xD0", true).key, 0xD0);
}

TEST(KeyDecode, UnknownSequencesAreSwallowedWhole) {
  struct {
    std::string in;
    std::size_t used;
  } cases[] = {
      {"\x1b[99~x", 5},         {"\x1b[<0;10;20Mx", 11}, {"\x1b[?1;2cx", 7},
      {"\x1b[200~x", 6},        {"\x1b[Ix", 3},          {"\x1b[[Zx", 4},
      {"\x1b[1;5\x03", 5},      // a control byte breaks it off
      {"\x1bO5\x03", 3},        {"\x1b[E", 3},           {"\x1b[1 qx", 5},
  };
  for (auto& c : cases) {
    Decoded d = decode(c.in);
    EXPECT_EQ(d.key, 0) << c.in.substr(1);
    EXPECT_EQ(d.used, c.used) << c.in.substr(1);
  }
  // A run of parameters that never ends is not waited for.
  std::string longseq = "\x1b[" + std::string(100, '1');
  Decoded d = decode(longseq);
  EXPECT_GT(d.used, 0u);
  EXPECT_LE(d.used, longseq.size());
}

TEST(KeyDecode, SplitInputWaitsUntilComplete) {
  std::vector<Case> cases = library_keys();
  std::vector<Case> more = {{U8(u8"Ж"), ""}, {U8(u8"\x1bф"), ""}, {"\x1b[[A", ""}, {"\x1bO1;3R", ""}, {"\x1b[27;5;9~", ""}};
  cases.insert(cases.end(), more.begin(), more.end());
  for (const Case& c : cases) {
    if (c.seq.size() < 2) continue;
    Decoded whole = decode(c.seq);
    for (std::size_t k = 1; k < c.seq.size(); k++) EXPECT_EQ(decode(c.seq.substr(0, k)).used, 0u) << c.name << " " << k;
    EXPECT_EQ(whole.used, c.seq.size());
  }
  // Bytes arriving one by one, as a terminal reader sees them.
  std::string stream = fkey(10, 1) + fkey(9, 2) + "\x1b[6;5~" + fkey(10, 3) + U8(u8"ж") + "q\x1b" "1";
  std::vector<int> want = {1068, 1092, 1118, 1113, 0xA6, 'q', 1120};
  std::vector<int> got;
  std::string buf;
  for (char ch : stream) {
    buf += ch;
    for (;;) {
      Decoded d = decode(buf);
      if (d.used == 0) break;
      ASSERT_LE(d.used, buf.size());
      if (d.key) got.push_back(d.key);
      buf.erase(0, d.used);
    }
  }
  EXPECT_TRUE(buf.empty());
  EXPECT_EQ(got, want);
}

TEST(KeyDecode, RandomBytesAlwaysMakeProgress) {
  std::mt19937 rng(866);
  const unsigned char interesting[] = {0x1B, '[', 'O', ';', '1', '5', '~', '$', '^', 'A', 'P', 'u', '<', '?',
                                       0xD0, 0xD1, 0x96, 0xE2, 0x82, 0xF0, 0x9F, 0xC0, 0x7F, 0, 13, 10};
  for (int iter = 0; iter < 20000; iter++) {
    std::size_t len = 1 + rng() % 14;
    std::string s;
    for (std::size_t i = 0; i < len; i++)
      s += static_cast<char>(rng() % 2 ? interesting[rng() % sizeof interesting] : rng() % 256);
    while (!s.empty()) {
      Decoded soft = decode(s, false);
      ASSERT_LE(soft.used, s.size());
      Decoded d = decode(s, true);
      ASSERT_GT(d.used, 0u);
      ASSERT_LE(d.used, s.size());
      ASSERT_TRUE((d.key >= 0 && d.key <= 255) || (d.key > 1000 && d.key < 1256)) << d.key;
      if (soft.used) {
        ASSERT_EQ(soft.used, d.used);
        ASSERT_EQ(soft.key, d.key);
      }
      s.erase(0, d.used);
    }
  }
}
