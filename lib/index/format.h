#pragma once
// Index file layout: 1024-byte pages, page 0 the header, little-endian
// integers. Shared by every part of the index engine.
#include <bit>
#include <cstdint>
#include <cstring>

#include "support/bytes.h"

constexpr int NTX_PAGE = 1024;
constexpr int NTX_HEAD = 286;      // header bytes read and rewritten
constexpr int NTX_MAXKEY = 330;    // longer keys leave fewer than two per page
constexpr int NTX_MAXEXPR = 255;   // the expression field holds 256 bytes with its NUL
constexpr int NTX_MAXDEPTH = 40;   // far beyond any tree of 2^31 keys
constexpr std::int64_t NTX_MAXFILE = std::int64_t(1) << 32;  // page offsets are 32 bits

// Header fields (byte offsets).
enum {
  H_SIG = 0,
  H_VER = 2,
  H_ROOT = 4,
  H_FREE = 8,
  H_ITEM = 12,
  H_KEY = 14,
  H_DEC = 16,
  H_MAX = 18,
  H_HALF = 20,
  H_EXPR = 22,
  H_UNIQ = 278,
  H_STAMP = 279,  // 6 bytes and a 0
  // What the table was when the stamp was written: its record count (4
  // bytes) and file length (8 bytes). Other writers leave them zero,
  // which means unknown.
  H_RECS = 286,
  H_LEN = 290,
  H_END = 298,
};

// Keys per page for a key size: each key costs its entry (key + 8) and a
// slot word; one entry holds the last child; the count is made even.
inline int ntx_maxkeys(int keysize) { return 2 * ((1022 / (keysize + 10) - 1) / 2); }

// What a page of one index looks like.
struct Layout {
  int keysize;
  int item;     // entry size: child, record number, key
  int maxkeys;  // m
  int e0;       // offset of the first entry slot
};
Layout ntx_layout(int keysize);

// Entry i (1-based, in key order) of a page, through the slot table.
inline int ntx_slot(const char* page, int i) { return rd16(page + 2 * i); }
inline void ntx_setslot(char* page, int i, int v) { wr16(page + 2 * i, static_cast<unsigned>(v)); }
inline char* ntx_entry(char* page, int i) { return page + ntx_slot(page, i); }
inline const char* ntx_entry(const char* page, int i) { return page + ntx_slot(page, i); }
inline int ntx_count(const char* page) { return rd16(page); }
inline std::uint32_t e_child(const char* e) { return rd32(e); }
inline std::uint32_t e_recno(const char* e) { return rd32(e + 4); }
inline const char* e_key(const char* e) { return e + 8; }

// The order of two entries: by key over the key size, then by record number.
// Every page read has its keys compared in turn: most keys differ in their
// first eight bytes, compared at once as one big-endian number.
inline int ntx_order(const char* a, const char* b, int keysize) {
  const char* ka = e_key(a);
  const char* kb = e_key(b);
  int c;
  if (keysize >= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, ka, 8);
    std::memcpy(&y, kb, 8);
    if constexpr (std::endian::native == std::endian::little) {
      x = __builtin_bswap64(x);
      y = __builtin_bswap64(y);
    }
    c = x < y ? -1 : x > y ? 1 : std::memcmp(ka + 8, kb + 8, keysize - 8);
  } else {
    // A short key as one number too, a byte at a time.
    std::uint64_t x = 0, y = 0;
    for (int i = 0; i < keysize; i++) {
      x = x << 8 | static_cast<unsigned char>(ka[i]);
      y = y << 8 | static_cast<unsigned char>(kb[i]);
    }
    c = x < y ? -1 : x > y ? 1 : 0;
  }
  if (c != 0) return c;
  return e_recno(a) < e_recno(b) ? -1 : e_recno(a) > e_recno(b) ? 1 : 0;
}

// A cleared page with its slot table in sequential layout.
void ntx_page_clear(char* page, const Layout& l);

// The header of a new index: signature, sizes, expression; root and stamp 0.
void ntx_header_make(char* h, int keysize, const char* expr);

// Whether a header read from a file of the given size can be used: sizes
// consistent with the key size, expression NUL-terminated, root a page of
// the file.
bool ntx_header_ok(const char* h, std::int64_t filesize);

// Whether a page read from the file is sound: key count, slot words (a
// permutation of the entry slots), children (all 0 in a leaf, pages of the
// file in an inner page), record numbers of the keys within 1..maxrec and
// 0 in the last child's entry, keys in order. The key bytes of the last
// child's entry are not looked at: other writers leave them as they are.
bool ntx_page_ok(const char* page, const Layout& l, bool leaf, std::int64_t filesize,
                 std::int64_t maxrec);
