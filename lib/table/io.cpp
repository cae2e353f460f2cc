// Writing the table file, and the record image written.
#include <cstring>

#include "platform/files.h"
#include "support/bytes.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "table/dbf.h"
#include "table/dbfint.h"

namespace {

[[noreturn]] void fail(const char* who, const char* what, int err) {
  Dstr msg = nullptr;
  STRCPYV(&msg, who, what, nullptr);
  Err_stop(msg, err);
}

const char* finishing = nullptr;  // the table whose pending operation an open finishes

}  // namespace

// Only the pointer is kept, so the name must outlive its use here; null ends it.
void dbf_finishing(const char* filename) { finishing = filename; }

const char* dbf_msgname() { return finishing ? finishing : Curarea ? Curarea->filename : nullptr; }

[[noreturn]] void dbf_write_failed(const char* who, int err) {
  Dstr msg = nullptr;
  STRCPYV(&msg, who, " - Ошибка записи файла...", nullptr);
  Err_stopname(msg, dbf_msgname(), err);
}

// Needs a current area. A read-only one ends the run with the error code kept in openerr.
void dbf_need_write() {
  WorkArea* a = Curarea;
  if (a->readonly) fail("Dbfuse - Ошибка открытия файла ", a->filename, a->openerr);
}

// False means the write itself failed; a read-only table does not return from here.
bool dbf_try_write(std::int64_t pos, const void* buf, std::size_t n) {
  dbf_need_write();
  return file_write_at(Curhandle, pos, buf, n) >= 0;
}

void dbf_write_at(std::int64_t pos, const void* buf, std::size_t n, const char* who) {
  if (!dbf_try_write(pos, buf, n)) dbf_write_failed(who, file_error());
}

bool dbf_try_grow(std::int64_t pos, const void* buf, std::size_t n, int* err) {
  WorkArea* a = Curarea;
  // Saved first, since the repair's own file calls may replace the error.
  if (!dbf_try_write(pos, buf, n)) {
    // Put the file back as it was, so that a full disk damages nothing.
    *err = file_error();
    // Curlen counts an end mark even when the file has none, so noeof takes one off.
    std::int64_t old = Curlen - (a->file->noeof ? 1 : 0);
    // The failed write may have overwritten the old 0x1A at pos. With three 10-byte records after
    // a 100-byte header, pos is 130 and old is 131: the cut keeps byte 130, which is then set to
    // 0x1A again.
    if (file_truncate(Curhandle, old) == 0 && !a->file->noeof && old == pos + 1) {
      const char eof = 0x1A;
      dbf_try_write(pos, &eof, 1);
    }
    return false;
  }
  // Only memory changes here; the stored count waits for dbf_writecount.
  a->file->noeof = false;
  a->header.nrec++;
  a->modified = 1;
  dbf_setlen(pos + static_cast<std::int64_t>(n));
  return true;
}

void dbf_grow(std::int64_t pos, const void* buf, std::size_t n, const char* who) {
  int err = 0;
  if (!dbf_try_grow(pos, buf, n, &err)) dbf_write_failed(who, err);
}

void dbf_writecount(std::int32_t count, const char* who) {
  unsigned char raw[4];
  wr32(raw, static_cast<std::uint32_t>(count));
  dbf_write_at(4, raw, 4, who);
}

void dbf_commit(const char* who) {
  if (file_commit(Curhandle) != 0) dbf_write_failed(who, file_error());
}

void dbf_blankvalues(WorkArea* a) {
  a->recptr = nullptr;
  for (int i = 0; i < a->nfields; i++) {
    FieldDesc& f = a->fields[i];
    std::memset(f.value, ' ', f.length);
    f.value[f.length] = '\0';
  }
}

// A value ending early at a NUL is padded with spaces: "AB" in a field of 5 is stored as "AB" and
// three spaces. The leading space marks the record as not deleted. Bytes past the last field are
// left to dbf_imagetail.
void dbf_image(const WorkArea* a, char* dst) {
  dst[0] = ' ';
  for (int i = 0; i < a->nfields; i++) {
    const FieldDesc& f = a->fields[i];
    std::size_t n = strnlen(f.value, f.length);
    std::memcpy(dst + f.offset, f.value, n);
    std::memset(dst + f.offset + n, ' ', f.length - n);
  }
}

void dbf_imagetail(const WorkArea* a, char* dst) {
  // Without fields only the deletion mark is in use.
  std::size_t used = 1;
  if (a->nfields) used = a->fields[a->nfields - 1].offset + a->fields[a->nfields - 1].length;
  if (used < a->header.reclen) std::memset(dst + used, ' ', a->header.reclen - used);
}

// Forgets what was read ahead and the record the values came from. Dbfinsert calls it before
// borrowing rabuf, and again once records have moved, so that stale bytes are not taken for
// records.
void dbf_rareset(WorkArea* a) {
  a->rafirst = 0;
  a->rafill = 0;
  a->raplain = 0;
  a->recptr = nullptr;
  dbf_batch_drop(a);
}
