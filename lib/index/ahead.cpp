// A walk forward in key order names the records of the entries ahead of
// it to the table engine, which fetches them together (its batch, see
// table/batch.cpp): the walk then loads each from memory. The entries are
// found by a second cursor, a copy of the walk's path, stepped forward.
#include <algorithm>
#include <cstring>

#include "index/ntxint.h"
#include "support/memory.h"
#include "table/dbfint.h"

namespace {

// The cursor ahead: the index's file and sizes, and a copy of its path.
Ntobl* cursor(Ntobl* ix) {
  Ntobl* c = ix->ahead;
  if (!c) {
    c = static_cast<Ntobl*>(mem_alloc(sizeof(Ntobl), "Ntxskip-Ahead:"));
    std::memset(c, 0, sizeof *c);
    ix->ahead = c;
  }
  c->handle = ix->handle;
  c->keysize = ix->keysize;
  c->maxkeys = ix->maxkeys;
  c->filesize = ix->filesize;
  c->blocklen = 0;  // the file may have been written since
  c->lastread = 0;
  std::memcpy(c->header, ix->header, sizeof c->header);
  // One node per level, as the walk's.
  Uzel* from = ix->top;
  Uzel** to = &c->top;
  Uzel* up = nullptr;
  c->node = nullptr;
  for (; from; from = from->down) {
    if (!*to) *to = ntx_node_new("Ntxskip-Ahead:");
    Uzel* u = *to;
    std::memcpy(u->page, from->page, NTX_PAGE);
    u->n = from->n;
    u->pos = from->pos;
    u->offset = from->offset;
    u->up = up;
    if (from == ix->node) c->node = u;
    up = u;
    to = &u->down;
  }
  // Levels the walk no longer has (it never loses one) are dropped.
  if (*to) {
    Ntobl rest{};
    rest.top = *to;
    ntx_nodes_free(&rest);
    *to = nullptr;
  }
  return c;
}

}  // namespace

void ntx_ahead(Ntobl* ix, std::int32_t first) {
  WorkArea* a = Curarea;
  if (!a || !ix->node) return;
  std::int32_t want = dbf_batch_want(a);
  if (want > ix->aheadcap) {
    ix->aheadrecs = static_cast<std::int32_t*>(mem_resize(ix->aheadrecs, sizeof(std::int32_t) * want, "Ntxskip-Ahead:"));
    ix->aheadcap = want;
  }
  std::int32_t n = 0;
  ix->aheadrecs[n++] = first;
  if (want > 1) {
    Ntobl* c = cursor(ix);
    try {
      while (n < want && c->node) {
        // The rest of a leaf at once; a step for what lies beyond it.
        Uzel* u = c->node;
        if (ntx_leaf(u) && u->pos + 1 < u->n) {
          int last = std::min<int>(u->n - 1, u->pos + (want - n));
          for (int p = u->pos + 1; p <= last; p++)
            ix->aheadrecs[n++] = static_cast<std::int32_t>(e_recno(ntx_entry(u->page, p + 1)));
          u->pos = static_cast<std::int16_t>(last);
          continue;
        }
        if (!ntx_step(c, 1, "Ntxskip - Ошибка чтения узла...")) break;
        ix->aheadrecs[n++] = static_cast<std::int32_t>(e_recno(ntx_cur_entry(c->node)));
      }
    } catch (NtxDamage&) {
      // The walk meets the damage itself when it gets there.
    }
  }
  dbf_batch_fetch(ix->aheadrecs, n);
}

void ntx_ahead_free(Ntobl* ix) {
  if (Ntobl* c = ix->ahead) {
    ntx_nodes_free(c);
    ntx_block_free(c);
    mem_free(c);
    ix->ahead = nullptr;
  }
  mem_free(ix->aheadrecs);
  ix->aheadrecs = nullptr;
  ix->aheadcap = 0;
}
