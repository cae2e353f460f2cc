#pragma once
#include <cstddef>
#include <cstdint>

// Sorting (key, record number) pairs for an index rebuild. An entry is the
// key bytes followed by the record number stored big-endian, so that one
// unsigned byte comparison over the whole entry gives the index order: by
// key, then by record number. Entries are sorted in memory; above the
// memory budget sorted runs go to a private scratch file and are merged
// while reading back.
struct SortState;

// Bytes of entries held in memory at most (tests lower it).
extern std::size_t Sortbudget;

int Sort_init(SortState** s, std::int64_t total, int keysize);  // 0
int Sort_add(SortState* s, const char* key, std::int32_t recno);  // 0
// Starts reading back; Sort_next then gives the entries in order, and
// nullptr after the last one.
void Sort_first(SortState* s);
const unsigned char* Sort_next(SortState* s);
void Sort_done(SortState** s);

// Runs written to the scratch file so far (tests).
int Sort_runs(const SortState* s);

// In-memory sort of n entries of size es (used by the sort and by tests);
// with room, by distribution into a second copy of them, which it makes.
void sort_entries(unsigned char* a, std::size_t n, std::size_t es, bool room = true);

inline std::int32_t sort_recno(const unsigned char* entry, int keysize) {
  const unsigned char* p = entry + keysize;
  return static_cast<std::int32_t>((std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                                   (std::uint32_t(p[2]) << 8) | p[3]);
}
