// Creating tables from field-description strings, and listing structures.
#include "platform/clock.h"
#include "tabletest.h"

using namespace tabletest;

namespace {

struct CreateTest : TableTest {
  void SetUp() override {
    // A fixed clock makes the date and time bytes of the header known, so they can be compared
    // with constants.
    DateTime dt{2024, 3, 5, 14, 27, 33};
    clk_fix(&dt);
  }
  void TearDown() override {
    // The base closes the tables still open, so this happens while the clock is still fixed.
    TableTest::TearDown();
    clk_fix(nullptr);
  }
};

// The cast matters because char may be signed, and a byte from 0x80 up would otherwise spread its
// sign over the value. u16at builds on it, low byte first.
unsigned u8at(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
unsigned u16at(const std::string& s, std::size_t i) { return u8at(s, i) | (u8at(s, i + 1) << 8); }

TEST_F(CreateTest, LayoutOfTheFieldListTable) {
  EXPECT_EQ(Dbf_creat("flatout", "FNAME,,C,10;FTYP,,C,1;FLEN,,N,5;FPTR,,N,3;"), 0);
  std::string b = slurp("flatout.dbf");
  // 32 bytes of header and 4 descriptors of 32 make 160, two bytes end the header at 162, and an
  // end mark makes 163. A record is 1 + 10 + 1 + 5 + 3 = 20, the first byte being the deletion
  // mark.
  ASSERT_EQ(b.size(), 163u);
  EXPECT_EQ(u8at(b, 0), 3u);
  EXPECT_EQ(u8at(b, 1), 24u);
  EXPECT_EQ(u8at(b, 2), 3u);
  EXPECT_EQ(u8at(b, 3), 5u);
  EXPECT_EQ(u16at(b, 4) | (u16at(b, 6) << 16), 0u);
  EXPECT_EQ(u16at(b, 8), 162u);
  EXPECT_EQ(u16at(b, 10), 20u);
  // The time 14:27:33 is stored as minute, second, hour.
  EXPECT_EQ(u8at(b, 12), 27u);
  EXPECT_EQ(u8at(b, 13), 33u);
  EXPECT_EQ(u8at(b, 14), 14u);  // the hour
  // Zeros but for byte 29, the code page mark of code page 866.
  EXPECT_EQ(b.substr(15, 17), std::string(14, '\0') + '\x26' + std::string(2, '\0'));
  const unsigned offsets[] = {1, 11, 12, 17}, lengths[] = {10, 1, 5, 3};
  const char* names[] = {"FNAME", "FTYP", "FLEN", "FPTR"};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    std::string d = b.substr(32 + 32 * i, 32);
    EXPECT_EQ(std::string(d.c_str()), names[i]);
    EXPECT_EQ(d.substr(0, 11), std::string(names[i]) + std::string(11 - std::strlen(names[i]), '\0'));
    EXPECT_EQ(d[11], i < 2 ? 'C' : 'N');
    EXPECT_EQ(u16at(d, 12), offsets[i]);
    EXPECT_EQ(u16at(d, 14), lengths[i]);
    EXPECT_EQ(u8at(d, 16), lengths[i]);
    EXPECT_EQ(u8at(d, 17), 0u);
    // An empty caption in the description gives 13 blanks and a NUL; a field given by its name
    // alone gets 14 NULs.
    EXPECT_EQ(d.substr(18, 14), std::string(13, ' ') + '\0');
  }
  EXPECT_EQ(b.substr(160), std::string("\x0D\x00\x1A", 3));
  // Other tools read it as an empty table of those fields.
  EXPECT_EQ(lines(oracle("dbfread_dump.py", "flatout.dbf")),
            (std::vector<std::string>{"FIELDS FNAME:C:10:0 FTYP:C:1:0 FLEN:N:5:0 FPTR:N:3:0"}));
  // Both read the code page from the mark, without being told.
  EXPECT_EQ(testutil::run(std::string(testutil::python()) +
                          " -c 'import dbf, dbfread; print(dbf.Table(\"flatout.dbf\").codepage.name, "
                          "dbfread.DBF(\"flatout.dbf\").encoding)'"),
            "cp866 cp866\n");
}

TEST_F(CreateTest, FieldEncodings) {
  Dbf_creat("enc.x.y", "NOTE,,C,300;SUMMA,Сумма и ещё больше,N,12,2;BORN,Дата,D,3;X;OK,,G,1");
  // The name is cut at its first dot before the extension is added, so "enc.x.y" makes enc.dbf.
  EXPECT_FALSE(std::filesystem::exists("enc.x.y"));
  std::string b = slurp("enc.dbf");
  auto desc = [&](int i) { return b.substr(32 + 32 * i, 32); };
  // A character field may be longer than one byte can say: 300 is 0x012C, so 0x2C goes to the
  // length byte and 0x01 to the byte that holds the decimals of a numeric field.
  EXPECT_EQ(u8at(desc(0), 16), 0x2Cu);
  EXPECT_EQ(u8at(desc(0), 17), 0x01u);
  EXPECT_EQ(u16at(desc(0), 14), 300u);
  EXPECT_EQ(u8at(desc(1), 16), 12u);
  EXPECT_EQ(u8at(desc(1), 17), 2u);
  EXPECT_EQ(desc(1).substr(18, 14), std::string("Сумма и ещё б") + '\0');
  EXPECT_EQ(u8at(desc(2), 16), 8u);  // a date is always 8 long
  EXPECT_EQ(desc(2).substr(18, 14), std::string("Дата         ") + '\0');
  EXPECT_EQ(desc(3)[11], 'C');  // the name alone: C(10), no caption
  EXPECT_EQ(u8at(desc(3), 16), 10u);
  EXPECT_EQ(desc(3).substr(18, 14), std::string(14, '\0'));
  EXPECT_EQ(desc(4)[11], 'G');
  EXPECT_EQ(u16at(b, 10), 1u + 300 + 12 + 8 + 10 + 1);
  EXPECT_EQ(lines(oracle("dbfread_dump.py", "enc.dbf"))[0],
            "FIELDS NOTE:C:300:0 SUMMA:N:12:2 BORN:D:8:0 X:C:10:0 OK:G:1:0");
}

TEST_F(CreateTest, BadDescriptions) {
  // The rows step over the limits: a numeric length up to 255, decimals below the length, a record
  // up to 65535 bytes with its deletion mark. 40000 + 30000 + 1 is 70001, so two fields that would
  // fit alone are refused together.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Dbf_creat - Отсутствует описание полей!"},
      {nullptr, "Dbf_creat - Отсутствует описание полей!"},
      {"A;;B", "Dbf_creat - Ошибка в описании полей!"},
      {";", "Dbf_creat - Ошибка в описании полей!"},
      {"X,,x,10", "Dbf_creat - Неверный тип поля!"},
      {"X,,,10", "Dbf_creat - Неверный тип поля!"},
      {"X,,L,1", "Dbf_creat - Неверный тип поля!"},
      {"ABCDEFGHIJK,,C,10", "Dbf_creat - Ошибка в описании полей!"},
      {",,C,10", "Dbf_creat - Ошибка в описании полей!"},
      {"X,,C,0", "Dbf_creat - Ошибка в описании полей!"},
      {"X,,N,-3", "Dbf_creat - Ошибка в описании полей!"},
      {"X,,N,5,5", "Dbf_creat - Ошибка в описании полей!"},
      {"X,,N,5,-1", "Dbf_creat - Ошибка в описании полей!"},
      {"X,,N,256", "Dbf_creat - Ошибка в описании полей!"},
      {"X,,C,70000", "Dbf_creat - Ошибка в описании полей!"},
      {"X,,C,65536", "Dbf_creat - Ошибка в описании полей!"},
      {"A,,C,40000;B,,C,30000", "Dbf_creat - Ошибка в описании полей!"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    CapturedExit r = capture_exit([&] { Dbf_creat("bad", c.text); });
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(said(r, c.message)) << r.out;
    EXPECT_FALSE(std::filesystem::exists("bad.dbf"));
  }
}

TEST_F(CreateTest, LimitsThatFit) {
  // With the deletion mark the record is 65535 bytes, the most its 16-bit length can say.
  Dbf_creat("big", "A,,C,65534");
  EXPECT_EQ(u16at(slurp("big.dbf"), 10), 65535u);
  Dbfuse("big", nullptr, nullptr, 0);
  EXPECT_EQ(std::strlen(Getfld("", 1)), 65534u);
  EXPECT_EQ(fldlen, 65534);  // the attribute holds any field length
  Fldnum("A");
  EXPECT_EQ(fldlen, 65534);
  Dbf_close(nullptr);
  Dbf_creat("n", "A,,N,255,254;B,,N,3,2;C,Подпись ровно13,C,1");
  Dbfuse("n", nullptr, nullptr, 0);
  Getfld("A", 0);
  EXPECT_EQ(fldlen, 255);
  EXPECT_EQ(flddec, 254);
}

TEST_F(CreateTest, CreatingFails) {
  CapturedExit r = capture_exit([] { Dbf_creat("nodir/x", "A"); });
  // A failed creation ends the run with the system's error number, a bad description with 4.
  EXPECT_EQ(r.status, ENOENT);
  EXPECT_TRUE(said(r, "Db_create - Ошибка создания файла !")) << r.out;
}

// An existing table in another letter case is replaced, not doubled.
TEST_F(CreateTest, ReplacesACaseVariant) {
  copy_fixture("clients.dbf", "T.DBF");
  Dbf_creat("t", "A,,C,2");
  EXPECT_FALSE(std::filesystem::exists("t.dbf"));
  // One field is left: 32 + 32 + 3 is 67 bytes, so nothing of the table that was there before
  // remains.
  EXPECT_EQ(slurp("T.DBF").size(), 32u + 32 + 3);
  Dbfuse("t", nullptr, nullptr, 0);
  EXPECT_EQ(Curarea->nfields, 1);
}

TEST_F(CreateTest, StructureLists) {
  copy_fixture("clients.dbf");
  Dbf_creat("capt", "SUMMA,Сумма,N,12,2;NAME");
  std::string b = slurp("capt.dbf");
  // 32 bytes of header, 32 for the descriptor of SUMMA and 18 more lead to the caption of NAME, at
  // byte 82. Five bytes replace five, so the rest of the file keeps its place.
  b.replace(32 + 32 + 18, 5, "AB\rCD");  // a carriage return ends a caption
  spit("capt.dbf", b);

  Dbfuse("clients", nullptr, nullptr, 0);
  DbStruct* s = nullptr;
  ASSERT_EQ(Dbstruct(&s), 5);
  // The arrays count from 1. Lengths are right-aligned in five characters and decimals in three.
  EXPECT_STREQ(s->names[1], "NAME");
  EXPECT_STREQ(s->names[5], "OK");
  EXPECT_STREQ(s->types[3], "N");
  EXPECT_STREQ(s->lengths[1], "   20");
  EXPECT_STREQ(s->decimals[3], "  2");
  EXPECT_STREQ(s->decimals[1], "   ");  // no digits for 0
  EXPECT_STREQ(s->captions[2], "");
  EXPECT_EQ(M_ALEN(s->captions), 5);

  Dbfuse("capt", nullptr, nullptr, 0);
  ASSERT_EQ(Dbstruct(&s), 2);  // the old record is released and replaced
  // A caption comes back with the blanks that filled it to 13 characters.
  EXPECT_STREQ(s->captions[1], "Сумма        ");
  EXPECT_STREQ(s->captions[2], "AB");
  EXPECT_STREQ(s->lengths[2], "   10");
  Dbstruct_free(&s);
  EXPECT_EQ(s, nullptr);
}

}  // namespace
