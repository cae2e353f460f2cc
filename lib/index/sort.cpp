// The rebuild's sort: (key, record number) entries compared as unsigned
// bytes. In memory an in-place radix sort on the entry bytes; above the
// budget, sorted runs in a private scratch file merged through a heap.
#include "index/sort.h"

#include <cstring>

#include "platform/files.h"
#include "platform/pages.h"
#include "platform/tempfile.h"
#include "support/errors.h"
#include "support/memory.h"

std::size_t Sortbudget = std::size_t(64) << 20;

namespace {

// Runs lie end to end in the one scratch file. buf stays null until Sort_first allocates it, and
// at == have means the buffer has to be refilled before the run's head is looked at.
struct Run {
  std::int64_t start;  // byte offset of the run in the scratch file
  std::int64_t count;  // entries in the run
  std::int64_t read;   // entries read into the buffer so far
  unsigned char* buf;
  std::size_t have;  // entries in the buffer
  std::size_t at;    // next entry of the buffer
};

}  // namespace

// nruns decides how the entries are read back: 0 means they never left buf and pos walks through
// it, anything else means they come from the runs through the heap. Sort_init zeroes the whole
// struct, so only fd needs an explicit "none" value.
struct SortState {
  int keysize;
  std::size_t es;  // entry size
  std::int64_t total;
  unsigned char* buf;
  std::size_t cap;    // entries the buffer holds
  std::size_t count;  // entries in the buffer
  int fd;             // scratch file, -1 until the first run is written
  // End of the data written so far, which is where the next run starts.
  std::int64_t fileend;
  Run* runs;
  int nruns;
  int runscap;
  std::size_t chunk;  // entries per run buffer while merging
  // reading back
  std::size_t pos;
  // Indexes into runs, a min-heap by each run's head entry; only runs that still have an entry in
  // their buffer belong in it.
  int* heap;
  int heapn;
  // Holds the merged entry handed out by Sort_next, because the run buffer it came from may be
  // refilled in the same call.
  unsigned char* cur;
};

namespace {

// ---- in-memory sort --------------------------------------------------

// Entries are a few dozen bytes: they are compared and moved here rather
// than through the library's calls, which cost more than the work for so
// few bytes.

// Compares n bytes as unsigned, eight at a time as big-endian numbers.
inline int compare(const unsigned char* a, const unsigned char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) {
      x = __builtin_bswap64(x);
      y = __builtin_bswap64(y);
      return x < y ? -1 : 1;
    }
  }
  for (; i < n; i++)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

inline void move(unsigned char* to, const unsigned char* from, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::uint64_t x, y;
    std::memcpy(&x, from, 8);
    std::memcpy(&y, from + n - 8, 8);
    std::memcpy(to, &x, 8);
    std::memcpy(to + n - 8, &y, 8);
  } else if (n > 16 && n <= 32) {
    unsigned char x[16], y[16];
    std::memcpy(x, from, 16);
    std::memcpy(y, from + n - 16, 16);
    std::memcpy(to, x, 16);
    std::memcpy(to + n - 16, y, 16);
  } else {
    std::memcpy(to, from, n);
  }
}

// The in-place sort is a most-significant-byte radix sort (the kind known
// as American flag sort). At depth d every entry of a group agrees on its
// first d bytes. One pass counts the entries of each value of byte d,
// which gives the 256 buckets' bounds; a second pass moves every entry
// into its bucket without a second buffer, by cycles: the entry in hand
// goes to the next free place of its own bucket and the one there comes
// into hand, until one that belongs where the cycle began comes back.
// Each bucket then sorts on byte d + 1. Groups of a few entries sort by
// insertion, which costs less there than the counts; a group whose byte d
// is the same throughout skips the whole prefix its entries share. The
// depth never exceeds the entry's length, so the recursion is bounded by
// it, and each depth has its own bounds.
struct Radix {
  std::size_t es;       // entry size: key and record number
  unsigned char* tmp;   // one entry, for the swaps
  unsigned char* hand;  // the entry being carried round a cycle
  // Row d belongs to the radix call splitting on byte d. Deeper calls use higher rows, so the
  // caller's bounds survive its recursion.
  std::size_t* bounds;  // 257 bucket bounds per depth
};

