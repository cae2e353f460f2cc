// Every key of the library's table, from the bytes a terminal sends to the
// code inkey returns and back to its name and mnemonic.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/keydecode.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "support/edition.h"
#include "xtermkeys.h"

namespace {

// The mnemonic of each row of the key table (index 1..74), "UD" for none.
const char* const kMnemonic[75] = {
    nullptr, "HL", "CT", "CS", "OF", "DZ", "CR", "PR", "EQ", "DR", "AC", "11", "12",
    "MU", "MD", "PS", "NS", "MH", "ME", "IR", "DC", "ML", "MR",
    "UD", "UD", "UD", "UD", "UD", "UD", "UD", "UD", "UD", "WE", "UD", "UD",
    "DK", "DE", "UD", "IB", "DF", "UD", "S7", "UD", "RD", "EX", "UD", "UD", "UD",
    "C1", "C2", "C3", "C4", "UD", "UD", "UD", "UD", "CB", "UD", "UD", "UD",
    "PF", "NF", "UD", "UD", "ES", "SR", "DB", "SL", "WC",
    "S1", "S2", "S3", "S4", "SD", "SU"};

int decode(const std::string& seq) {
  int key = 0;
  std::size_t used =
      key_decode(reinterpret_cast<const unsigned char*>(seq.data()), seq.size(), true, &key);
  EXPECT_EQ(used, seq.size()) << seq;
  return key;
}

TEST(KeyRoundTripEditions, EveryTableKeyFromItsSequenceToItsMnemonic) {
  keyinit();
  std::vector<xterm::KeySeq> keys = xterm::library_keys();
  keys.push_back({"\x1b", "ESC"});
  int seen = 0;
  for (const xterm::KeySeq& k : keys) {
    SCOPED_TRACE(k.name);
    const int code = decode(k.seq);
    int index = 0;
    for (int i = 1; i <= 74; i++)
      if (scr.keycodes[i] == code) index = index ? index : i;
    ASSERT_NE(index, 0) << "code " << code << " is not in the key table";
    seen++;
    const char* m = kMnemonic[index];
    // 11 and 12 exist only in flatout's table.
    if (edition() == Edition::flatin) {
      if (index == 11 || index == 12) m = "UD";
    }
    // Rows 69..74 lie beyond the count of 68 that names are looked up in.
    if (index <= 68) {
      EXPECT_EQ(keyindex(code), index);
      EXPECT_EQ(std::string(keynamei(index)), k.name);
    } else {
      EXPECT_EQ(keyindex(code), 0);
    }
    if (std::string(m) == "UD") continue;
    EXPECT_EQ(keycode(m), code);
    if (index <= 68) {
      EXPECT_EQ(std::string(keyname(m)), k.name);
    }
    // inkey hands the key over (Ctrl+K opens the calculator, and flatout
    // swallows Shift+F1) and keyis names it by its mnemonic.
    if (code == 11 || (code == 1084 && edition() == Edition::flatout)) continue;
    headless_keys({code});
    EXPECT_EQ(inkey(0), code);
    EXPECT_EQ(keyis(m), 1);
    EXPECT_EQ(keyis(std::string(m) == "ES" ? "NF" : "ES"), 0);
  }
  EXPECT_EQ(seen, 74);
}

}  // namespace
