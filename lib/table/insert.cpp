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
#include "table/journal.h"

namespace {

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
  int nconds, ngroups;
  Dstr scope_switch, scope_low, scope_high;
};

Restriction take_restriction(WorkArea* a) {
  Restriction r{a->filter, a->conds, a->nconds, a->ngroups, a->scope_switch, a->scope_low, a->scope_high};
  a->filter = nullptr;
  a->conds = nullptr;
  a->nconds = a->ngroups = 0;
  a->scope_switch = a->scope_low = a->scope_high = nullptr;
  return r;
}

void give_restriction(WorkArea* a, const Restriction& r) {
  a->filter = r.filter;
  a->conds = r.conds;
  a->nconds = r.nconds;
  a->ngroups = r.ngroups;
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
  for (Ntobl* d = Curslot->first; d; d = d->next) {
    bool first = d == Curslot->first;
    if (d->handle < 0) {
      add_entry(&names, nullptr, first);
      add_entry(&exprs, nullptr, first);
      continue;
    }
    Dstr expr = nullptr;
    STRCPY(&expr, ntx_expr(d));
    RTRIM(expr);
    add_entry(&names, d->name, first);
    add_entry(&exprs, expr, first);
    STRFREE(&expr);
    Dstr file = nullptr;
    STRCPYV(&file, d->name, ".ntx", nullptr);
    M_AADD(&files, file);
    STRFREE(&file);
  }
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
  DbfJournal* j = jnl_begin('I', n, img, "Dbfinsert");

  // Grow the file by one record: the last record again, then 0x1A. This is
  // the one write that needs new space; a failure leaves the file as it was.
  char* last = a->rabuf;
  bool ok = false;
  if (long got = file_read_at(Curhandle, dbf_recpos(a, count), last, static_cast<std::size_t>(reclen)); got != reclen) {
    Err_waitname("Dbfinsert - Ошибка чтения файла...", a->filename, static_cast<int>(got < 0 ? got : -1));
    jnl_end(j);
  } else {
    last[reclen] = 0x1A;
    int err = 0;
    if (!dbf_try_grow(dbf_recpos(a, count + 1), last, static_cast<std::size_t>(reclen) + 1, &err)) {
      jnl_drop(j);
      dbf_write_failed("Dbfinsert", err);
    }
    dbf_writecount(Dbfreccount(), "Dbfinsert");
    dbf_share();
    // Records n .. count - 1 move up by one, from the top down.
    mv_shift_up(Curhandle, j, dbf_recpos(a, n), dbf_recpos(a, count), reclen, "Dbfinsert");
    ok = true;
  }
  if (ok) {
    dbf_write_at(dbf_recpos(a, n), img, static_cast<std::size_t>(reclen), "Dbfinsert");
    dbf_commit("Dbfinsert");
    jnl_end(j);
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
