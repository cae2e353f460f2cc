// The journal of inserts and packs: when it is there, how the next open
// finishes what a killed run left, which journals it does not apply, and
// what a run that may not finish one, or cannot write one, does.
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "index/ixtest.h"
#include "journaltest.h"
#include "killcheck.h"
#include "tabletest.h"

using namespace tabletest;
namespace fs = std::filesystem;

namespace {

// As another user, when this runs as root; the directory stays open to it.
void as_nobody() {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
}

struct JournalTest : TableTest {
  std::vector<std::string> before, after;  // t's live records before and after an insert of X at 8
  int records = 0;                         // in t.dbf before
  std::string table, journal;              // t.dbf and t.jnl as a killed insert left them

  void SetUp() override {
    if (killtest::run_killed([] {}, [] {}, -1).status == killtest::kUntraceable)
      GTEST_SKIP() << "the system does not let the test trace its child";
    Ntxprogress = 0;
    copy_fixture("clients.dbf", "t.dbf");
    copy_fixture("clients.dbf", "u.dbf");
    before = dbfread_records("t.dbf");
    records = killcheck::TableFile("t.dbf").count;
    Dbfuse("u", nullptr, nullptr, 0);
    Dbfgoto(8);
    Dbfblank();
    Putfld("", 1, "X");
    Dbfinsert(8);
    Dbf_close(nullptr);
    after = dbfread_records("u.dbf");
    copy_fixture("clients.dbf", "u.dbf");
  }
  void TearDown() override {
    Ntxprogress = 1;
    fs::permissions(".", fs::perms::all);
    TableTest::TearDown();
  }
  // An insert killed when every record has moved: record 8 is there twice.
  void leave() {
    copy_fixture("clients.dbf", "t.dbf");
    fs::remove("t.jnl");
    ASSERT_TRUE(journaltest::leave_insert("t", 8));
    table = slurp("t.dbf");
    journal = slurp("t.jnl");
    std::vector<std::string> left = dbfread_records("t.dbf");
    ASSERT_EQ(left.size(), before.size() + 1);
    EXPECT_EQ(left[5], left[6]);  // the sixth live record is the eighth
  }
  std::string in_between() const { return "records " + std::to_string(records + 1); }
  // Opens t in a child that answers a report with a key; what it shows.
  static CapturedExit open_t(bool readonly = false) {
    return capture_exit([readonly] {
      headless_keys({13});
      if (readonly) Dbfuse_readonly("t", nullptr, nullptr, 0);
      else Dbfuse("t", nullptr, nullptr, 0);
      std::printf("%s\nrecords %d\n", headless_text().c_str(), Dbfreccount());
      Dbf_close(nullptr);
    });
  }
};

// The journal is made by the first insert or pack, stays idle while the
// table is open and goes with its close; its size does not grow with the
// table. Journaling off, there is none.
TEST_F(JournalTest, MadeByTheOperationGoneWithTheClose) {
  std::vector<std::vector<std::string>> recs;
  for (int i = 0; i < 100000; i++) recs.push_back({"N" + std::to_string(i), "C"});
  ixtest::make_table("big", {{"NAME", 'C', 10}, {"CODE", 'C', 6}}, recs);
  std::map<std::string, std::uintmax_t> size;
  for (const char* name : {"t", "big"}) {
    SCOPED_TRACE(name);
    std::string jnl = std::string(name) + ".jnl";
    Dbfuse(name, nullptr, nullptr, 0);
    EXPECT_FALSE(fs::exists(jnl));
    Dbfgoto(1);
    Dbfinsert(1);
    ASSERT_TRUE(fs::exists(jnl));
    EXPECT_FALSE(journaltest::pending(jnl));
    size[name] = fs::file_size(jnl);
    Dbfdel();
    Dbfpack();
    EXPECT_FALSE(journaltest::pending(jnl));
    Dbf_close(nullptr);
    EXPECT_FALSE(fs::exists(jnl));
  }
  EXPECT_LT(size["t"], 1024u);
  EXPECT_LT(size["big"], 1024u);

  Dbfjournal = 0;
  Dbfuse("t", nullptr, nullptr, 0);
  Dbfinsert(1);
  EXPECT_FALSE(fs::exists("t.jnl"));
  Dbf_close(nullptr);
  Dbfjournal = 1;
}

// A run killed between operations leaves its journal idle: an open that
// may write takes it away, one that only reads leaves it.
TEST_F(JournalTest, IdleJournalOfAKilledRun) {
  CapturedExit r = capture_exit([] {
    Dbfuse("t", nullptr, nullptr, 0);
    Dbfinsert(1);
    _exit(0);
  });
  ASSERT_EQ(r.status, 0);
  std::string left = slurp("t.dbf");
  ASSERT_TRUE(fs::exists("t.jnl"));
  EXPECT_EQ(open_t(true).status, 200);
  EXPECT_TRUE(fs::exists("t.jnl"));
  EXPECT_EQ(open_t().status, 200);
  EXPECT_FALSE(fs::exists("t.jnl"));
  EXPECT_EQ(slurp("t.dbf"), left);
}

// The next open that may write finishes the insert before anything reads
// a record; the index of the table, current before, is built anew.
TEST_F(JournalTest, NextOpenFinishes) {
  Dbfuse("t", "t", "NAME", 0);
  Dbf_close(nullptr);
  leave();
  Dbfuse("t", "t", "NAME", 0);
  EXPECT_FALSE(fs::exists("t.jnl"));
  EXPECT_EQ(Dbfreccount(), records + 1);
  std::vector<std::string> keys;
  for (Ntxtop(); !Dbfeof(); Ntxskip(+1)) keys.push_back(rtrim(Getfld("NAME", 0)));
  EXPECT_EQ(keys.size(), after.size());
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(Ntxrepairs, repairs);
  EXPECT_NE(std::find(keys.begin(), keys.end(), "X"), keys.end());
  Dbf_close(nullptr);
  EXPECT_EQ(dbfread_records("t.dbf"), after);
  killcheck::TableFile file("t.dbf");
  EXPECT_EQ(file.count, records + 1);
  EXPECT_EQ(static_cast<int>(byte_at(file.bytes, 4) | byte_at(file.bytes, 5) << 8), file.count);
  EXPECT_TRUE(killcheck::check_index(file, "t.ntx", 1, 20)) << "the index is not current after the close";
}

// A journal locked by another run is its running operation: the table
// opens as it stands and the journal is left alone.
TEST_F(JournalTest, LockedJournalIsLeftAlone) {
  leave();
  int held = open("t.jnl", O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  CapturedExit r = open_t();
  EXPECT_EQ(r.status, 200) << r.out;
  EXPECT_NE(r.out.find(in_between()), std::string::npos) << r.out;
  EXPECT_FALSE(said(r, "Журнал")) << r.out;
  EXPECT_EQ(slurp("t.jnl"), journal);
  EXPECT_EQ(slurp("t.dbf"), table);
  close(held);
  EXPECT_EQ(open_t().status, 200);
  EXPECT_EQ(dbfread_records("t.dbf"), after);
}

// Journals that are not applied: the table opens as it stands, with a
// report naming the journal, which is kept.
TEST_F(JournalTest, JournalsThatAreNotApplied) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* table;
    const char* report;
  };
  const Case cases[] = {
      {"a link to a journal", [] {
         fs::rename("t.jnl", "elsewhere");
         fs::create_symlink("elsewhere", "t.jnl");
       }, "t", "Dbfuse - Журнал t.jnl не применён: ошибка открытия"},
      {"not a file", [] {
         fs::remove("t.jnl");
         ASSERT_EQ(mkfifo("t.jnl", 0600), 0);
       }, "t", "Dbfuse - Журнал t.jnl не применён: это не обычный файл"},
      {"damaged", [] {
         std::string j = slurp("t.jnl");
         j[60] ^= 1;
         spit("t.jnl", j);
       }, "t", "Dbfuse - Журнал t.jnl не применён: он испорчен"},
      {"the table changed since", [] {
         std::string t = slurp("t.dbf");
         t[3] = static_cast<char>(t[3] % 28 + 1);
         spit("t.dbf", t);
       }, "t", "Dbfuse - Журнал t.jnl не применён: он не от этой таблицы"},
      {"another table's", [] {
         fs::copy_file("t.dbf", "u.dbf", fs::copy_options::overwrite_existing);
         fs::rename("t.jnl", "u.jnl");
       }, "u", "Dbfuse - Журнал u.jnl не применён: он не от этой таблицы"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("u.jnl");
    fs::remove("elsewhere");
    leave();
    c.make();
    std::string tfile = std::string(c.table) + ".dbf", jfile = std::string(c.table) + ".jnl";
    std::string t = slurp(tfile);
    bool fifo = fs::is_fifo(jfile);
    std::string j = fifo ? "" : slurp(jfile);
    std::string name = c.table;
    CapturedExit r = capture_exit([&] {
      headless_keys({13});
      Dbfuse(name.c_str(), nullptr, nullptr, 0);
      std::printf("%s\nrecords %d\n", headless_text().c_str(), Dbfreccount());
      Dbf_close(nullptr);
    });
    EXPECT_EQ(r.status, 200) << r.out;
    EXPECT_TRUE(said(r, c.report)) << r.out;
    EXPECT_NE(r.out.find(in_between()), std::string::npos) << r.out;
    EXPECT_EQ(slurp(tfile), t);
    EXPECT_TRUE(fs::exists(fs::symlink_status(jfile)));
    if (!fifo) {
      EXPECT_EQ(slurp(jfile), j);
    }
    fs::remove(jfile);
  }
}

// A journal made by another user is not applied, even by root.
TEST_F(JournalTest, AnotherUsersJournalIsNotApplied) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  leave();
  ASSERT_EQ(chown("t.jnl", 65534, 65534), 0);
  CapturedExit r = open_t();
  EXPECT_EQ(r.status, 200) << r.out;
  EXPECT_TRUE(said(r, "Dbfuse - Журнал t.jnl не применён: он принадлежит другому пользователю")) << r.out;
  EXPECT_TRUE(said(r, "=1")) << r.out;  // EPERM
  EXPECT_EQ(slurp("t.dbf"), table);
  EXPECT_EQ(slurp("t.jnl"), journal);
}

