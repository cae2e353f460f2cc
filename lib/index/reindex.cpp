// The bottom-up tree writer of the rebuild.
//
// With n keys and F keys per full page, the depth L is the smallest with
// F + F^2 + ... + F^L >= n. The keys are dealt to the levels in passes of
// 1, F, F^2, ... F^(L-1) keys (the overshoot of the last pass taken back
// from the leaves); each level has one page more than the keys of the
// level above it, and its keys are spread evenly over its pages, the
// first ones getting one key more. Entries then arrive in order and each
// goes to the lowest level whose page still wants keys; a full page is
// written when the next entry passes it by.
#include "index/reindex.h"

#include <cstring>

#include "index/format.h"
#include "platform/files.h"
#include "support/errors.h"
#include "support/memory.h"

struct ReindexState {
  int fd;
  const char* file;  // for the messages
  Layout lay;
  std::int64_t added;
  int levels;  // L; level 0 is the root
  std::int64_t* base;    // keys per page of each level
  std::int64_t* longer;  // pages of the level still getting one key more
  int* n;                // keys in the level's page buffer
  bool* open;            // the level has a page in progress
  char* pages;           // one page buffer per level
  char header[NTX_PAGE];
  // pages go out through one buffer, at consecutive offsets
  char* out;
  std::size_t outlen;
  std::int64_t outoff;  // file offset of out[0]
  std::int64_t next;    // offset of the next page written
  std::int64_t pages_total;  // tree pages the plan gives
};

namespace {

constexpr std::size_t OUTBUF = 64 * NTX_PAGE;

[[noreturn]] void write_failed(const ReindexState* r) {
  Err_stopname("Reindex_add - Ошибка записи узла...", r->file, file_error());
}

void flush(ReindexState* r) {
  if (r->outlen == 0) return;
  if (file_seek(r->fd, r->outoff, 0) < 0 || file_write(r->fd, r->out, r->outlen) < 0) write_failed(r);
  r->outoff += static_cast<std::int64_t>(r->outlen);
  r->outlen = 0;
}

std::uint32_t put_page(ReindexState* r, const char* page) {
  if (r->outlen == OUTBUF) flush(r);
  std::memcpy(r->out + r->outlen, page, NTX_PAGE);
  r->outlen += NTX_PAGE;
  std::uint32_t at = static_cast<std::uint32_t>(r->next);
  r->next += NTX_PAGE;
  return at;
}

char* level_page(ReindexState* r, int i) { return r->pages + static_cast<std::size_t>(i) * NTX_PAGE; }

void put_entry(char* e, std::uint32_t child, std::int32_t recno, const char* key, int keysize) {
  wr32(e, child);
  wr32(e + 4, static_cast<std::uint32_t>(recno));
  std::memcpy(e + 8, key, keysize);
}

void plan(ReindexState* r, std::int64_t total) {
  const std::int64_t F = r->lay.maxkeys;
  int L = 0;
  std::int64_t left = total, f = F;
  while (left > 0) {
    left -= f;
    if (f < (std::int64_t(1) << 40)) f *= F;
    L++;
  }
  if (L == 0) L = 1;
  r->levels = L;
  r->base = static_cast<std::int64_t*>(mem_alloc(L * sizeof(std::int64_t), "Reindex_init:"));
  r->longer = static_cast<std::int64_t*>(mem_alloc(L * sizeof(std::int64_t), "Reindex_init:"));
  r->n = static_cast<int*>(mem_alloc(L * sizeof(int), "Reindex_init:"));
  r->open = static_cast<bool*>(mem_alloc(L * sizeof(bool), "Reindex_init:"));
  std::int64_t* keys = static_cast<std::int64_t*>(mem_alloc(L * sizeof(std::int64_t), "Reindex_init:"));
  for (int i = 0; i < L; i++) r->n[i] = 0, r->open[i] = false;
  if (total > 0) {
    std::int64_t pass = 0, p = 1;
    for (int i = 0; i < L; i++, p *= F) pass += p;
    std::int64_t passes = (total + pass - 1) / pass;  // cppcheck-suppress zerodiv ; L >= 1
    p = 1;
    for (int i = 0; i < L; i++, p *= F) keys[i] = passes * p;
    keys[L - 1] -= passes * pass - total;
  } else {
    for (int i = 0; i < L; i++) keys[i] = 0;
  }
  std::int64_t pages = 1;
  r->pages_total = 1;
  r->base[0] = F;
  r->longer[0] = 0;
  for (int i = 1; i < L; i++) {
    pages += keys[i - 1];
    r->pages_total += pages;
    r->base[i] = keys[i] / pages;
    r->longer[i] = keys[i] - r->base[i] * pages;
  }
  mem_free(keys);
}

}  // namespace

