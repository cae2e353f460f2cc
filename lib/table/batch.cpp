// Records fetched ahead for a walk in key order. The index engine names
// the records its next entries lead to; they are read in file order, in
// large pieces, into one block in the order named, so that the walk then
// loads each record from memory instead of reading it on its own.
//
// Memory: a batch holds at most kBatchBytes, its records and their
// numbers (here and in the index engine's list of them) together, and one
// piece of kPiece bytes is read at a time: about 100 MB at most, whatever
// the table's size. Every batch of many records reads most of the file,
// so the batches are as large as that allows: a table of ten million
// records of 60 bytes is read in eight passes rather than a dozen. A
// batch starts small and grows each time a walk has used one up in order,
// so that a step or two in a form costs no more than the reads it always
// cost.
#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/pages.h"
#include "support/bytes.h"
#include "support/memory.h"
#include "table/dbf.h"
#include "table/dbfint.h"

namespace {

constexpr std::size_t kBatchBytes = std::size_t(96) << 20;
constexpr std::size_t kPiece = std::size_t(1) << 20;
constexpr std::int32_t kFirstBatch = 64;
constexpr std::int32_t kGrowth = 16;
// A walk that has used up a batch of this many goes on through the table:
// the next batch is as large as it may be (every batch of many records
// reads most of the file).
constexpr std::int32_t kLongWalk = 1024;

// Fewer records than this in a batch are read one by one (with their
// neighbours in the file when they lie close): a read of every piece
// would cost more.
constexpr std::int32_t kScattered = 2048;

// The buffers are large and written at once: large pages spare most of
// the faults of their first writes.
template <class T>
T* grown(T* p, std::size_t n, const char* label) {
  T* q = static_cast<T*>(mem_resize(p, n * sizeof(T), label));
  pages_large(q, n * sizeof(T));
  return q;
}

// Room for n records.
void reserve(WorkArea* a, DbfBatch* b, std::int32_t n) {
  if (n <= b->cap) return;
  const std::size_t reclen = a->header.reclen;
  b->recnos = grown(b->recnos, static_cast<std::size_t>(n), "Dbfbatch:");
  b->order = grown(b->order, static_cast<std::size_t>(n), "Dbfbatch:");
  char* base = b->bytes ? b->bytes - kDbfMove : nullptr;
  const std::size_t bytes = kDbfMove + static_cast<std::size_t>(n) * reclen;
  base = static_cast<char*>(mem_resize(base, bytes, "Dbfbatch:"));
  pages_large(base, bytes);
  std::memset(base, 0, kDbfMove);
  b->bytes = base + kDbfMove;
  if (!b->piece) b->piece = static_cast<char*>(mem_alloc(kPiece, "Dbfbatch:"));
  b->cap = n;
}

// The positions of the batch in record-number order: a counting sort by
// the piece of the file each record lies in, and within a piece as named.
void sort_by_place(WorkArea* a, DbfBatch* b, std::int32_t count) {
  const std::size_t per = std::max<std::size_t>(1, kPiece / a->header.reclen);
  const std::size_t pieces = static_cast<std::size_t>(count) / per + 1;
  std::int32_t* starts = static_cast<std::int32_t*>(mem_alloc((pieces + 1) * sizeof(std::int32_t), "Dbfbatch:"));
  std::memset(starts, 0, (pieces + 1) * sizeof(std::int32_t));
  for (std::int32_t i = 0; i < b->n; i++) starts[static_cast<std::size_t>(b->recnos[i] - 1) / per + 1]++;
  for (std::size_t p = 1; p <= pieces; p++) starts[p] += starts[p - 1];
  for (std::int32_t i = 0; i < b->n; i++)
    b->order[starts[static_cast<std::size_t>(b->recnos[i] - 1) / per]++] = DbfBatchPlace{i, b->recnos[i]};
  mem_free(starts);
  // Within a piece the records are read from one buffer; their order
  // there matters only to find the piece's first and last.
}

void release(DbfBatch* b) {
  mem_free(b->recnos);
  mem_free(b->order);
  if (b->bytes) mem_free(b->bytes - kDbfMove);
  mem_free(b->piece);
  b->recnos = nullptr;
  b->order = nullptr;
  b->bytes = b->piece = nullptr;
  b->cap = 0;
}

// Reads the records of order[from, to), which lie within one piece of
// the file, with one read, and copies each to its place. Records the read
// does not bring (a file cut short meanwhile) are marked not read.
void read_piece(WorkArea* a, DbfBatch* b, std::int32_t from, std::int32_t to) {
  const std::size_t reclen = a->header.reclen;
  const DbfBatchPlace* o = b->order;
  std::int32_t lo = o[from].recno, hi = lo;
  for (std::int32_t k = from + 1; k < to; k++) {
    lo = std::min(lo, o[k].recno);
    hi = std::max(hi, o[k].recno);
  }
  std::size_t bytes = static_cast<std::size_t>(hi - lo + 1) * reclen;
  long got = file_read_at(Curhandle, dbf_recpos(a, lo), b->piece, bytes);
  for (std::int32_t k = from; k < to; k++) {
    // The places a few records on are asked for early: each is a miss.
    if (k + 8 < to) __builtin_prefetch(b->bytes + static_cast<std::size_t>(o[k + 8].at) * reclen, 1);
    std::size_t at = static_cast<std::size_t>(o[k].recno - lo) * reclen;
    if (got < 0 || at + reclen > static_cast<std::size_t>(got)) {
      b->recnos[o[k].at] = -o[k].recno;  // left to a read of its own, which reports it
      continue;
    }
    copy_bytes(b->bytes + static_cast<std::size_t>(o[k].at) * reclen, b->piece + at, reclen);
  }
}

}  // namespace