void insertion(unsigned char* a, std::size_t n, std::size_t es, std::size_t d, unsigned char* tmp) {
  for (std::size_t i = 1; i < n; i++) {
    unsigned char* x = a + i * es;
    if (compare(x - es + d, x + d, es - d) <= 0) continue;
    move(tmp, x, es);
    std::size_t j = i;
    while (j > 0 && compare(a + (j - 1) * es + d, tmp + d, es - d) > 0) {
      move(a + j * es, a + (j - 1) * es, es);
      j--;
    }
    move(a + j * es, tmp, es);
  }
}

// Entries a[0..n) agree on their first d bytes; order them by the rest.
void radix(Radix& r, unsigned char* a, std::size_t n, std::size_t d) {
  const std::size_t es = r.es;
  for (;;) {
    if (n < 2 || d >= es) return;
    if (n <= 24) {
      insertion(a, n, es, d, r.tmp);
      return;
    }
    std::size_t count[256] = {};
    for (std::size_t i = 0; i < n; i++) count[a[i * es + d]]++;
    int first = 0;
    while (count[first] == 0) first++;
    if (count[first] == n) {
      // One bucket: skip the whole common prefix in one pass.
      const unsigned char* f = a + d;
      std::size_t lcp = es - d;
      for (std::size_t i = 1; i < n && lcp > 1; i++) {
        const unsigned char* x = a + i * es + d;
        std::size_t k = 1;
        while (k < lcp && x[k] == f[k]) k++;
        lcp = k;
      }
      d += lcp;
      continue;
    }
    // b[c] to b[c + 1] is bucket c; next[c] its first place not yet known
    // to hold an entry of c.
    std::size_t* b = r.bounds + d * 257;
    std::size_t next[256];
    std::size_t s = 0;
    for (int c = 0; c < 256; c++) {
      b[c] = next[c] = s;
      s += count[c];
    }
    b[256] = n;
    for (int c = 0; c < 256; c++) {
      std::size_t end = b[c + 1];
      while (next[c] < end) {
        unsigned char* p = a + next[c] * es;
        int k = p[d];
        if (k == c) {
          next[c]++;
          continue;
        }
        // p belongs elsewhere: carry it round its cycle until an entry of
        // bucket c comes back to fill p's place.
        move(r.hand, p, es);
        do {
          unsigned char* q = a + next[k]++ * es;
          move(r.tmp, q, es);
          move(q, r.hand, es);
          move(r.hand, r.tmp, es);
          k = r.hand[d];
        } while (k != c);
        move(p, r.hand, es);
        next[c]++;
      }
    }
    for (int c = 0; c < 256; c++) {
      std::size_t m = b[c + 1] - b[c];
      if (m > 1) radix(r, a + b[c] * es, m, d + 1);
    }
    return;
  }
}

// A sort with room for a second copy of its entries (the two within the
// budget) goes by distribution, the entries going back and forth between
// the two at each byte: a read in order and writes to a place going on in
// order for each of 256 buckets cost far less than the moves in place,
// which go all over the entries.
constexpr std::size_t kSpread = 4096;

// Sorts the n entries in src by their bytes from d on, other being as
// large; the result ends in src, or in other when !back.
void spread(Radix& r, unsigned char* src, unsigned char* other, std::size_t n, std::size_t d, bool back) {
  const std::size_t es = r.es;
  for (;;) {
    if (n <= 24 || d >= es) {
      insertion(src, n, es, d < es ? d : es, r.tmp);
      if (!back) std::memcpy(other, src, n * es);
      return;
    }
    std::size_t count[256] = {};
    for (std::size_t i = 0; i < n; i++) count[src[i * es + d]]++;
    if (count[src[d]] == n) {  // one bucket: the next byte
      d++;
      continue;
    }
    std::size_t next[256], s = 0;
    for (int c = 0; c < 256; c++) next[c] = s, s += count[c];
    for (std::size_t i = 0; i < n; i++) {
      const unsigned char* e = src + i * es;
      move(other + next[e[d]]++ * es, e, es);
    }
    // Each bucket now lies in other, where it sorts with src as its second
    // copy; its result then is where this one's must be.
    s = 0;
    for (int c = 0; c < 256; c++) {
      if (count[c]) spread(r, other + s * es, src + s * es, count[c], d + 1, !back);
      s += count[c];
    }
    return;
  }
}

