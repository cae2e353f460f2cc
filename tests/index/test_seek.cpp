// Seeking keys and leading parts of keys, and standing on a record's entry.
#include "index/format.h"
#include "ixtest.h"
#include "screen/scrtest.h"

using namespace ixtest;

namespace {

struct Seek : IndexTest {};

// The key stands in the entry after the 4-byte child offset and the 4-byte record number; its
// length comes from the descriptor.
std::string key_at() { return std::string(Curslot->ctrl->entry + 8, Curslot->ctrl->keysize); }

}  // namespace

TEST_F(Seek, LeadingPartsAndEqualKeys) {
  std::vector<std::vector<std::string>> recs;
  for (const char* n : {"Петров", "Иванова", "Иванов", "Сидоров", "Иванов", "Жуков"}) recs.push_back({n});
  make_table("T", {{"NAME", 'C', 10}}, recs);
  Dbfuse("T", "T", "NAME", 0);
  // In key order the records are 6, 3, 5, 2, 1, 4. The text begins the keys of 3, 5 and 2, and the
  // seek must stop at the first of them.
  EXPECT_EQ(Ntxfind("Иван", 1), 1);
  EXPECT_EQ(Dbfrecno(), 3);  // the smallest record number of the equal keys
  EXPECT_EQ(Ntxfound, 1);
  EXPECT_EQ(Ntxfind("Иванова", 1), 1);
  EXPECT_EQ(Dbfrecno(), 2);
  EXPECT_EQ(Ntxfind("Иванов    ", 1), 1);
  EXPECT_EQ(Dbfrecno(), 3);
  // Not found: on the first key above the text.
  EXPECT_EQ(Ntxfind("Ж", 1), 1);
  EXPECT_EQ(Ntxfind("З", 1), 0);
  EXPECT_EQ(Ntxfound, 0);
  EXPECT_EQ(Dbfrecno(), 3);
  // Above every key: on the last one.
  EXPECT_EQ(Ntxfind("Я", 1), 0);
  EXPECT_EQ(Dbfrecno(), 4);
  // Without loading, only the position moves.
  Dbfgoto(1);
  // The position goes to the entry of record 6 while record 1 stays loaded. The skip then counts
  // from the position, not from the loaded record, and gives 3.
  EXPECT_EQ(Ntxfind("Жук", 0), 1);
  EXPECT_EQ(Dbfrecno(), 1);
  Ntxskip(1);
  EXPECT_EQ(Dbfrecno(), 3);
  // A found record that is not visible gives way to the next with the text.
  Dbfgoto(3);
  Dbfdel();
  EXPECT_EQ(Ntxfind("Иванов", 1), 1);
  EXPECT_EQ(Dbfrecno(), 5);
  Dbfgoto(5);
  Dbfdel();
  // The trailing space matters: it keeps out record 2, whose key has one more letter and which is
  // still visible. With 3 and 5 deleted, nothing is left to find.
  EXPECT_EQ(Ntxfind("Иванов ", 1), 0);
}

TEST_F(Seek, KeysOfInnerPages) {
  std::vector<std::vector<std::string>> recs;
  for (int i = 0; i < 100; i++) {
    char b[8];
    std::snprintf(b, sizeof b, "K%03d", i);
    recs.push_back({b});
  }
  make_table("T", {{"NAME", 'C', 10}}, recs);
  Dbfuse("T", "T", "NAME", 0);
  // With 100 keys of 10 bytes the root holds the 34th and 68th keys.
  for (const char* k : {"K033", "K067"}) {
    EXPECT_EQ(Ntxfind(k, 1), 1);
    EXPECT_EQ(key_at().substr(0, 4), k);
    // The seek must stop in the root, without going on down to a leaf.
    EXPECT_EQ(Curslot->ctrl->node, Curslot->ctrl->top);
    int r = Dbfrecno();
    // From a key in the root the next one is the first entry of the leaf to its right, and the one
    // before is the last entry of the leaf to its left. For K033, record 34, these are K034 and
    // K032, records 35 and 33. The seek is repeated in between because the first skip moved the
    // position.
    Ntxskip(1);
    EXPECT_EQ(Dbfrecno(), r + 1);
    Ntxfind(k, 1);
    Ntxskip(-1);
    EXPECT_EQ(Dbfrecno(), r - 1);
  }
}

