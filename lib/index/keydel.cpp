// Replacing a key: the old entry leaves the tree and the new key goes in.
// A key in an inner page is replaced by its neighbour from below (the
// last key before it, else the first after it), so that a page without
// keys never stands over keys: such a page only leads to more empty
// pages, and all leaves stay at one depth.
#include <cstring>

#include "index/ntxint.h"
#include "support/errors.h"
#include "support/memory.h"

namespace {

const char* const WRITE_MSG = "Ikey_change - Ошибка записи узла...";
const char* const READ_MSG = "key_find - Ошибка чтения узла...";

// Takes entry i out of a page: its slot cleared, its slot word moved to
// the end of the table.
void drop_slot(Uzel* u, const Layout& l, int i) {
  std::memset(ntx_entry(u->page, i), 0, l.item);
  int w = ntx_slot(u->page, i);
  for (int j = i; j <= l.maxkeys; j++) ntx_setslot(u->page, j, ntx_slot(u->page, j + 1));
  ntx_setslot(u->page, l.maxkeys + 1, w);
  u->n--;
  wr16(u->page, static_cast<unsigned>(u->n));
}

void copy_key(char* to, const char* from, const Layout& l) { std::memcpy(to + 4, from + 4, 4 + l.keysize); }

// Down the subtree of child c of node u, always the last child (last) or
// the first; returns the lowest node on that path holding keys, or null
// when the whole subtree is empty.
Uzel* edge_path(Ntobl* ix, Uzel* u, int c, bool last) {
  u->pos = static_cast<std::int16_t>(c);
  Uzel* d = u;
  do {
    Uzel* below = d->down;
    ntx_load(ix, below, e_child(ntx_entry(d->page, d->pos + 1)), READ_MSG);
    below->pos = last ? below->n : 0;
    d = below;
  } while (!ntx_leaf(d));
  for (; d != u; d = d->up)
    if (d->n > 0) return d;
  return nullptr;
}

void shrink_root(Ntobl* ix) {
  while (ix->top->n == 0 && ix->top->down) {
    Uzel* old = ix->top;
    std::uint32_t child = e_child(ntx_entry(old->page, 1));
    ix->top = old->down;
    ix->top->up = nullptr;
    ntx_forget(ix);
    ntx_load(ix, ix->top, child, READ_MSG);
    wr32(reinterpret_cast<char*>(ix->header) + H_ROOT, child);
    ntx_write_header(ix, "Ikey_change - Ошибка записи заголовка...");
    mem_free(old->page);
    mem_free(old);
  }
}

// Removes key i of the inner page held by u.
void remove_inner(Ntobl* ix, Uzel* u, int i) {
  const Layout l = ntx_lay(ix);
  char* e = ntx_entry(u->page, i);
  if (Uzel* d = edge_path(ix, u, i - 1, true)) {
    int j = d->n;
    copy_key(e, ntx_entry(d->page, j), l);
    ntx_write(ix, u->page, u->offset, WRITE_MSG);
    if (ntx_leaf(d)) {
      drop_slot(d, l, j);
      ntx_write(ix, d->page, d->offset, WRITE_MSG);
    } else {
      remove_inner(ix, d, j);
    }
    return;
  }
  if (Uzel* d = edge_path(ix, u, i, false)) {
    copy_key(e, ntx_entry(d->page, 1), l);
    ntx_write(ix, u->page, u->offset, WRITE_MSG);
    if (ntx_leaf(d)) {
      drop_slot(d, l, 1);
      ntx_write(ix, d->page, d->offset, WRITE_MSG);
    } else {
      remove_inner(ix, d, 1);
    }
    return;
  }
  // Both neighbouring subtrees are empty: the key goes with the one before.
  drop_slot(u, l, i);
  ntx_write(ix, u->page, u->offset, WRITE_MSG);
  if (u == ix->top) shrink_root(ix);
}

}  // namespace

void ntx_remove(Ntobl* ix) {
  Uzel* u = ix->node;
  int i = u->pos + 1;
  if (ntx_leaf(u)) {
    drop_slot(u, ntx_lay(ix), i);
    ntx_write(ix, u->page, u->offset, WRITE_MSG);
  } else {
    remove_inner(ix, u, i);
  }
}

void Ikey_change(const char* oldkey, const char* newkey) { ntx_key_change(ntx_ctrl(), oldkey, newkey); }

void ntx_key_change(Ntobl* ix, const char* oldkey, const char* newkey) {
  if (!ix || ix->handle < 0) return;
  if (!oldkey) oldkey = "";
  if (!newkey) newkey = "";
  if (STRCMPB(newkey, oldkey) == 0) return;
  const Layout l = ntx_lay(ix);
  char oldk[NTX_MAXKEY + 1], newk[NTX_MAXKEY + 1];
  for (int j = 0, o = 1, n = 1; j < l.keysize; j++) {
    o = o && oldkey[j];
    n = n && newkey[j];
    oldk[j] = o ? oldkey[j] : ' ';
    newk[j] = n ? newkey[j] : ' ';
  }
  oldk[l.keysize] = newk[l.keysize] = 0;
  std::uint32_t r = static_cast<std::uint32_t>(Dbfrecno());
  int attempt = 0;
  ntx_guard(ix, [&] {
    if (attempt++) {  // rebuilt from the table: the new key is in
      ntx_exact(ix, newk, r, READ_MSG);
      return 0;
    }
    Uzel* u = ix->node;
    bool on = u && u->pos >= 0 && u->pos < u->n;
    const char* e = on ? ntx_cur_entry(u) : nullptr;
    if (!on || e_recno(e) != r || std::memcmp(e_key(e), oldk, l.keysize) != 0) {
      // The index does not hold the record's old key: it does not match
      // its table, and no other record's key may be touched.
      ntx_repair(ix);
      ntx_exact(ix, newk, r, READ_MSG);
      return 0;
    }
    if (ntx_leaf(u) && u->n > 1) {
      bool stays = ntx_cmp(ntx_entry(u->page, 1), newk, l.keysize, r) < 0 &&
                   ntx_cmp(ntx_entry(u->page, u->n), newk, l.keysize, r) > 0;
      if (stays) {
        drop_slot(u, l, u->pos + 1);
        int p = ntx_position(u->page, u->n, newk, l.keysize, r);
        ntx_put(u->page, l, u->n, p, 0, r, newk);
        u->n++;
        u->pos = static_cast<std::int16_t>(p - 1);
        ntx_write(ix, u->page, u->offset, WRITE_MSG);
        ntx_settle(ix);
        return 0;
      }
    }
    ntx_remove(ix);
    ntx_insert(ix, newk, r);
    return 0;
  });
}