// ---- scratch file ----------------------------------------------------

// Whether a second copy of the buffer's entries stays within the budget.
bool room_for_copy(const SortState* s) { return 2 * s->cap * s->es <= Sortbudget; }

void write_run(SortState* s) {
  sort_entries(s->buf, s->count, s->es, room_for_copy(s));
  if (s->fd < 0) {
    s->fd = file_temp();
    if (s->fd < 0) Err_stopname("Sort_init: Ошибка создания файла !", file_temp_dir().c_str(), file_error());
  }
  std::size_t bytes = s->count * s->es;
  if (file_seek(s->fd, s->fileend, 0) < 0 || file_write(s->fd, s->buf, bytes) < 0)
    Err_stopname("sort_flush - Ошибка записи файла...", file_temp_dir().c_str(), file_error());
  if (s->nruns == s->runscap) {
    s->runscap = s->runscap ? 2 * s->runscap : 16;
    s->runs = static_cast<Run*>(mem_resize(s->runs, s->runscap * sizeof(Run), "sort_flush:"));
  }
  Run& run = s->runs[s->nruns++];
  run = Run{s->fileend, static_cast<std::int64_t>(s->count), 0, nullptr, 0, 0};
  s->fileend += static_cast<std::int64_t>(bytes);
  s->count = 0;
}

// Refills a run's buffer; false when the run is used up.
bool refill(SortState* s, Run& run) {
  std::int64_t left = run.count - run.read;
  if (left <= 0) return false;
  std::size_t n = left < static_cast<std::int64_t>(s->chunk) ? static_cast<std::size_t>(left) : s->chunk;
  std::size_t bytes = n * s->es;
  if (file_seek(s->fd, run.start + run.read * static_cast<std::int64_t>(s->es), 0) < 0 ||
      file_read(s->fd, run.buf, bytes) != static_cast<long>(bytes))
    Err_stopname("Sort_next - Ошибка чтения файла...", file_temp_dir().c_str(), file_error());
  run.read += static_cast<std::int64_t>(n);
  run.have = n;
  run.at = 0;
  return true;
}

const unsigned char* head_of(const SortState* s, int r) {
  const Run& run = s->runs[r];
  return run.buf + run.at * s->es;
}

bool run_less(const SortState* s, int a, int b) {
  return compare(head_of(s, a), head_of(s, b), s->es) < 0;
}

// Restores the heap below i after its head has changed; both subtrees must already be heaps.
void sift_down(SortState* s, int i) {
  for (;;) {
    int l = 2 * i + 1, m = i;
    if (l < s->heapn && run_less(s, s->heap[l], s->heap[m])) m = l;
    if (l + 1 < s->heapn && run_less(s, s->heap[l + 1], s->heap[m])) m = l + 1;
    if (m == i) return;
    int t = s->heap[i];
    s->heap[i] = s->heap[m];
    s->heap[m] = t;
    i = m;
  }
}

}  // namespace

void sort_entries(unsigned char* a, std::size_t n, std::size_t es, bool room) {
  if (n < 2) return;
  std::size_t i = 1;
  while (i < n && compare(a + (i - 1) * es, a + i * es, es) <= 0) i++;
  if (i == n) return;  // already in order
  Radix r;
  r.es = es;
  r.tmp = static_cast<unsigned char*>(mem_alloc(2 * es, "Sort_init:"));
  r.hand = r.tmp + es;
  r.bounds = static_cast<std::size_t*>(mem_alloc((es + 1) * 257 * sizeof(std::size_t), "Sort_init:"));
  if (room && n >= kSpread) {
    unsigned char* b = static_cast<unsigned char*>(mem_alloc(n * es, "Sort_init:"));
    pages_large(b, n * es);
    spread(r, a, b, n, 0, true);
    mem_free(b);
  } else {
    radix(r, a, n, 0);
  }
  mem_free(r.bounds);
  mem_free(r.tmp);
}

