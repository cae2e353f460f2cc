// Appends collected in memory for a table no one else reads meanwhile: the
// file grows in large writes instead of one write and commit per record.
#include <cstring>

#include "platform/files.h"
#include "support/bytes.h"
#include "support/memory.h"
#include "table/dbf.h"
#include "table/dbfint.h"

namespace {

constexpr std::size_t kBulkBytes = 1 << 20;

// Writes the collected records and the end-of-file byte after them.
void flush(WorkArea* a) {
  if (!a->bulkfill) return;
  a->bulk[a->bulkfill] = 0x1A;
  if (!dbf_try_write(a->bulkpos, a->bulk, a->bulkfill + 1)) dbf_write_failed("Dbfappend", file_error());
  a->bulkpos += static_cast<std::int64_t>(a->bulkfill);
  a->bulkfill = 0;
  a->file->noeof = false;
}

}  // namespace

void Dbfbulk(int on) {
  WorkArea* a = Curarea;
  if (!a) return;
  if (on && !a->bulk) {
    // Room before the records, as in the read-ahead buffer, for the moves
    // that load the values from one.
    char* p = static_cast<char*>(mem_alloc(kDbfMove + kBulkBytes + a->header.reclen + 1, "Dbfbulk:"));
    a->bulk = p + kDbfMove;
    a->bulkfill = 0;
    a->bulkpos = dbf_recpos(a, Dbfreccount() + 1);
    dbf_rareset(a);
  } else if (!on && a->bulk) {
    flush(a);
    mem_free(a->bulk - kDbfMove);
    a->bulk = nullptr;
    dbf_commit("Dbfappend");
  }
}

namespace {

// Counts the record just put at the end of the buffer.
void counted(WorkArea* a) {
  a->bulkfill += a->header.reclen;
  // The area counts the record at once, as if it were written.
  const std::int32_t n = dbf_count(a) + 1;
  a->recno = n;
  a->deleted = 0;
  a->header.nrec++;
  a->modified = 1;
  dbf_setlen(a->bulkpos + static_cast<std::int64_t>(a->bulkfill) + 1);
  a->count = n;
  a->countlen = Curlen;
  dbf_share();
  Eofflag = Bofflag = 0;
}

// Room for one more record at the end of the buffer.
char* slot(WorkArea* a) {
  if (a->bulkfill + a->header.reclen > kBulkBytes) flush(a);
  return a->bulk + a->bulkfill;
}

}  // namespace

void dbf_bulkappend(WorkArea* a) {
  char* img = slot(a);
  dbf_imagetail(a, img);
  dbf_image(a, img);
  counted(a);
}

char* dbf_bulkslot(WorkArea* a) { return slot(a); }

void dbf_bulkappendrec(WorkArea* a, const char* rec) {
  char* img = slot(a);
  if (rec != img) copy_bytes(img, rec, a->header.reclen);
  img[0] = ' ';
  counted(a);
}
