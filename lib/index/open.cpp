// Opening and closing indexes, the placeholder index, and the repair of
// an index found damaged while in use.
#include <cerrno>
#include <cstring>

#include "index/ntxint.h"
#include "platform/files.h"
#include "support/errors.h"
#include "support/memory.h"

namespace {

void link(Ntobl* d) {
  if (Curslot->area) Curslot->area->raplain = 0;  // a loaded record now needs its keys
  if (!Curslot->first) {
    Curslot->first = d;
  } else {
    Ntobl* p = Curslot->first;
    while (p->next) p = p->next;
    p->next = d;
  }
  Curslot->ctrl = d;
}

// A further descriptor of an area that has one fails with code 4, as the
// error exits list it.
Ntobl* descriptor() {
  Ntobl* d = static_cast<Ntobl*>(Curslot->first ? mem_alloc_code(sizeof(Ntobl), "Ntxuse-Sled:", 4)
                                                : mem_alloc(sizeof(Ntobl), "Ntxuse-Ntobl:"));
  std::memset(d, 0, sizeof *d);
  d->handle = -1;
  return d;
}

void release(Ntobl* d) {
  ntx_ahead_free(d);
  ntx_block_free(d);
  ntx_nodes_free(d);
  STRFREE(&d->name);
  STRFREE(&d->key);
  M_AFREE(&d->parts);
  mem_free(d->kparts);
  mem_free(d->ekey);
  mem_free(d);
}

const char* header_expr(const Ntobl* ix) { return reinterpret_cast<const char*>(ix->header) + H_EXPR; }

// A zero stamp is what an index open or being rebuilt carries: it never
// vouches for one, even beside a table whose own stamp is zero.
bool stamp_matches(const Ntobl* ix) {
  static const unsigned char zero[6] = {};
  return std::memcmp(ix->header + H_STAMP, Dbfstamp, 6) == 0 && std::memcmp(Dbfstamp, zero, 6) != 0;
}

// The key buffer: the key size of the index and a NUL.
void key_buffer(Ntobl* ix) {
  STRSIM(&ix->key, ix->keysize, ' ');
}

// Rebuilds an open index into a new file that takes its name, and goes on
// with that file; in a directory that takes no new file, through its own
// handle in place. Meanwhile it counts as having no file, so that loading
// a record computes no key for it.
void rebuild_open(Ntobl* ix, const char* expr) {
  int fd = ix->handle;
  ix->handle = -1;
  int fresh = ntx_rebuild_new(expr, ix->name);
  if (fresh < 0) {
    Ntxrebuild(expr, ix->name, 100, fd);
    fresh = fd;
  } else {
    file_close(fd);
  }
  ix->handle = fresh;
}

}  // namespace

const char* Ntxuse(const char* file, const char* expr) {
  if (!Curslot || !Curarea) return nullptr;
  if (!expr) expr = "";
  Dstr name = nullptr;
  dbf_basename(file, &name);
  Dstr path = nullptr;
  STRCPYV(&path, name, ".ntx", nullptr);

  // The expression is resolved first: a bad one ends the run before any
  // file is touched, and the key parts exist before any rebuild.
  Marr parts = nullptr;
  NtxKeyPart* kp = nullptr;
  int nkp = 0;
  int keylen = ntx_parse(expr, &parts, &kp, &nkp, "Ntxuse");

  // A file open already: in this area it is the same index again, which
  // becomes controlling (rebuilt for another expression); another area's
  // is not shared.
  AreaSlot* where = nullptr;
  if (Ntobl* d = ntx_open_file(path, &where)) {
    mem_free(kp);
    M_AFREE(&parts);
    STRFREE(&name);
    if (where != Curslot) {
      ntx_refuse("Ntxuse", path, where);
      STRFREE(&path);
      return nullptr;
    }
    STRFREE(&path);
    Curslot->ctrl = d;
    if (STRICMPB(expr, header_expr(d)) != 0) ntx_reopen(d, expr);
    Ntxtop();
    return d->name;
  }

  if (!FEXIST(path)) Ntxrebuild(expr, name, 100, -1);

  Ntobl* ix = descriptor();
  link(ix);
  ix->name = name;
  ix->parts = parts;
  ix->kparts = kp;
  ix->nkparts = nkp;
  ix->userkey = ntx_has_userpart(kp, nkp);
  ix->keysize = keylen;
  key_buffer(ix);
  ix->ekey = static_cast<char*>(mem_alloc(keylen + 1, "Ntxuse-Key:"));

  ix->handle = file_open(path, true);
  // A symlink is not followed: a new index takes its place.
  if (ix->handle < 0 && file_error() == ELOOP) ix->handle = ntx_rebuild_new(expr, name);
  if (ix->handle < 0) {
    Dstr msg = nullptr;
    STRCPYV(&msg, "Ntxuse - Ошибка открытия файла ", path, nullptr);
    Err_stop(msg, file_error());
  }

  // Read the header as it stands to see whether it can be trusted.
  char h[H_END];
  long got = file_read_at(ix->handle, 0, h, H_END);
  if (got < 0) Err_stopname("Ntxuse - Ошибка в заголовке...", path, file_error());
  STRFREE(&path);
  std::int64_t size = file_size(ix->handle);
  bool readable = got == H_END && ntx_header_ok(h, size);
  bool sound = readable && rd16(h + H_KEY) == keylen;
  if (sound) std::memcpy(ix->header, h, NTX_HEAD);
  // Current: the same expression, the stamp of the table, and the record
  // count and length it had then (other writers change only the date).
  bool fresh = sound && STRICMPB(expr, h + H_EXPR) == 0 && stamp_matches(ix) && ntx_mark_matches(h);
  if (!fresh || !ntx_attach(ix, "Ntxuse - Ошибка чтения узла...")) {
    if (!readable || fresh) Ntxrepairs++;  // damaged, not stale
    rebuild_open(ix, expr);
    if (!ntx_attach(ix, "Ntxuse - Ошибка чтения узла...")) ntx_broken(ix);
  }
  key_buffer(ix);
  Curarea->racap = 1;  // index order visits records at random
  Ntxtop();
  return ix->name;
}

