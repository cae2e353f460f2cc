// Packing: the records marked deleted leave the file.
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

// Bytes read at once; records are moved within the same buffer.
constexpr long kPackBytes = 1L << 18;

// Closes the indexes, the controlling one each time, and collects their
// names and expressions in closing order (a placeholder as "0").
bool close_indexes(Dstr* names, Dstr* exprs) {
  bool any = false;
  while (Ntobl* d = Curslot->ctrl) {
    Dstr name = nullptr, expr = nullptr;
    if (d->handle >= 0) {
      STRCPY(&name, d->name);
      STRCPY(&expr, Ntxexpr());
      RTRIM(expr);
    }
    if (any) STRADD(names, "*"), STRADD(exprs, "*");
    STRADD(names, name && *name ? name : "0");
    STRADD(exprs, expr && *expr ? expr : "0");
    STRFREEV(&name, &expr, nullptr);
    any = true;
    ntxclose(nullptr);
    if (Curslot->ctrl == d) break;
  }
  return any;
}

// The progress bar: whole cells of 60 for the records kept so far.
struct Bar {
  double step;
  int shown;
  void advance(std::int32_t done) {
    int cells = static_cast<int>(done * step);
    if (cells > 60) cells = 60;
    if (cells <= shown) return;
    char keep[16];
    std::strncpy(keep, setcolor(""), sizeof keep - 1);
    keep[sizeof keep - 1] = '\0';
    setcolor("б/с+");
    char cells_text[61];
    std::memset(cells_text, '\xDB', cells);
    cells_text[cells] = '\0';
    vprint(23, 10, cells_text, cells);
    setcolor(keep);
    shown = cells;
  }
};

}  // namespace

void Dbfpack() {
  WorkArea* a = Curarea;
  if (!a) return;
  a->modified = 1;
  Dstr names = nullptr, exprs = nullptr;
  bool indexed;
  {
    // The records move under the indexes: they go out unstamped until
    // they are built again.
    DbfUnstamped unstamped;
    indexed = close_indexes(&names, &exprs);
  }

  Dstr title = nullptr;
  STRCPYV(&title, " Упаковка ", a->name, nullptr);
  Bar bar{0, 0};
  SavedBlock window = progress(title, &bar.step, 22, 6, "б/с+");
  STRFREE(&title);

  const int reclen = a->header.reclen;
  const std::int32_t total = Dbfreccount();
  long chunk = kPackBytes / reclen;
  if (chunk < 1) chunk = 1;
  char* buf = static_cast<char*>(mem_alloc(static_cast<std::size_t>(chunk) * reclen, "Dbfpack:"));
  std::int64_t rpos = a->header.hdrlen, wpos = rpos;
  std::int32_t kept = 0, seen = 0;
  DbfMove* moves = nullptr;
  int nmoves = dbf_moves(&moves, "Dbfpack:");
  dbf_rareset(a);
  while (seen < total) {
    long want = total - seen < chunk ? total - seen : chunk;
    long got = -1;
    if (file_seek(Curhandle, rpos, 0) >= 0) got = file_read(Curhandle, buf, static_cast<std::size_t>(want) * reclen);
    if (got < 0) Err_stopname("Dbfpack - Ошибка чтения файла...", a->filename, file_error());
    long records = got / reclen;
    if (records == 0) break;
    // Kept records close up toward the start of the buffer; those before
    // the first removed record are not written at all.
    std::size_t out = 0;
    for (long i = 0; i < records; i++) {
      const char* rec = buf + i * reclen;
      // Another area on this record follows it to its new place, or to
      // the record after it when it goes.
      for (int j = 0; j < nmoves; j++)
        if (moves[j].was == seen + i + 1) moves[j].now = kept + 1;
      if (rec[0] == '*') continue;
      std::int64_t at = rpos + i * reclen;
      if (wpos == at && out == 0) {
        wpos += reclen;
      } else {
        if (buf + out != rec) std::memmove(buf + out, rec, reclen);
        out += reclen;
      }
      bar.advance(++kept);
    }
    if (out) {
      dbf_write_at(wpos, buf, out, "Dbfpack");
      wpos += static_cast<std::int64_t>(out);
    }
    rpos += records * reclen;
    seen += static_cast<std::int32_t>(records);
    if (records < want) break;
  }
  mem_free(buf);

  const char eof = 0x1A;
  dbf_writecount(kept, "Dbfpack");
  dbf_write_at(wpos, &eof, 1, "Dbfpack");
  if (file_truncate(Curhandle, wpos + 1) != 0) Err_stopname("Dbfpack - Ошибка усечения файла...", a->filename, file_error());
  dbf_commit("Dbfpack");
  dbf_setlen(wpos + 1);
  a->file->noeof = false;
  a->header.nrec = kept;
  dbf_share();
  dbf_follow(moves, nmoves);
  // Nothing read before the pack may be shown or written back.
  dbf_rareset(a);
  Eofflag = Bofflag = 0;
  Dbfsetrec(1);

  if (indexed) {
    dbf_openindexes(names, exprs, true);
    Marr first = nullptr;
    STRSPLIT(names, &first, '*');
    Ntxselect(ISZERO(first[1]) ? "Fikt_area" : first[1]);
    M_AFREE(&first);
  }
  STRFREEV(&names, &exprs, nullptr);
  rests(window);
}
