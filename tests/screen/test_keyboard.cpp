#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "scrtest.h"
#include "screen/keyboard.h"
#include "support/edition.h"

using scrtest::Screen;
using scrtest::screen_bytes;

namespace {

bool in_flatin() { return edition() == Edition::flatin; }

// The tests of what differs between the editions.
using ScreenEditions = Screen;

struct Slot {
  int index;
  const char* mnemonic;
  const char* name;
  int code;
};

// The 74 keys in slot order.
const Slot kSlots[] = {
    {1, "HL", "F1", 1059},           {2, "CT", "F2", 1060},           {3, "CS", "F3", 1061},
    {4, "OF", "F4", 1062},           {5, "DZ", "F5", 1063},           {6, "CR", "F6", 1064},
    {7, "PR", "F7", 1065},           {8, "EQ", "F8", 1066},           {9, "DR", "F9", 1067},
    {10, "AC", "F10", 1068},         {11, "11", "F11", 1133},         {12, "12", "F12", 1134},
    {13, "MU", "UP", 1072},          {14, "MD", "DOWN", 1080},        {15, "PS", "PGUP", 1073},
    {16, "NS", "PGDOWN", 1081},      {17, "MH", "HOME", 1071},        {18, "ME", "END", 1079},
    {19, "IR", "INSERT", 1082},      {20, "DC", "DELETE", 1083},      {21, "ML", "LEFT", 1075},
    {22, "MR", "RIGHT", 1077},       {23, "UD", "ALT+F1", 1104},      {24, "UD", "ALT+F2", 1105},
    {25, "UD", "ALT+F3", 1106},      {26, "UD", "ALT+F4", 1107},      {27, "UD", "ALT+F5", 1108},
    {28, "UD", "ALT+F6", 1109},      {29, "UD", "ALT+F7", 1110},      {30, "UD", "ALT+F8", 1111},
    {31, "UD", "ALT+F9", 1112},      {32, "WE", "ALT+F10", 1113},     {33, "UD", "ALT+F11", 1139},
    {34, "UD", "ALT+F12", 1140},     {35, "DK", "SHIFT+F1", 1084},    {36, "DE", "SHIFT+F2", 1085},
    {37, "UD", "SHIFT+F3", 1086},    {38, "IB", "SHIFT+F4", 1087},    {39, "DF", "SHIFT+F5", 1088},
    {40, "UD", "SHIFT+F6", 1089},    {41, "S7", "SHIFT+F7", 1090},    {42, "UD", "SHIFT+F8", 1091},
    {43, "RD", "SHIFT+F9", 1092},    {44, "EX", "SHIFT+F10", 1093},   {45, "UD", "SHIFT+F11", 1135},
    {46, "UD", "SHIFT+F12", 1136},   {47, "UD", "SHIFT+TAB", 1015},   {48, "C1", "CTRL+F1", 1094},
    {49, "C2", "CTRL+F2", 1095},     {50, "C3", "CTRL+F3", 1096},     {51, "C4", "CTRL+F4", 1097},
    {52, "UD", "CTRL+F5", 1098},     {53, "UD", "CTRL+F6", 1099},     {54, "UD", "CTRL+F7", 1100},
    {55, "UD", "CTRL+F8", 1101},     {56, "CB", "CTRL+F9", 1102},     {57, "UD", "CTRL+F10", 1103},
    {58, "UD", "CTRL+F11", 1137},    {59, "UD", "CTRL+F12", 1138},    {60, "PF", "TAB", 9},
    {61, "NF", "ENTER", 13},         {62, "UD", "CTRL+DOWN", 1145},   {63, "UD", "CTRL+UP", 1141},
    {64, "ES", "ESC", 27},           {65, "SR", "CTRL+RIGHT", 1116},  {66, "DB", "BACKSPACE", 8},
    {67, "SL", "CTRL+LEFT", 1115},   {68, "WC", "CTRL+K", 11},        {69, "S1", "ALT+1", 1120},
    {70, "S2", "ALT+2", 1121},       {71, "S3", "ALT+3", 1122},       {72, "S4", "ALT+4", 1123},
    {73, "SD", "CTRL+PGDOWN", 1118}, {74, "SU", "CTRL+PGUP", 1132},
};

const char* mnemonic_of(const Slot& s) {
  if (in_flatin() && (s.index == 11 || s.index == 12)) return "UD";
  return s.mnemonic;
}

int read_key(int key) {
  headless_keys({key});
  return inkey(-1);
}

}  // namespace

TEST_F(ScreenEditions, EveryKeySlot) {
  for (const Slot& s : kSlots) {
    SCOPED_TRACE(s.index);
    const char* m = mnemonic_of(s);
    bool named = s.index <= 68;
    EXPECT_EQ(keyindex(s.code), named ? s.index : 0);
    EXPECT_STREQ(keynamei(s.index), named ? s.name : "Invalid");
    if (std::strcmp(m, "UD") != 0) {
      EXPECT_EQ(keycode(m), s.code);
      EXPECT_STREQ(keyname(m), named ? s.name : "Invalid");
    }
    // keyis answers for the key's own slot, Shift+F1 and Ctrl+K aside:
    // inkey keeps those back.
    if (s.code != 11 && (s.code != 1084 || in_flatin())) {
      EXPECT_EQ(read_key(s.code), s.code);
      EXPECT_EQ(keyis(m), 1);
      EXPECT_EQ(keyis(std::strcmp(m, "ES") ? "ES" : "NF"), 0);
    }
  }
  EXPECT_EQ(scr.keycodes[0], 68);
}

