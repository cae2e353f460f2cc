// Appends collected in memory for a table no one else reads meanwhile: the
// file grows in large writes instead of one write and commit per record.
#include "platform/files.h"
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
    a->bulk = static_cast<char*>(mem_alloc(kBulkBytes + a->header.reclen + 1, "Dbfbulk:"));
    a->bulkfill = 0;
    a->bulkpos = dbf_recpos(a, Dbfreccount() + 1);
    dbf_rareset(a);
  } else if (!on && a->bulk) {
    flush(a);
    mem_free(a->bulk);
    a->bulk = nullptr;
    dbf_commit("Dbfappend");
  }
}

void dbf_bulkappend(WorkArea* a) {
  const std::size_t reclen = a->header.reclen;
  if (a->bulkfill + reclen > kBulkBytes) flush(a);
  char* img = a->bulk + a->bulkfill;
  dbf_imagetail(a, img);
  dbf_image(a, img);
  a->bulkfill += reclen;
  // The area counts the record at once, as if it were written.
  a->recno = Dbfreccount() + 1;
  a->deleted = 0;
  a->header.nrec++;
  a->modified = 1;
  dbf_setlen(a->bulkpos + static_cast<std::int64_t>(a->bulkfill) + 1);
  dbf_share();
  Eofflag = Bofflag = 0;
}
