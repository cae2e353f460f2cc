// Tables that other programs read and write too: what they see of ours
// at any moment, and what opening, indexing and closing a table leaves.
#include <sys/stat.h>
#include <sys/time.h>

#include "tabletest.h"

using namespace tabletest;

namespace {

struct SharedTable : TableTest {};

struct stat stat_of(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

}  // namespace

// A run that ends without closing the table (killed) after appends: the
// header already counts every record written, so that python3-dbf sees
// them, and its next append goes after them instead of over the last.
TEST_F(SharedTable, AnAppendIsCountedAtOnce) {
  ASSERT_EQ(Dbf_creat("T", "NAME,,C,6;"), 0);
  for (const char* index : {"", "A"}) {
    SCOPED_TRACE(*index ? "with an index" : "without");
    CapturedExit r = capture_exit([&] {
      Dbfuse("T", *index ? index : nullptr, *index ? "NAME" : nullptr, 0);
      for (const char* name : {"one", "two", "three"}) {
        Dbfblank();
        Putfld("NAME", 0, name);
        Dbfappend();
      }
      _exit(9);  // as if killed: nothing closed
    });
    ASSERT_EQ(r.status, 9) << r.out;
  }
  std::string t = slurp("T.dbf");
  EXPECT_EQ(byte_at(t, 4), 6u);
  int st = -1;
  testutil::run("printf 'other\\n' | " + std::string(testutil::python()) + " " + testutil::tool("pydbf_append.py") +
                    " T.dbf",
                &st);
  ASSERT_EQ(st, 0);
  std::vector<std::string> want;
  for (int i = 0; i < 2; i++)
    for (const char* name : {"one   ", "two   ", "three "}) want.push_back(name);
  want.push_back("other ");
  EXPECT_EQ(dbfread_records("T.dbf"), want);
}

// Building an index reads its table and nothing else: the table's bytes
// and time stay, and the index keeps the table's stamp, count and length,
// so that the next opening takes it as current (the same file, not built
// again) and a change by anyone makes it stale.
TEST_F(SharedTable, BuildingAnIndexLeavesTheTableAlone) {
  std::vector<std::vector<std::string>> recs;
  for (int i = 0; i < 100; i++) recs.push_back({"N" + std::to_string(i * 37 % 100)});
  ASSERT_EQ(Dbf_creat("T", "NAME,,C,6;"), 0);
  Dbfuse("T", nullptr, nullptr, 0);
  for (auto& r : recs) {
    Dbfblank();
    Putfld("NAME", 0, r[0].c_str());
    Dbfappend();
  }
  Dbf_close(nullptr);
  struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
  utimes("T.dbf", old);
  const std::string bytes = slurp("T.dbf");
  Dbfuse("T", "T", "NAME", 0);
  EXPECT_EQ(walk_numbers().size(), 100u);
  Dbf_close(nullptr);
  EXPECT_EQ(slurp("T.dbf"), bytes);
  EXPECT_EQ(stat_of("T.dbf").st_mtime, old[0].tv_sec);
  const std::string index = slurp("T.ntx");
  EXPECT_EQ(index.substr(279, 6), bytes.substr(1, 3) + bytes.substr(12, 3));
  ino_t ino = stat_of("T.ntx").st_ino;
  Dbfuse("T", "T", "NAME", 0);
  Dbf_close(nullptr);
  EXPECT_EQ(stat_of("T.ntx").st_ino, ino);
  EXPECT_EQ(slurp("T.ntx"), index);
  EXPECT_EQ(slurp("T.dbf"), bytes);
}