std::int32_t dbf_batch_want(WorkArea* a) {
  if (!a->batch) {
    a->batch = static_cast<DbfBatch*>(mem_alloc(sizeof(DbfBatch), "Dbfbatch:"));
    std::memset(a->batch, 0, sizeof(DbfBatch));
    a->batch->next = kFirstBatch;
  }
  DbfBatch* b = a->batch;
  const std::size_t each = a->header.reclen + 2 * sizeof(std::int32_t) + sizeof(DbfBatchPlace);
  const std::int32_t most = static_cast<std::int32_t>(std::max<std::size_t>(1, kBatchBytes / each));
  // A batch used up in order: the walk goes on, the next one is larger.
  if (b->n > 0 && b->at == b->n)
    b->next = b->next >= kLongWalk ? most : static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(b->next) * kGrowth, most));
  b->n = b->at = 0;
  return std::min(b->next, most);
}

void dbf_batch_fetch(const std::int32_t* recnos, std::int32_t n) {
  WorkArea* a = Curarea;
  if (!a || n <= 0) return;
  dbf_batch_want(a);  // makes the batch
  DbfBatch* b = a->batch;
  reserve(a, b, n);
  const std::int32_t count = dbf_count(a);
  b->n = 0;
  b->at = 0;
  for (std::int32_t i = 0; i < n; i++)
    if (recnos[i] >= 1 && recnos[i] <= count) b->recnos[b->n++] = recnos[i];
  if (b->n == 0) return;
  sort_by_place(a, b, count);
  const std::size_t reclen = a->header.reclen;
  const std::size_t per = std::max<std::size_t>(1, kPiece / reclen);
  std::int32_t from = 0;
  while (from < b->n) {
    // Few records: each with those near it in the file; many: a piece at
    // a time.
    std::int32_t to = from + 1;
    std::size_t piece = static_cast<std::size_t>(b->order[from].recno - 1) / per;
    while (to < b->n && static_cast<std::size_t>(b->order[to].recno - 1) / per == piece) to++;
    if (b->n < kScattered) {
      // Within the piece, in record order: runs of records close together.
      std::sort(b->order + from, b->order + to,
                [](const DbfBatchPlace& x, const DbfBatchPlace& y) { return x.recno < y.recno; });
      for (std::int32_t s = from; s < to;) {
        std::int32_t e = s + 1;
        while (e < to && b->order[e].recno - b->order[e - 1].recno <= 8) e++;
        read_piece(a, b, s, e);
        s = e;
      }
    } else {
      read_piece(a, b, from, to);
    }
    from = to;
  }
}

char* dbf_batch_other(WorkArea* a, std::int32_t n) {
  DbfBatch* b = a->batch;
  if (b->recnos[b->at] == -n) {  // named but not read
    b->at++;
    return nullptr;
  }
  // The walk went elsewhere: this batch is done with, and the next starts
  // small again; a large one gives its memory back.
  b->n = b->at = 0;
  b->next = kFirstBatch;
  if (b->cap > kLongWalk) release(b);
  return nullptr;
}

void dbf_batch_drop(WorkArea* a) {
  if (a->batch) a->batch->n = a->batch->at = 0;
}

void dbf_batch_free(WorkArea* a) {
  DbfBatch* b = a->batch;
  if (!b) return;
  release(b);
  mem_free(b);
  a->batch = nullptr;
}
