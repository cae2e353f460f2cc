// The moves of an insert and a pack, each chunk recorded in the journal
// before it is written, and where a move cut short goes on.
//
// A kill stops a write only between pages, and these moves never write a
// byte before the bytes it replaces are safe elsewhere or no longer
// needed. So after a kill each page-sized piece of the chunk being written
// holds either what was there or what the move puts there; one byte where
// the two differ, kept in the journal, tells which.
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "support/bytes.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbfint.h"
#include "table/journal.h"

namespace {

// Bytes an insert moves at once, and a pack reads at once.
constexpr std::int64_t kShiftBytes = 1 << 16;
constexpr long kPackBytes = 1L << 18;

[[noreturn]] void read_failed(const char* who, long got) {
  Dstr msg = nullptr;
  STRCPYV(&msg, who, " - Ошибка чтения файла...", nullptr);
  Err_stopname(msg, dbf_msgname(), got < 0 ? file_error() : EIO);
}

void read_exact(int fd, std::int64_t pos, void* buf, std::size_t n, const char* who) {
  long got = file_read_at(fd, pos, buf, n);
  if (got != static_cast<long>(n)) read_failed(who, got);
}

void write_exact(int fd, std::int64_t pos, const void* buf, std::size_t n, const char* who) {
  if (file_write_at(fd, pos, buf, n) < 0) dbf_write_failed(who, file_error());
}

// Writes now over was; a write that fails (a size limit, a bad disk) may
// have written a part, which was puts back, so that what the journal
// says of the pieces still holds.
void write_over(int fd, std::int64_t pos, const char* now, const char* was, std::size_t n, const char* who) {
  if (file_write_at(fd, pos, now, n) >= 0) return;
  int err = file_error();
  file_write_at(fd, pos, was, n);
  dbf_write_failed(who, err);
}

// The piece that replaces was by now (len bytes): the first place where
// they differ.
JnlPiece mark(const char* now, const char* was, std::size_t len) {
  std::size_t i = 0;
  while (i + 8 <= len && std::memcmp(now + i, was + i, 8) == 0) i += 8;
  while (i < len && now[i] == was[i]) i++;
  if (i == len) return {kJnlSame, 0, 0};
  return {static_cast<std::uint16_t>(i), static_cast<unsigned char>(now[i]), 0};
}

// Whether a piece whose bytes in the file begin at file reads as written.
bool written(const JnlPiece& p, const char* file) {
  return p.at == kJnlSame || static_cast<unsigned char>(file[p.at]) == p.byte;
}

// The pieces of the bytes [lo, hi): split at page boundaries, from the top
// down or in order; fills starts and ends, returns their count.
int split(std::int64_t lo, std::int64_t hi, bool down, std::int64_t* starts, std::int64_t* ends) {
  int n = 0;
  if (down) {
    for (std::int64_t end = hi; end > lo && n < kJnlMaxPieces; n++) {
      std::int64_t start = (end - 1) / kJnlPage * kJnlPage;
      if (start < lo) start = lo;
      starts[n] = start;
      ends[n] = end;
      end = start;
    }
  } else {
    for (std::int64_t start = lo; start < hi && n < kJnlMaxPieces; n++) {
      std::int64_t end = (start / kJnlPage + 1) * kJnlPage;
      if (end > hi) end = hi;
      starts[n] = start;
      ends[n] = end;
      start = end;
    }
  }
  return n;
}

std::uint64_t rotl(std::uint64_t x, int k) { return x << k | x >> (64 - k); }

// Where the pieces of a pack's chunk that lie over its own records begin.
std::int64_t over_own(std::int64_t rpos, std::int64_t at, std::int64_t end) {
  return rpos < at ? at : rpos > end ? end : rpos;
}

}  // namespace