int Sort_init(SortState** sp, std::int64_t total, int keysize) {
  SortState* s = static_cast<SortState*>(mem_alloc(sizeof(SortState), "Sort_init:"));
  std::memset(s, 0, sizeof *s);
  s->keysize = keysize;
  s->es = static_cast<std::size_t>(keysize) + 4;
  s->total = total < 0 ? 0 : total;
  s->fd = -1;
  // Entries that spill go in runs of half the budget: each then sorts by
  // distribution into a second copy, which is far quicker than in place
  // and worth the more runs to merge.
  std::size_t cap = Sortbudget / s->es;
  if (static_cast<std::int64_t>(cap) < s->total) cap /= 2;
  if (cap < 16) cap = 16;
  if (static_cast<std::int64_t>(cap) > s->total) cap = s->total > 0 ? static_cast<std::size_t>(s->total) : 1;
  s->cap = cap;
  s->buf = static_cast<unsigned char*>(mem_alloc(cap * s->es, "Sort_init:"));
  s->cur = static_cast<unsigned char*>(mem_alloc(s->es, "Sort_init:"));
  *sp = s;
  return 0;
}

int Sort_add(SortState* s, const char* key, std::int32_t recno) {
  if (s->count == s->cap) write_run(s);
  unsigned char* e = s->buf + s->count * s->es;
  move(e, reinterpret_cast<const unsigned char*>(key), static_cast<std::size_t>(s->keysize));
  std::uint32_t r = static_cast<std::uint32_t>(recno);
  unsigned char* p = e + s->keysize;
  p[0] = static_cast<unsigned char>(r >> 24);
  p[1] = static_cast<unsigned char>(r >> 16);
  p[2] = static_cast<unsigned char>(r >> 8);
  p[3] = static_cast<unsigned char>(r);
  s->count++;
  return 0;
}

void Sort_first(SortState* s) {
  s->pos = 0;
  if (s->nruns == 0) {
    sort_entries(s->buf, s->count, s->es, room_for_copy(s));
    return;
  }
  if (s->count > 0) write_run(s);
  mem_free(s->buf);
  s->buf = nullptr;
  // The run buffers share the budget; a megabyte each is plenty.
  std::size_t per = Sortbudget / static_cast<std::size_t>(s->nruns);
  if (per > (std::size_t(1) << 20)) per = std::size_t(1) << 20;
  s->chunk = per / s->es;
  if (s->chunk < 1) s->chunk = 1;
  s->heap = static_cast<int*>(mem_alloc(s->nruns * sizeof(int), "Sort_first:"));
  s->heapn = 0;
  for (int i = 0; i < s->nruns; i++) {
    Run& run = s->runs[i];
    run.buf = static_cast<unsigned char*>(mem_alloc(s->chunk * s->es, "Sort_first:"));
    if (refill(s, run)) s->heap[s->heapn++] = i;
  }
  for (int i = s->heapn / 2 - 1; i >= 0; i--) sift_down(s, i);
}

// In memory the result points into the buffer; while merging it points to cur and is overwritten
// by the next call.
const unsigned char* Sort_next(SortState* s) {
  if (s->nruns == 0) {
    if (s->pos >= s->count) return nullptr;
    return s->buf + s->pos++ * s->es;
  }
  if (s->heapn == 0) return nullptr;
  int r = s->heap[0];
  Run& run = s->runs[r];
  std::memcpy(s->cur, run.buf + run.at * s->es, s->es);
  // A run that is used up gives its place at the root to the last one in the heap. In either case
  // the root has a new head and has to be sifted down.
  if (++run.at == run.have && !refill(s, run)) s->heap[0] = s->heap[--s->heapn];
  if (s->heapn > 0) sift_down(s, 0);
  return s->cur;
}

int Sort_runs(const SortState* s) { return s->nruns; }

// May be called at any stage after Sort_init: pointers not yet allocated or already released are
// null. A null state is accepted too.
void Sort_done(SortState** sp) {
  SortState* s = *sp;
  if (!s) return;
  if (s->fd >= 0) file_close(s->fd);
  for (int i = 0; i < s->nruns; i++) mem_free(s->runs[i].buf);
  mem_free(s->runs);
  mem_free(s->heap);
  mem_free(s->buf);
  mem_free(s->cur);
  mem_free(s);
  *sp = nullptr;
}
