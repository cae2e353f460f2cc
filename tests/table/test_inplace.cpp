// The record's bytes in place (Dbfrecord, Fldoffset) and records appended
// as bytes (Dbfappendrec, Dbfnewrec), against the file and the oracles.
#include "tabletest.h"

using namespace tabletest;

namespace {

struct InPlace : TableTest {
  // NAME C(6), QTY N(5,1), BORN D: three records, the second deleted.
  static void make() {
    Dbf_creat("t", "NAME,,C,6;QTY,,N,5,1;BORN,,D");
    Dbfuse("t", nullptr, nullptr, 0);
    const char* rows[][3] = {{"Анна", "1.5", "19990101"}, {"Борис", "-2", "20000229"}, {"Вера", "", ""}};
    for (auto& r : rows) {
      Dbfblank();
      for (int f = 0; f < 3; f++) Putfld("", f + 1, r[f]);
      Dbfappend();
    }
    Dbfgoto(2);
    Dbfdel();
    Dbf_close(nullptr);
  }
  // Record n (from 1) as it lies in the file.
  static std::string in_file(int n) {
    std::string bytes = slurp("t.dbf");
    int hdr = byte_at(bytes, 8) | byte_at(bytes, 9) << 8, len = byte_at(bytes, 10) | byte_at(bytes, 11) << 8;
    return bytes.substr(static_cast<std::size_t>(hdr + (n - 1) * len), static_cast<std::size_t>(len));
  }
  static std::string record() { return std::string(Dbfrecord(), static_cast<std::size_t>(Dbfreclen())); }
};

// After every move the bytes are the record's in the file, the deletion
// flag first and each field where Fldoffset says; the values agree.
TEST_F(InPlace, BytesAreTheRecordAsItLies) {
  make();
  Dbfuse("t", nullptr, nullptr, 0);
  EXPECT_EQ(Dbfreclen(), 1 + 6 + 5 + 8);
  EXPECT_EQ(Fldoffset(1), 1);
  EXPECT_EQ(Fldoffset(2), 7);
  EXPECT_EQ(Fldoffset(3), 12);
  EXPECT_EQ(Fldoffset(0), 0);
  EXPECT_EQ(Fldoffset(4), 0);
  for (int n : {1, 2, 3, 1}) {
    Dbfgoto(n);
    SCOPED_TRACE(n);
    EXPECT_EQ(record(), in_file(n));
    for (int f = 1; f <= 3; f++) {
      const char* v = Getfld("", f);
      EXPECT_EQ(std::string(Dbfrecord() + Fldoffset(f), fldlen), std::string(v, fldlen));
    }
  }
  // Stepping: the walk passes the deleted one; the bytes follow.
  Ntxtop();
  EXPECT_EQ(record(), in_file(1));
  Ntxskip(1);
  EXPECT_EQ(Dbfrecno(), 3);
  EXPECT_EQ(record(), in_file(3));
  Dbf_close(nullptr);
}

// Values stored since the load, a blank record, an empty table: the bytes
// are the image of the values; with no table open there are none.
TEST_F(InPlace, OtherwiseTheImageOfTheValues) {
  make();
  Dbfuse("t", nullptr, nullptr, 0);
  Dbfgoto(1);
  Putfld("NAME", 0, "Яна");
  std::string img = record();
  EXPECT_EQ(img.substr(0, 7), std::string(" Яна") + '\0' + "  ");  // the value as stored, NUL and all
  EXPECT_EQ(img.substr(7), in_file(1).substr(7));
  Dbfblank();
  EXPECT_EQ(record(), std::string(20, ' '));
  Dbfgoto(2);
  EXPECT_EQ(record()[0], '*');
  Dbf_close(nullptr);
  EXPECT_EQ(Dbfrecord(), nullptr);

  Dbf_creat("e", "A,,C,3");
  Dbfuse("e", nullptr, nullptr, 0);
  ASSERT_TRUE(Dbfeof());
  EXPECT_EQ(std::string(Dbfrecord(), 4), "    ");
  Dbf_close(nullptr);
}

// A record marked deleted through the area shows its mark in the bytes.
TEST_F(InPlace, DeletionShows) {
  make();
  Dbfuse("t", nullptr, nullptr, 0);
  Dbfgoto(3);
  Dbfdel();
  EXPECT_EQ(record()[0], '*');
  EXPECT_EQ(Dbfrecord()[0], in_file(3)[0]);
  Dbf_close(nullptr);
}

// Records appended as bytes, one at a time and in bulk, made elsewhere or
// in place: the file holds them (the deletion flag a blank), the values
// are the last one, and the oracle reads them back.
TEST_F(InPlace, AppendedAsBytes) {
  for (bool bulk : {false, true}) {
    SCOPED_TRACE(bulk);
    Dbf_creat("a", "NAME,,C,6;QTY,,N,5,1");
    Dbfuse("a", nullptr, nullptr, 0);
    if (bulk) Dbfbulk(1);
    std::string rec = "*Анна    1.5";
    Dbfappendrec(rec.c_str());
    if (!bulk) {
      EXPECT_STREQ(Getfld("NAME", 0), "Анна  ");
    }
    char* place = Dbfnewrec();
    ASSERT_NE(place, nullptr);
    std::memcpy(place, " Борис  -2.0", 12);
    Dbfappendrec(place);
    EXPECT_EQ(Dbfreccount(), 2);
    EXPECT_EQ(Dbfcount(), 2);
    Dbf_close(nullptr);
    EXPECT_EQ(dbfread_records("a.dbf"), (std::vector<std::string>{"Анна  |  1.5", "Борис | -2.0"}));
    Dbfuse("a", nullptr, nullptr, 0);
    Dbfgoto(1);
    EXPECT_EQ(record(), " Анна    1.5");
    Dbf_close(nullptr);
    std::filesystem::remove("a.dbf");
  }
}

// An index kept by the area takes the keys of records appended as bytes.
TEST_F(InPlace, AppendedBytesAreIndexed) {
  make();
  Dbfuse("t", "t", "NAME", 0);
  Dbfappendrec(" Алла    3.019800101");
  EXPECT_EQ(walk_numbers(), (std::vector<int>{4, 1, 3}));
  Dbf_close(nullptr);
}

}  // namespace
