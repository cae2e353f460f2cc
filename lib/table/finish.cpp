// Opening a table whose insert or pack was cut short: its journal is
// checked and the operation finished before anything reads a record.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/heldfile.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"
#include "table/dbfint.h"
#include "table/journal.h"

namespace {

const char kWho[] = "Dbfuse";

// The journal is kept and the table opens as it stands.
void not_applied(const char* name, const char* why, int code) {
  Dstr msg = nullptr;
  STRCPYV(&msg, "Dbfuse - Журнал ", name, " не применён: ", why, nullptr);
  Err_wait(msg, code);
  STRFREE(&msg);
}

std::int64_t recpos(const DbfJournal& j, std::int64_t n) { return j.hdrlen + (n - 1) * j.reclen; }

// The journal describes this table as the operation left it: the same
// file name, layout and stamp, and a size and progress that the
// operation's own writes give.
bool matches(const DbfJournal& j, const WorkArea* a, int fd) {
  const DbfHeader& h = a->header;
  const unsigned char stamp[6] = {h.year, h.month, h.day, h.minute, h.second, h.second2};
  if (j.hdrlen != h.hdrlen || j.reclen != h.reclen || std::memcmp(j.stamp, stamp, 6) != 0 ||
      file_last_part(dos_path(a->filename)) != j.table)
    return false;
  std::int64_t size = file_size(fd);
  const int r = j.reclen;
  if (size < 0 || j.count < 0 || j.size < recpos(j, j.count + 1)) return false;
  if (j.op == 'I') {
    if (j.n < 1 || j.n > j.count) return false;
    std::int64_t grown = recpos(j, j.count + 2) + 1;
    if (grown < j.size) grown = j.size;
    if (j.p.stage == 'G') return size >= j.size && size <= grown;
    return size == grown && mv_shift_fits(j.p, recpos(j, j.n), recpos(j, j.count), r);
  }
  if (!mv_pack_fits(j.p, j.hdrlen, r, j.count)) return false;
  return size == j.size || (j.p.stage == 'F' && size == j.p.lo + 1);
}

// The insert: the file grown by the last record, the records from n on
// one place up, the new record at n, the count.
bool finish_insert(DbfJournal* j, int fd) {
  const int r = j->reclen;
  const std::int64_t lo = recpos(*j, j->n), top = recpos(*j, j->count);
  std::int64_t hi = top;
  if (j->p.stage == 'G') {
    // Nothing has moved: the last record is still in its place.
    char* last = static_cast<char*>(mem_alloc(static_cast<std::size_t>(r) + 1, "Dbfuse:"));
    long got = file_read_at(fd, top, last, static_cast<std::size_t>(r));
    last[r] = 0x1A;
    bool grown = got == r && file_write_at(fd, top + r, last, static_cast<std::size_t>(r) + 1) >= 0;
    mem_free(last);
    if (!grown) {
      // No room: the table goes back to what it was before the insert.
      const char eof = 0x1A;
      if (file_truncate(fd, j->size) != 0 || (!j->noeof && file_write_at(fd, j->size - 1, &eof, 1) < 0))
        dbf_write_failed(kWho, file_error());
      return false;
    }
  } else {
    hi = mv_shift_resume(fd, j->p, r, kWho);
  }
  mv_shift_up(fd, j, lo, hi, r, kWho);
  if (file_write_at(fd, lo, j->image, static_cast<std::size_t>(r)) < 0) dbf_write_failed(kWho, file_error());
  mv_count(fd, j->count + 1, kWho);
  return true;
}

// The pack: on from where it stopped, then the count and the cut.
void finish_pack(DbfJournal* j, int fd) {
  DbfPack k;
  mv_pack_start(&k, fd, j, j->hdrlen, j->reclen, j->count, kWho);
  if (j->p.stage == 'F') {
    k.kept = j->p.kept;
  } else {
    mv_pack_resume(&k, j->p);
    while (mv_pack_read(&k)) mv_pack_write(&k);
  }
  mv_pack_end(&k);
  mv_pack_free(&k);
}

// Finishes the operation through a writing handle of the journal (the
// lock stays with the one that took it); true when the table changed.
bool finish(DbfJournal* j, int fd) {
  j->fd = file_open_held(j->path, true);
  HeldInfo info{};
  if (j->fd < 0 || file_held_info(j->fd, j->path, &info) != 0 || !info.named) {
    Dstr msg = nullptr;
    STRCPYV(&msg, "Dbfuse - Ошибка открытия файла ", j->name, nullptr);
    Err_stop(msg, j->fd < 0 ? file_error() : ENOENT);
  }
  bool changed = true;
  if (j->op == 'I') changed = finish_insert(j, fd);
  else finish_pack(j, fd);
  // Idle first: a journal that cannot be removed then asks nothing more.
  if (!jnl_write_idle(j)) dbf_write_failed(kWho, file_error());
  file_delete_held(j->path);
  file_close(j->fd);
  j->fd = -1;
  return changed;
}

}  // namespace

bool jnl_open(WorkArea* a, int fd) {
  DbfJournal j{};
  j.fd = -1;
  j.who = kWho;
  jnl_name(a, &j.path, &j.name);
  bool changed = false;
  int held = file_open_held(j.path, false);
  if (held < 0) {
    if (file_error() != ENOENT) not_applied(j.name, "ошибка открытия", file_error());
    jnl_free(&j);
    return false;
  }
  HeldInfo info{};
  // Unless another run holds it locked: its operation is still going on.
  if (file_lock(held, false) == 0 && file_held_info(held, j.path, &info) == 0 && info.named) {
    bool damaged = false;
    if (!info.regular) {
      not_applied(j.name, "это не обычный файл", EINVAL);
    } else if (!jnl_read(held, &j, &damaged)) {
      if (damaged) not_applied(j.name, "он испорчен", EINVAL);
      // Idle: a run between operations, or killed there. One that may
      // write takes its own away; a live run makes it again.
      else if (!a->readonly && info.ours) file_delete_held(j.path);
    } else if (!info.ours) {
      not_applied(j.name, "он принадлежит другому пользователю", EPERM);
    } else if (!matches(j, a, fd)) {
      not_applied(j.name, "он не от этой таблицы", EINVAL);
    } else if (a->readonly) {
      jnl_refuse(kWho, j.name);
    } else {
      changed = finish(&j, fd);
    }
  }
  file_close(held);
  jnl_free(&j);
  return changed;
}
