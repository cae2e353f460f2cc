// Storing fields, appending, rewriting, inserting and marking records
// deleted; the files must stay what other tools read.
#include "platform/clock.h"
#include "tabletest.h"

using namespace tabletest;

namespace {

struct UpdateTest : TableTest {
  void SetUp() override {
    DateTime dt{2027, 11, 9, 8, 41, 17};  // after the stamps of the fixtures
    clk_fix(&dt);
  }
  void TearDown() override {
    TableTest::TearDown();
    clk_fix(nullptr);
  }
};

constexpr std::size_t kHdr = 193, kRec = 55;  // clients.dbf

void put_client(const char* name, const char* city, const char* summa) {
  Dbfblank();
  Putfld("NAME", 0, name);
  Putfld("CITY", 0, city);
  Putfld("SUMMA", 0, summa);
  Putfld("BORN", 0, "19991231");
  Putfld("OK", 0, "T");
}

std::string client_line(const char* name, const char* city, const char* summa) {
  auto pad = [](std::string s, std::size_t n) { return s + std::string(n - s.size(), ' '); };
  return pad(name, 20) + "|" + pad(city, 15) + "|" + pad(summa, 10) + "|19991231|T";
}

// The header bytes a change may touch: the stamp and the record count.
std::string without_stamp(std::string b) {
  for (int i : {1, 2, 3, 4, 5, 6, 7, 12, 13, 14}) b[i] = 0;
  return b;
}

TEST_F(UpdateTest, PutfldCutsAndBlanks) {
  copy_fixture("clients.dbf");
  Dbfuse("clients", nullptr, nullptr, 0);
  EXPECT_EQ(Putfld("CITY", 0, "Владивосток-на-Амуре"), 0);
  EXPECT_STREQ(Getfld("CITY", 0), "Владивосток-на-");
  Putfld("", 2, "abc");
  EXPECT_STREQ(Getfld("CITY", 0), "abc");
  Putfld("city", 0, nullptr);
  EXPECT_STREQ(Getfld("CITY", 0), "");
  char* v = Getfld("NAME", 0);
  Putfld("NAME", 0, v + 2);  // a text out of the value itself
  EXPECT_EQ(rtrim(Getfld("NAME", 0)), "анов 0");
  Dbfblank();
  EXPECT_STREQ(Getfld("OK", 0), " ");
  EXPECT_STREQ(Getfld("NAME", 0), std::string(20, ' ').c_str());
  EXPECT_EQ(Dbfrecno(), 1);
  // The file has not changed.
  Dbf_close(nullptr);
  EXPECT_EQ(slurp("clients.dbf"), slurp(testutil::fixture("clients.dbf")));
}

TEST_F(UpdateTest, MissingFieldsEndTheRun) {
  copy_fixture("clients.dbf");
  EXPECT_EQ(Fldcount(), 0);
  Dbfuse("clients", nullptr, nullptr, 0);
  EXPECT_EQ(Fldcount(), 5);  // numbers up to it are safe
  struct Case {
    std::function<void()> call;
    int code;
    const char* message;
  } cases[] = {
      {[] { Getfld("", 6); }, 6, "Getfld - Нет поля с указанным номером.."},
      {[] { Getfld("", -1); }, 255, "Getfld - Нет поля с указанным номером.."},
      {[] { Getfld("NOPE", 0); }, 5, "Getfld - Нет поля с указанным именем : NOPE"},
      {[] { Putfld("", 6, "x"); }, 5, "Putfld - Нет поля с указанным номером..."},
      {[] { Putfld("", 0, "x"); }, 255, "Putfld - Нет поля с указанным номером..."},
      {[] { Putfld("NOPE", 0, "x"); }, 5, "Putfld - Нет поля с указанным именем NOPE"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.message);
    CapturedExit r = capture_exit(c.call);
    EXPECT_EQ(r.status, c.code);
    EXPECT_TRUE(said(r, c.message)) << r.out;
  }
}

TEST_F(UpdateTest, AppendToAnEmptyTable) {
  copy_fixture("EMPTY.DBF");
  std::string before = slurp("EMPTY.DBF");
  Dbfuse("EMPTY", nullptr, nullptr, 0);
  Dbfblank();
  Putfld("CODE", 0, "A1");
  Putfld("QTY", 0, "   42");
  Dbfappend();
  EXPECT_EQ(Dbfrecno(), 1);
  EXPECT_EQ(Dbfeof() + Dbfbof(), 0);
  EXPECT_EQ(Dbfreccount(), 1);
  EXPECT_EQ(Dbfcount(), 1);
  EXPECT_EQ(slurp("EMPTY.DBF").size(), before.size() + 11);
  Dbf_close(nullptr);
  std::string after = slurp("EMPTY.DBF");
  ASSERT_EQ(after.size(), before.size() + 11);
  EXPECT_EQ(after.substr(97), std::string(" A1      42\x1A"));
  EXPECT_EQ(byte_at(after, 1), 27);  // the stamp of the close
  EXPECT_EQ(byte_at(after, 2), 11);
  EXPECT_EQ(byte_at(after, 3), 9);
  EXPECT_EQ(byte_at(after, 4), 1);  // the record count
  EXPECT_EQ(byte_at(after, 12), 41);
  EXPECT_EQ(byte_at(after, 13), 17);
  EXPECT_EQ(byte_at(after, 14), 8);  // the hour
  EXPECT_EQ(without_stamp(after.substr(0, 97)), without_stamp(before.substr(0, 97)));
  EXPECT_EQ(lines(oracle("pydbf_dump.py", "EMPTY.DBF")), (std::vector<std::string>{"  A1   |42"}));
  const unsigned char stamp[7] = {27, 11, 9, 41, 17, 8, 0};
  EXPECT_EQ(std::memcmp(Dbfstamp, stamp, 7), 0);
}

// Appending to a table of another writer changes nothing but the header's
// count and stamp, the end byte and the new records.
TEST_F(UpdateTest, AppendKeepsOtherBytes) {
  copy_fixture("clients.dbf");
  std::string before = slurp("clients.dbf");
  Dbfuse("clients", nullptr, nullptr, 0);
  Dbfgoto(10);
  put_client("Новиков", "Омск", "12.50");
  Dbfappend();
  EXPECT_EQ(Dbfrecno(), 51);
  EXPECT_EQ(Dbfcount(), 51);
  put_client("Орлова", "Тула", "7");
  Dbfappend();
  // The new records read back through the window and from the file.
  Dbfgoto(51);
  EXPECT_EQ(current_line(), client_line("Новиков", "Омск", "12.50"));
  Dbfgoto(1);
  Dbfgoto(52);
  EXPECT_EQ(current_line(), client_line("Орлова", "Тула", "7"));
  Dbf_close(nullptr);
  std::string after = slurp("clients.dbf");
  ASSERT_EQ(after.size(), before.size() + 2 * kRec);
  EXPECT_EQ(without_stamp(after.substr(0, kHdr)), without_stamp(before.substr(0, kHdr)));
  EXPECT_EQ(after.substr(kHdr, 50 * kRec), before.substr(kHdr, 50 * kRec));
  EXPECT_EQ(after.back(), '\x1A');
  EXPECT_EQ(byte_at(after, 4), 52);
  std::vector<std::string> live = dbfread_records("clients.dbf");
  ASSERT_EQ(live.size(), 50u);
  EXPECT_EQ(live[48], client_line("Новиков", "Омск", "12.50"));
  EXPECT_EQ(dbfread_records("clients.dbf", 'D').size(), 2u);
}

// Appends collected in memory (Dbfbulk) make the same file as appends one
// at a time, also past the buffer's size and for a file without its end
// byte; the count runs on meanwhile.
TEST_F(UpdateTest, CollectedAppendsMakeTheSameFile) {
  for (const char* fixture : {"clients.dbf", "noeof.dbf"}) {
    SCOPED_TRACE(fixture);
    constexpr int kMore = 25000;  // about 1.4 MB of records
    copy_fixture(fixture, "one.dbf");
    copy_fixture(fixture, "bulk.dbf");
    for (const char* table : {"one", "bulk"}) {
      Dbfuse(table, nullptr, nullptr, 0);
      std::int32_t start = Dbfreccount();
      if (std::string(table) == "bulk") Dbfbulk(1);
      for (int i = 1; i <= kMore; i++) {
        put_client(("N" + std::to_string(i)).c_str(), "Омск", std::to_string(i % 977).c_str());
        Dbfappend();
        if (i % 5000 == 0) {
          ASSERT_EQ(Dbfreccount(), start + i);
        }
      }
      Dbf_close(nullptr);
    }
    EXPECT_EQ(slurp("bulk.dbf"), slurp("one.dbf"));
    EXPECT_EQ(dbfread_records("bulk.dbf").size(), dbfread_records(testutil::fixture(fixture)).size() + kMore);
  }
}

// A file without the end byte: the append goes after the last record.
TEST_F(UpdateTest, AppendWithoutEndByte) {
  copy_fixture("noeof.dbf");
  std::string before = slurp("noeof.dbf");
  Dbfuse("noeof", nullptr, nullptr, 0);
  put_client("Новиков", "Омск", "1");
  Dbfappend();
  EXPECT_EQ(Dbfrecno(), 51);
  Dbf_close(nullptr);
  std::string after = slurp("noeof.dbf");
  ASSERT_EQ(after.size(), before.size() + kRec + 1);
  EXPECT_EQ(after.substr(kHdr, 50 * kRec), before.substr(kHdr, 50 * kRec));
  EXPECT_EQ(after.back(), '\x1A');
  std::vector<std::string> live = dbfread_records("noeof.dbf");
  ASSERT_EQ(live.size(), 49u);
  EXPECT_EQ(rtrim(live[47].substr(0, 20)), "Жуков 49");
  EXPECT_EQ(live[48], client_line("Новиков", "Омск", "1"));
}

// The same for a header without records and without the end byte.
TEST_F(UpdateTest, AppendToABareHeader) {
  std::string bytes = slurp(testutil::fixture("EMPTY.DBF"));
  bytes.pop_back();
  spit("bare.dbf", bytes);
  Dbfuse("bare", nullptr, nullptr, 0);
  Putfld("CODE", 0, "Z");
  Dbfappend();
  Dbf_close(nullptr);
  EXPECT_EQ(slurp("bare.dbf").size(), bytes.size() + 11 + 1);
  EXPECT_EQ(dbfread_records("bare.dbf"), (std::vector<std::string>{"Z    |     "}));
}

TEST_F(UpdateTest, RewriteAndDelete) {
  copy_fixture("clients.dbf");
  std::string before = slurp("clients.dbf");
  Dbfuse("clients", nullptr, nullptr, 2);
  Dbfgoto(5);
  Putfld("CITY", 0, "Ялта");
  Dbfwrite();
  EXPECT_EQ(rtrim(Getfld("CITY", 0)), "Ялта");
  Dbfgoto(40);
  Dbfgoto(5);  // read back from the file
  EXPECT_EQ(rtrim(Getfld("CITY", 0)), "Ялта");
  EXPECT_EQ(Dbfcount(), 50);

  Dbfgoto(3);  // marked deleted: a rewrite makes it live, the tally stays
  EXPECT_EQ(Curarea->deleted, 1);
  Dbfwrite();
  EXPECT_EQ(Curarea->deleted, 0);
  EXPECT_EQ(Dbfcount(), 50);

  Dbfgoto(7);
  Dbfdel();  // already marked: the tally stays
  EXPECT_EQ(Dbfcount(), 50);
  Dbfgoto(8);
  Dbfdel();
  EXPECT_EQ(Dbfcount(), 49);
  EXPECT_EQ(Curarea->deleted, 1);
  EXPECT_EQ(Dbfvisible(), 0);
  Dbfgoto(9);
  Dbfgoto(8);  // the mark is in the window too
  EXPECT_EQ(Curarea->deleted, 1);
  Dbf_close(nullptr);

  std::string after = slurp("clients.dbf");
  ASSERT_EQ(after.size(), before.size());
  auto rec = [](const std::string& b, int n) { return b.substr(kHdr + (n - 1) * kRec, kRec); };
  for (int n = 1; n <= 50; n++) {
    if (n == 3 || n == 5 || n == 8) continue;
    EXPECT_EQ(rec(after, n), rec(before, n)) << n;
  }
  EXPECT_EQ(rec(after, 3), " " + rec(before, 3).substr(1));
  EXPECT_EQ(rec(after, 8), "*" + rec(before, 8).substr(1));
  EXPECT_EQ(rec(after, 5).substr(21, 15), std::string("Ялта") + std::string(11, ' '));
  EXPECT_EQ(dbfread_records("clients.dbf", 'D').size(), 2u);  // 7 and 8
}

TEST_F(UpdateTest, DeleteWithoutARecordChangesNothing) {
  copy_fixture("EMPTY.DBF");
  std::string before = slurp("EMPTY.DBF");
  Dbfuse("EMPTY", nullptr, nullptr, 0);
  Dbfdel();
  Dbfwrite();
  EXPECT_EQ(Dbfcount(), 0);
  EXPECT_EQ(Curarea->modified, 0);
  Dbf_close(nullptr);
  EXPECT_EQ(slurp("EMPTY.DBF"), before);
}

// Records R1 R2 R3 of a small table of our own.
struct InsertTest : UpdateTest {
  void SetUp() override {
    UpdateTest::SetUp();
    Dbf_creat("ins", "K,,C,3;V,,N,4");
    Dbfuse("ins", nullptr, nullptr, 0);
    for (const char* k : {"R1", "R2", "R3"}) add(k);
  }
  static void add(const char* k) {
    Dbfblank();
    Putfld("K", 0, k);
    Putfld("V", 0, "1");
    Dbfappend();
  }
  static std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (auto& l : walk()) out.push_back(rtrim(l.substr(0, 3)));
    return out;
  }
  static std::vector<std::string> oracle_keys() {
    std::vector<std::string> out;
    for (auto& l : dbfread_records("ins.dbf")) out.push_back(rtrim(l.substr(0, 3)));
    return out;
  }
  static void insert(const char* k, int n) {
    Dbfblank();
    Putfld("K", 0, k);
    Dbfinsert(n);
  }
};

