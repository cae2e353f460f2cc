// The journal file: its name, its two parts, and holding it.
//
// The header comes first: the operation and the table as it was. The
// progress follows it, at a place from which its largest record stays
// within one page, so that each record, written at once, changes whole
// or not at all; the journal is idle while the progress begins with
// zeros. A new header is written only while the journal is idle, and
// together with the progress that starts the operation when both fit in
// one page; otherwise zeros go to the new progress place first.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/heldfile.h"
#include "support/bytes.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"
#include "table/dbfint.h"
#include "table/journal.h"

int Dbfjournal = 1;

namespace {

const char kHeadMagic[8] = {'F', 'L', 'A', 'T', 'J', 'N', 'L', '1'};
const char kStepMagic[4] = {'F', 'J', 'P', '1'};
constexpr int kHeadFixed = 54;
constexpr int kStepFixed = 48;
constexpr int kPieceSize = 8;
constexpr int kStepMax = kStepFixed + kJnlMaxPieces * kPieceSize;
constexpr std::size_t kMaxName = 1024;

// Where the progress of a header of total bytes goes.
std::int64_t progress_at(std::size_t total) {
  std::int64_t at = (static_cast<std::int64_t>(total) + 63) / 64 * 64;
  if (at % kJnlPage + kStepMax > kJnlPage) at = (at / kJnlPage + 1) * kJnlPage;
  return at;
}


// The header as stored; its length.
std::size_t encode_head(const DbfJournal* j, unsigned char* h) {
  std::size_t len = std::strlen(j->table);
  std::memcpy(h, kHeadMagic, 8);
  std::size_t total = kHeadFixed + len + (j->op == 'I' ? j->reclen : 0);
  wr32(h + 8, static_cast<std::uint32_t>(total));
  wr32(h + 12, 0);
  h[24] = static_cast<unsigned char>(j->op);
  h[25] = j->noeof;
  wr16(h + 26, j->hdrlen);
  wr16(h + 28, j->reclen);
  std::memcpy(h + 30, j->stamp, 6);
  wr32(h + 36, static_cast<std::uint32_t>(j->count));
  wr32(h + 40, static_cast<std::uint32_t>(j->n));
  wr64(h + 44, static_cast<std::uint64_t>(j->size));
  wr16(h + 52, static_cast<std::uint32_t>(len));
  std::memcpy(h + kHeadFixed, j->table, len);
  if (j->op == 'I') std::memcpy(h + kHeadFixed + len, j->image, j->reclen);
  wr64(h + 16, jnl_sum(h + 24, total - 24));
  return total;
}

std::size_t encode_step(const DbfJournal* j, const JnlProgress& p, unsigned char* s) {
  std::size_t total = kStepFixed + static_cast<std::size_t>(p.npieces) * kPieceSize;
  std::memset(s, 0, total);
  std::memcpy(s, kStepMagic, 4);
  wr32(s + 4, static_cast<std::uint32_t>(total));
  s[16] = static_cast<unsigned char>(p.stage);
  wr16(s + 18, static_cast<std::uint32_t>(p.npieces));
  wr64(s + 20, static_cast<std::uint64_t>(p.lo));
  wr64(s + 28, static_cast<std::uint64_t>(p.hi));
  wr32(s + 36, static_cast<std::uint32_t>(p.seen));
  wr32(s + 40, static_cast<std::uint32_t>(p.kept));
  wr32(s + 44, static_cast<std::uint32_t>(p.records));
  for (int i = 0; i < p.npieces; i++) {
    unsigned char* q = s + kStepFixed + i * kPieceSize;
    wr16(q, p.pieces[i].at);
    q[2] = p.pieces[i].byte;
    wr32(q + 4, static_cast<std::uint32_t>(p.pieces[i].source));
  }
  wr64(s + 8, jnl_sum(s + 16, total - 16, j->sum));
  return total;
}

bool decode_step(const DbfJournal* j, const unsigned char* s, std::size_t have, JnlProgress* p) {
  std::uint32_t total = rd32(s + 4);
  if (total < kStepFixed || total > have || (total - kStepFixed) % kPieceSize) return false;
  if (rd64(s + 8) != jnl_sum(s + 16, total - 16, j->sum)) return false;
  int n = static_cast<int>(rd16(s + 18));
  if (n > kJnlMaxPieces || total != kStepFixed + static_cast<std::uint32_t>(n) * kPieceSize) return false;
  p->stage = static_cast<char>(s[16]);
  p->npieces = n;
  p->lo = static_cast<std::int64_t>(rd64(s + 20));
  p->hi = static_cast<std::int64_t>(rd64(s + 28));
  p->seen = static_cast<std::int32_t>(rd32(s + 36));
  p->kept = static_cast<std::int32_t>(rd32(s + 40));
  p->records = static_cast<std::int32_t>(rd32(s + 44));
  for (int i = 0; i < n; i++) {
    const unsigned char* q = s + kStepFixed + i * kPieceSize;
    p->pieces[i] = JnlPiece{static_cast<std::uint16_t>(rd16(q)), q[2], static_cast<std::int32_t>(rd32(q + 4))};
  }
  return true;
}

[[noreturn]] void fail(const DbfJournal* j, const char* what, int err) {
  Dstr msg = nullptr;
  STRCPYV(&msg, j->who, what, j->name, nullptr);
  Err_stop(msg, err);
}
[[noreturn]] void create_failed(const DbfJournal* j, int err) { fail(j, " - Ошибка создания файла ", err); }
[[noreturn]] void write_failed(const DbfJournal* j, int err) { fail(j, " - Ошибка записи файла ", err); }

// Another run's journal stands at the name: taken off when idle (after
// waiting for its operation to end); one that holds an operation, or that
// cannot be read as a journal, ends the run.
void take_over(DbfJournal* j) {
  int fd = file_open_held(j->path, false);
  if (fd < 0) {
    if (file_error() == ENOENT) return;
    create_failed(j, EEXIST);
  }
  HeldInfo info{};
  if (file_held_info(fd, j->path, &info) != 0 || !info.regular) {
    file_close(fd);
    create_failed(j, EEXIST);
  }
  if (file_lock(fd, true) != 0) {
    int err = file_error();
    file_close(fd);
    create_failed(j, err);
  }
  if (file_held_info(fd, j->path, &info) != 0 || !info.named) {
    file_close(fd);
    return;
  }
  DbfJournal other{};
  other.fd = -1;
  bool damaged = false;
  bool pending = jnl_read(fd, &other, &damaged);
  jnl_free(&other);
  if (pending || damaged) {
    file_close(fd);
    if (damaged) create_failed(j, EEXIST);
    jnl_refuse(j->who, j->name);
  }
  if (file_delete_held(j->path) != 0) {
    int err = file_error();
    file_close(fd);
    create_failed(j, err);
  }
  file_close(fd);
}

// The journal held: locked and still the file under its name. Made when
// there is none; an idle one of another run gives way.
void hold(DbfJournal* j) {
  for (int tries = 0; tries < 8; tries++) {
    if (j->fd >= 0) {
      if (file_lock(j->fd, true) != 0) create_failed(j, file_error());
      // Another run takes a journal off only by its name, and nothing
      // comes there while this one stands there.
      if (file_links(j->fd) > 0) return;
      file_close(j->fd);
      j->fd = -1;
    }
    int fd = file_create_new(j->path, Curhandle);
    if (fd >= 0) {
      j->fd = fd;
      continue;
    }
    if (file_error() != EEXIST) create_failed(j, file_error());
    take_over(j);
  }
  create_failed(j, EEXIST);
}

DbfJournal* journal_of(WorkArea* a) {
  DbfFile* f = a->file;
  if (f->journal) return f->journal;
  DbfJournal* j = static_cast<DbfJournal*>(mem_alloc(sizeof(DbfJournal), "Dbfjournal:"));
  std::memset(j, 0, sizeof *j);
  j->fd = -1;
  jnl_name(a, &j->path, &j->name);
  STRCPY(&j->table, file_last_part(dos_path(a->filename)).c_str());
  f->journal = j;
  return j;
}

}  // namespace

