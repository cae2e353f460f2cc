// Index file layout: header and page construction and the checks applied
// to everything read back from a file.
#include "index/format.h"

#include <bit>
#include <cstring>
#include <string>

#include "index/ntx.h"
#include "platform/files.h"

Layout ntx_layout(int keysize) {
  Layout l;
  l.keysize = keysize;
  l.item = keysize + 8;
  l.maxkeys = ntx_maxkeys(keysize);
  l.e0 = 4 + 2 * l.maxkeys;
  return l;
}

void ntx_page_clear(char* page, const Layout& l) {
  std::memset(page, 0, NTX_PAGE);
  for (int i = 1; i <= l.maxkeys + 1; i++) ntx_setslot(page, i, l.e0 + (i - 1) * l.item);
}

void ntx_header_make(char* h, int keysize, const char* expr) {
  std::memset(h, 0, NTX_HEAD);
  int m = ntx_maxkeys(keysize);
  wr16(h + H_SIG, 6);
  wr16(h + H_VER, 1);
  wr16(h + H_ITEM, static_cast<unsigned>(keysize + 8));
  wr16(h + H_KEY, static_cast<unsigned>(keysize));
  wr16(h + H_MAX, static_cast<unsigned>(m));
  wr16(h + H_HALF, static_cast<unsigned>(m / 2));
  std::size_t n = std::strlen(expr);
  if (n > NTX_MAXEXPR) n = NTX_MAXEXPR;
  std::memcpy(h + H_EXPR, expr, n);
}

bool ntx_header_ok(const char* h, std::int64_t filesize) {
  if (rd16(h + H_SIG) != 6) return false;
  int k = rd16(h + H_KEY);
  if (k > NTX_MAXKEY) return false;
  if (rd16(h + H_ITEM) != k + 8) return false;
  int m = rd16(h + H_MAX);
  if (m != ntx_maxkeys(k) || rd16(h + H_HALF) != m / 2) return false;
  if (std::memchr(h + H_EXPR, 0, 256) == nullptr) return false;
  std::uint32_t root = rd32(h + H_ROOT);
  if (root == 0 || root % NTX_PAGE != 0) return false;
  return static_cast<std::int64_t>(root) + NTX_PAGE <= filesize;
}

std::string Ntxfileexpr(const char* file) {
  int fd = file_open(file, false);
  if (fd < 0) return {};
  char head[H_EXPR + NTX_MAXEXPR + 1] = {};
  long got = file_read(fd, head, sizeof head);
  file_close(fd);
  if (got <= H_EXPR) return {};
  return std::string(head + H_EXPR, strnlen(head + H_EXPR, NTX_MAXEXPR));
}

bool ntx_page_ok(const char* page, const Layout& l, bool leaf, std::int64_t filesize,
                 std::int64_t maxrec) {
  int n = ntx_count(page);
  if (n > l.maxkeys) return false;
  // The m + 1 slot words must name every entry slot exactly once. Every
  // page read is checked, so the slot number comes from a multiplication:
  // (w * inv) >> 32 is w / item for all w below 2^16.
  // Most pages keep the slots in sequence, as a rebuild writes them: that
  // is a permutation, told by one pass without the table of slots seen.
  bool sequential = true;
  for (int i = 1; i <= l.maxkeys + 1; i++) sequential &= ntx_slot(page, i) == l.e0 + (i - 1) * l.item;
  if (!sequential) {
    bool seen[NTX_PAGE / 8 + 2] = {};
    const std::uint64_t inv = 0xFFFFFFFFull / static_cast<unsigned>(l.item) + 1;
    for (int i = 1; i <= l.maxkeys + 1; i++) {
      int w = ntx_slot(page, i) - l.e0;
      if (w < 0) return false;
      int s = static_cast<int>((static_cast<std::uint64_t>(w) * inv) >> 32);
      if (s * l.item != w || s > l.maxkeys || seen[s]) return false;
      seen[s] = true;
    }
  }
  // The keys' first eight bytes (all of a shorter key) as one big-endian
  // number: most keys differ there, and one comparison tells.
  const int lead = l.keysize < 8 ? l.keysize : 8;
  auto leading = [&](const char* e) {
    std::uint64_t v = 0;
    const char* k = e_key(e);
    if (lead > 0 && k + 8 <= page + NTX_PAGE) {
      std::memcpy(&v, k, 8);
      if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
      return lead == 8 ? v : v >> (64 - 8 * lead);
    }
    for (int j = 0; j < lead; j++) v = v << 8 | static_cast<unsigned char>(k[j]);
    return v;
  };
  const char* prev = nullptr;
  std::uint64_t prevlead = 0;
  for (int i = 1; i <= n + 1; i++) {
    const char* e = ntx_entry(page, i);
    std::uint32_t c = e_child(e);
    if (leaf) {
      if (c != 0) return false;
    } else if (c == 0 || c % NTX_PAGE != 0 || static_cast<std::int64_t>(c) + NTX_PAGE > filesize) {
      return false;
    }
    std::uint32_t r = e_recno(e);
    if (i > n) return r == 0;  // the last child's entry carries no record
    if (r == 0 || static_cast<std::int64_t>(r) > maxrec) return false;
    // Keys never descend; equal keys are in record-number order.
    std::uint64_t lv = leading(e);
    if (prev && (lv < prevlead || (lv == prevlead && ntx_order(prev, e, l.keysize) >= 0))) return false;
    prev = e;
    prevlead = lv;
  }
  return true;
}
