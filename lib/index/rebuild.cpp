// Building an index from its table: every record's key with its number,
// sorted, and written as a tree bottom-up.
#include <cerrno>
#include <cstring>
#include <string>

#include "index/ntxint.h"
#include "index/reindex.h"
#include "index/sort.h"
#include "platform/files.h"
#include "platform/replace.h"
#include "screen/dialogs.h"
#include "screen/screen.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbfint.h"

int Ntxprogress = 1;

namespace {

constexpr std::size_t READ_BLOCK = 256 * 1024;

struct Bar {
  SavedBlock saved = nullptr;
  ProgressBar bar = progress_bar(22, 6, "б/с+");
};

void bar_open(Bar& b, const char* file) {
  if (!Ntxprogress) return;
  Dstr title = nullptr;
  STRCPYV(&title, " Индексация ", file, " ", nullptr);
  b.saved = progress(title, &b.bar.step, 22, 6, "б/с+");
  STRFREE(&title);
}

void bar_show(Bar& b, std::int32_t done) { progress_fill(&b.bar, done); }

// Keys straight from the records in the file, a block at a time.
void read_records(const NtxKeyPart* kp, int nkp, int keysize, std::int32_t count, SortState* s, Bar& bar,
                  char* key) {
  const std::size_t reclen = Curarea->header.reclen;
  std::size_t per = READ_BLOCK / reclen;
  if (per < 1) per = 1;
  char* buf = static_cast<char*>(mem_alloc(per * reclen, "Ntxrebuild:"));
  std::int32_t r = 1;
  while (r <= count) {
    std::size_t n = static_cast<std::size_t>(count - r + 1);
    if (n > per) n = per;
    long got = file_read_at(Curhandle, dbf_recpos(Curarea, r), buf, n * reclen);
    if (got < 0) Err_stopname("Ntxrebuild - Ошибка чтения файла...", Curarea->filename, file_error());
    if (static_cast<std::size_t>(got) < n * reclen) {
      // the file ends early: the missing records count as blank
      std::memset(buf + got, ' ', n * reclen - static_cast<std::size_t>(got));
    }
    for (std::size_t i = 0; i < n; i++, r++) {
      ntx_makekey(kp, nkp, buf + i * reclen, keysize, key);
      Sort_add(s, key, r);
    }
    bar_show(bar, r - 1);
  }
  mem_free(buf);
}

// Keys from each loaded record, for expressions whose "#" parts the
// application computes from the record.
void load_records(const NtxKeyPart* kp, int nkp, int keysize, std::int32_t count, SortState* s, Bar& bar,
                  char* key) {
  for (std::int32_t r = 1; r <= count; r++) {
    Dbfsetrec(r);
    ntx_makekey(kp, nkp, nullptr, keysize, key);
    Sort_add(s, key, r);
    bar_show(bar, r);
  }
}

}  // namespace

