#pragma once
// Shared by the parts of the index engine only.
#include <cstdint>

#include "index/format.h"
#include "index/ntx.h"
#include "support/errors.h"
#include "table/dbf.h"

// One part of a key expression, resolved against the table's fields.
struct NtxKeyPart {
  char kind;         // 'F' a whole field, '@' the first digits of one, '#' the application's
  int field;         // 0-based field number ('F', '@')
  int length;        // bytes the part gives
  bool numeric;      // an "N" field: right-aligned with zeros
  const char* text;  // '#': the text after "#" (inside Ntobl::parts)
};

// ---- key expressions (keyexpr.cpp) ----

// The expression's length and key size within their limits, or the fatal
// exit (code 4) naming the caller, before any file is touched.
void ntx_check_expr(const char* expr, const char* who);
// Splits and resolves an expression against the current area; the sum of
// the part lengths, checked against the key size limit.
int ntx_parse(const char* expr, Marr* parts, NtxKeyPart** kp, int* nkp, const char* who);
// The key of one record into out (keysize bytes and a NUL). With rec the
// fields are read from that record image, otherwise from the field values
// of the loaded record; both read a field up to its length or a NUL.
void ntx_makekey(const NtxKeyPart* kp, int nkp, const char* rec, int keysize, char* out);
bool ntx_has_userpart(const NtxKeyPart* kp, int nkp);

// ---- pages and nodes (pageio.cpp) ----

// A page read back from the file failed its checks.
struct NtxDamage {};

inline Layout ntx_lay(const Ntobl* ix) { return ntx_layout(ix->keysize); }
Ntobl* ntx_ctrl();  // the controlling index if it has a file, else null

// Reads a page into a node unless the node holds it already; checks it
// (leaf exactly at the bottom level) and throws NtxDamage when it is
// unsound. A read error ends the run with msg and the system's code.
// The keys of a page must also lie between the keys of the upper nodes
// around the path to it, whether the node held it already or not.
void ntx_load(Ntobl* ix, Uzel* u, std::uint32_t offset, const char* msg);
// After the record of the current entry was loaded: the key computed for
// it must be the entry's key, else NtxDamage. Keys with parts the
// application computes are taken as they are.
void ntx_check_loaded(Ntobl* ix);
void ntx_write(Ntobl* ix, const char* page, std::uint32_t offset, const char* msg);
std::uint32_t ntx_append(Ntobl* ix, const char* page, const char* msg);  // new page at the end
void ntx_write_header(Ntobl* ix, const char* msg);                      // bytes 0-285
Uzel* ntx_node_new(const char* label);
void ntx_nodes_free(Ntobl* ix);
void ntx_forget(Ntobl* ix);  // no node holds a page any more
// Reads the page at offset (a read's result, as file_read_at's).
long ntx_read(Ntobl* ix, std::uint32_t offset, char* page);
void ntx_block_free(Ntobl* ix);
// Reads the header and the leftmost path of the file into the descriptor
// and clears the stamp in the file; false when the file is unsound.
bool ntx_attach(Ntobl* ix, const char* msg);
// Rebuilds an open index from its table after damage was found and
// attaches it again.
void ntx_repair(Ntobl* ix);
[[noreturn]] void ntx_broken(Ntobl* ix);  // damaged even after a rebuild
// The index of any area that has the file of that name open (*where: its
// area), or null.
Ntobl* ntx_open_file(const char* path, AreaSlot** where);
// An index file is kept open by one area only: a second area's opening or
// rebuild of it is refused with a report; who names the routine.
void ntx_refuse(const char* who, const char* path, const AreaSlot* where);
// Rebuilds an open index from a key expression into its own file and
// takes the expression's parts; the index stands on the current record.
void ntx_reopen(Ntobl* ix, const char* expr);
// Builds the index file of name (up to its ".", plus ".ntx") anew from
// the current area under a temporary name and renames it over the old
// one; the new file's descriptor, or -1 when its directory may not take
// a new file.
int ntx_rebuild_new(const char* expr, const char* name);

inline std::uint32_t ntx_root(const Ntobl* ix) { return rd32(reinterpret_cast<const char*>(ix->header) + H_ROOT); }
inline bool ntx_leaf(const Uzel* u) { return u->down == nullptr; }
inline char* ntx_cur_entry(Uzel* u) { return ntx_entry(u->page, u->pos + 1); }
// Sets ix->entry from the current node; the entry's key with a NUL.
void ntx_settle(Ntobl* ix);
const char* ntx_entry_key(Ntobl* ix);

// The current area's record count and file length as header bytes
// 286-297 hold them; whether a header's (zero: unknown) agree.
void ntx_tablemark(char* mark);
bool ntx_mark_matches(const char* h);

// ---- searching (seek.cpp) ----

// Compares an entry with (text over len bytes, recno); recno 0 leaves it out.
int ntx_cmp(const char* e, const char* text, int len, std::uint32_t recno);
// Positions on the first key whose first len bytes are not below text
// (upper: above text); false, positioned after the last key, when none is.
bool ntx_bound(Ntobl* ix, const char* text, int len, bool upper, const char* msg);
// Positions on the entry (key, recno), key taken over the full key size;
// false when the index lacks it (positioned where the search ended).
bool ntx_exact(Ntobl* ix, const char* key, std::uint32_t recno, const char* msg);

// ---- stepping (navigate.cpp) ----

// One key forward or back from the current position; false at the end,
// the position then unchanged.
bool ntx_step(Ntobl* ix, int direction, const char* msg);

// ---- fetching ahead (ahead.cpp) ----

// A walk forward is about to load record first, of the current entry:
// the table engine fetches it with the records of the entries after it.
void ntx_ahead(Ntobl* ix, std::int32_t first);
void ntx_ahead_free(Ntobl* ix);

// ---- changing keys (keyins.cpp, keydel.cpp) ----

// The first entry of a page above (key, recno): 1 ... n + 1.
int ntx_position(const char* page, int n, const char* key, int keysize, std::uint32_t recno);
// Puts an entry at position p of a page holding n keys, moving only slot
// words; a full page takes it in its last child's slot.
void ntx_put(char* page, const Layout& l, int n, int p, std::uint32_t child, std::uint32_t recno,
             const char* key);
// Inserts (key, recno) and positions on it.
void ntx_insert(Ntobl* ix, const char* key, std::uint32_t recno);
// Removes the entry the index stands on.
void ntx_remove(Ntobl* ix);

// Runs op; when it finds the index damaged, rebuilds the index and runs
// again (a second failure ends the run).
template <class F>
auto ntx_guard(Ntobl* ix, F op) -> decltype(op()) {
  try {
    return op();
  } catch (NtxDamage&) {
    ntx_repair(ix);
  }
  try {
    return op();
  } catch (NtxDamage&) {
    ntx_broken(ix);
  }
}