TEST_F(Seek, AgreesWithABinarySearch) {
  // Deep trees (8 keys a page) and a page capacity of 50.
  for (int len : {10, 100}) {
    SCOPED_TRACE(len);
    std::vector<std::vector<std::string>> recs;
    std::vector<Entry> sorted;
    srand(len);
    for (int i = 0; i < 3000; i++) {
      std::string s;
      for (int j = 0, n = 1 + rand() % 5; j < n; j++) s += static_cast<char>('a' + rand() % 4);
      recs.push_back({s});
      sorted.push_back({pad(s, len), static_cast<std::uint32_t>(i + 1)});
    }
    // Pairs sort by key and then by record number, so the first of several equal keys has the
    // smallest number, the one a seek must give.
    std::sort(sorted.begin(), sorted.end());
    make_table("T", {{"NAME", 'C', len}}, recs);
    std::remove("T.ntx");
    Dbfuse("T", "T", "NAME", 0);
    for (int t = 0; t < 400; t++) {
      std::string text;
      // Keys use only the letters a to d, so a text with an e in it is never found. A text of no
      // letters matches every key, and the first entry is wanted.
      for (int j = 0, n = rand() % 6; j < n; j++) text += static_cast<char>('a' + rand() % 5);
      if (t == 0) text = "zzz";
      // Only as many characters as the text has are compared, so a key that begins with the text
      // counts as equal. lower_bound thus stops at the first such key or, if there is none, at the
      // first key above the text.
      auto it = std::lower_bound(sorted.begin(), sorted.end(), text,
                                 [](const Entry& e, const std::string& x) { return e.first.compare(0, x.size(), x) < 0; });
      bool found = it != sorted.end() && it->first.compare(0, text.size(), text) == 0;
      ASSERT_EQ(Ntxfind(text.c_str(), 1), found ? 1 : 0) << text;
      std::uint32_t want = it == sorted.end() ? sorted.back().second : it->second;
      ASSERT_EQ(static_cast<std::uint32_t>(Dbfrecno()), want) << text;
    }
    Dbf_close(nullptr);
  }
}

TEST_F(Seek, OutsideReaderSeeksTheSame) {
  std::vector<std::vector<std::string>> recs;
  // 37 and 500 have no common factor, so each number from 0 to 499 is the key of exactly one
  // record. The text 1 also begins 10 and 100, but the padding blank sorts below the digits, so
  // both readers must give i = 473, record 474.
  for (int i = 0; i < 500; i++) recs.push_back({std::to_string(i * 37 % 500)});
  make_table("T", {{"NAME", 'C', 10}}, recs);
  Dbfuse("T", "T", "NAME", 0);
  std::string args;
  std::vector<std::string> texts = {"1", "250", "499", "0", "77"};
  for (auto& t : texts) {
    for (unsigned char c : t) {
      char h[3];
      std::snprintf(h, sizeof h, "%02x", c);
      args += h;
    }
    args += ' ';
  }
  std::string out = testutil::run("perl " + testutil::tool("ntxwalk.pl") + " T.ntx seek " + args);
  std::stringstream ss(out);
  for (auto& t : texts) {
    std::string hex;
    std::uint32_t rec = 0;
    ss >> hex >> rec;
    Ntxfind(t.c_str(), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(Dbfrecno()), rec) << t;
  }
}

TEST_F(Seek, StandingOnARecord) {
  std::vector<std::vector<std::string>> recs;
  for (int i = 0; i < 200; i++) recs.push_back({i % 2 ? "ODD" : "EVEN"});
  make_table("T", {{"NAME", 'C', 10}}, recs);
  Dbfuse("T", "T", "NAME", 0);
  Ntxgorec(pad("ODD", 10).c_str(), 78);
  EXPECT_EQ(e_recno(Curslot->ctrl->entry), 78u);
  // A record whose key the index lacks: the warning, and the run goes on.
  headless_keys({13});
  Ntxgorec(pad("NONE", 10).c_str(), 5);
  EXPECT_EQ(headless_pending(), 0);
  // The screen under the warning is back.
  EXPECT_EQ(headless_text().find(reinterpret_cast<const char*>(u8"Внимание")), std::string::npos);
}