TEST_F(InsertTest, InTheMiddleAndBeforeTheLast) {
  insert("N", 2);
  EXPECT_EQ(Dbfrecno(), 2);
  EXPECT_EQ(rtrim(Getfld("K", 0)), "N");
  EXPECT_EQ(Dbfcount(), 4);
  EXPECT_EQ(keys(), (std::vector<std::string>{"R1", "N", "R2", "R3"}));
  insert("M", Dbfreccount());
  EXPECT_EQ(keys(), (std::vector<std::string>{"R1", "N", "R2", "M", "R3"}));
  Dbf_close(nullptr);
  EXPECT_EQ(oracle_keys(), (std::vector<std::string>{"R1", "N", "R2", "M", "R3"}));
  EXPECT_EQ(slurp("ins.dbf").size(), 32u * 3 + 2 + 5 * 8 + 1);
}

TEST_F(InsertTest, OutsideTheRecords) {
  insert("A", 0);  // below 1: at 1
  EXPECT_EQ(Dbfrecno(), 1);
  insert("Z", 99);  // past the last: appended
  EXPECT_EQ(Dbfrecno(), 5);
  EXPECT_EQ(keys(), (std::vector<std::string>{"A", "R1", "R2", "R3", "Z"}));
  Dbf_close(nullptr);
  EXPECT_EQ(oracle_keys(), (std::vector<std::string>{"A", "R1", "R2", "R3", "Z"}));
}

