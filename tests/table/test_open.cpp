// Opening tables: fixtures of other writers, the header forms, damaged
// headers, file names, read-only files.
#include "tabletest.h"

using namespace tabletest;

namespace {

struct OpenTest : TableTest {};

TEST_F(OpenTest, FixtureFieldsAndFirstRecord) {
  copy_fixture("clients.dbf");
  EXPECT_STREQ(Dbfuse("clients", nullptr, nullptr, 0), "clients");
  ASSERT_NE(Curarea, nullptr);
  EXPECT_EQ(Curarea->nfields, 5);
  EXPECT_EQ(Dbfreccount(), 50);
  EXPECT_EQ(Dbfcount(), 50);  // records marked deleted are counted too
  EXPECT_EQ(Dbfrecno(), 1);
  EXPECT_EQ(Dbfeof(), 0);
  EXPECT_EQ(Dbfbof(), 0);
  EXPECT_EQ(rtrim(Getfld("name", 0)), "Иванов 0");
  EXPECT_EQ(fldtype, 'C');
  EXPECT_EQ(fldlen, 20);
  EXPECT_STREQ(Getfld("SUMMA", 0), "  32044.87");
  EXPECT_EQ(fldtype, 'N');
  EXPECT_EQ(fldlen, 10);
  EXPECT_EQ(flddec, 2);
  EXPECT_EQ(Fldnum("born"), 4);
  EXPECT_EQ(fldtype, 'D');
  EXPECT_EQ(Fldnum("nosuch"), 0);
  // By number; 0 is the first field as well.
  EXPECT_EQ(std::string(Getfld("", 0)), std::string(Getfld("", 1)));
  EXPECT_STREQ(Getfld(nullptr, 5), "T");
  // Offsets are the running sum of the lengths.
  EXPECT_EQ(Curarea->fields[0].offset, 1);
  EXPECT_EQ(Curarea->fields[4].offset, 54);
  // The stamp copy follows the header just read.
  const unsigned char stamp[7] = {126, 12, 22, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(Dbfstamp, stamp, 7), 0);
}

TEST_F(OpenTest, WalkMatchesTheOracle) {
  copy_fixture("clients.dbf");
  std::vector<std::string> expect = dbfread_records("clients.dbf");
  ASSERT_EQ(expect.size(), 48u);
  Dbfuse("clients", nullptr, nullptr, 0);
  EXPECT_EQ(walk(), expect);
  std::vector<int> numbers = walk_numbers();
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 3), 0);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 7), 0);
}

// The read-ahead window must give the same records whatever its size and
// whichever way it is walked.
TEST_F(OpenTest, ReadAheadSizesAndBackwardWalk) {
  copy_fixture("clients.dbf");
  std::vector<std::string> expect = dbfread_records("clients.dbf");
  std::vector<std::string> backward(expect.rbegin(), expect.rend());
  for (int cap : {0, 1, 2, 3, 7, 50, 1000}) {
    SCOPED_TRACE(cap);
    Dbfuse("clients", nullptr, nullptr, cap);
    EXPECT_EQ(walk(), expect);
    std::vector<std::string> back;
    for (Ntxbottom(); !Dbfbof(); Ntxskip(-1)) back.push_back(current_line());
    EXPECT_EQ(back, backward);
    // Jumps back and forth across window boundaries.
    for (int n : {50, 1, 25, 24, 26, 49, 2}) {
      Dbfgoto(n);
      EXPECT_EQ(Dbfrecno(), n);
      EXPECT_EQ(Curarea->deleted, n == 3 || n == 7 ? 1 : 0);
    }
    Dbfgoto(26);
    std::string at26 = current_line();
    Dbfgoto(1);
    Dbfgoto(26);
    EXPECT_EQ(current_line(), at26);
    Dbf_close(nullptr);
  }
}

// The default window holds the whole table, within its least and most
// sizes (records of 100 bytes: 656 and 2622 of them); the walk through it
// meets every record, the last one ending the file's last read.
TEST_F(OpenTest, DefaultWindowFollowsTheTableSize) {
  Dbf_creat("w", "T,,C,99");
  Dbfuse("w", nullptr, nullptr, 0);
  Dbfappend();
  Dbf_close(nullptr);
  const std::string b = slurp("w.dbf");
  const std::size_t hdr = byte_at(b, 8) | byte_at(b, 9) << 8;
  struct {
    int records, cap;
  } cases[] = {{1, 656}, {1000, 1000}, {5000, 2622}};
  for (auto c : cases) {
    SCOPED_TRACE(c.records);
    std::string file = b.substr(0, hdr);
    for (int i = 1; i <= c.records; i++) {
      std::string rec = " " + std::to_string(i);
      file += rec + std::string(100 - rec.size(), ' ');
    }
    spit("w.dbf", file + '\x1A');
    Dbfuse("w", nullptr, nullptr, 0);
    EXPECT_EQ(Curarea->racap, c.cap);
    int n = 0;
    for (; !Dbfeof(); Ntxskip(1)) EXPECT_EQ(rtrim(Getfld("T", 0)), std::to_string(++n));
    EXPECT_EQ(n, c.records);
    Dbf_close(nullptr);
  }
}

