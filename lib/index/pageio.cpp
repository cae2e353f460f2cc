// Pages and the header on the disk, the node chain in memory, and the
// checks that keep a damaged file from being followed.
#include <cerrno>
#include <cstring>

#include "index/ntxint.h"
#include "platform/files.h"
#include "support/bytes.h"
#include "support/errors.h"
#include "support/memory.h"

namespace {

[[noreturn]] void io_failed(const Ntobl* ix, const char* msg, int err) {
  Dstr file = nullptr;
  STRCPYV(&file, ix->name, ".ntx", nullptr);
  Err_stopname(msg, file, err);
}
[[noreturn]] void io_failed(const Ntobl* ix, const char* msg) { io_failed(ix, msg, file_error()); }

// Whether the keys of the page in node u lie between the entries that its
// path from the root puts around it: on each side the nearest key of an
// upper node. Every node above has pos naming the child on the path.
bool within_bounds(const Uzel* u, int keysize) {
  if (u->n == 0) return true;
  const char* lo = nullptr;
  const char* hi = nullptr;
  for (const Uzel* c = u; c->up && !(lo && hi); c = c->up) {
    const Uzel* p = c->up;
    int j = p->pos + 1;  // the entry whose child c holds
    if (j < 1 || j > p->n + 1) return false;
    if (!lo && j > 1) lo = ntx_entry(p->page, j - 1);
    if (!hi && j <= p->n) hi = ntx_entry(p->page, j);
  }
  if (lo && ntx_order(ntx_entry(u->page, 1), lo, keysize) <= 0) return false;
  if (hi && ntx_order(ntx_entry(u->page, u->n), hi, keysize) >= 0) return false;
  return true;
}

// The most keys a tree of that depth can hold: (m + 1)^depth - 1.
std::int64_t capacity(int maxkeys, int depth) {
  std::int64_t c = 1;
  for (int i = 0; i < depth && c <= (std::int64_t(1) << 40); i++) c *= maxkeys + 1;
  return c - 1;
}

// Pages read in order (each one just after the one before, or a few pages
// on) come a block at a time: the pages of a rebuilt index lie in key
// order, so a walk reads it in few calls. Other reads, as a seek's, take
// the page alone. The block is forgotten on every write to the file.
constexpr std::size_t kBlock = 64 * 1024;

bool in_order(const Ntobl* ix, std::uint32_t offset) {
  return offset > ix->lastread && offset - ix->lastread <= 4 * NTX_PAGE;
}

void block_forget(Ntobl* ix) { ix->blocklen = 0; }

}  // namespace

long ntx_read(Ntobl* ix, std::uint32_t offset, char* page) {
  bool sequential = in_order(ix, offset);
  ix->lastread = offset;
  if (ix->blocklen && offset >= ix->blockat && offset + std::int64_t(NTX_PAGE) <= ix->blockat + ix->blocklen) {
    std::memcpy(page, ix->block + (offset - ix->blockat), NTX_PAGE);
    return NTX_PAGE;
  }
  if (!sequential) return file_read_at(ix->handle, offset, page, NTX_PAGE);
  if (!ix->block) ix->block = static_cast<char*>(mem_alloc(kBlock, "Ntxskip-Block:"));
  long got = file_read_at(ix->handle, offset, ix->block, kBlock);
  if (got < 0) {
    block_forget(ix);
    return got;
  }
  ix->blockat = offset;
  ix->blocklen = got;
  long n = got < NTX_PAGE ? got : NTX_PAGE;
  std::memcpy(page, ix->block, static_cast<std::size_t>(n));
  return n;
}

void ntx_block_free(Ntobl* ix) {
  mem_free(ix->block);
  ix->block = nullptr;
  ix->blocklen = 0;
}

long Ntxrepairs = 0;

Ntobl* ntx_ctrl() {
  if (!Curslot || !Curslot->ctrl || Curslot->ctrl->handle < 0) return nullptr;
  return Curslot->ctrl;
}

Uzel* ntx_node_new(const char* label) {
  Uzel* u = static_cast<Uzel*>(mem_alloc(sizeof(Uzel), label));
  std::memset(u, 0, sizeof *u);
  u->page = static_cast<char*>(mem_alloc(NTX_PAGE, label));
  std::memset(u->page, 0, NTX_PAGE);
  return u;
}

void ntx_nodes_free(Ntobl* ix) {
  Uzel* u = ix->top;
  while (u) {
    Uzel* d = u->down;
    mem_free(u->page);
    mem_free(u);
    u = d;
  }
  ix->top = ix->node = nullptr;
  ix->entry = nullptr;
}

void ntx_forget(Ntobl* ix) {
  for (Uzel* u = ix->top; u; u = u->down) u->offset = 0;
}

void ntx_load(Ntobl* ix, Uzel* u, std::uint32_t offset, const char* msg) {
  if (u->offset == offset && offset != 0) {
    // Held already, but perhaps reached by another path now.
    if (!within_bounds(u, ix->keysize)) throw NtxDamage{};
    return;
  }
  u->offset = 0;
  if (offset == 0 || offset % NTX_PAGE != 0 || offset + std::int64_t(NTX_PAGE) > ix->filesize) throw NtxDamage{};
  long got = ntx_read(ix, offset, u->page);
  if (got < 0) io_failed(ix, msg);
  if (got != NTX_PAGE) throw NtxDamage{};
  if (!ntx_page_ok(u->page, ntx_lay(ix), ntx_leaf(u), ix->filesize, Dbfreccount())) throw NtxDamage{};
  u->n = static_cast<std::int16_t>(ntx_count(u->page));
  if (!within_bounds(u, ix->keysize)) throw NtxDamage{};
  u->offset = offset;
}

