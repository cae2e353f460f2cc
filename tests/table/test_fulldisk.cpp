// A full disk during an append, an insert, an index rebuild and a pack: the
// run ends through the fatal exit with the system's code, the table is as
// it was or as the finished steps left it, and no index file is left that
// passes for current. Two kinds of full: a small tmpfs filled up (ENOSPC;
// mounting needs root) and a limit on the size of files (EFBIG).
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "index/ixtest.h"
#include "index/sort.h"
#include "tabletest.h"

using namespace tabletest;

namespace {

constexpr int kRecords = 1000;  // of 17 bytes after a 66-byte header

std::string code_of(int i) { return "C" + std::to_string(i); }
std::string line_of(const std::string& name, const std::string& code) {
  return ixtest::pad(name, 10) + "|" + ixtest::pad(code, 6);
}

enum Kind { kLimit, kDisk };
struct Full {
  Kind kind;
  int code;
  const char* what;
};
const Full kFull[] = {{kLimit, EFBIG, "file size limit"}, {kDisk, ENOSPC, "full tmpfs"}};

struct FullDiskTest : TableTest {
  std::unique_ptr<testutil::Tmpfs> disk;
  std::filesystem::path home;

  void SetUp() override { Ntxprogress = 0; }
  void TearDown() override {
    leave();
    Ntxprogress = 1;
    TableTest::TearDown();
  }
  void leave() {
    if (!home.empty()) std::filesystem::current_path(home);
    home.clear();
    disk.reset();
  }
  // A fresh directory for the case, made the current one: a mounted tmpfs
  // of 256 KB for a full disk. False when it cannot be mounted.
  bool enter(const Full& f, const char* name) {
    leave();
    home = std::filesystem::current_path();
    if (f.kind == kDisk) {
      disk = std::make_unique<testutil::Tmpfs>(name, 256 << 10);
      if (!disk->mounted) return false;
    } else {
      std::filesystem::create_directory(name);
    }
    std::filesystem::current_path(name);
    std::vector<std::vector<std::string>> recs;
    for (int i = 1; i <= kRecords; i++) recs.push_back({"N" + std::to_string(i * 7919 % kRecords), code_of(i)});
    ixtest::make_table("T", {{"NAME", 'C', 10}, {"CODE", 'C', 6}}, recs);
    return true;
  }
  // In the run: the disk is filled, or files may grow to limit bytes.
  static void make_full(const Full& f, std::size_t limit) {
    if (f.kind == kDisk) testutil::fill_disk(".");
    else testutil::limit_file_size(limit);
  }
  std::string no_mount() const {
    return "the ENOSPC case needs a tmpfs mounted, which is not permitted here (" + disk->why +
           "); the EFBIG case ran";
  }
  static std::vector<std::string> original() {
    std::vector<std::string> out;
    for (int i = 1; i <= kRecords; i++) out.push_back(line_of("N" + std::to_string(i * 7919 % kRecords), code_of(i)));
    return out;
  }
  // The fatal exit with the system's code and a message, no success.
  static void expect_fatal(const CapturedExit& r, const Full& f, const char* message) {
    EXPECT_EQ(r.status, f.code) << r.out;
    EXPECT_TRUE(said(r, message)) << r.out;
    EXPECT_NE(r.out.find(cp866_to_utf8("Код завеpшения=") + std::to_string(f.code)), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("done"), std::string::npos) << r.out;
  }
  // The records as the engine reads them with index A, which must walk them
  // all in key order; the filler is gone first, so that A can be built.
  static std::vector<std::string> reopened() {
    std::filesystem::remove("filler");
    CapturedExit r = capture_exit([] {
      Dbfuse("T", "A", "NAME", 0);
      int live = 0;
      for (int i = 1; i <= Dbfreccount(); i++) {
        Dbfgoto(i);
        live += !Curarea->deleted;
      }
      std::vector<std::string> keys;
      for (Ntxtop(); !Dbfeof(); Ntxskip(+1)) keys.push_back(Ntxkey());
      bool ok = static_cast<int>(keys.size()) == live && std::is_sorted(keys.begin(), keys.end());
      std::printf("walk %s\n", ok ? "ok" : "bad");
      Dbf_close(nullptr);
    });
    EXPECT_EQ(r.status, 200) << r.out;
    EXPECT_NE(r.out.find("walk ok"), std::string::npos) << r.out;
    return dbfread_records("T.dbf");
  }
  // An index file left by a run that failed must not pass for current.
  static void expect_unstamped(const std::string& path) {
    if (!std::filesystem::exists(path)) return;
    std::string b = slurp(path);
    if (b.size() < 286) return;
    EXPECT_EQ(b.substr(279, 7), std::string(7, '\0')) << path << " looks complete";
  }
};

// Records appended until one does not fit: those before it are whole, the
// failing one is not there at all.
TEST_F(FullDiskTest, Appends) {
  for (const Full& f : kFull) {
    SCOPED_TRACE(f.what);
    if (!enter(f, "append")) GTEST_SKIP() << no_mount();
    std::string before = slurp("T.dbf");
    CapturedExit r = capture_exit([&] {
      Dbfuse("T", nullptr, nullptr, 0);
      make_full(f, before.size() + 5 * 17);
      for (int i = 0; i < 100000; i++) {
        Dbfblank();
        Putfld("CODE", 0, ("A" + std::to_string(i)).c_str());
        Dbfappend();
        std::printf("ok\n");
        std::fflush(stdout);
      }
      std::printf("done\n");
    });
    expect_fatal(r, f, "Dbfappend - Ошибка записи файла...");
    int n = 0;
    for (auto& l : lines(r.out)) n += l == "ok";
    std::vector<std::string> want = original();
    for (int i = 0; i < n; i++) want.push_back(line_of("", "A" + std::to_string(i)));
    std::string after = slurp("T.dbf");
    EXPECT_EQ(after.size(), before.size() + 17u * n);
    EXPECT_EQ(after.back(), '\x1A');
    EXPECT_EQ(dbfread_records("T.dbf"), want);
    EXPECT_EQ(reopened(), want);
  }
}

// Inserts at the top until the file cannot grow: the table holds exactly
// the inserts that ended. The first one makes the journal, which the
// later ones keep using.
TEST_F(FullDiskTest, Inserts) {
  for (const Full& f : kFull) {
    SCOPED_TRACE(f.what);
    if (!enter(f, "insert")) GTEST_SKIP() << no_mount();
    std::string before = slurp("T.dbf");
    CapturedExit r = capture_exit([&] {
      Dbfuse("T", nullptr, nullptr, 0);
      for (int i = 0; i < 100000; i++) {
        if (i == 1) make_full(f, before.size() + 3 * 17);
        Dbfgoto(1);
        Dbfblank();
        Putfld("CODE", 0, ("I" + std::to_string(i)).c_str());
        Dbfinsert(1);
        std::printf("ok\n");
        std::fflush(stdout);
      }
      std::printf("done\n");
    });
    expect_fatal(r, f, "Dbfinsert - Ошибка записи файла...");
    int n = 0;
    for (auto& l : lines(r.out)) n += l == "ok";
    std::vector<std::string> want;
    for (int i = n - 1; i >= 0; i--) want.push_back(line_of("", "I" + std::to_string(i)));
    for (auto& l : original()) want.push_back(l);
    EXPECT_EQ(slurp("T.dbf").size(), before.size() + 17u * n);
    EXPECT_EQ(dbfread_records("T.dbf"), want);
    EXPECT_EQ(reopened(), want);
  }
}

// An index built while the table opens, its sort spilling to a scratch
// file on the same disk: the table is untouched, the index not stamped.
TEST_F(FullDiskTest, Rebuild) {
  for (const Full& f : kFull) {
    SCOPED_TRACE(f.what);
    if (!enter(f, "rebuild")) GTEST_SKIP() << no_mount();
    std::string before = slurp("T.dbf");
    CapturedExit r = capture_exit([&] {
      setenv("TMPDIR", ".", 1);
      Sortbudget = 4096;
      make_full(f, before.size() + 1);
      Dbfuse("T", "A", "NAME", 0);
      std::printf("done\n");
    });
    EXPECT_EQ(r.status, f.code) << r.out;
    EXPECT_TRUE(said(r, "Error: ")) << r.out;
    EXPECT_EQ(r.out.find("done"), std::string::npos) << r.out;
    EXPECT_EQ(slurp("T.dbf"), before);
    expect_unstamped("A.ntx");
    EXPECT_EQ(reopened(), original());
  }
}

// A pack moves records within the file and needs no new space; what can
// meet a full disk is a write past a size limit while records move, and
// the rebuild of the indexes afterwards (its sort's scratch file on a
// full disk here). Either way no live record is lost and the index does
// not pass for current.
TEST_F(FullDiskTest, Pack) {
  for (const Full& f : kFull) {
    SCOPED_TRACE(f.what);
    if (!enter(f, "pack")) GTEST_SKIP() << no_mount();
    Dbfuse("T", "A", "NAME", 0);
    Dbf_close(nullptr);
    std::unique_ptr<testutil::Tmpfs> scratch;
    if (f.kind == kDisk) {
      scratch = std::make_unique<testutil::Tmpfs>("scratch", 4096);
      ASSERT_TRUE(scratch->mounted) << scratch->why;
      testutil::fill_disk("scratch");
    } else {
      std::filesystem::create_directory("scratch");
    }
    std::vector<std::string> live;
    auto all = original();
    for (int i = 1; i <= kRecords; i++)
      if (i % 3) live.push_back(all[i - 1]);
    CapturedExit r = capture_exit([&] {
      setenv("TMPDIR", "scratch", 1);
      Sortbudget = 4096;
      Dbfuse("T", "A", "NAME", 0);
      for (int i = 3; i <= kRecords; i += 3) {
        Dbfgoto(i);
        Dbfdel();
      }
      if (f.kind == kLimit) testutil::limit_file_size(8000);
      Dbfpack();
      std::printf("done\n");
    });
    expect_fatal(r, f, f.kind == kLimit ? "Dbfpack - Ошибка записи файла..." : "sort_flush - Ошибка записи файла...");
    expect_unstamped("A.ntx");
    std::vector<std::string> left = dbfread_records("T.dbf");
    if (f.kind == kDisk) {
      EXPECT_EQ(left, live);  // the pack itself was done
    } else {
      for (auto& l : live) EXPECT_NE(std::find(left.begin(), left.end(), l), left.end()) << "lost " << l;
    }
    std::vector<std::string> seen = reopened();
    for (auto& l : live) EXPECT_NE(std::find(seen.begin(), seen.end(), l), seen.end()) << "lost " << l;
  }
}

}  // namespace