// Field lengths on both sides of the 16-byte moves that load a record:
// every value is whole, ends at its length, and spoils no neighbour,
// whichever way and through whatever window the records are read.
TEST_F(OpenTest, FieldLengthsAroundTheLoadingMoves) {
  const std::vector<int> lengths = {1, 15, 16, 17, 31, 32, 33, 2, 300};
  std::string desc;
  for (std::size_t i = 0; i < lengths.size(); i++)
    desc += "F" + std::to_string(i) + ",,C," + std::to_string(lengths[i]) + ";";
  auto value = [&](int rec, std::size_t field) {
    std::string v(lengths[field], char('a' + (rec + field) % 26));
    v.back() = char('0' + rec % 10);
    return v;
  };
  Dbf_creat("lens", desc.c_str());
  Dbfuse("lens", nullptr, nullptr, 0);
  for (int r = 1; r <= 9; r++) {
    for (std::size_t f = 0; f < lengths.size(); f++) Putfld("", f + 1, value(r, f).c_str());
    Dbfappend();
  }
  Dbf_close(nullptr);
  auto check = [&](int rec) {
    EXPECT_EQ(Dbfrecno(), rec);
    for (std::size_t f = 0; f < lengths.size(); f++) EXPECT_EQ(Getfld("", f + 1), value(rec, f)) << rec << " " << f;
  };
  for (int cap : {0, 1, 2, 4}) {
    SCOPED_TRACE(cap);
    Dbfuse("lens", nullptr, nullptr, cap);
    for (int r = 1; !Dbfeof(); r++, Ntxskip(1)) check(r);
    for (int r = 9; !Dbfbof(); r--, Ntxskip(-1)) check(r);
    // A short text in every value, then the next record whole again.
    Dbfgoto(4);
    for (std::size_t f = 0; f < lengths.size(); f++) Putfld("", f + 1, "x");
    EXPECT_STREQ(Getfld("", 3), "x");
    Ntxskip(1);
    check(5);
    Dbf_close(nullptr);
  }
  std::vector<std::string> recs = dbfread_records("lens.dbf");
  ASSERT_EQ(recs.size(), 9u);
  EXPECT_EQ(recs[6].substr(0, 1 + 1 + 15), value(7, 0) + "|" + value(7, 1));
}

TEST_F(OpenTest, GotoFlags) {
  copy_fixture("clients.dbf");
  Dbfuse("clients", nullptr, nullptr, 0);
  Dbfgoto(0);
  EXPECT_EQ(Dbfrecno(), 1);
  EXPECT_EQ(Dbfbof(), 1);
  EXPECT_EQ(Dbfeof(), 0);
  Dbfgoto(99);
  EXPECT_EQ(Dbfrecno(), 50);
  EXPECT_EQ(Dbfeof(), 1);
  EXPECT_EQ(Dbfbof(), 0);
  Dbfgoto(3);
  EXPECT_EQ(Dbfrecno(), 3);
  EXPECT_EQ(Dbfeof() + Dbfbof(), 0);
  // A record marked deleted loads like any other.
  EXPECT_EQ(Curarea->deleted, 1);
  EXPECT_EQ(rtrim(Getfld("NAME", 0)), "Сидоров 2");
  Dbfsetrec(-5);
  EXPECT_EQ(Dbfrecno(), 1);
  EXPECT_EQ(Dbfbof(), 1);
}

TEST_F(OpenTest, EmptyTable) {
  copy_fixture("EMPTY.DBF");
  Dbfuse("empty", nullptr, nullptr, 0);  // found without regard to case
  EXPECT_EQ(Dbfeof(), 1);
  EXPECT_EQ(Dbfbof(), 1);
  EXPECT_EQ(Dbfrecno(), 0);
  EXPECT_EQ(Dbfreccount(), 0);
  EXPECT_EQ(Dbfcount(), 0);
  EXPECT_STREQ(Getfld("CODE", 0), "     ");
  EXPECT_STREQ(Getfld("QTY", 0), "     ");
  for (int n : {-1, 0, 1, 5}) {
    Dbfgoto(n);
    EXPECT_EQ(Dbfrecno(), 0);
    EXPECT_EQ(Dbfeof(), 1);
    EXPECT_EQ(Dbfbof(), 1);
  }
  EXPECT_EQ(Ntxbottom(), 0);
  Ntxskip(1);
  EXPECT_EQ(Dbfrecno(), 0);
}