void ntx_check_loaded(Ntobl* ix) {
  if (!ix->entry || ix->userkey) return;
  if (!same_bytes(ix->key, e_key(ix->entry), static_cast<std::size_t>(ix->keysize))) throw NtxDamage{};
}

void ntx_write(Ntobl* ix, const char* page, std::uint32_t offset, const char* msg) {
  block_forget(ix);
  if (file_write_at(ix->handle, offset, page, NTX_PAGE) < 0) io_failed(ix, msg);
  ix->dirty = true;
}

std::uint32_t ntx_append(Ntobl* ix, const char* page, const char* msg) {
  std::int64_t at = (ix->filesize + NTX_PAGE - 1) / NTX_PAGE * NTX_PAGE;
  if (at + NTX_PAGE > NTX_MAXFILE) io_failed(ix, msg, EFBIG);  // offsets are 32 bits
  ntx_write(ix, page, static_cast<std::uint32_t>(at), msg);
  ix->filesize = at + NTX_PAGE;
  return static_cast<std::uint32_t>(at);
}

void ntx_write_header(Ntobl* ix, const char* msg) {
  block_forget(ix);
  if (file_write_at(ix->handle, 0, ix->header, NTX_HEAD) < 0) io_failed(ix, msg);
  ix->dirty = true;
}

void ntx_settle(Ntobl* ix) {
  Uzel* u = ix->node;
  ix->entry = u && u->pos >= 0 && u->pos < u->n ? ntx_cur_entry(u) : nullptr;
}

const char* ntx_entry_key(Ntobl* ix) {
  Uzel* u = ix->node;
  if (u && u->pos >= 0 && u->pos < u->n) std::memcpy(ix->ekey, e_key(ntx_cur_entry(u)), ix->keysize);
  else std::memset(ix->ekey, ' ', ix->keysize);
  ix->ekey[ix->keysize] = 0;
  return ix->ekey;
}

void ntx_tablemark(char* mark) {
  wr32(mark, static_cast<std::uint32_t>(Dbfreccount()));
  wr64(mark + 4, static_cast<std::uint64_t>(Curlen));
}

bool ntx_mark_matches(const char* h) {
  std::uint32_t recs = rd32(h + H_RECS);
  std::uint64_t len = rd64(h + H_LEN);
  return (recs == 0 || recs == static_cast<std::uint32_t>(Dbfreccount())) &&
         (len == 0 || len == static_cast<std::uint64_t>(Curlen));
}

bool ntx_attach(Ntobl* ix, const char* msg) {
  block_forget(ix);
  std::int64_t size = file_size(ix->handle);
  if (size < 0) io_failed(ix, msg);
  ix->filesize = size;
  char h[NTX_HEAD];
  long got = file_read_at(ix->handle, 0, h, NTX_HEAD);
  if (got < 0) io_failed(ix, msg);
  if (got != NTX_HEAD || !ntx_header_ok(h, size)) return false;
  std::memcpy(ix->header, h, NTX_HEAD);
  ix->keysize = rd16(h + H_KEY);
  ix->maxkeys = rd16(h + H_MAX);
  // The file counts as open from now on: a run that ends without closing
  // it leaves a zero stamp, and the index is rebuilt next time.
  std::memset(ix->header + H_STAMP, 0, 7);
  if (file_write_at(ix->handle, H_STAMP, ix->header + H_STAMP, 6) < 0) io_failed(ix, msg);
  // One node per level, found by going down the leftmost path.
  ntx_nodes_free(ix);
  ix->top = ntx_node_new("Ntxuse-Uzel:");
  Uzel* u = ix->top;
  std::uint32_t off = ntx_root(ix);
  for (int depth = 1;; depth++) {
    got = file_read_at(ix->handle, off, u->page, NTX_PAGE);
    if (got < 0) io_failed(ix, msg);
    if (got != NTX_PAGE) return false;
    // Whether the page is a leaf shows in its first entry, read before the
    // page is checked: its slot word must at least leave a child in the page.
    if (ntx_slot(u->page, 1) > NTX_PAGE - 4) return false;
    std::uint32_t child = e_child(ntx_entry(u->page, 1));
    bool leaf = child == 0;
    if (!ntx_page_ok(u->page, ntx_lay(ix), leaf, size, Dbfreccount())) return false;
    u->n = static_cast<std::int16_t>(ntx_count(u->page));
    if (!within_bounds(u, ix->keysize)) return false;
    u->offset = off;
    if (leaf) {
      // Every record has its key: a root that leads to too shallow a tree
      // is not the root of this index.
      if (capacity(ix->maxkeys, depth) < Dbfreccount()) return false;
      break;
    }
    if (depth == NTX_MAXDEPTH) return false;
    Uzel* d = ntx_node_new("Ntxuse-Uzel:");
    d->up = u;
    u->down = d;
    u = d;
    off = child;
  }
  ix->node = ix->top;
  ix->top->pos = 0;
  ntx_settle(ix);
  mem_free(ix->ekey);
  ix->ekey = static_cast<char*>(mem_alloc(ix->keysize + 1, "Ntxuse-Key:"));
  return true;
}
