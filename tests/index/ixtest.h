#pragma once
// Helpers of the index engine tests: tables written straight to the disk,
// an index checker written from the file layout alone, and the outside
// reader (XBase::Index, through tests/tools/ntxwalk.pl).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "index/ntx.h"
#include "platform/console.h"
#include "support/exit_capture.h"
#include "table/dbf.h"
#include "testutil.h"

namespace ixtest {

using testutil::slurp;
using testutil::spit;

inline std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// A field of a table made by the tests.
struct Field {
  std::string name;
  char type;
  int length;
};

// Creates a table and puts the records into its file directly (fast, and
// independent of the engine's appending). Each record is its field values.
inline void make_table(const std::string& name, const std::vector<Field>& fields,
                       const std::vector<std::vector<std::string>>& records) {
  std::string desc;
  for (auto& f : fields) desc += f.name + ",," + f.type + "," + std::to_string(f.length) + ";";
  ASSERT_EQ(Dbf_creat(name.c_str(), desc.c_str()), 0);
  std::string file = name + ".dbf";
  std::string bytes = slurp(file);
  ASSERT_FALSE(bytes.empty());
  bytes.pop_back();  // the end-of-file byte
  for (auto& r : records) {
    bytes += ' ';
    for (std::size_t i = 0; i < fields.size(); i++) bytes += pad(i < r.size() ? r[i] : "", fields[i].length);
  }
  bytes += '\x1A';
  spit(file, bytes);
}

// Keys as this test computes them: a field padded with blanks, a numeric
// one right-aligned with zeros.
inline std::string numkey(const std::string& v, int len) {
  std::string t = v;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  std::size_t b = t.find_first_not_of(' ');
  t = b == std::string::npos ? "" : t.substr(b);
  std::string out(len - std::min<int>(len, t.size()), '0');
  out += t.substr(0, len);
  for (char& c : out)
    if (c == ' ') c = '0';
  return out;
}

using Entry = std::pair<std::string, std::uint32_t>;  // key, record number

// ---- the checker ----------------------------------------------------

inline std::uint16_t g16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
inline std::uint32_t g32(const std::string& b, std::size_t at) {
  return std::uint32_t(g16(b, at)) | (std::uint32_t(g16(b, at + 2)) << 16);
}

struct Walk {
  std::string error;           // empty when the file is sound
  std::vector<Entry> entries;  // in tree order
  int keysize = 0, maxkeys = 0, half = 0;
  std::uint32_t root = 0;
  std::size_t size = 0;
  std::string expr;
  std::string stamp;           // bytes 279-285
  int depth = 0;
  int pages = 0;
};

// Walks an index file from the layout alone: header fields, every page's
// count and slot table, children, one depth for every leaf, no page met
// twice.
inline Walk walk_file(const std::string& path) {
  Walk w;
  std::string b = slurp(path);
  w.size = b.size();
  if (b.size() < 2048 || b.size() % 1024 != 0) {
    w.error = "size " + std::to_string(b.size());
    return w;
  }
  if (g16(b, 0) != 6 || g16(b, 2) != 1) w.error = "signature/version";
  w.root = g32(b, 4);
  w.keysize = g16(b, 14);
  w.maxkeys = g16(b, 18);
  w.half = g16(b, 20);
  int k = w.keysize, m = w.maxkeys;
  if (g16(b, 12) != k + 8) w.error = "item size";
  if (m != 2 * ((1022 / (k + 10) - 1) / 2) || w.half != m / 2) w.error = "max keys";
  if (g32(b, 8) != 0 || g16(b, 16) != 0 || b[278] != 0) w.error = "free list/decimals/unique";
  std::size_t nul = b.find('\0', 22);
  if (nul == std::string::npos || nul >= 22 + 256) w.error = "expression";
  else w.expr = b.substr(22, nul - 22);
  w.stamp = b.substr(279, 7);
  if (!w.error.empty()) return w;
  const int item = k + 8, e0 = 4 + 2 * m;
  std::set<std::uint32_t> seen;
  int leafdepth = -1;
  std::function<void(std::uint32_t, int)> page = [&](std::uint32_t off, int depth) {
    if (!w.error.empty()) return;
    if (off == 0 || off % 1024 || off + 1024 > b.size() || !seen.insert(off).second || depth > 64) {
      w.error = "page offset " + std::to_string(off);
      return;
    }
    w.pages++;
    int n = g16(b, off);
    if (n > m) {
      w.error = "n > m at " + std::to_string(off);
      return;
    }
    std::vector<bool> slot(m + 1, false);
    for (int i = 1; i <= m + 1; i++) {
      int s = g16(b, off + 2 * i) - e0;
      if (s < 0 || s % item || s / item > m || slot[s / item]) {
        w.error = "slot table at " + std::to_string(off);
        return;
      }
      slot[s / item] = true;
    }
    auto entry = [&](int i) { return off + g16(b, off + 2 * i); };
    bool leaf = g32(b, entry(1)) == 0;
    for (int i = 1; i <= n + 1; i++) {
      std::uint32_t e = entry(i);
      std::uint32_t child = g32(b, e);
      if ((child == 0) != leaf) {
        w.error = "mixed children at " + std::to_string(off);
        return;
      }
      if (!leaf) page(child, depth + 1);
      if (i <= n) {
        w.entries.push_back({b.substr(e + 8, k), g32(b, e + 4)});
      } else if (g32(b, e + 4) != 0) {
        w.error = "last entry with a record at " + std::to_string(off);
      }
    }
    if (leaf) {
      if (leafdepth < 0) leafdepth = depth;
      else if (leafdepth != depth) w.error = "leaves at depths " + std::to_string(leafdepth) + " and " + std::to_string(depth);
    }
  };
  page(w.root, 1);
  w.depth = leafdepth;
  return w;
}

// The same file through XBase::Index, keys as bytes.
inline std::vector<Entry> xbase_walk(const std::string& path, std::string* err = nullptr) {
  int st = 0;
  std::string out = testutil::run("perl " + testutil::tool("ntxwalk.pl") + " '" + path + "' walk 2>&1", &st);
  std::vector<Entry> v;
  std::stringstream ss(out);
  std::string hex;
  std::uint32_t rec;
  while (ss >> hex >> rec) {
    std::string key;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) key += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    v.push_back({key, rec});
  }
  if (err) *err = st == 0 ? "" : out;
  return v;
}

