// Stand-ins for the index engine until it is built: placeholder indexes
// and record-order navigation work; index files cannot be opened or built.
#include <cstring>

#include "index/ntx.h"
#include "platform/files.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"

namespace {

// A placeholder's handle of -1 counts as no file, the same as having no area or no controlling
// index.
bool has_file() { return Curslot && Curslot->ctrl && Curslot->ctrl->handle >= 0; }

// Needs a current area and a descriptor whose next is null, since it becomes the chain's tail.
void link(Ntobl* d) {
  if (!Curslot->first) {
    Curslot->first = d;
  } else {
    Ntobl* p = Curslot->first;
    while (p->next) p = p->next;
    p->next = d;
  }
  Curslot->ctrl = d;
}

}  // namespace

const char* Ntxuse(const char* file, const char* /*expr*/) {
  if (!Curslot) return nullptr;
  Dstr msg = nullptr;
  STRCPYV(&msg, "Ntxuse - Ошибка открытия файла ", file ? file : "", nullptr);
  Err_stop(msg, 2);
}

void Ntxfikt() {
  if (!Curslot) return;
  // Picked before link() runs, while an empty chain still tells the first descriptor from a later
  // one.
  const char* label = Curslot->first ? "Ntxuse-Sled:" : "Ntxuse-Ntobl:";
  Ntobl* d = static_cast<Ntobl*>(mem_alloc(sizeof(Ntobl), label));
  // Zeroing ends the chain at this descriptor and leaves its strings and parts null for ntxclose
  // to release.
  std::memset(d, 0, sizeof *d);
  d->handle = -1;
  STRCPY(&d->name, "Fikt_area");
  link(d);
}

int ntxclose(const char* name) {
  if (!Curslot) return 1;
  // Without a file the default name finds the first placeholder in the chain, which need not be
  // the controlling one.
  const char* want = name ? name : (has_file() ? Curslot->ctrl->name : "Fikt_area");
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
  // Control passes to the new head, or else to the predecessor: closing B in A, B, C leaves A
  // controlling, even if C was.
  if (!prev) {
    Curslot->first = d->next;
    Curslot->ctrl = d->next;
  } else {
    prev->next = d->next;
    Curslot->ctrl = prev;
  }
  if (d->handle >= 0) file_close(d->handle);
  STRFREE(&d->name);
  STRFREE(&d->key);
  M_AFREE(&d->parts);
  mem_free(d);
  return 0;
}

const char* Ntxexpr() {
  if (!has_file()) return nullptr;
  // Points into the descriptor itself, so it lasts only until ntxclose frees that.
  return reinterpret_cast<const char*>(Curslot->ctrl->header + 22);
}

std::int32_t Ntxtop() { return Dbftop(); }
std::int32_t Ntxbottom() { return Dbfbottom(); }
void Ntxskip(int direction) { Dbfskip(direction); }

int Ntxfind(const char* /*text*/, int /*load*/) { return 0; }
void Ntxgorec(const char* /*key*/, std::int32_t /*recno*/) {}

// Hands out the descriptor's own buffer as it stands, computing no key.
char* Ntxkey() { return has_file() ? Curslot->ctrl->key : nullptr; }
void Ikey_add() {}
void Ikey_change(const char* /*oldkey*/, const char* /*newkey*/) {}

void Ntxrebuild(const char* /*expr*/, const char* name, int /*fill*/, int /*handle*/) {
  Dstr msg = nullptr;
  STRCPYV(&msg, "Reindex_init: Ошибка создания файла ! ", name ? name : "", nullptr);
  Err_stop(msg, 2);
}
