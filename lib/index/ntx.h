#pragma once
// The index engine: the descriptors of open indexes and the calls the
// table engine and the rest of the library make. An area's indexes form a
// chain from AreaSlot::first; AreaSlot::ctrl is the controlling one. A
// placeholder descriptor ("Fikt_area", handle -1) has no file and makes
// navigation run in record order.
#include <cstdint>
#include <string>

#include "support/arrays.h"
#include "support/dstr.h"
#include "table/dbf.h"

// One level of the path from the root to the current entry. The top node
// holds the root page; each node below holds the page its upper node's
// position leads to (or one of an earlier path, below the current node).
struct Uzel {
  std::int16_t n;    // keys in the page held
  std::int16_t pos;  // position in that page, from 0
  char* page;        // 1024-byte page buffer
  Uzel* down;
  Uzel* up;
  std::uint32_t offset;  // file offset of the page held; 0 when none
};

struct NtxKeyPart;  // one part of a key expression, resolved (keyexpr.cpp)

// One open index.
struct Ntobl {
  int handle;                  // index file; -1 for a placeholder
  Dstr name;                   // file name up to its ".", or "Fikt_area"
  Dstr key;                    // key of the record last loaded
  Marr parts;                  // the key expression split at "+"
  unsigned char header[286];   // bytes 0-285 of the file
  char* entry;                 // current entry, inside node->page
  Uzel* node;                  // node holding the current position
  Ntobl* next;

  // Kept by the index engine on top of the above.
  NtxKeyPart* kparts;          // parts resolved against the table's fields
  int nkparts;
  bool userkey;                // a part is the application's: keys of the
                               // loaded record are taken as they are
  int keysize;                 // from the header
  int maxkeys;
  Uzel* top;                   // root level; the chain has one node per level
  std::int64_t filesize;       // where the next new page goes
  bool dirty;                  // pages written since the index was opened
  bool repairing;
  char* ekey;                  // scratch: a current entry's key with a NUL
  char* block;                 // pages read together while reading in order
  std::int64_t blockat;        // file offset of block[0]
  std::int64_t blocklen;       // bytes held; 0: none
  std::int64_t lastread;       // offset of the page read last
  Ntobl* ahead;                // a walk forward: the cursor that finds the
  std::int32_t* aheadrecs;     // records ahead, and their numbers
  std::int32_t aheadcap;
};

// Opening and closing (the current area's chain).
const char* Ntxuse(const char* file, const char* expr);  // the index name, or null
void Ntxfikt();
int ntxclose(const char* name);  // 0 closed; 1 not found
const char* Ntxexpr();           // key expression of the controlling index, or null
// The key expression in the header of the index file named, without
// opening it as an index: empty when the file cannot be read as one.
std::string Ntxfileexpr(const char* file);

// Navigation: index order when the controlling index has a file, record
// order otherwise (Dbftop, Dbfbottom, Dbfskip of the table engine).
std::int32_t Ntxtop();
std::int32_t Ntxbottom();
// Ntxskip is asked for every record of a walk: in record order it is the
// table engine's step, with no call of the index engine in between.
void ntx_skip_keyed(int direction);
inline void Ntxskip(int direction) {
  if (dbf_plainstep(direction)) [[likely]] return;
  const AreaSlot* s = Curslot;
  if (s && s->ctrl && s->ctrl->handle >= 0) ntx_skip_keyed(direction);
  else dbf_skip(direction);
}
// Checks a key expression against the current table as opening an index
// would, without touching a file: a part that names no field, or a key or
// expression too long, ends the run with the same message and code.
void Ntxcheck(const char* expr);

int Ntxfind(const char* text, int load);
void Ntxgorec(const char* key, std::int32_t recno);
extern std::uint8_t Ntxfound;  // result of the last Ntxfind

// Keys of the controlling index.
char* Ntxkey();  // key of the loaded record, into the descriptor's key buffer
void Ikey_add();
void Ikey_change(const char* oldkey, const char* newkey);

// The same acts on a given index of the current area, controlling or not
// (null, or a placeholder, does nothing): the table engine keeps every
// index of an area in step with its records. ntx_gorec is Ntxgorec's
// position on a record, ntx_expr an index's key expression.
char* ntx_key(Ntobl* ix);
void ntx_key_add(Ntobl* ix);
void ntx_key_change(Ntobl* ix, const char* oldkey, const char* newkey);
void ntx_gorec(Ntobl* ix, const char* key, std::int32_t recno);
const char* ntx_expr(const Ntobl* ix);

// Builds the index file from the current area (handle -1: a new file
// under a temporary name, renamed over the index's name when whole; an
// open handle is truncated and rewritten). The table is not written: the
// index keeps its stamp, record count and length. Every caller passes
// fill 100.
void Ntxrebuild(const char* expr, const char* name, int fill, int handle);

// Indexes found damaged and rebuilt in this run.
extern long Ntxrepairs;

// The rebuild shows its progress window while this is set (the default).
extern int Ntxprogress;

// The application's routine for "#" key parts: given the text after "#",
// it may leave the part's text in *out (the caller releases it) and
// returns the part's length. The library's own adds nothing.
extern int (*Ntxuserkey)(const char* text, Dstr* out);
int Ntxnokey(const char* text, Dstr* out);