TEST_F(ScreenEditions, MnemonicEdgeCases) {
  struct CodeCase { const char* m; int code; };
  const CodeCase codes[] = {
      {"ES", 27}, {"SU", 1132}, {"XX", 0}, {"", 0}, {"es", 0}, {"WC", 11}, {"DK", 1084},
      {"11", in_flatin() ? 0 : 1133}, {"12", in_flatin() ? 0 : 1134},
      {"UD", in_flatin() ? 1133 : 1104},  // the first slot without a mnemonic
  };
  for (const CodeCase& c : codes) EXPECT_EQ(keycode(c.m), c.code) << c.m;

  struct NameCase { const char* m; const char* name; };
  const NameCase names[] = {
      {"CT", "F2"}, {"EX", "SHIFT+F10"}, {"SU", "Invalid"}, {"XX", "Invalid"}, {"ES", "ESC"},
      {"11", in_flatin() ? "Invalid" : "F11"}, {"WC", "CTRL+K"}, {"NF", "ENTER"},
  };
  for (const NameCase& c : names) EXPECT_STREQ(keyname(c.m), c.name) << c.m;
  EXPECT_STREQ(keyname(nullptr), "Invalid");

  for (int i : {0, -1, 69, 74, 80, 32767}) EXPECT_STREQ(keynamei(i), "Invalid") << i;
  EXPECT_EQ(keyindex(1059), 1);
  EXPECT_EQ(keyindex(1120), 0);  // Alt+1 lies beyond the count
  EXPECT_EQ(keyindex(0), 0);
  EXPECT_EQ(keyindex(65), 0);

  EXPECT_EQ(read_key(1068), 1068);
  EXPECT_EQ(keyis("AC"), 1);
  EXPECT_EQ(keyis("ES"), 0);
  EXPECT_EQ(read_key('A'), 'A');
  for (const char* m : {"AC", "ES", "UD", "NF", ""}) EXPECT_EQ(keyis(m), 0) << m;
  EXPECT_EQ(read_key(1133), 1133);
  EXPECT_EQ(keyis("11"), in_flatin() ? 0 : 1);
  EXPECT_EQ(keyis("UD"), in_flatin() ? 1 : 0);
  // A caller may plant a key for keyis.
  scr.lastkey = std::int16_t(keycode("CR"));
  EXPECT_EQ(keyis("CR"), 1);
}