TEST_F(InsertTest, IntoAnEmptyTable) {
  Dbf_close(nullptr);
  Dbf_creat("ins", "K,,C,3;V,,N,4");
  Dbfuse("ins", nullptr, nullptr, 0);
  insert("E", 1);
  EXPECT_EQ(Dbfrecno(), 1);
  EXPECT_EQ(keys(), (std::vector<std::string>{"E"}));
}

// Deleted records move along; many records move in several blocks, and a
// big table shows the wait box meanwhile.
TEST_F(InsertTest, ManyRecordsKeepTheirOrder) {
  Dbfgoto(2);
  Dbfdel();
  for (int i = 4; i <= 3000; i++) add(("R" + std::to_string(i % 1000)).c_str());
  std::vector<std::string> expect = keys();
  std::string screen = headless_text();
  insert("X", 3);
  EXPECT_EQ(headless_text(), screen);
  expect.insert(expect.begin() + 1, "X");  // R2 is hidden; X is the new record 3
  EXPECT_EQ(keys(), expect);
  Dbfgoto(2);
  EXPECT_EQ(Curarea->deleted, 1);
  Dbf_close(nullptr);
  EXPECT_EQ(oracle_keys(), expect);
}

TEST_F(InsertTest, FixtureWithDeletedRecords) {
  Dbf_close(nullptr);
  copy_fixture("clients.dbf");
  std::vector<std::string> expect = dbfread_records("clients.dbf");
  Dbfuse("clients", nullptr, nullptr, 0);
  Dbfgoto(4);
  put_client("Вставкин", "Пермь", "3.5");
  Dbfinsert(Dbfrecno());
  EXPECT_EQ(Dbfrecno(), 4);
  Dbf_close(nullptr);
  expect.insert(expect.begin() + 2, client_line("Вставкин", "Пермь", "3.5"));
  EXPECT_EQ(dbfread_records("clients.dbf"), expect);
  EXPECT_EQ(dbfread_records("clients.dbf", 'D').size(), 2u);
}

