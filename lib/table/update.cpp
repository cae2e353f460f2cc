// Appending, rewriting and marking records deleted.
#include <cstring>

#include "index/ntx.h"
#include "platform/files.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"
#include "table/dbfint.h"

namespace {

// Appends the record image in the window's buffer, which the caller has
// made (the values are that record).
void append_image(WorkArea* a) {
  const int reclen = a->header.reclen;
  const std::int32_t count = Dbfreccount();
  // The new record goes where the end-of-file byte is (or would be), and a
  // new one follows it, in one write.
  const std::int64_t pos = dbf_recpos(a, count + 1);
  char* img = a->rabuf;
  img[reclen] = 0x1A;
  a->deleted = 0;
  dbf_grow(pos, img, static_cast<std::size_t>(reclen) + 1, "Dbfappend");
  a->recno = count + 1;
  dbf_rareset(a);
  a->rafirst = a->recno;
  a->rafill = reclen;
  Eofflag = Bofflag = 0;
  // Readers that go by the header's count (and other writers, which append
  // after it) see the new record at once, not only after the close.
  dbf_writecount(Dbfreccount(), "Dbfappend");
  dbf_commit("Dbfappend");
  dbf_share();

  for (Ntobl* d = Curslot->first; d; d = d->next) ntx_key_add(d);
}

}  // namespace

void Dbfappend() {
  WorkArea* a = Curarea;
  if (!a) return;
  if (a->bulk) {
    dbf_bulkappend(a);
    return;
  }
  dbf_imagetail(a, a->rabuf);
  dbf_image(a, a->rabuf);
  append_image(a);
}

char* Dbfnewrec() {
  WorkArea* a = Curarea;
  if (!a) return nullptr;
  if (a->bulk) return dbf_bulkslot(a);
  if (!a->image) a->image = static_cast<char*>(mem_alloc(a->header.reclen, "Dbfrecord:"));
  return a->image;
}

void Dbfappendrec(const char* rec) {
  WorkArea* a = Curarea;
  if (!a || !rec) return;
  if (a->bulk) {
    dbf_bulkappendrec(a, rec);
    return;
  }
  std::memcpy(a->rabuf, rec, a->header.reclen);
  a->rabuf[0] = ' ';
  dbf_loadvalues(a, a->rabuf, false);
  append_image(a);
}

namespace {

// Replaces the keys that changed with the rewrite of the current record.
void change_keys() {
  Marr old = nullptr;
  int n = 0;
  for (Ntobl* d = Curslot->first; d; d = d->next)
    if (d->handle >= 0) M_AADD(&old, d->key), n++;
  if (!n) return;
  Dstr fresh = nullptr;
  int i = 0;
  for (Ntobl* d = Curslot->first; d; d = d->next) {
    if (d->handle < 0) continue;
    const char* before = old[++i];
    STRCPY(&fresh, ntx_key(d));
    if (STRCMPB(fresh, before) != 0) {
      ntx_gorec(d, before, Curarea->recno);
      ntx_key_change(d, before, fresh);
    }
  }
  STRFREE(&fresh);
  M_AFREE(&old);
}

}  // namespace

void Dbfwrite() {
  WorkArea* a = Curarea;
  if (!a || Dbfreccount() == 0 || a->recno < 1 || a->recno > Dbfreccount()) return;
  const int reclen = a->header.reclen;
  char* rec = dbf_current(a);
  if (!rec) {
    // The window does not hold the record: it becomes the window's only one,
    // with the bytes after the last field as they are in the file.
    dbf_rareset(a);
    rec = a->rabuf;
    a->rafirst = a->recno;
    if (file_read_at(Curhandle, dbf_recpos(a, a->recno), rec, static_cast<std::size_t>(reclen)) != reclen)
      dbf_imagetail(a, rec);
    a->rafill = reclen;
  }
  dbf_image(a, rec);
  a->recptr = rec;
  a->deleted = 0;
  dbf_write_at(dbf_recpos(a, a->recno), rec, static_cast<std::size_t>(reclen), "Dbfwrite");
  dbf_commit("Dbfwrite");
  dbf_share();
  if (Curslot->first) change_keys();
  a->modified = 1;
}

namespace {

// Whether the current record is marked in the file: another area on it
// may have marked it since it was loaded here. Such a change empties this
// window, so a record the window holds is as the file has it.
bool marked(WorkArea* a) {
  if (const char* rec = dbf_current(a)) return rec[0] == '*';
  char flag = 0;
  if (file_read_at(Curhandle, dbf_recpos(a, a->recno), &flag, 1) != 1) return a->deleted;
  return flag == '*';
}

}  // namespace

void Dbfdel() {
  WorkArea* a = Curarea;
  // Without a current record there is nothing to mark.
  if (!a || a->recno < 1 || a->recno > Dbfreccount()) return;
  if (!marked(a)) a->header.nrec--;
  a->deleted = 1;
  if (char* rec = dbf_current(a)) rec[0] = '*';
  if (a->recptr) a->recptr[0] = '*';
  const char mark = '*';
  dbf_write_at(dbf_recpos(a, a->recno), &mark, 1, "Dbfdel");
  a->modified = 1;
  dbf_share();
}