// A header without records and without the end-of-file byte.
TEST_F(OpenTest, HeaderOnlyWithoutEndByte) {
  std::string bytes = slurp(testutil::fixture("EMPTY.DBF"));
  ASSERT_EQ(bytes.back(), '\x1A');
  bytes.pop_back();
  spit("bare.dbf", bytes);
  Dbfuse("bare", nullptr, nullptr, 0);
  EXPECT_EQ(Dbfreccount(), 0);
  EXPECT_EQ(Dbfeof(), 1);
  EXPECT_STREQ(Getfld("CODE", 0), "     ");
}

TEST_F(OpenTest, FileWithoutEndByteCountsEveryRecord) {
  copy_fixture("noeof.dbf");
  Dbfuse("noeof", nullptr, nullptr, 0);
  EXPECT_EQ(Dbfreccount(), 50);
  Ntxbottom();
  EXPECT_EQ(Dbfrecno(), 50);
  EXPECT_EQ(rtrim(Getfld("NAME", 0)), "Жуков 49");
  EXPECT_STREQ(Getfld("OK", 0), "F");
}

TEST_F(OpenTest, WideCharacterField) {
  copy_fixture("wide.dbf");
  std::vector<std::string> expect = dbfread_records("wide.dbf");
  Dbfuse("wide", nullptr, nullptr, 0);
  EXPECT_EQ(Curarea->header.reclen, 317);
  EXPECT_EQ(std::strlen(Getfld("NOTE", 0)), 300u);
  EXPECT_EQ(fldlen, 300);
  EXPECT_EQ(flddec, 0);
  Getfld("QTY", 0);
  EXPECT_EQ(fldlen, 8);
  EXPECT_EQ(flddec, 2);
  EXPECT_EQ(walk(), expect);
  EXPECT_EQ(walk_numbers(), (std::vector<int>{1, 2, 3, 5}));
}

// Header lengths of 32n + 33 and 32n + 34 both give n fields.
TEST_F(OpenTest, HeaderLengthForms) {
  Dbf_creat("t34", "A,,C,3;B,,N,4,1;");
  std::string b = slurp("t34.dbf");
  ASSERT_EQ(b[8], char(32 * 2 + 34));
  // The same table without the 0x00 after the terminator.
  std::string c = b;
  c.erase(32 * 3 + 1, 1);
  c[8] = char(32 * 2 + 33);
  spit("t33.dbf", c);
  for (const char* name : {"t34", "t33"}) {
    Dbfuse(name, nullptr, nullptr, 0);
    EXPECT_EQ(Curarea->nfields, 2);
    Putfld("A", 0, "xyz");
    Putfld("B", 0, "12.5");
    Dbfappend();
    Dbf_close(nullptr);
    std::vector<std::string> recs = dbfread_records(std::string(name) + ".dbf");
    ASSERT_EQ(recs.size(), 1u) << name;
    EXPECT_EQ(recs[0], "xyz|12.5");
  }
}

// Some writers pad the header after the terminator with a reserved block
// of zeros: the fields end at the terminator, the records start where the
// header length says.
// Whatever the padding, also when it makes the header length a multiple
// of 32.
TEST_F(OpenTest, HeaderPaddedAfterTheTerminator) {
  std::string b = slurp(testutil::fixture("clients.dbf"));
  const int hdr = static_cast<unsigned char>(b[8]) | static_cast<unsigned char>(b[9]) << 8;
  copy_fixture("clients.dbf");
  std::vector<std::string> expect = dbfread_records("clients.dbf");
  for (int extra : {263, 1, 31, 32 - hdr % 32, 32 - hdr % 32 + 64}) {
    SCOPED_TRACE(extra);
    std::string padded = b.substr(0, hdr) + std::string(extra, '\0') + b.substr(hdr);
    const int len = hdr + extra;
    padded[8] = char(len & 0xFF);
    padded[9] = char(len >> 8);
    spit("padded.dbf", padded);
    Dbfuse("padded", nullptr, nullptr, 0);
    EXPECT_EQ(Curarea->nfields, 5);
    EXPECT_EQ(Dbfreccount(), 50);
    EXPECT_EQ(walk(), expect);
    Dbf_close(nullptr);
    EXPECT_EQ(dbfread_records("padded.dbf"), expect);
  }
}

