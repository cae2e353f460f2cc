// Walks in key order over tables large enough for the records to be
// fetched ahead in batches of every size: the order and the records are
// those of the table, also when the table changes meanwhile (through
// another area, or by another process) or is cut short.
#include <fcntl.h>

#include <algorithm>
#include <numeric>

#include "tabletest.h"

using namespace tabletest;

namespace {

struct KeyOrder : TableTest {
  // CODE C(6) in no order, NOTE C(10) naming the record, QTY N(4): written
  // straight to the file.
  static void make(int n) {
    Dbf_creat("k", "CODE,,C,6;NOTE,,C,10;QTY,,N,4");
    std::string bytes = slurp("k.dbf");
    bytes.pop_back();
    for (int i = 1; i <= n; i++) {
      char rec[64];
      std::snprintf(rec, sizeof rec, " %06ld%-10s%4d", (i * 7919L) % 1000000L, ("r" + std::to_string(i)).c_str(),
                    i % 10000);
      bytes += rec;
    }
    bytes += '\x1A';
    spit("k.dbf", bytes);
  }
  static std::string code(int i) {
    char c[16];
    std::snprintf(c, sizeof c, "%06ld", (i * 7919L) % 1000000L);
    return c;
  }
  // Record numbers in the order of CODE.
  static std::vector<int> by_code(int n) {
    std::vector<int> r(static_cast<std::size_t>(n));
    std::iota(r.begin(), r.end(), 1);
    std::sort(r.begin(), r.end(), [](int a, int b) { return code(a) < code(b); });
    return r;
  }
  // Overwrites NOTE of record i in the file, as another program would.
  static void note_in_file(int i, const std::string& note) {
    int fd = open("k.dbf", O_WRONLY);
    ASSERT_GE(fd, 0);
    std::string v = note;
    v.resize(10, ' ');
    off_t at = 32 * 4 + 2 + static_cast<off_t>(i - 1) * 21 + 1 + 6;
    ASSERT_EQ(pwrite(fd, v.data(), v.size(), at), 10);
    close(fd);
  }
};

constexpr int kRecords = 30000;  // batches of 64, 1024 and the rest; sparse and whole reads

// Forward walks give the key order and each record's own bytes, from the
// top, after a seek, after steps back and a jump by record number.
TEST_F(KeyOrder, WalksGiveTheOrderAndTheRecords) {
  make(kRecords);
  std::vector<int> want = by_code(kRecords);
  Dbfuse("k", "k", "CODE", 0);
  std::vector<int> got;
  bool bytes_right = true;
  for (Ntxtop(); !Dbfeof(); Ntxskip(1)) {
    got.push_back(Dbfrecno());
    std::string note = "r" + std::to_string(Dbfrecno());
    note.resize(10, ' ');
    bytes_right &= std::string(Dbfrecord() + Fldoffset(2), 10) == note && std::string(Getfld("NOTE", 0)) == note;
  }
  EXPECT_EQ(got, want);
  EXPECT_TRUE(bytes_right);

  // Back and forth in the middle of a batch, then on to the end.
  Ntxtop();
  for (int i = 0; i < 1500; i++) Ntxskip(1);
  EXPECT_EQ(Dbfrecno(), want[1500]);
  for (int i = 0; i < 3; i++) Ntxskip(-1);
  EXPECT_EQ(Dbfrecno(), want[1497]);
  std::vector<int> rest;
  for (; !Dbfeof(); Ntxskip(1)) rest.push_back(Dbfrecno());
  EXPECT_EQ(rest, std::vector<int>(want.begin() + 1497, want.end()));

  // A seek, then forward; a jump by number, then forward.
  EXPECT_EQ(Ntxfind(code(want[20000]).c_str(), 1), 1);
  std::vector<int> after;
  for (int i = 0; i < 2000 && !Dbfeof(); i++, Ntxskip(1)) after.push_back(Dbfrecno());
  EXPECT_EQ(after, std::vector<int>(want.begin() + 20000, want.begin() + 22000));
  Dbfgoto(want[100]);
  Ntxskip(1);
  EXPECT_EQ(Dbfrecno(), want[101]);
  Dbf_close(nullptr);
}

// Changes through another area on the file show at once: a record ahead
// rewritten shows its new value, one deleted is passed over.
TEST_F(KeyOrder, ChangesThroughAnotherAreaShow) {
  make(kRecords);
  std::vector<int> want = by_code(kRecords);
  Dbfuse("k", "k", "CODE", 0);
  Dbfuse("./k", nullptr, nullptr, 0);  // the other area, on the same file
  Dbfselect("k");
  Ntxtop();
  for (int i = 0; i < 100; i++) Ntxskip(1);  // the second batch is held
  Dbfselect("./k");
  Dbfgoto(want[500]);
  Putfld("NOTE", 0, "changed");
  Dbfwrite();
  Dbfgoto(want[501]);
  Dbfdel();
  Dbfselect("k");
  std::vector<int> seen;
  std::string note500;
  for (; !Dbfeof(); Ntxskip(1)) {
    seen.push_back(Dbfrecno());
    if (Dbfrecno() == want[500]) note500 = Getfld("NOTE", 0);
  }
  std::vector<int> expect(want.begin() + 100, want.end());
  expect.erase(expect.begin() + 401);
  EXPECT_EQ(seen, expect);
  EXPECT_EQ(rtrim(note500), "changed");
  Dbf_close(nullptr);
  Dbf_close(nullptr);
}

// Another program's change of a record ahead, made before its batch is
// read, shows when the walk gets there; no record is lost or doubled.
TEST_F(KeyOrder, ChangesByAnotherProgramAheadShow) {
  make(kRecords);
  std::vector<int> want = by_code(kRecords);
  Dbfuse("k", "k", "CODE", 0);
  Ntxtop();
  for (int i = 0; i < 10; i++) Ntxskip(1);  // the first batch, of 64, is held
  note_in_file(want[5000], "outside");
  std::vector<int> seen(want.begin(), want.begin() + 10);
  std::string note;
  for (; !Dbfeof(); Ntxskip(1)) {
    seen.push_back(Dbfrecno());
    if (Dbfrecno() == want[5000]) note = Getfld("NOTE", 0);
  }
  EXPECT_EQ(seen, want);
  EXPECT_EQ(rtrim(note), "outside");
  Dbf_close(nullptr);
}

// Cut short by another program while a batch holds records past the new
// end: the walk goes on, reporting the records it can no longer read, and
// every record it shows is one the table held (as it did when each record
// was read on its own: a record not read leaves the values as they were,
// and the index is rebuilt from what is left).
TEST_F(KeyOrder, TableCutShortMeanwhile) {
  const int n = 3000, kept = 1500;
  make(n);
  std::vector<int> want = by_code(n);
  CapturedExit r = capture_exit([&] {
    headless_keys(std::vector<int>(2 * n, 13));
    Dbfuse("k", "k", "CODE", 0);
    Ntxtop();
    for (int i = 0; i < 100; i++) Ntxskip(1);
    std::filesystem::resize_file("k.dbf", 32 * 4 + 2 + static_cast<std::uintmax_t>(kept) * 21);
    int wrong = 0;
    for (; !Dbfeof(); Ntxskip(1)) {
      std::string note = "r" + std::to_string(Dbfrecno());
      note.resize(10, ' ');
      // A record still in the file, or held since it was read, is itself.
      if (std::string(Getfld("NOTE", 0)).substr(0, 1) != "r") wrong++;
      if (Dbfrecno() <= kept && std::string(Getfld("NOTE", 0)) != note) wrong++;
    }
    std::printf("%s\nwent on, wrong %d\n", headless_text().c_str(), wrong);
    Dbf_close(nullptr);
  });
  EXPECT_EQ(r.status, 200) << r.out;
  EXPECT_TRUE(said(r, "Dbfread - Ошибка чтения файла...")) << r.out;
  EXPECT_TRUE(said(r, "went on, wrong 0")) << r.out;
}

}  // namespace