// The count in element 0 is shared state a caller may change; lookups
// stay within the 74 keys whatever it holds.
TEST_F(Screen, KeyCountStaysWithinTheTable) {
  keyinit();
  const std::int16_t kept = scr.keycodes[0];
  struct Case { int count; int index_of_ctrl_pgup; const char* name75; const char* name74; };
  const Case cases[] = {
      {74, 74, "Invalid", "CTRL+PGUP"},
      {79, 74, "Invalid", "CTRL+PGUP"},
      {32767, 74, "Invalid", "CTRL+PGUP"},
      {-5, 0, "Invalid", "Invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    scr.keycodes[0] = std::int16_t(c.count);
    EXPECT_EQ(keyindex(1132), c.index_of_ctrl_pgup);
    EXPECT_EQ(keyindex(4242), 0);
    EXPECT_STREQ(keynamei(75), c.name75);
    EXPECT_STREQ(keynamei(74), c.name74);
    EXPECT_STREQ(keyname("SU"), c.name74);
    EXPECT_STREQ(keyname("XX"), "Invalid");
  }
  scr.keycodes[0] = kept;
  EXPECT_STREQ(keynamei(74), "Invalid");
}

TEST(ScreenStart, NameLookupsReadNoKey) {
  EXPECT_EXIT(
      {
        headless_keys({'x'});
        bool ok = std::strcmp(keyname("CT"), "F2") == 0 && std::strcmp(keynamei(3), "F3") == 0 &&
                  keycode("ES") == 27 && keyindex(13) == 61 && keyis("ES") == 0;
        ok = ok && headless_pending() == 1 && inkey(-1) == 'x';
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(Screen, PollAndTimedWaits) {
  std::int64_t t0 = clk_ms();
  EXPECT_EQ(inkey(-1), 0);
  EXPECT_EQ(scr.lastkey, 0);
  EXPECT_LT(clk_ms() - t0, 500);

  t0 = clk_ms();
  EXPECT_EQ(inkey(2), 0);
  EXPECT_GE(clk_ms() - t0, 2000);
  EXPECT_LT(clk_ms() - t0, 2500);

  t0 = clk_ms();  // before the key is queued: it is due 1500 ms from then at the earliest
  headless_keys_after(1500, {'k'});
  EXPECT_EQ(inkey(2), 'k');
  EXPECT_EQ(scr.lastkey, 'k');
  EXPECT_GE(clk_ms() - t0, 1500);
  EXPECT_LT(clk_ms() - t0, 2000);

  headless_keys_after(3000, {'m'});
  EXPECT_EQ(inkey(2), 0);   // not yet
  EXPECT_EQ(inkey(-1), 0);
  EXPECT_EQ(inkey(0), 'm');

  headless_keys({'a', 'b'});
  EXPECT_EQ(inkey(0), 'a');
  EXPECT_EQ(inkey(5), 'b');
}

TEST_F(ScreenEditions, ShiftF1DependsOnTheEdition) {
  headless_keys({1084, 'a'});
  EXPECT_EQ(inkey(0), in_flatin() ? 1084 : 'a');
  if (in_flatin()) {
    EXPECT_EQ(inkey(0), 'a');
  }
  EXPECT_EQ(headless_pending(), 0);
}

TEST_F(ScreenEditions, ScreenSaverAfterAMinuteIdle) {
  scrtest::pattern();
  std::string before = screen_bytes();
  setcolor("Ж/С");
  curset(4, 9);
  // No key for 61 s, then 'q'; then 'z' at once.
  std::int64_t t0 = clk_ms();
  headless_keys_after(61000, {'q'});
  headless_keys({'z'});
  int k = inkey(0);
  EXPECT_GE(clk_ms() - t0, 61000);
  if (in_flatin()) {
    EXPECT_EQ(k, 'q');  // no saver: the key comes through
    EXPECT_EQ(inkey(0), 'z');
  } else {
    EXPECT_EQ(k, 'z');  // the key that ended the saver is dropped
  }
  EXPECT_EQ(scrtest::first_diff(screen_bytes(), before), -1);
  EXPECT_EQ(scr.normal, 0x16);
  EXPECT_EQ(currow(), 4);
  EXPECT_EQ(curcol(), 9);
  EXPECT_TRUE(headless_cursor().visible);

  // A key within the minute: no saver.
  headless_keys_after(59000, {'w'});
  EXPECT_EQ(inkey(0), 'w');
}

TEST_F(ScreenEditions, ScreenSaverShowsStars) {
  if (in_flatin()) GTEST_SKIP() << "flatin has no screen saver";
  scrtest::pattern();
  curset(3, 3);
  // A key due in a long time: the saver runs until the snapshot is taken.
  headless_keys_after(1000000000, {'q'});
  scrtest::Snapshot s = scrtest::when_keys_run_out([] { inkey(0); }, 300);
  ASSERT_TRUE(s.ok);
  int stars = 0, shown = 0;
  for (int r = 0; r < 25; r++)
    for (int c = 0; c < 80; c++) {
      unsigned char ch = s.ch(r, c);
      if (ch == 0xFA) {
        stars++;
        EXPECT_EQ(s.attr(r, c), 0x0B);
      }
      if (ch != ' ' && ch != 0) shown++;
      if (r == 24 || c == 79) {
        EXPECT_TRUE(ch == ' ' || ch == 0) << r << "," << c;
      }
    }
  EXPECT_GE(stars, 40);
  EXPECT_LE(shown, 60 + 7);  // the stars and the 7-character word
  EXPECT_FALSE(s.cursor.visible);
}

TEST_F(Screen, PopUpsOpenFromAnyWaitAndDoNotNest) {
  scrtest::pattern();
  std::string before = screen_bytes();
  // The calendar: Ctrl+R inside it is ignored, so one Esc closes it and the
  // wait goes on to the next key.
  headless_keys({18, 18, 27, 'a'});
  EXPECT_EQ(inkey(0), 'a');
  EXPECT_EQ(headless_pending(), 0);
  EXPECT_EQ(scrtest::first_diff(screen_bytes(), before), -1);
  // The calculator, closed with F10; Ctrl+K inside it does nothing.
  headless_keys({11, 11, 1068, 'b'});
  EXPECT_EQ(inkey(0), 'b');
  EXPECT_EQ(headless_pending(), 0);
  EXPECT_EQ(scrtest::first_diff(screen_bytes(), before), -1);
  // The calendar inside the calculator, and back.
  headless_keys({11, 18, 27, 1068, 'c'});
  EXPECT_EQ(inkey(5), 'c');
  // A polling wait: the pop-up runs, then the poll finds nothing.
  headless_keys({18, 27});
  EXPECT_EQ(inkey(-1), 0);
  EXPECT_EQ(scr.lastkey, 0);
  EXPECT_EQ(scrtest::first_diff(screen_bytes(), before), -1);
}

TEST_F(Screen, UnlimitedWaitOnAnEmptyQueueEndsTheRun) {
  EXPECT_EXIT(inkey(0), testing::ExitedWithCode(3), "");
}

// At a key script's end the key wait gets the closing Esc itself, in both
// editions (flatout's idle wait does not start the saver for it).
TEST_F(Screen, ScriptEndEscReachesTheKeyWait) {
  EXPECT_EXIT(
      {
        headless_escape_at_end(true);
        int k = inkey(0);
        std::exit(k == 27 && scr.lastkey == 27 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
