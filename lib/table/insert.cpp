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

// The filter and the scope of an area, carried across its reopening.
struct Restriction {
  Marr filter;
  DbfCond* conds;
  int nconds;
  Dstr scope_switch, scope_low, scope_high;
};

Restriction take_restriction(WorkArea* a) {
  Restriction r{a->filter, a->conds, a->nconds, a->scope_switch, a->scope_low, a->scope_high};
  a->filter = nullptr;
  a->conds = nullptr;
  a->nconds = 0;
  a->scope_switch = a->scope_low = a->scope_high = nullptr;
  return r;
}

void give_restriction(WorkArea* a, const Restriction& r) {
  a->filter = r.filter;
  a->conds = r.conds;
  a->nconds = r.nconds;
  a->scope_switch = r.scope_switch;
  a->scope_low = r.scope_low;
  a->scope_high = r.scope_high;
}

// Closes the area and opens it again with its indexes built anew: every
// record number from the inserted one on has changed. The filter and the
// scope stay as they were.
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
  Restriction r = take_restriction(Curarea);
  // The index files no longer match the records from n on: they go out
  // unstamped, before the table's close gives it a new stamp.
  {
    DbfUnstamped unstamped;
    dbf_closeindexes();
  }
  Dbf_close(nullptr);
  for (int i = 1; i <= M_ALEN(files); i++) file_delete(files[i]);
  Dbfuse(area, names, exprs, 0);
  Ntxselect(control);
  give_restriction(Curarea, r);
  M_AFREE(&files);
  STRFREEV(&area, &names, &exprs, &control, nullptr);
}

// Writes n bytes at pos from their end backwards, in pieces that never
// cross a 4096-byte boundary of the file. The bytes move up by one record
// over their own old places: a run killed meanwhile (the system cuts a
// write short only between pages) leaves every record whole somewhere in
// the file, since each piece lands where the pieces above have saved what
// it covers.
void write_down(std::int64_t pos, const char* buf, std::size_t n) {
  constexpr std::int64_t kPage = 4096;
  std::int64_t end = pos + static_cast<std::int64_t>(n);
  while (end > pos) {
    std::int64_t start = (end - 1) / kPage * kPage;
    if (start < pos) start = pos;
    dbf_write_at(start, buf + (start - pos), static_cast<std::size_t>(end - start), "Dbfinsert");
    end = start;
  }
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
      Err_waitname("Dbfinsert - Ошибка установки на запись...", a->filename, file_error());
      ok = false;
      break;
    }
    long got = file_read(Curhandle, buf, bytes);
    if (got != static_cast<long>(bytes)) {
      Err_waitname("Dbfinsert - Ошибка чтения файла...", a->filename, static_cast<int>(got < 0 ? got : -1));
      ok = false;
      break;
    }
    write_down(dbf_recpos(a, from + 1), buf, bytes);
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
    Err_waitname("Dbfinsert - Ошибка установки на запись...", a->filename, file_error());
  } else if (long got = file_read(Curhandle, last, static_cast<std::size_t>(reclen)); got != reclen) {
    Err_waitname("Dbfinsert - Ошибка чтения файла...", a->filename, static_cast<int>(got < 0 ? got : -1));
  } else {
    last[reclen] = 0x1A;
    dbf_grow(dbf_recpos(a, count + 1), last, static_cast<std::size_t>(reclen) + 1, "Dbfinsert");
    dbf_writecount(Dbfreccount(), "Dbfinsert");
    dbf_share();
    ok = move_up(a, n, count - 1);
  }
  if (ok) {
    dbf_write_at(dbf_recpos(a, n), img, static_cast<std::size_t>(reclen), "Dbfinsert");
    dbf_commit("Dbfinsert");
    // Other areas on this file follow their records up by one.
    DbfMove* moves = nullptr;
    int nmoves = dbf_moves(&moves, "Dbfinsert:");
    for (int i = 0; i < nmoves; i++)
      if (moves[i].was >= n) moves[i].now++;
    dbf_follow(moves, nmoves);
    if (Curslot->ctrl) reopen_with_new_indexes();
    dbf_rareset(Curarea);
    Dbfgoto(n);
  }
  mem_free(img);
  if (box) rests(box);
}