namespace {

// The index file's name: name (or the area's) up to its ".", plus ".ntx".
void index_file(const char* name, Dstr* file) {
  dbf_basename(name && *name ? name : Curarea->name, file);
  STRADD(file, ".ntx");
}

// Writes the index of the expression (parsed into kp) into the open file
// fd from the current area's records; file names it in the progress
// window. The current record and the controlling index stay.
void build(const char* expr, const NtxKeyPart* kp, int nkp, int keysize, const char* file, int fd) {
  std::int32_t count = Dbfreccount();
  if (!Reindex_fits(count, keysize)) Err_stopname("Ntxrebuild - Индекс больше 4 Гбайт", file, EFBIG);

  std::int32_t remembered = Curarea->recno;
  Ntobl* ctrl = Curslot->ctrl;
  SavedColours colours;

  SortState* sort = nullptr;
  ReindexState* tree = nullptr;
  Sort_init(&sort, count, keysize);
  // A zero stamp goes out first: a rebuild cut short is not trusted.
  Reindex_init(&tree, fd, count, keysize, expr, file);

  Bar bar;
  bar_open(bar, file);
  char* key = static_cast<char*>(mem_alloc(keysize + 1, "Ntxrebuild:"));
  bool loads = ntx_has_userpart(kp, nkp);
  // No index controls while the records are read: loading one computes
  // no keys, least of all for the index being built.
  Curslot->ctrl = nullptr;
  if (loads) load_records(kp, nkp, keysize, count, sort, bar, key);
  else read_records(kp, nkp, keysize, count, sort, bar, key);
  Curslot->ctrl = ctrl;

  Sort_first(sort);
  while (const unsigned char* e = Sort_next(sort))
    Reindex_add(tree, reinterpret_cast<const char*>(e), sort_recno(e, keysize));
  // The table's stamp, count and length as they are now: the table itself
  // is left as it was, and the index is current for it.
  char mark[H_END - H_RECS];
  ntx_tablemark(mark);
  Reindex_done(&tree, reinterpret_cast<const char*>(Dbfstamp), mark);
  Sort_done(&sort);

  colours.restore();
  mem_free(key);
  if (remembered > 0 || loads) Dbfsetrec(remembered);
  if (bar.saved) rests(bar.saved);
}

// A new index file for file, built under a temporary name beside it and
// renamed over it when whole; its descriptor, or the end of the run. With
// may_refuse, a directory that takes no new file gives -1 instead.
int build_new(const char* expr, const NtxKeyPart* kp, int nkp, int keysize, const char* file, bool may_refuse) {
  std::string temp;
  int fd = file_create_beside(file, ".ntx", &temp);
  int err = file_error();
  if (fd < 0 && may_refuse && (err == EACCES || err == EPERM || err == EROFS)) return -1;
  if (fd < 0) Err_stopname("Reindex_init: Ошибка создания файла !", file, err);
  build(expr, kp, nkp, keysize, file, fd);
  if (file_rename_over(temp.c_str(), file) != 0) {
    Dstr msg = nullptr;
    STRCPYV(&msg, "Ntxrebuild - Ошибка переименования в ", file, nullptr);
    Err_stop(msg, file_error());
  }
  return fd;
}

// A key expression parsed for a build (a bad one ends the run before
// anything is touched), and the index file of name.
struct Plan {
  Marr parts = nullptr;
  NtxKeyPart* kp = nullptr;
  int nkp = 0, keysize = 0;
  Dstr file = nullptr;
  Plan(const char* expr, const char* name) {
    keysize = ntx_parse(expr, &parts, &kp, &nkp, "Ntxrebuild");
    index_file(name, &file);
  }
  ~Plan() {
    mem_free(kp);
    M_AFREE(&parts);
    STRFREE(&file);
  }
  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;
};

}  // namespace

void Ntxrebuild(const char* expr, const char* name, int /*fill*/, int handle) {
  if (!Curslot || !Curarea) return;
  if (!expr) expr = "";
  Plan p(expr, name);
  AreaSlot* where = nullptr;
  if (handle >= 0) {
    build(expr, p.kp, p.nkp, p.keysize, p.file, handle);
  } else if (Ntobl* open = ntx_open_file(p.file, &where)) {
    // An index of the area has this file open: it is rebuilt through its
    // own descriptor, or its pages and root would no longer match the
    // file. Another area's is left alone.
    if (where == Curslot) ntx_reopen(open, expr);
    else ntx_refuse("Ntxrebuild", p.file, where);
  } else if (file_close(build_new(expr, p.kp, p.nkp, p.keysize, p.file, false)) < 0) {
    Err_stopname("Reindex_done - Ошибка записи файла...", p.file, file_error());
  }
}

int ntx_rebuild_new(const char* expr, const char* name) {
  Plan p(expr, name);
  return build_new(expr, p.kp, p.nkp, p.keysize, p.file, true);
}
