#pragma once
// Helpers of the table engine tests.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "index/ntx.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "support/exit_capture.h"
#include "table/dbf.h"
#include "testutil.h"

namespace tabletest {

using testutil::slurp;
using testutil::spit;

// Copies a fixture into the current directory (the test's TempDir).
inline void copy_fixture(const std::string& name, const std::string& as = "") {
  std::filesystem::copy_file(testutil::fixture(name), as.empty() ? name : as,
                             std::filesystem::copy_options::overwrite_existing);
}

inline unsigned byte_at(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) out.push_back(line);
  return out;
}

// Output of one of the python oracles in tests/tools for a table file.
// Extra arguments follow the file name.
inline std::string oracle(const std::string& tool, const std::string& file, int* status = nullptr,
                          const std::string& extra = "") {
  return testutil::run(std::string(testutil::python()) + " " + testutil::tool(tool) + " '" + file + "' " + extra +
                           " 2>&1",
                       status);
}

// Whether the output of an ended run holds a message (our texts are CP866,
// the run writes its messages in the terminal's UTF-8).
inline bool said(const CapturedExit& r, const std::string& cp866) {
  return r.out.find(cp866_to_utf8(cp866)) != std::string::npos;
}

// Records as the oracle dbfread lists them: live ones ("R ...") and deleted
// ones ("D ...").
inline std::vector<std::string> dbfread_records(const std::string& file, char tag = 'R') {
  std::vector<std::string> out;
  for (auto& l : lines(oracle("dbfread_dump.py", file)))
    if (l.size() >= 2 && l[0] == tag && l[1] == ' ') out.push_back(l.substr(2));
  return out;
}

// Every field of the loaded record joined by "|", as the oracle prints it.
inline std::string current_line() {
  std::string s;
  int n = Curarea ? Curarea->nfields : 0;
  for (int i = 1; i <= n; i++) {
    if (i > 1) s += '|';
    s += Getfld("", i);
  }
  return s;
}

// The visible records in navigation order, each as current_line().
inline std::vector<std::string> walk() {
  std::vector<std::string> out;
  for (Ntxtop(); !Dbfeof(); Ntxskip(+1)) out.push_back(current_line());
  return out;
}

// Record numbers met walking forward.
inline std::vector<int> walk_numbers() {
  std::vector<int> out;
  for (Ntxtop(); !Dbfeof(); Ntxskip(+1)) out.push_back(Dbfrecno());
  return out;
}

inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Every test runs in a fresh directory and leaves no table open.
struct TableTest : ::testing::Test {
  testutil::TempDir dir;
  long repairs = Ntxrepairs;  // no test here damages an index
  void TearDown() override {
    while (Curslot) Dbf_close(nullptr);
    headless_clear_keys();
    EXPECT_EQ(Ntxrepairs, repairs) << "a sound index was taken for damaged";
  }
};

}  // namespace tabletest