// What python-dbf appends to our table we read, and the other way round.
TEST_F(UpdateTest, ExchangeWithAnotherWriter) {
  Dbf_creat("ex", "NAME,,C,12;SUMMA,,N,9,2;BORN,,D");
  Dbfuse("ex", nullptr, nullptr, 0);
  Putfld("NAME", 0, "Иванов");
  Putfld("SUMMA", 0, "  1234.50");
  Putfld("BORN", 0, "20010203");
  Dbfappend();
  Dbf_close(nullptr);
  int st = -1;
  testutil::run(std::string("printf 'Петров|77.25|19990101\\n*Сидоров|1|20000101\\n' | ") + testutil::python() +
                    " " + testutil::tool("pydbf_append.py") + " ex.dbf",
                &st);
  ASSERT_EQ(st, 0);
  Dbfuse("ex", nullptr, nullptr, 0);
  EXPECT_EQ(Dbfreccount(), 3);
  std::vector<std::string> seen = walk();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(rtrim(seen[0].substr(0, 12)), "Иванов");
  EXPECT_EQ(seen[1], std::string("Петров      |    77.25|19990101"));
  Dbfgoto(3);
  EXPECT_EQ(Curarea->deleted, 1);
  EXPECT_EQ(lines(oracle("pydbf_dump.py", "ex.dbf")),
            (std::vector<std::string>{"  Иванов      |1234.5|2001-02-03", "  Петров      |77.25|1999-01-01",
                                      "* Сидоров     |1.0|2000-01-01"}));
}

}  // namespace