// Checks an index file against the sorted (key, record) list: the checker
// and the outside reader must both walk exactly that list.
inline void expect_index(const std::string& path, std::vector<Entry> want, bool rebuilt = false,
                         bool outside = true) {
  std::sort(want.begin(), want.end());
  Walk w = walk_file(path);
  ASSERT_EQ(w.error, "") << path;
  EXPECT_TRUE(w.entries == want) << path << ": checker walk differs (" << w.entries.size() << " vs "
                                 << want.size() << ")";
  if (rebuilt) {
    EXPECT_EQ(w.root + 1024, w.size) << "root not on the last page";
  }
  if (!outside) return;
  std::string err;
  auto x = xbase_walk(path, &err);
  ASSERT_EQ(err, "");
  EXPECT_TRUE(x == want) << path << ": outside walk differs (" << x.size() << " vs " << want.size() << ")";
}

// Every test runs in a fresh directory and leaves no table open. An index
// found damaged where the test made none is a check that refuses a shape
// the engine writes: the repair would hide it, so it fails the test.
struct IndexTest : ::testing::Test {
  testutil::TempDir dir;
  long repairs = 0;
  bool damages = false;  // the test damages files itself
  void SetUp() override {
    Ntxprogress = 0;
    repairs = Ntxrepairs;
  }
  void TearDown() override {
    while (Curslot) Dbf_close(nullptr);
    headless_clear_keys();
    Ntxprogress = 1;
    if (!damages) {
      EXPECT_EQ(Ntxrepairs, repairs) << "a sound index was taken for damaged";
    }
  }
};

// The key bytes of the last child's entry of the root page, which no check
// reads: a mark put there survives exactly as long as the index is not
// rebuilt.
inline std::size_t extra_key(const std::string& b) {
  std::uint32_t root = g32(b, 4);
  return root + g16(b, root + 2 * (g16(b, root) + 1)) + 8;
}
inline void mark(const std::string& path) {
  std::string b = slurp(path);
  b[extra_key(b)] = 'M';
  spit(path, b);
}
inline bool marked(const std::string& path) {
  std::string b = slurp(path);
  return b[extra_key(b)] == 'M';
}

// Table T opened with index T after its files were put back as they were
// (good and table), the index spoiled on the way.
inline void open_spoiled(const std::string& good, const std::string& table,
                         const std::function<void(std::string&)>& spoil) {
  std::string b = good;
  spoil(b);
  spit("T.ntx", b);
  spit("T.dbf", table);
  Dbfuse("T", "T", "NAME", 0);
}

inline std::vector<int> walk_numbers() {
  std::vector<int> out;
  for (Ntxtop(); !Dbfeof(); Ntxskip(+1)) out.push_back(Dbfrecno());
  return out;
}

inline std::vector<int> walk_back() {
  std::vector<int> out;
  for (Ntxbottom(); !Dbfbof(); Ntxskip(-1)) out.push_back(Dbfrecno());
  return out;
}

}  // namespace ixtest