TEST_F(Seek, WarningWindowOfAMissingEntry) {
  make_table("T", {{"NAME", 'C', 10}}, {{"A"}, {"B"}, {"CCCC"}, {"D"}});
  Dbfuse("T", "T", "NAME", 0);
  Dbfgoto(2);
  // BB lies between B and CCCC, so the search stops at the entry of record 3 although record 2 was
  // asked for. The picture is taken while the window waits for a key, before it closes.
  scrtest::Snapshot s = scrtest::when_keys_run_out([] { Ntxgorec("BB", 2); });
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.ch(8, 10), 218);
  EXPECT_EQ(s.ch(21, 60), 217);
  EXPECT_EQ(s.attr(8, 10), 0x07);
  struct {
    int row, col;
    const char* text;
    unsigned char attr;
  } lines[] = {
      {9, 20, "Внимание !!!", 0x8F},
      {10, 12, "Пожалуйста запишите данные этого сообщения", 0x07},
      {11, 12, " и передайте сопровождающему программисту", 0x07},
      {12, 12, "-------------------------------------------------", 0x07},
      {13, 12, "Файлы:T+T ", 0x07},
      {14, 12, "N зап. 000002 ", 0x07},
      {15, 12, "Поиск: BB# ", 0x07},
      // the searched text's length of the key the search stopped at
      {16, 12, "Остан: CC  ", 0x07},
      {17, 14, "&rn=000003 ", 0x07},
      {18, 14, "Кол-во записей базы=000004 ", 0x07},
      {19, 14, "Режим работы=1; ", 0x07},
      {20, 12, "Что вы делали в этот момент?", 0x07},
  };
  for (auto& l : lines) {
    SCOPED_TRACE(l.text);
    EXPECT_EQ(s.text(l.row, l.col, static_cast<int>(std::strlen(l.text))), l.text);
    EXPECT_EQ(s.attr(l.row, l.col), l.attr);
  }
}

TEST_F(Seek, WarningWindowKeepsLongKeysInsideIt) {
  make_table("T", {{"NAME", 'C', 100}}, {{"A"}, {"B"}});
  Dbfuse("T", "T", "NAME", 0);
  scrtest::pattern();
  const std::string before = scrtest::screen_bytes();
  // 100 characters cannot fit in a window that spans columns 10 to 60, so the lines showing keys
  // have to be cut.
  std::string text(100, 'X');
  scrtest::Snapshot s = scrtest::when_keys_run_out([&] { Ntxgorec(text.c_str(), 1); });
  ASSERT_TRUE(s.ok);
  // Nothing is written outside the window (but for the key prompt, which
  // restores its row itself), so that closing it restores all.
  for (int row = 0; row < 25; row++) {
    for (int col = 0; col < 80; col++) {
      if ((row >= 8 && row <= 21 && col >= 10 && col <= 60) || row == 23) continue;
      ASSERT_EQ(s.bytes.substr(row * 160 + col * 2, 2), before.substr(row * 160 + col * 2, 2)) << row << "," << col;
    }
  }
  headless_keys({13});
  spk_clear_log();
  Ntxgorec(text.c_str(), 1);
  EXPECT_EQ(scrtest::screen_bytes(), before);
  EXPECT_EQ(spk_log(), (std::vector<std::string>{"700/25"}));
}

TEST_F(Seek, SeekingClearsTheFlagsOfAnEarlierSkip) {
  make_table("T", {{"NAME", 'C', 10}}, {{"A"}, {"B"}, {"C"}, {"D"}});
  Dbfuse("T", "T", "NAME", 0);
  Ntxtop();
  Ntxskip(-1);
  ASSERT_TRUE(Dbfbof());
  EXPECT_EQ(Ntxfind("C", 1), 1);
  EXPECT_FALSE(Dbfbof());
  // A skip does nothing while the flag for its direction is set, so reaching record 2 shows that
  // the seek really left the beginning.
  Ntxskip(-1);
  EXPECT_EQ(Dbfrecno(), 2);
  Ntxbottom();
  Ntxskip(1);
  ASSERT_TRUE(Dbfeof());
  EXPECT_EQ(Ntxfind("B", 1), 1);
  EXPECT_FALSE(Dbfeof());
  Ntxskip(1);
  EXPECT_EQ(Dbfrecno(), 3);
}
