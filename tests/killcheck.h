#pragma once
// What a killed run left, read from outside the engine: the table file's
// header and records, and whether an index that passes for current holds
// exactly the keys of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "index/ixtest.h"
#include "testutil.h"

namespace killcheck {

using testutil::slurp;

// A table file as the engine would count it.
struct TableFile {
  std::string bytes;
  int hdrlen = 0, reclen = 0;
  std::int64_t counted = 0;  // the length as the engine counts it
  int count = 0;
  explicit TableFile(const std::string& path) : bytes(slurp(path)) {
    hdrlen = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    reclen = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    std::int64_t size = static_cast<std::int64_t>(bytes.size());
    bool whole = size > hdrlen && (size - hdrlen) % reclen == 0;
    counted = size <= hdrlen ? hdrlen + 1 : whole && bytes.back() != '\x1A' ? size + 1 : size;
    count = static_cast<int>((counted - hdrlen - 1) / reclen);
  }
  std::string stamp() const { return {bytes[1], bytes[2], bytes[3], bytes[12], bytes[13], bytes[14]}; }
  std::string field(int rec, int offset, int len) const {
    std::size_t at = static_cast<std::size_t>(hdrlen) + static_cast<std::size_t>(rec - 1) * reclen + offset;
    return at + len <= bytes.size() ? bytes.substr(at, len) : std::string(len, ' ');
  }
};

// An index file that the engine would take as current (stamp of the table,
// its record count and length or zeros) must hold exactly the keys of the
// table's records. Returns whether the index was one to check.
inline bool check_index(const TableFile& t, const std::string& path, int offset, int len) {
  if (!std::filesystem::exists(path)) return false;
  std::string b = slurp(path);
  if (b.size() < 298) return false;
  std::string stamp = b.substr(279, 6);
  if (stamp != t.stamp() || stamp == std::string(6, '\0')) return false;
  std::uint32_t recs = ixtest::g32(b, 286);
  std::uint64_t length = ixtest::g32(b, 290) | std::uint64_t(ixtest::g32(b, 294)) << 32;
  if ((recs && recs != static_cast<std::uint32_t>(t.count)) ||
      (length && length != static_cast<std::uint64_t>(t.counted)))
    return false;
  std::vector<ixtest::Entry> want;
  for (int r = 1; r <= t.count; r++) want.push_back({t.field(r, offset, len), static_cast<std::uint32_t>(r)});
  std::sort(want.begin(), want.end());
  ixtest::Walk w = ixtest::walk_file(path);
  EXPECT_EQ(w.error, "") << path << " is stamped current but unsound";
  EXPECT_TRUE(w.entries == want) << path << " is stamped current but does not match the table";
  return true;
}

}  // namespace killcheck
