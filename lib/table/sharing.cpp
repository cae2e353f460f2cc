// Table files shared by work areas: one length for all areas on a file,
// and the other areas kept in step with a change through one of them.
#include "support/memory.h"
#include "table/dbf.h"
#include "table/dbfint.h"
#include "table/journal.h"

namespace {

// Keeps one counted DbfFile per open table file and carries a change made through one area to the
// others on that file. The caller takes dbf_moves before record numbers change, adjusts each now,
// and ends with dbf_follow, which also frees the list. dbf_share must run before dbf_follow, so
// that the areas are placed against the new count.
DbfFile* files;  // every file open in some area

bool same_file(const AreaSlot* s, const WorkArea* a) {
  return s->area && s->area != a && s->area->file == a->file;
}

}  // namespace

// A hit adds a user, so each one needs its own dbf_file_detach.
DbfFile* dbf_file_find(const FileId& id) {
  for (DbfFile* f = files; f; f = f->next) {
    if (f->id.dev == id.dev && f->id.ino == id.ino) {
      f->users++;
      return f;
    }
  }
  return nullptr;
}

DbfFile* dbf_file_new(const FileId& id, std::int64_t len, bool noeof) {
  DbfFile* f = static_cast<DbfFile*>(mem_alloc(sizeof(DbfFile), "Dbfuse-DB*:"));
  *f = DbfFile{id, len, noeof, 1, files, nullptr};
  files = f;
  return f;
}

void dbf_file_detach(DbfFile* f) {
  if (!f || --f->users > 0) return;
  DbfFile** p = &files;
  while (*p != f) p = &(*p)->next;
  *p = f->next;
  jnl_release(f);
  mem_free(f);
}

void dbf_setlen(std::int64_t len) {
  Curlen = len;
  Curarea->file->len = len;
}

void dbf_share() {
  WorkArea* a = Curarea;
  dbf_batch_drop(a);
  if (a->file->users < 2) return;
  for (AreaSlot* s = &T_obl; s; s = s->next) {
    if (!same_file(s, a)) continue;
    s->area->header.nrec = a->header.nrec;
    dbf_rareset(s->area);
  }
}

int dbf_moves(DbfMove** out, const char* label) {
  *out = nullptr;
  WorkArea* a = Curarea;
  if (a->file->users < 2) return 0;
  int n = 0;
  for (AreaSlot* s = &T_obl; s; s = s->next) n += same_file(s, a);
  if (!n) return 0;
  DbfMove* m = static_cast<DbfMove*>(mem_alloc(sizeof(DbfMove) * n, label));
  int i = 0;
  for (AreaSlot* s = &T_obl; s; s = s->next)
    if (same_file(s, a)) m[i++] = DbfMove{s, s->area->recno, s->area->recno};
  *out = m;
  return n;
}

void dbf_follow(DbfMove* m, int n) {
  if (!m) return;
  AreaSlot* keep = Curslot;
  slot_save();
  for (int i = 0; i < n; i++) {
    // An area with recno 0, as an empty table leaves it, has no record to follow.
    if (m[i].was < 1) continue;
    slot_load(m[i].slot);
    Eofflag = Bofflag = 0;
    // If a pack drops the last of five records, an area on it has now 5; Dbfsetrec puts it on 4
    // and sets Eofflag.
    Dbfsetrec(m[i].now);
    slot_save();
  }
  slot_load(keep);
  mem_free(m);
}