// Damaged headers end the run with the header message and a nonzero code;
// none of them may read outside what the file holds.
TEST_F(OpenTest, DamagedHeaders) {
  std::string good = slurp(testutil::fixture("clients.dbf"));
  auto with = [&](std::size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"record length 0", with(10, std::string("\0\0", 2))},
      {"fields longer than the record", with(10, std::string("\x20\0", 2))},
      {"header length of no field", with(8, std::string("\x21\0", 2))},
      {"header length without room for the terminator", with(8, std::string("\xC0\0", 2))},
      {"terminator before the last descriptor", with(32 + 4 * 32, "\x0D")},
      // 32 bytes short of five descriptors: four fields, the fifth where
      // the terminator should be.
      {"header length one descriptor short", with(8, std::string("\xA1\0", 2))},
      {"no terminator after the last descriptor", with(32 + 5 * 32, "\x0C")},
      {"caption bytes without a NUL", with(32 + 18, "ABCDEFGHIJKLMN")},
      {"descriptors past the end of the file", good.substr(0, 100)},
      {"header cut short", good.substr(0, 20)},
      {"empty file", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    spit("bad.dbf", c.bytes);
    CapturedExit r = capture_exit([] { Dbfuse("bad", nullptr, nullptr, 0); });
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.status, 200);
    EXPECT_TRUE(said(r, "Dbfuse - Ошибка в заголовке...")) << r.out;
  }
}

TEST_F(OpenTest, MissingFile) {
  CapturedExit r = capture_exit([] { Dbfuse("nosuch", nullptr, nullptr, 0); });
  EXPECT_EQ(r.status, ENOENT);
  EXPECT_TRUE(said(r, "Dbfuse - Ошибка открытия файла nosuch.dbf")) << r.out;
}

// The name is cut at the first "." of its last component only.
TEST_F(OpenTest, NamesWithDirectoriesAndDots) {
  std::filesystem::create_directories("data/sub.dir");
  copy_fixture("clients.dbf", "data/clients.dbf");
  copy_fixture("clients.dbf", "data/sub.dir/x.dbf");
  copy_fixture("wide.dbf", "DATA.dbf");
  std::filesystem::current_path("data/sub.dir");
  EXPECT_STREQ(Dbfuse("../clients.dbf", nullptr, nullptr, 0), "../clients");
  EXPECT_EQ(Dbfreccount(), 50);
  EXPECT_STREQ(Dbfuse("./x.dbf", nullptr, nullptr, 0), "./x");
  EXPECT_EQ(Dbfreccount(), 50);
  EXPECT_STREQ(Dbfuse("..\\..\\DATA.2024.DBF", nullptr, nullptr, 0), "..\\..\\DATA");
  EXPECT_EQ(Dbfreccount(), 5);
  EXPECT_EQ(Dbf_close("../clients.dbf"), 0);
  EXPECT_STREQ(Dbfname(), "./x");  // the first slot's successor moved up
  std::filesystem::current_path(dir.path);
}

TEST_F(OpenTest, UpperCaseFileName) {
  copy_fixture("CLIENTS2.DBF");
  Dbfuse("clients2", nullptr, nullptr, 0);
  EXPECT_EQ(Dbfreccount(), 50);
  EXPECT_EQ(walk(), dbfread_records("CLIENTS2.DBF"));
  // Changes go to that file; no lower-case sibling appears.
  Putfld("NAME", 0, "Новый");
  Dbfappend();
  Dbf_close(nullptr);
  EXPECT_FALSE(std::filesystem::exists("clients2.dbf"));
  EXPECT_EQ(dbfread_records("CLIENTS2.DBF").size(), 49u);
}

// A file that may only be read opens for reading; a write then fails with
// the open error.
TEST_F(OpenTest, ReadOnlyFile) {
  copy_fixture("clients.dbf");
  chmod("clients.dbf", 0444);
  chmod(".", 0777);
  std::string before = slurp("clients.dbf");
  CapturedExit r = capture_exit([] {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(99);
    Dbfuse("clients", nullptr, nullptr, 0);
    if (!Curarea->readonly || Dbfreccount() != 50) _exit(98);
    Ntxbottom();
    std::printf("last=%d\n", Dbfrecno());
    Putfld("NAME", 0, "X");
    Dbfwrite();
  });
  EXPECT_EQ(r.status, EACCES);
  EXPECT_TRUE(said(r, "last=50")) << r.out;
  EXPECT_TRUE(said(r, "Dbfuse - Ошибка открытия файла clients.dbf")) << r.out;
  EXPECT_EQ(slurp("clients.dbf"), before);
}

}  // namespace
