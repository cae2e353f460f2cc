// The short copies, fills and comparisons of support/bytes.h against the
// library's own, for every length around the sizes of their moves, at
// every alignment, with NUL bytes at every place for copy_text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/pages.h"
#include "support/bytes.h"

TEST(Bytes, AsTheLibrarySays) {
  std::string src(200, '\0');
  for (std::size_t i = 0; i < src.size(); i++) src[i] = static_cast<char>('A' + i % 50);
  for (std::size_t off = 0; off < 8; off++) {
    for (std::size_t n = 0; n <= 70; n++) {
      SCOPED_TRACE(std::to_string(off) + " " + std::to_string(n));
      std::string a(100, '.'), b(100, '.');
      copy_bytes(a.data() + off, src.data() + off, n);
      std::memcpy(b.data() + off, src.data() + off, n);
      EXPECT_EQ(a, b);
      fill_bytes(a.data() + off, 'x', n);
      std::memset(b.data() + off, 'x', n);
      EXPECT_EQ(a, b);
      std::string c = src, d = src;
      EXPECT_TRUE(same_bytes(c.data() + off, d.data() + off, n));
      if (n) {
        d[off + n - 1] ^= 1;  // the last byte differs
        EXPECT_FALSE(same_bytes(c.data() + off, d.data() + off, n));
        d[off + n - 1] ^= 1;
        d[off] ^= 1;  // the first
        EXPECT_FALSE(same_bytes(c.data() + off, d.data() + off, n));
      }
      // copy_text stops at a NUL at any place, or after n bytes.
      for (std::size_t z = 0; z <= n; z++) {
        std::string t = src;
        if (z < n) t[off + z] = '\0';
        std::string to(100, '.'), want(100, '.');
        std::size_t got = copy_text(to.data(), t.data() + off, n);
        std::size_t len = strnlen(t.data() + off, n);
        std::memcpy(want.data(), t.data() + off, len);
        ASSERT_EQ(got, len);
        ASSERT_EQ(to, want);
      }
    }
  }
}

// A block asked to have large pages stays an ordinary block to use, at
// any size and alignment.
TEST(Pages, LargeIsOnlyAHint) {
  for (std::size_t n : {std::size_t(0), std::size_t(100), std::size_t(3) << 20, std::size_t(9) << 20}) {
    std::vector<char> block(n + 1, 'a');
    pages_large(block.data() + 1, n);
    for (std::size_t i = 0; i < n; i += 4096) block[i + 1] = 'b';
    EXPECT_EQ(block[0], 'a');
    if (n) {
      EXPECT_EQ(block[1], 'b');
    }
  }
}