// A run that may only read the table refuses a pending operation, naming
// the journal; the table and the journal stay for an open that may write.
TEST_F(JournalTest, ReadingOnlyRefuses) {
  leave();
  fs::permissions(".", fs::perms::all);
  for (bool asked : {true, false}) {
    SCOPED_TRACE(asked ? "opened for reading" : "a file the user may only read");
    if (!asked) chmod("t.dbf", 0444);
    CapturedExit r = capture_exit([asked] {
      if (!asked) as_nobody();
      if (asked) Dbfuse_readonly("t", nullptr, nullptr, 0);
      else Dbfuse("t", nullptr, nullptr, 0);
      std::printf("opened\n");
    });
    EXPECT_EQ(r.status, EBUSY) << r.out;
    EXPECT_TRUE(said(r, "Dbfuse - Операция над таблицей не завершена, журнал t.jnl: её завершит открытие "
                        "таблицы в программе, которая в неё пишет"))
        << r.out;
    EXPECT_EQ(r.out.find("opened"), std::string::npos);
    EXPECT_EQ(slurp("t.dbf"), table);
    EXPECT_EQ(slurp("t.jnl"), journal);
  }
  chmod("t.dbf", 0644);
  EXPECT_EQ(open_t().status, 200);
  EXPECT_EQ(dbfread_records("t.dbf"), after);
}

