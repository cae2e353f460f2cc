// Inserting keys: into the leaf where (key, record number) belongs,
// splitting full pages and carrying their middle entries upwards, growing
// the tree at the root. Every changed page is written at once.
#include <cstring>

#include "index/ntxint.h"
#include "support/errors.h"
#include "support/memory.h"

namespace {

const char* const WRITE_MSG = "Ikey_add - Ошибка записи узла...";

}  // namespace

// The insertion position in a page: the first entry above (key, recno).
int ntx_position(const char* page, int n, const char* key, int keysize, std::uint32_t recno) {
  int lo = 1, hi = n + 1;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (ntx_cmp(ntx_entry(page, mid), key, keysize, recno) <= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// Puts (child, recno, key) at position p of a page holding n keys. With
// room, the last child moves on to the next free slot; in a full page the
// new entry takes the last child's slot (the caller has kept it). Only the
// slot words move.
void ntx_put(char* page, const Layout& l, int n, int p, std::uint32_t child, std::uint32_t recno, const char* key) {
  if (n < l.maxkeys) std::memcpy(ntx_entry(page, n + 2), ntx_entry(page, n + 1), l.item);
  char* e = ntx_entry(page, n + 1);
  wr32(e, child);
  wr32(e + 4, recno);
  std::memcpy(e + 8, key, l.keysize);
  n++;
  int w = ntx_slot(page, n);
  for (int i = n; i > p; i--) ntx_setslot(page, i, ntx_slot(page, i - 1));
  ntx_setslot(page, p, w);
  wr16(page, static_cast<unsigned>(n));
}

namespace {

// The page at offset at holds m + 1 keys: the lower half goes to a new
// page, the upper half stays, and the middle entry is returned in carry
// (child = the new page) for the level above.
void split(Ntobl* ix, Uzel* u, std::uint32_t lastchild, char* carry) {
  const Layout l = ntx_lay(ix);
  const int m = l.maxkeys, h = m / 2;
  char* work = static_cast<char*>(mem_alloc(NTX_PAGE + l.item, "Ikey_add:"));
  ntx_page_clear(work, l);
  for (int i = 0; i <= m; i++) std::memcpy(work + l.e0 + i * l.item, ntx_entry(u->page, i + 1), l.item);
  char* page = u->page;
  ntx_page_clear(page, l);
  for (int i = h + 1; i <= m; i++) {
    std::memcpy(page + l.e0 + (i - h - 1) * l.item, work + l.e0 + i * l.item, l.item);
    std::memset(work + l.e0 + i * l.item, 0, l.item);
  }
  wr16(page, static_cast<unsigned>(m - h));
  if (!ntx_leaf(u)) wr32(ntx_entry(page, m - h + 1), lastchild);
  u->n = static_cast<std::int16_t>(m - h);
  ntx_write(ix, page, u->offset, WRITE_MSG);
  char* mid = work + l.e0 + h * l.item;
  std::memcpy(carry, mid, l.item);
  if (ntx_leaf(u)) std::memset(mid, 0, l.item);
  else std::memset(mid + 4, 0, l.item - 4);  // its child stays: the new page's last child
  wr16(work, static_cast<unsigned>(h));
  std::uint32_t q = ntx_append(ix, work, WRITE_MSG);
  wr32(carry, q);
  mem_free(work);
}

// The root was split: a new root holds the carried entry and, as its last
// child, the old root's page; the tree is one level deeper.
void grow(Ntobl* ix, const char* carry) {
  const Layout l = ntx_lay(ix);
  Uzel* top = ix->top;
  std::uint32_t old = top->offset;
  ntx_page_clear(top->page, l);
  std::memcpy(ntx_entry(top->page, 1), carry, l.item);
  wr32(ntx_entry(top->page, 2), old);
  wr16(top->page, 1);
  top->n = 1;
  top->pos = 0;
  std::uint32_t root = ntx_append(ix, top->page, WRITE_MSG);
  wr32(reinterpret_cast<char*>(ix->header) + H_ROOT, root);
  ntx_write_header(ix, "Ikey_add - Ошибка записи заголовка...");
  Uzel* b = top;
  while (b->down) b = b->down;
  Uzel* d = ntx_node_new("Ikey_add-Uzel:");
  d->up = b;
  b->down = d;
  ntx_forget(ix);
  top->offset = root;
}

}  // namespace

void ntx_insert(Ntobl* ix, const char* key, std::uint32_t recno) {
  const Layout l = ntx_lay(ix);
  // Down to the leaf, each node's pos naming the child taken.
  Uzel* u = ix->top;
  ntx_load(ix, u, ntx_root(ix), "key_find - Ошибка чтения узла...");
  int p;
  for (;;) {
    p = ntx_position(u->page, u->n, key, l.keysize, recno);
    u->pos = static_cast<std::int16_t>(p - 1);
    if (ntx_leaf(u)) break;
    ntx_load(ix, u->down, e_child(ntx_entry(u->page, p)), "key_find - Ошибка чтения узла...");
    u = u->down;
  }
  std::uint32_t lastchild = 0;
  char carry[NTX_MAXKEY + 8];
  std::uint32_t child = 0;
  std::uint32_t rn = recno;
  const char* k = key;
  for (;;) {
    if (u->n == l.maxkeys) lastchild = e_child(ntx_entry(u->page, l.maxkeys + 1));
    ntx_put(u->page, l, u->n, p, child, rn, k);
    if (u->n < l.maxkeys) {
      u->n++;
      ntx_write(ix, u->page, u->offset, WRITE_MSG);
      break;
    }
    split(ix, u, lastchild, carry);
    if (u == ix->top) {
      grow(ix, carry);
      break;
    }
    u = u->up;
    p = u->pos + 1;  // right before the entry that leads to the split page
    child = e_child(carry);
    rn = e_recno(carry);
    k = e_key(carry);
  }
  if (!ntx_exact(ix, key, recno, "key_find - Ошибка чтения узла...")) throw NtxDamage{};
}

void Ikey_add() { ntx_key_add(ntx_ctrl()); }

void ntx_key_add(Ntobl* ix) {
  if (!ix || ix->handle < 0) return;
  ntx_key(ix);
  std::uint32_t recno = static_cast<std::uint32_t>(Dbfrecno());
  int attempt = 0;
  ntx_guard(ix, [&] {
    // After a rebuild the record's key is in the index already.
    if (attempt++ == 0) ntx_insert(ix, ix->key, recno);
    else ntx_exact(ix, ix->key, recno, "key_find - Ошибка чтения узла...");
    return 0;
  });
}