void jnl_refuse(const char* who, const char* name) {
  Dstr msg = nullptr;
  STRCPYV(&msg, who, " - Операция над таблицей не завершена, журнал ", name,
          ": её завершит открытие таблицы в программе, которая в неё пишет", nullptr);
  Err_stop(msg, EBUSY);
}

void jnl_name(const WorkArea* a, Dstr* path, Dstr* shown) {
  std::string beside = file_beside(a->filename, "jnl");
  STRCPY(path, beside.c_str());
  STRCPYV(shown, a->name, beside.c_str() + beside.size() - 4, nullptr);
}

DbfJournal* jnl_begin(char op, std::int32_t n, const char* image, const char* who) {
  WorkArea* a = Curarea;
  dbf_need_write();
  if (!Dbfjournal) return nullptr;
  DbfJournal* j = journal_of(a);
  j->who = who;
  hold(j);
  j->op = op;
  j->noeof = a->file->noeof;
  j->hdrlen = a->header.hdrlen;
  j->reclen = a->header.reclen;
  const DbfHeader& h = a->header;
  const unsigned char stamp[6] = {h.year, h.month, h.day, h.minute, h.second, h.second2};
  std::memcpy(j->stamp, stamp, 6);
  j->count = Dbfreccount();
  j->n = n;
  j->size = Curlen - (a->file->noeof ? 1 : 0);
  mem_free(j->image);
  j->image = nullptr;
  if (op == 'I') {
    j->image = static_cast<char*>(mem_alloc(j->reclen, "Dbfjournal:"));
    std::memcpy(j->image, image, j->reclen);
  }

  // The header, then the progress that names the first stage. Within one
  // page both go in one write; a longer header goes between the zeros
  // that keep the journal idle meanwhile and the progress.
  JnlProgress begun{};
  begun.stage = 'G';
  std::size_t total = kHeadFixed + std::strlen(j->table) + (op == 'I' ? j->reclen : 0);
  j->at = progress_at(total);
  std::size_t span = static_cast<std::size_t>(j->at) + kStepMax;
  unsigned char* head = static_cast<unsigned char*>(mem_alloc(span, "Dbfjournal:"));
  std::memset(head, 0, span);
  encode_head(j, head);
  j->sum = rd64(head + 16);
  bool ok;
  if (j->at + kStepMax <= kJnlPage) {
    std::size_t len = encode_step(j, begun, head + j->at);
    ok = file_write_at(j->fd, 0, head, static_cast<std::size_t>(j->at) + len) >= 0;
    j->p = begun;
  } else {
    ok = jnl_write_idle(j) && file_write_at(j->fd, 0, head, total) >= 0 && jnl_write_progress(j, begun);
  }
  mem_free(head);
  if (!ok) {
    int err = file_error();
    jnl_drop(j);
    write_failed(j, err);
  }
  return j;
}