// A journal that cannot be made in a directory the user may not write
// stops the operation before anything changes.
TEST_F(JournalTest, DirectoryThatCannotTakeTheJournal) {
  chmod("t.dbf", 0666);
  fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  struct Case {
    const char* who;
    void (*op)();
  };
  const Case cases[] = {{"Dbfinsert", [] { Dbfinsert(8); }}, {"Dbfpack", [] { Dbfpack(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    CapturedExit r = capture_exit([&] {
      as_nobody();
      Dbfuse("t", nullptr, nullptr, 0);
      Dbfgoto(8);
      c.op();
      std::printf("done\n");
    });
    EXPECT_EQ(r.status, EACCES) << r.out;
    EXPECT_TRUE(said(r, std::string(c.who) + " - Ошибка создания файла t.jnl")) << r.out;
    EXPECT_EQ(r.out.find("done"), std::string::npos);
    EXPECT_EQ(dbfread_records("t.dbf"), before);
    EXPECT_EQ(slurp("t.dbf"), slurp(testutil::fixture("clients.dbf")));
    EXPECT_FALSE(fs::exists("t.jnl"));
  }
}

// On a full disk the journal cannot be written: the operation stops before
// anything of the table changes, and no journal is left.
TEST_F(JournalTest, FullDiskTakesNoJournal) {
  testutil::Tmpfs disk("disk", 256 << 10);
  if (!disk.mounted) GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << disk.why;
  fs::copy_file("t.dbf", "disk/t.dbf");
  fs::current_path("disk");
  testutil::fill_disk(".");
  std::string t = slurp("t.dbf");
  for (const char* who : {"Dbfinsert", "Dbfpack"}) {
    SCOPED_TRACE(who);
    CapturedExit r = capture_exit([&] {
      Dbfuse("t", nullptr, nullptr, 0);
      Dbfgoto(8);
      if (who[3] == 'i') Dbfinsert(8);
      else Dbfpack();
      std::printf("done\n");
    });
    EXPECT_EQ(r.status, ENOSPC) << r.out;
    EXPECT_TRUE(said(r, std::string(who) + " - Ошибка записи файла t.jnl")) << r.out;
    EXPECT_EQ(slurp("t.dbf"), t);
    EXPECT_FALSE(fs::exists("t.jnl"));
  }
  fs::current_path(dir.path);
}

// Another run's idle journal gives way to an operation; one that holds an
// operation (its run was killed after this table was opened) stops it.
TEST_F(JournalTest, AnotherRunsJournalAtTheOperation) {
  Dbfuse("t", nullptr, nullptr, 0);
  spit("t.jnl", "");  // made by another run, which holds no operation
  Dbfgoto(8);
  Dbfblank();
  Putfld("", 1, "X");
  Dbfinsert(8);
  Dbf_close(nullptr);
  EXPECT_EQ(dbfread_records("t.dbf"), after);
  EXPECT_FALSE(fs::exists("t.jnl"));

  leave();
  fs::rename("t.jnl", "kept");
  CapturedExit r = capture_exit([] {
    Dbfuse("t", nullptr, nullptr, 0);
    fs::rename("kept", "t.jnl");
    Dbfgoto(2);
    Dbfinsert(2);
    std::printf("done\n");
  });
  EXPECT_EQ(r.status, EBUSY) << r.out;
  EXPECT_TRUE(said(r, "Dbfinsert - Операция над таблицей не завершена, журнал t.jnl")) << r.out;
  EXPECT_EQ(slurp("t.dbf"), table);
  EXPECT_EQ(slurp("t.jnl"), journal);
}

}  // namespace

namespace {

// The open that finishes an operation names the table when it fails,
// though no area holds the table yet.
TEST_F(JournalTest, AFailedFinishNamesTheTable) {
  leave();
  CapturedExit r = capture_exit([] {
    testutil::limit_file_size(100);  // every write past the header fails
    Dbfuse("t", nullptr, nullptr, 0);
  });
  EXPECT_EQ(r.status, EFBIG);
  EXPECT_TRUE(said(r, "Dbfuse - Ошибка записи файла... t.dbf")) << r.out;
  EXPECT_TRUE(fs::exists("t.jnl"));  // the next open that can write finishes it
}

}  // namespace
