// Write failures end the run with the system's code and leave an index
// that the next opening rebuilds.
#include <sys/resource.h>

#include <csignal>
#include <cerrno>

#include "ixtest.h"
#include "support/memory.h"

using namespace ixtest;

namespace {

using testutil::limit_file_size;

// Files cut short by a failed write count as damaged when opened again.
struct Failures : IndexTest {
  void SetUp() override {
    IndexTest::SetUp();
    damages = true;
  }
};

std::vector<std::vector<std::string>> numbered(int n) {
  std::vector<std::vector<std::string>> recs;
  for (int i = 0; i < n; i++) recs.push_back({std::to_string(i * 7 % n)});
  return recs;
}

std::vector<Entry> want(const std::vector<std::vector<std::string>>& recs) {
  std::vector<Entry> e;
  for (std::size_t i = 0; i < recs.size(); i++) e.push_back({pad(recs[i][0], 10), static_cast<std::uint32_t>(i + 1)});
  return e;
}

}  // namespace

TEST_F(Failures, RebuildOnAFullDisk) {
  auto recs = numbered(3000);
  make_table("T", {{"NAME", 'C', 10}}, recs);
  CapturedExit r = capture_exit([] {
    limit_file_size(60000);
    Dbfuse("T", "T", "NAME", 0);
  });
  EXPECT_EQ(r.status, EFBIG);
  EXPECT_NE(r.out.find("Reindex_add"), std::string::npos) << r.out;
  // The half-written file was never the index: it went with the run.
  EXPECT_FALSE(std::filesystem::exists("T.ntx"));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(".")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"T.dbf"});
  Dbfuse("T", "T", "NAME", 0);
  EXPECT_EQ(walk_numbers().size(), 3000u);
  Dbf_close(nullptr);
  expect_index("T.ntx", want(recs), true, false);
}

TEST_F(Failures, KeyInsertionOnAFullDisk) {
  auto recs = numbered(2000);
  make_table("T", {{"NAME", 'C', 10}}, recs);
  Dbfuse("T", "T", "NAME", 0);
  Dbf_close(nullptr);
  std::size_t size = slurp("T.ntx").size();
  CapturedExit r = capture_exit([&] {
    Dbfuse("T", "T", "NAME", 0);
    limit_file_size(size);
    for (int i = 0; i < 100; i++) {
      Dbfblank();
      Putfld("NAME", 0, "999");
      Dbfappend();
    }
  });
  EXPECT_EQ(r.status, EFBIG);
  EXPECT_NE(r.out.find("Ikey_add"), std::string::npos) << r.out;
  Dbfuse("T", "T", "NAME", 0);
  int n = Dbfreccount();
  EXPECT_GT(n, 2000);
  EXPECT_EQ(walk_numbers().size(), static_cast<std::size_t>(n));
  Dbf_close(nullptr);
  for (int i = 2000; i < n; i++) recs.push_back({"999"});
  expect_index("T.ntx", want(recs), true, false);
}

TEST_F(Failures, OutOfMemoryWhileOpening) {
  make_table("T", {{"NAME", 'C', 10}}, numbered(20));
  Dbfuse("T", "A", "NAME", 0);
  Dbf_close(nullptr);
  const std::string good = slurp("A.ntx");
  // Every allocation of opening a first index, and a second one that has
  // to be built, fails in turn: each ends the run with its label,
  // "Ntxuse-Sled:" (a further descriptor of an area) with code 4, all
  // others with code 8.
  std::set<std::string> labels;
  for (int second = 0; second < 2; second++) {
    for (long k = 0;; k++) {
      spit("A.ntx", good);
      std::remove("B.ntx");
      CapturedExit r = capture_exit([&] {
        Dbfuse("T", nullptr, nullptr, 0);
        if (second) Ntxuse("A", "NAME");
        mem_fail_after(k);
        Ntxuse(second ? "B" : "A", "NAME");
        mem_fail_after(-1);
      });
      if (r.status == 200) break;
      std::size_t at = r.out.find("Error: ");
      ASSERT_NE(at, std::string::npos) << r.out;
      std::string label = r.out.substr(at + 7, r.out.find('.', at) - at - 7);
      labels.insert(label);
      EXPECT_EQ(r.status, label == "Ntxuse-Sled:" ? 4 : 8) << label;
      ASSERT_LT(k, 200);
    }
  }
  EXPECT_TRUE(labels.count("Ntxuse-Ntobl:"));
  EXPECT_TRUE(labels.count("Ntxuse-Sled:"));
  EXPECT_TRUE(labels.count("Ntxuse-Uzel:"));
}
