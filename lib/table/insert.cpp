// Inserting a record: the records from n on move up by one.
#include <cstring>

#include "index/ntx.h"
#include "platform/files.h"
#include "screen/dialogs.h"
#include "screen/screen.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"
#include "table/dbfint.h"

namespace {

// Records moved per read and write.
constexpr long kMoveBytes = 1L << 16;

// The list entry of an index: a placeholder is "0", which Dbfuse reads
// back as a placeholder wherever it stands in the list.
void add_entry(Dstr* list, const char* text, bool first) {
  if (!first) STRADD(list, "*");
  STRADD(list, text && *text ? text : "0");
}

// Closes the area and opens it again with its indexes built anew: every
// record number from the inserted one on has changed.
void reopen_with_new_indexes() {
  Dstr area = nullptr, names = nullptr, exprs = nullptr, control = nullptr;
  STRCPY(&area, Curarea->name);
  STRCPY(&control, Curslot->ctrl->name);
  Marr files = nullptr;
  Ntobl* keep = Curslot->ctrl;
  for (Ntobl* d = Curslot->first; d; d = d->next) {
    bool first = d == Curslot->first;
    if (d->handle < 0) {
      add_entry(&names, nullptr, first);
      add_entry(&exprs, nullptr, first);
      continue;
    }
    Curslot->ctrl = d;
    Dstr expr = nullptr;
    STRCPY(&expr, Ntxexpr());
    RTRIM(expr);
    add_entry(&names, d->name, first);
    add_entry(&exprs, expr, first);
    STRFREE(&expr);
    Dstr file = nullptr;
    STRCPYV(&file, d->name, ".ntx", nullptr);
    M_AADD(&files, file);
    STRFREE(&file);
  }
  Curslot->ctrl = keep;
  // The filter and the scope stay in force over the reopening.
  Dstr filter = nullptr, sw = nullptr, low = nullptr, high = nullptr;
  for (int i = 1; i <= M_ALEN(Curarea->filter); i++) STRADDV(&filter, i > 1 ? "|" : "", Curarea->filter[i], nullptr);
  bool scoped = Curarea->scope_switch != nullptr;
  if (scoped) {
    STRCPY(&sw, Curarea->scope_switch);
    if (Curarea->scope_low) STRCPY(&low, Curarea->scope_low);
    if (Curarea->scope_high) STRCPY(&high, Curarea->scope_high);
  }
  Dbf_close(nullptr);
  for (int i = 1; i <= M_ALEN(files); i++) file_delete(files[i]);
  Dbfuse(area, names, exprs, 0);
  Ntxselect(control);
  if (filter) Dbffilter(filter);
  if (scoped) {
    Curarea->scope_switch = sw, Curarea->scope_low = low, Curarea->scope_high = high;
    sw = low = high = nullptr;
  }
  M_AFREE(&files);
  STRFREEV(&area, &names, &exprs, &control, &filter, nullptr);
}

// Moves records lo..hi one place up, from the end backwards.
bool move_up(WorkArea* a, std::int32_t lo, std::int32_t hi) {
  const int reclen = a->header.reclen;
  std::int32_t chunk = static_cast<std::int32_t>(kMoveBytes / reclen);
  if (chunk < 1) chunk = 1;
  char* buf = static_cast<char*>(mem_alloc(static_cast<std::size_t>(chunk) * reclen, "Dbfinsert:"));
  bool ok = true;
  while (ok && hi >= lo) {
    std::int32_t from = hi - chunk + 1 > lo ? hi - chunk + 1 : lo;
    std::size_t bytes = static_cast<std::size_t>(hi - from + 1) * reclen;
    if (file_seek(Curhandle, dbf_recpos(a, from), 0) < 0) {
      Err_wait("Dbfinsert - Ошибка установки на запись...", file_error());
      ok = false;
      break;
    }
    long got = file_read(Curhandle, buf, bytes);
    if (got != static_cast<long>(bytes)) {
      Err_wait("Dbfinsert - Ошибка чтения файла...", static_cast<int>(got < 0 ? got : -1));
      ok = false;
      break;
    }
    dbf_write_at(dbf_recpos(a, from + 1), buf, bytes, "Dbfinsert");
    hi = from - 1;
  }
  mem_free(buf);
  return ok;
}

}  // namespace

void Dbfinsert(std::int32_t n) {
  WorkArea* a = Curarea;
  if (!a) return;
  const std::int32_t count = Dbfreccount();
  // Past the last record (or into an empty table) inserting is appending.
  if (count == 0 || n > count) {
    Dbfappend();
    return;
  }
  if (n < 1) n = 1;
  SavedBlock box = a->header.nrec > 500 ? msgbox("Минуточку...", nullptr, 1, -1, -1) : nullptr;
  const int reclen = a->header.reclen;
  char* img = static_cast<char*>(mem_alloc(static_cast<std::size_t>(reclen) + 5, "Dbfinsert:"));
  dbf_imagetail(a, img);
  dbf_image(a, img);
  dbf_rareset(a);

  // Grow the file by one record: the last record again, then 0x1A. This is
  // the one write that needs new space; a failure leaves the file as it was.
  char* last = a->rabuf;
  bool ok = false;
  if (file_seek(Curhandle, dbf_recpos(a, count), 0) < 0) {
    Err_wait("Dbfinsert - Ошибка установки на запись...", file_error());
  } else if (long got = file_read(Curhandle, last, static_cast<std::size_t>(reclen)); got != reclen) {
    Err_wait("Dbfinsert - Ошибка чтения файла...", static_cast<int>(got < 0 ? got : -1));
  } else {
    last[reclen] = 0x1A;
    dbf_grow(dbf_recpos(a, count + 1), last, static_cast<std::size_t>(reclen) + 1, "Dbfinsert");
    ok = move_up(a, n, count - 1);
  }
  if (ok) {
    dbf_write_at(dbf_recpos(a, n), img, static_cast<std::size_t>(reclen), "Dbfinsert");
    dbf_commit("Dbfinsert");
    if (Curslot->ctrl) reopen_with_new_indexes();
    dbf_rareset(Curarea);
    Dbfgoto(n);
  }
  mem_free(img);
  if (box) rests(box);
}
