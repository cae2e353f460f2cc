// Writes that fail: a full disk must leave the table as it was and end the
// run with the system's code, never with a success.
#include <fcntl.h>

#include "tabletest.h"

using namespace tabletest;

namespace {

using testutil::limit_file_size;

struct FailureTest : TableTest {};

TEST_F(FailureTest, AppendOnAFullDisk) {
  for (const char* name : {"clients.dbf", "noeof.dbf"}) {
    SCOPED_TRACE(name);
    copy_fixture(name);
    std::string before = slurp(name);
    CapturedExit r = capture_exit([&] {
      Dbfuse(name, nullptr, nullptr, 0);
      limit_file_size(before.size() + 20);
      Dbfblank();
      Putfld("NAME", 0, "Полный диск");
      Dbfappend();
      std::printf("appended\n");
      Dbf_close(nullptr);
    });
    EXPECT_EQ(r.status, EFBIG);
    EXPECT_EQ(r.out.find("appended"), std::string::npos);
    EXPECT_TRUE(said(r, "Dbfappend - Ошибка записи файла...")) << r.out;
    EXPECT_EQ(slurp(name), before);
  }
}

TEST_F(FailureTest, InsertOnAFullDisk) {
  copy_fixture("clients.dbf");
  std::string before = slurp("clients.dbf");
  CapturedExit r = capture_exit([&] {
    Dbfuse("clients", nullptr, nullptr, 0);
    limit_file_size(before.size() + 10);
    Dbfgoto(2);
    Dbfinsert(2);
  });
  EXPECT_EQ(r.status, EFBIG);
  EXPECT_TRUE(said(r, "Dbfinsert - Ошибка записи файла...")) << r.out;
  EXPECT_EQ(slurp("clients.dbf"), before);
}

TEST_F(FailureTest, CreateOnAFullDisk) {
  CapturedExit r = capture_exit([] {
    limit_file_size(100);
    Dbf_creat("big", "FNAME,,C,10;FTYP,,C,1;FLEN,,N,5;FPTR,,N,3;");
  });
  EXPECT_EQ(r.status, EFBIG);
  EXPECT_TRUE(said(r, "Db_create - Ошибка создания файла !")) << r.out;
  EXPECT_FALSE(std::filesystem::exists("big.dbf"));  // no half-written table left
}

// The last appends that fit succeed; the one that does not fails whole.
TEST_F(FailureTest, AppendsUpToTheLimit) {
  Dbf_creat("t", "A,,C,9");  // records of 10 bytes after a 66-byte header
  std::size_t start = slurp("t.dbf").size();
  CapturedExit r = capture_exit([&] {
    Dbfuse("t", nullptr, nullptr, 0);
    limit_file_size(start + 35);
    for (int i = 0; i < 5; i++) {
      Putfld("A", 0, "x");
      Dbfappend();
      std::printf("ok %d\n", i);
      std::fflush(stdout);
    }
  });
  EXPECT_EQ(r.status, EFBIG);
  EXPECT_NE(r.out.find("ok 2"), std::string::npos);
  EXPECT_EQ(r.out.find("ok 3"), std::string::npos);
  std::string after = slurp("t.dbf");
  EXPECT_EQ(after.size(), start + 30);
  EXPECT_EQ(after.back(), '\x1A');
  EXPECT_EQ(dbfread_records("t.dbf").size(), 3u);
}

// An insert whose read fails is reported and stops; the file is as it was
// and the program goes on.
TEST_F(FailureTest, InsertReadFails) {
  copy_fixture("clients.dbf");
  std::string before = slurp("clients.dbf");
  CapturedExit r = capture_exit([] {
    Dbfuse("clients", nullptr, nullptr, 0);
    int saved = dup(Curhandle);
    int wo = open("clients.dbf", O_WRONLY);
    if (wo < 0 || dup2(wo, Curhandle) < 0) _exit(96);
    headless_keys({13});
    Dbfgoto(2);
    Dbfinsert(2);
    dup2(saved, Curhandle);
    std::printf("%s\n", headless_text().c_str());  // the report is on the screen
    std::printf("went on, %d records\n", Dbfreccount());
    Dbf_close(nullptr);
  });
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(said(r, "Dbfinsert - Ошибка чтения файла...")) << r.out;
  EXPECT_TRUE(said(r, "=-1")) << r.out;
  EXPECT_TRUE(said(r, "went on, 50 records")) << r.out;
  EXPECT_EQ(slurp("clients.dbf"), before);
}

// Reads and truncations that fail during a pack end the run.
TEST_F(FailureTest, PackReadOrTruncateFails) {
  copy_fixture("clients.dbf");
  struct Case {
    const char* in_place;  // what the table's handle is made to be
    int code;
    const char* message;
  } cases[] = {
      {".", EISDIR, "Dbfpack - Ошибка чтения файла..."},
      {"/dev/null", EINVAL, "Dbfpack - Ошибка усечения файла..."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.in_place);
    // The pack that stopped left its journal, which tells of another file.
    std::filesystem::remove("clients.jnl");
    CapturedExit r = capture_exit([&] {
      Dbfuse("clients", nullptr, nullptr, 0);
      int fd = open(c.in_place, std::strcmp(c.in_place, ".") ? O_RDWR : O_RDONLY);
      if (fd < 0 || dup2(fd, Curhandle) < 0) _exit(96);
      Dbfpack();
    });
    EXPECT_EQ(r.status, c.code);
    EXPECT_TRUE(said(r, c.message)) << r.out;
  }
}

// A record that cannot be read is reported; the values stay as they were.
TEST_F(FailureTest, ReadFailsKeepsTheValues) {
  copy_fixture("clients.dbf");
  Dbfuse("clients", nullptr, nullptr, 1);
  std::string first = current_line();
  int saved = dup(Curhandle);
  int d = open(".", O_RDONLY);
  ASSERT_GE(dup2(d, Curhandle), 0);
  headless_keys({13});
  Dbfgoto(5);
  EXPECT_EQ(current_line(), first);
  EXPECT_EQ(headless_pending(), 1);  // the report waited for the key, left it
  ASSERT_GE(dup2(saved, Curhandle), 0);
  close(saved);
  close(d);
  headless_clear_keys();
  Dbfgoto(5);
  EXPECT_EQ(rtrim(Getfld("NAME", 0)), "Smith 4");
}

}  // namespace