std::uint64_t jnl_sum(const void* data, std::size_t n, std::uint64_t seed) {
  constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  std::uint64_t h = seed ^ (n * k1);
  for (; n >= 8; n -= 8, p += 8) h = rotl(h ^ (rd64(p) * k2), 31) * k1;
  unsigned char tail[8] = {};
  std::memcpy(tail, p, n);
  h = rotl(h ^ (rd64(tail) * k2), 31) * k1;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

void mv_shift_up(int fd, DbfJournal* j, std::int64_t lo, std::int64_t hi, int r, const char* who) {
  // Each chunk is read with the r bytes above it: what its top piece
  // replaces (still there: the chunk above wrote from r higher up).
  char* buf = static_cast<char*>(mem_alloc(static_cast<std::size_t>(kShiftBytes + r), "Dbfinsert:"));
  std::int64_t starts[kJnlMaxPieces], ends[kJnlMaxPieces];
  while (hi > lo) {
    std::int64_t cs = hi - kShiftBytes > lo ? hi - kShiftBytes : lo;
    read_exact(fd, cs, buf, static_cast<std::size_t>(hi - cs + r), who);
    JnlProgress p{};
    p.stage = 'M';
    p.lo = cs;
    p.hi = hi;
    p.npieces = split(cs + r, hi + r, true, starts, ends);
    for (int i = 0; i < p.npieces; i++)
      p.pieces[i] = mark(buf + (starts[i] - r - cs), buf + (starts[i] - cs), static_cast<std::size_t>(ends[i] - starts[i]));
    jnl_step(j, p);
    for (int i = 0; i < p.npieces; i++)
      write_over(fd, starts[i], buf + (starts[i] - r - cs), buf + (starts[i] - cs),
                 static_cast<std::size_t>(ends[i] - starts[i]), who);
    hi = cs;
  }
  mem_free(buf);
}

std::int64_t mv_shift_resume(int fd, const JnlProgress& p, int r, const char* who) {
  std::int64_t starts[kJnlMaxPieces], ends[kJnlMaxPieces];
  int n = split(p.lo + r, p.hi + r, true, starts, ends);
  if (n != p.npieces || p.hi - p.lo > kShiftBytes) return -1;
  std::size_t len = static_cast<std::size_t>(p.hi - p.lo);
  char* buf = static_cast<char*>(mem_alloc(len, "Dbfinsert:"));
  read_exact(fd, p.lo + r, buf, len, who);
  // From the top down: the first piece not written is where it goes on.
  std::int64_t hi = p.lo;
  for (int i = 0; i < n; i++) {
    if (!written(p.pieces[i], buf + (starts[i] - p.lo - r))) {
      hi = ends[i] - r;
      break;
    }
  }
  mem_free(buf);
  return hi;
}

void mv_pack_start(DbfPack* k, int fd, DbfJournal* j, std::int64_t hdrlen, int r, std::int32_t total,
                   const char* who) {
  *k = DbfPack{};
  k->fd = fd;
  k->who = who;
  k->j = j;
  k->hdrlen = hdrlen;
  k->r = r;
  k->total = total;
  k->chunk = kPackBytes / r > 0 ? kPackBytes / r : 1;
  std::size_t bytes = static_cast<std::size_t>(k->chunk) * r;
  k->in = static_cast<char*>(mem_alloc(bytes, "Dbfpack:"));
  k->out = static_cast<char*>(mem_alloc(bytes, "Dbfpack:"));
  k->source = static_cast<std::int32_t*>(mem_alloc(sizeof(std::int32_t) * k->chunk, "Dbfpack:"));
}

void mv_pack_free(DbfPack* k) {
  mem_free(k->in);
  mem_free(k->out);
  mem_free(k->source);
  *k = DbfPack{};
}

bool mv_pack_read(DbfPack* k) {
  if (k->seen >= k->total) return false;
  long want = k->total - k->seen < k->chunk ? k->total - k->seen : k->chunk;
  long got = file_read_at(k->fd, k->hdrlen + std::int64_t(k->seen) * k->r, k->in, static_cast<std::size_t>(want) * k->r);
  if (got < 0) read_failed(k->who, got);
  k->records = got / k->r;
  // The file ends before the count did: nothing lies beyond.
  if (k->records < want) k->total = k->seen + static_cast<std::int32_t>(k->records);
  return k->records > 0;
}

void mv_pack_write(DbfPack* k) {
  const int r = k->r;
  const std::int64_t rpos = k->hdrlen + std::int64_t(k->seen) * r;
  const std::int32_t seen0 = k->seen, kept0 = k->kept;
  std::int64_t wpos = k->hdrlen + std::int64_t(k->kept) * r, at = wpos;
  long n = 0;
  // Records before the first one removed stay where they are, unwritten.
  for (long i = 0; i < k->records; i++) {
    const char* rec = k->in + i * r;
    if (rec[0] == '*') continue;
    k->kept++;
    if (n == 0 && wpos == rpos + i * r) {
      wpos += r;
      continue;
    }
    if (n == 0) at = wpos;
    std::memcpy(k->out + n * r, rec, r);
    k->source[n++] = seen0 + static_cast<std::int32_t>(i) + 1;
  }
  k->seen += static_cast<std::int32_t>(k->records);
  if (n == 0) return;

  const std::int64_t bytes = std::int64_t(n) * r, end = at + bytes, own = over_own(rpos, at, end);
  JnlProgress p{};
  p.stage = 'A';
  p.lo = at;
  p.hi = bytes;
  p.seen = seen0;
  p.kept = kept0;
  p.records = static_cast<std::int32_t>(k->records);
  // Below the chunk's own records nothing it reads is written over: cut
  // short, the chunk is done again from its start.
  jnl_step(k->j, p);
  if (own > at) write_exact(k->fd, at, k->out, static_cast<std::size_t>(own - at), k->who);
  if (end <= own) return;
  // Over them, in order: what each piece replaces is in the chunk read.
  std::int64_t starts[kJnlMaxPieces], ends[kJnlMaxPieces];
  p.stage = 'B';
  p.npieces = split(own, end, false, starts, ends);
  for (int i = 0; i < p.npieces; i++) {
    std::size_t len = static_cast<std::size_t>(ends[i] - starts[i]);
    p.pieces[i] = mark(k->out + (starts[i] - at), k->in + (starts[i] - rpos), len);
    p.pieces[i].source = k->source[(starts[i] - at) / r];
  }
  jnl_step(k->j, p);
  write_over(k->fd, own, k->out + (own - at), k->in + (own - rpos), static_cast<std::size_t>(end - own), k->who);
}

void mv_pack_resume(DbfPack* k, const JnlProgress& p) {
  const int r = k->r;
  if (p.stage == 'A') {
    k->seen = p.seen;
    k->kept = p.kept;
    return;
  }
  if (p.stage != 'B') return;
  const std::int64_t rpos = k->hdrlen + std::int64_t(p.seen) * r, end = p.lo + p.hi;
  const std::int64_t own = over_own(rpos, p.lo, end);
  std::int64_t starts[kJnlMaxPieces], ends[kJnlMaxPieces];
  int n = split(own, end, false, starts, ends);
  char* buf = static_cast<char*>(mem_alloc(static_cast<std::size_t>(end - own), "Dbfpack:"));
  read_exact(k->fd, own, buf, static_cast<std::size_t>(end - own), k->who);
  // Done up to the first piece not written; from the record that piece
  // begins in, whose own bytes lie above it and are whole.
  k->seen = p.seen + p.records;
  k->kept = static_cast<std::int32_t>((end - k->hdrlen) / r);
  for (int i = 0; i < n; i++) {
    if (!written(p.pieces[i], buf + (starts[i] - own))) {
      k->seen = p.pieces[i].source - 1;
      k->kept = static_cast<std::int32_t>((starts[i] - k->hdrlen) / r);
      break;
    }
  }
  mem_free(buf);
}

std::int64_t mv_pack_end(DbfPack* k) {
  const std::int64_t end = k->hdrlen + std::int64_t(k->kept) * k->r;
  JnlProgress p{};
  p.stage = 'F';
  p.lo = end;
  p.kept = k->kept;
  jnl_step(k->j, p);
  mv_count(k->fd, k->kept, k->who);
  const char eof = 0x1A;
  write_exact(k->fd, end, &eof, 1, k->who);
  if (file_truncate(k->fd, end + 1) != 0) {
    Dstr msg = nullptr;
    STRCPYV(&msg, k->who, " - Ошибка усечения файла...", nullptr);
    Err_stopname(msg, dbf_msgname(), file_error());
  }
  return end + 1;
}

bool mv_shift_fits(const JnlProgress& p, std::int64_t lo, std::int64_t hi, int r) {
  if (p.stage != 'M' || p.lo < lo || p.hi > hi || p.lo >= p.hi || p.hi - p.lo > kShiftBytes) return false;
  std::int64_t starts[kJnlMaxPieces], ends[kJnlMaxPieces];
  return split(p.lo + r, p.hi + r, true, starts, ends) == p.npieces;
}

bool mv_pack_fits(const JnlProgress& p, std::int64_t hdrlen, int r, std::int32_t count) {
  switch (p.stage) {
    case 'G':
      return true;
    case 'F':
      return p.kept >= 0 && p.kept <= count && p.lo == hdrlen + std::int64_t(p.kept) * r;
    case 'A':
    case 'B':
      break;
    default:
      return false;
  }
  if (p.seen < 0 || p.records <= 0 || p.kept < 0 || p.kept > p.seen || p.records > count - p.seen) return false;
  if (p.stage == 'A') return true;
  const std::int64_t rpos = hdrlen + std::int64_t(p.seen) * r, end = p.lo + p.hi;
  if (p.lo < hdrlen + std::int64_t(p.kept) * r || (p.lo - hdrlen) % r || p.hi <= 0 || p.hi % r ||
      end > rpos + std::int64_t(p.records) * r || end <= rpos)
    return false;
  std::int64_t starts[kJnlMaxPieces], ends[kJnlMaxPieces];
  int n = split(over_own(rpos, p.lo, end), end, false, starts, ends);
  if (n != p.npieces || ends[n - 1] != end) return false;
  for (int i = 0; i < n; i++)
    if (p.pieces[i].source <= p.seen || p.pieces[i].source > p.seen + p.records) return false;
  return true;
}

void mv_count(int fd, std::int32_t count, const char* who) {
  unsigned char raw[4];
  wr32(raw, static_cast<std::uint32_t>(count));
  write_exact(fd, 4, raw, 4, who);
}
