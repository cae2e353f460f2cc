// Loading the current record through the read-ahead window, and
// positioning by record number.
#include <cstring>

#include "index/ntx.h"
#include "platform/files.h"
#include "support/errors.h"
#include "table/dbf.h"
#include "table/dbfint.h"

namespace {

// Brings record n into the window; false (after the report) when it
// cannot be read.
bool fill_window(WorkArea* a, std::int32_t n) {
  const int reclen = a->header.reclen;
  std::int32_t first = a->rafirst;
  if (n >= first) {
    first = n;  // reading forward: a new block starts at the wanted record
  } else {
    // Reading backward: the window moves back in whole blocks.
    std::int32_t blocks = (first - n + a->racap - 1) / a->racap;
    first -= blocks * a->racap;
  }
  if (first < 1) first = 1;
  // The capacity may have been lowered since the buffer was made (index
  // order reads one record at a time); the buffer keeps its size.
  std::int64_t want = std::int64_t(a->racap) * reclen;
  if (want > a->rabytes || want <= 0) want = a->rabytes;
  long got = file_read_at(Curhandle, dbf_recpos(a, first), a->rabuf, static_cast<std::size_t>(want));
  if (got < 0) {
    dbf_rareset(a);
    Err_waitname("Dbfread - Ошибка чтения файла...", a->filename, static_cast<int>(got));
    return false;
  }
  a->rafirst = first;
  a->rafill = static_cast<std::int32_t>(got);
  a->raplain = 0;
  // A file cut short by someone else: the record is not there.
  if (std::int64_t(n - first + 1) * reclen > got) {
    Err_waitname("Dbfread - Ошибка чтения файла...", a->filename, static_cast<int>(got));
    return false;
  }
  if (!a->filter && !Curslot->first) {
    std::int32_t held = a->rafill / reclen, counted = dbf_count(a) - first + 1;
    a->raplain = held < counted ? held : counted;
  }
  return true;
}

}  // namespace

void Dbfread() {
  WorkArea* a = Curarea;
  if (!a) return;
  std::int32_t count = dbf_count(a);
  if (count == 0) {
    Eofflag = Bofflag = 1;
    a->deleted = 0;
    dbf_blankvalues(a);
    return;
  }
  std::int32_t n = a->recno;
  if (n < 1 || n > count) return;  // nothing to load
  // A batch fetched ahead hands out its records in turn, also those the
  // window happens to hold.
  char* rec = a->batch ? dbf_batch_take(a, n) : nullptr;
  if (!rec) rec = dbf_current(a);
  if (!rec) {
    if (!fill_window(a, n)) return;
    rec = dbf_current(a);
  }
  dbf_loadrecord(a, rec);
  // Each index keeps the key of the loaded record, so that a rewrite can
  // find the record's old keys.
  for (Ntobl* d = Curslot->first; d; d = d->next) ntx_key(d);
}

namespace {

void place(std::int32_t n) {
  std::int32_t count = dbf_count(Curarea);
  if (n <= 0) {
    Bofflag = 1;
    n = 1;
  }
  if (n > count) {
    Eofflag = 1;
    n = count;
  }
  Curarea->recno = n;
  Dbfread();
}

}  // namespace

int Dbfsetrec(std::int32_t n) {
  if (!Curarea) return 0;
  if (!Curslot->ctrl) Eofflag = Bofflag = 0;
  place(n);
  return 0;
}

int Dbfgoto(std::int32_t n) {
  if (!Curarea) return 0;
  Eofflag = Bofflag = 0;
  place(n);
  if (Dbfordered()) Ntxgorec(Curslot->ctrl->key, Curarea->recno);
  return 0;
}