bool jnl_write_progress(DbfJournal* j, const JnlProgress& p) {
  unsigned char s[kStepFixed + kJnlMaxPieces * kPieceSize];
  std::size_t len = encode_step(j, p, s);
  if (file_write_at(j->fd, j->at, s, len) < 0) return false;
  j->p = p;
  return true;
}

bool jnl_write_idle(DbfJournal* j) {
  const unsigned char zero[4] = {};
  return file_write_at(j->fd, j->at, zero, sizeof zero) >= 0;
}

void jnl_step(DbfJournal* j, const JnlProgress& p) {
  if (j && !jnl_write_progress(j, p)) write_failed(j, file_error());
}

void jnl_end(DbfJournal* j) {
  if (!j) return;
  if (!jnl_write_idle(j)) write_failed(j, file_error());
  file_unlock(j->fd);
}

void jnl_drop(DbfJournal* j) {
  if (!j || j->fd < 0) return;
  jnl_write_idle(j);
  file_delete_held(j->path);
  file_close(j->fd);
  j->fd = -1;
}

void jnl_release(DbfFile* f) {
  DbfJournal* j = f->journal;
  if (!j) return;
  if (j->fd >= 0) {
    HeldInfo info{};
    if (file_lock(j->fd, true) == 0 && file_held_info(j->fd, j->path, &info) == 0 && info.named)
      file_delete_held(j->path);
    file_close(j->fd);
  }
  jnl_free(j);
  mem_free(j);
  f->journal = nullptr;
}

void jnl_free(DbfJournal* j) {
  STRFREEV(&j->path, &j->name, &j->table, nullptr);
  mem_free(j->image);
  j->image = nullptr;
}

bool jnl_read(int fd, DbfJournal* j, bool* damaged) {
  *damaged = false;
  unsigned char fixed[kHeadFixed] = {};
  long got = file_read_at(fd, 0, fixed, sizeof fixed);
  if (got < 0) {
    *damaged = true;
    return false;
  }
  // Made, and no operation written yet.
  if (got < 4 || std::memcmp(fixed, "\0\0\0\0", 4) == 0) return false;
  *damaged = true;
  if (got != kHeadFixed || std::memcmp(fixed, kHeadMagic, 8) != 0) return false;
  std::size_t total = rd32(fixed + 8), name = rd16(fixed + 52);
  std::uint32_t reclen = rd16(fixed + 28);
  char op = static_cast<char>(fixed[24]);
  if ((op != 'I' && op != 'P') || name == 0 || name > kMaxName || reclen == 0 ||
      total != kHeadFixed + name + (op == 'I' ? reclen : 0))
    return false;
  j->at = progress_at(total);
  unsigned char step[kStepMax] = {};
  got = file_read_at(fd, j->at, step, sizeof step);
  if (got < 0) return false;
  if (got < 4 || std::memcmp(step, "\0\0\0\0", 4) == 0) {
    *damaged = false;
    return false;
  }
  if (std::memcmp(step, kStepMagic, 4) != 0) return false;
  unsigned char* head = static_cast<unsigned char*>(mem_alloc(total, "Dbfjournal:"));
  bool ok = file_read_at(fd, 0, head, total) == static_cast<long>(total) &&
            rd64(head + 16) == jnl_sum(head + 24, total - 24) && !std::memchr(head + kHeadFixed, 0, name);
  if (ok) {
    j->op = op;
    j->noeof = head[25] != 0;
    j->hdrlen = static_cast<std::uint16_t>(rd16(head + 26));
    j->reclen = static_cast<std::uint16_t>(reclen);
    std::memcpy(j->stamp, head + 30, 6);
    j->count = static_cast<std::int32_t>(rd32(head + 36));
    j->n = static_cast<std::int32_t>(rd32(head + 40));
    j->size = static_cast<std::int64_t>(rd64(head + 44));
    j->sum = rd64(head + 16);
    STRCPY(&j->table, std::string(reinterpret_cast<const char*>(head + kHeadFixed), name).c_str());
    if (op == 'I') {
      j->image = static_cast<char*>(mem_alloc(reclen, "Dbfjournal:"));
      std::memcpy(j->image, head + kHeadFixed + name, reclen);
    }
    ok = decode_step(j, step, static_cast<std::size_t>(got), &j->p);
  }
  mem_free(head);
  if (ok) *damaged = false;
  return ok;
}