bool Reindex_fits(std::int64_t total, int keysize) {
  ReindexState r{};
  r.lay = ntx_layout(keysize);
  plan(&r, total);
  mem_free(r.base);
  mem_free(r.longer);
  mem_free(r.n);
  mem_free(r.open);
  return (r.pages_total + 1) * NTX_PAGE <= NTX_MAXFILE;
}

int Reindex_init(ReindexState** rp, int fd, std::int64_t total, int keysize, const char* expr, const char* file) {
  ReindexState* r = static_cast<ReindexState*>(mem_alloc(sizeof(ReindexState), "Reindex_init:"));
  std::memset(r, 0, sizeof *r);
  r->fd = fd;
  r->file = file;
  r->lay = ntx_layout(keysize);
  plan(r, total);
  r->pages = static_cast<char*>(mem_alloc(static_cast<std::size_t>(r->levels) * NTX_PAGE, "Reindex_init:"));
  r->out = static_cast<char*>(mem_alloc(OUTBUF, "Reindex_init:"));
  r->outoff = NTX_PAGE;
  r->next = NTX_PAGE;
  std::memset(r->header, 0, NTX_PAGE);
  ntx_header_make(r->header, keysize, expr);
  // The stamp stays zero until the whole tree is on the disk.
  if (file_truncate(fd, 0) < 0 || file_seek(fd, 0, 0) < 0 || file_write(fd, r->header, NTX_PAGE) < 0)
    Err_stopname("Reindex_init - Ошибка записи заголовка...", file, file_error());
  *rp = r;
  return 0;
}

void Reindex_add(ReindexState* r, const char* key, std::int32_t recno) {
  r->added++;
  std::uint32_t carried = 0;
  for (int i = r->levels - 1; i >= 0; i--) {
    char* page = level_page(r, i);
    std::int64_t target = r->base[i] + (r->longer[i] ? 1 : 0);
    if (!r->open[i]) {
      ntx_page_clear(page, r->lay);
      r->open[i] = true;
      r->n[i] = 0;
    }
    if (r->n[i] < target) {
      put_entry(ntx_entry(page, r->n[i] + 1), carried, recno, key, r->lay.keysize);
      wr16(page, static_cast<unsigned>(++r->n[i]));
      return;
    }
    if (i < r->levels - 1) wr32(ntx_entry(page, r->n[i] + 1), carried);
    carried = put_page(r, page);
    if (r->longer[i]) r->longer[i]--;
    r->open[i] = false;
  }
  // The plan holds every entry; one more than planned is a caller's error.
  Err_stop("Reindex_add - Ключей больше, чем записей", 4);
}

std::uint32_t Reindex_done(ReindexState** rp, const char* stamp, const char* mark) {
  ReindexState* r = *rp;
  // Every level's last page is written, empty or not: the page above
  // needs it as its last child, and all leaves stay at one depth.
  std::uint32_t below = 0;
  for (int i = r->levels - 1; i >= 0; i--) {
    char* page = level_page(r, i);
    if (!r->open[i]) {
      ntx_page_clear(page, r->lay);
      r->n[i] = 0;
    }
    if (i < r->levels - 1) wr32(ntx_entry(page, r->n[i] + 1), below);
    below = put_page(r, page);
  }
  flush(r);
  std::uint32_t root = below;
  wr32(r->header + H_ROOT, root);
  if (file_seek(r->fd, 0, 0) < 0 || file_write(r->fd, r->header, NTX_HEAD) < 0 || file_sync(r->fd) < 0)
    Err_stopname("Reindex_done - Ошибка записи заголовка...", r->file, file_error());
  std::memcpy(r->header + H_STAMP, stamp, 6);
  r->header[H_STAMP + 6] = 0;
  std::memcpy(r->header + H_RECS, mark, H_END - H_RECS);
  if (file_seek(r->fd, H_STAMP, 0) < 0 || file_write(r->fd, r->header + H_STAMP, H_END - H_STAMP) < 0)
    Err_stopname("Reindex_done - Ошибка записи заголовка...", r->file, file_error());
  mem_free(r->base);
  mem_free(r->longer);
  mem_free(r->n);
  mem_free(r->open);
  mem_free(r->pages);
  mem_free(r->out);
  mem_free(r);
  *rp = nullptr;
  return root;
}
