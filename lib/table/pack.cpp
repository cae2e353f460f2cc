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
#include "table/journal.h"

namespace {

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

}  // namespace

void Dbfpack() {
  WorkArea* a = Curarea;
  if (!a) return;
  DbfJournal* j = jnl_begin('P', 0, nullptr, "Dbfpack");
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
  ProgressBar bar = progress_bar(22, 6, "б/с+");
  SavedBlock window = progress(title, &bar.step, 22, 6, "б/с+");
  STRFREE(&title);

  DbfPack k;
  mv_pack_start(&k, Curhandle, j, a->header.hdrlen, a->header.reclen, Dbfreccount(), "Dbfpack");
  DbfMove* moves = nullptr;
  int nmoves = dbf_moves(&moves, "Dbfpack:");
  dbf_rareset(a);
  while (mv_pack_read(&k)) {
    std::int32_t kept = k.kept;
    for (long i = 0; i < k.records; i++) {
      // Another area on this record follows it to its new place, or to
      // the record after it when it goes.
      for (int m = 0; m < nmoves; m++)
        if (moves[m].was == k.seen + i + 1) moves[m].now = kept + 1;
      if (k.in[i * k.r] == '*') continue;
      progress_fill(&bar, ++kept);
    }
    mv_pack_write(&k);
  }
  std::int64_t len = mv_pack_end(&k);
  std::int32_t kept = k.kept;
  mv_pack_free(&k);
  dbf_commit("Dbfpack");
  jnl_end(j);
  dbf_setlen(len);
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