void Ntxfikt() {
  if (!Curslot) return;
  Ntobl* d = descriptor();
  STRCPY(&d->name, "Fikt_area");
  link(d);
}

int ntxclose(const char* name) {
  if (!Curslot) return 1;
  Ntobl* c = ntx_ctrl();
  const char* want = name ? name : (c ? c->name : "Fikt_area");
  Ntobl* prev = nullptr;
  Ntobl* d = Curslot->first;
  while (d && STRICMPB(d->name, want) != 0) prev = d, d = d->next;
  if (!d) {
    Dstr msg = nullptr;
    STRCPYV(&msg, "Нет индекса ", want, nullptr);
    Err_wait(msg, 2);
    STRFREE(&msg);
    return 1;
  }
  if (!prev) {
    Curslot->first = d->next;
    Curslot->ctrl = d->next;
  } else {
    prev->next = d->next;
    Curslot->ctrl = prev;
  }
  if (d->handle >= 0) {
    Dstr msg = nullptr;
    STRCPYV(&msg, "ntxclose - Ошибка при записи заголовка ", d->name, ".ntx", nullptr);
    // The pages reach the disk before the stamp that vouches for them.
    if (d->dirty && file_sync(d->handle) < 0) Err_stop(msg, file_error());
    char h[H_END];
    std::memcpy(d->header + H_STAMP, Dbfstamp, 7);
    std::memcpy(h, d->header, NTX_HEAD);
    ntx_tablemark(h + H_RECS);
    if (file_write_at(d->handle, 0, h, H_END) < 0 || file_close(d->handle) < 0)
      Err_stop(msg, file_error());
    STRFREE(&msg);
  }
  release(d);
  return 0;
}

const char* ntx_expr(const Ntobl* ix) { return ix && ix->handle >= 0 ? header_expr(ix) : nullptr; }

const char* Ntxexpr() { return ntx_expr(ntx_ctrl()); }

void ntx_repair(Ntobl* ix) {
  if (ix->repairing) ntx_broken(ix);
  ix->repairing = true;
  Ntxrepairs++;
  Dstr expr = nullptr;
  STRCPY(&expr, header_expr(ix));
  rebuild_open(ix, expr);
  STRFREE(&expr);
  if (!ntx_attach(ix, "Ntxuse - Ошибка чтения узла...")) ntx_broken(ix);
  ix->repairing = false;
}

Ntobl* ntx_open_file(const char* path, AreaSlot** where) {
  if (!Curslot) return nullptr;
  for (AreaSlot* s = &T_obl; s; s = s->next) {
    for (Ntobl* d = s->area ? s->first : nullptr; d; d = d->next) {
      if (d->handle >= 0 && file_same(d->handle, path)) {
        *where = s;
        return d;
      }
    }
  }
  return nullptr;
}

void ntx_refuse(const char* who, const char* path, const AreaSlot* where) {
  Dstr msg = nullptr;
  STRCPYV(&msg, who, " - Индекс ", path, " уже открыт в области ", where->area->name, nullptr);
  Err_wait(msg, EBUSY);
  STRFREE(&msg);
}

void ntx_reopen(Ntobl* ix, const char* expr) {
  Marr parts = nullptr;
  NtxKeyPart* kp = nullptr;
  int nkp = 0;
  ntx_parse(expr, &parts, &kp, &nkp, "Ntxrebuild");
  rebuild_open(ix, expr);
  M_AFREE(&ix->parts);
  mem_free(ix->kparts);
  ix->parts = parts;
  ix->kparts = kp;
  ix->nkparts = nkp;
  ix->userkey = ntx_has_userpart(kp, nkp);
  if (!ntx_attach(ix, "Ntxuse - Ошибка чтения узла...")) ntx_broken(ix);
  key_buffer(ix);
  // The key of the loaded record by the new parts, and the position on it.
  ntx_key(ix);
  std::int32_t r = Curarea->recno;
  if (r >= 1 && r <= Dbfreccount())
    ntx_guard(ix, [&] { return ntx_exact(ix, ix->key, static_cast<std::uint32_t>(r), "Ntxuse - Ошибка чтения узла..."); });
}

void ntx_broken(Ntobl* ix) {
  Dstr msg = nullptr;
  STRCPYV(&msg, "Ntxuse - Индекс испорчен: ", ix->name, nullptr);
  Err_stop(msg, 4);
}
