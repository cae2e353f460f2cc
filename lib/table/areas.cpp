// The chain of work areas, the current area and selection by name.
#include <cstring>

#include "index/ntx.h"
#include "support/dstr.h"
#include "table/dbf.h"
#include "table/dbfint.h"

// The chain's first slot is static: closing its area copies the next slot here and frees it, so
// pointers to that one go stale.
AreaSlot T_obl;
AreaSlot* Curslot;
WorkArea* Curarea;
int Curhandle = -1;
// With no table open, both ends are reached: loops over records end at once.
std::uint8_t Eofflag = 1, Bofflag = 1;
std::int64_t Curlen;

FldAttrs Fldattrs;

unsigned char Dbfstamp[7];

// The globals hold the current area's live flags and length, so they go back to its slot before
// another is loaded.
void slot_save() {
  if (!Curslot) return;
  Curslot->eof = Eofflag;
  Curslot->bof = Bofflag;
  Curslot->filelen = Curlen;
}

void slot_load(AreaSlot* s) {
  Curslot = s;
  if (s) {
    Curarea = s->area;
    Curhandle = s->handle;
    Eofflag = s->eof;
    Bofflag = s->bof;
    Curlen = s->area && s->area->file ? s->area->file->len : s->filelen;
  } else {
    Curarea = nullptr;
    Curhandle = -1;
    Eofflag = Bofflag = 1;
    Curlen = 0;
  }
}

// Year, month, day, then minute, second, hour: comparing stamps byte by byte tests equality, not
// which is later.
void dbf_stamp(const unsigned char raw[32]) {
  Dbfstamp[0] = raw[1];
  Dbfstamp[1] = raw[2];
  Dbfstamp[2] = raw[3];
  Dbfstamp[3] = raw[12];
  Dbfstamp[4] = raw[13];
  Dbfstamp[5] = raw[14];
  Dbfstamp[6] = 0;
}

void dbf_basename(const char* name, Dstr* out) {
  if (!name) name = "";
  std::size_t last = 0;
  for (std::size_t i = 0; name[i]; i++)
    if (name[i] == '/' || name[i] == '\\') last = i + 1;
  // A leading "." belongs to the name (.hidden.dbf is .hidden).
  std::size_t from = last;
  while (name[from] == '.') from++;
  // The path stays: dir/.hidden.dbf has this dot at 11 and gives dir/.hidden, while a.b.dbf gives
  // a.
  const char* dot = std::strchr(name + from, '.');
  std::size_t n = dot ? static_cast<std::size_t>(dot - name) : std::strlen(name);
  STRSIM(out, static_cast<int>(n) + 1, 0);
  std::memcpy(*out, name, n);
  (*out)[n] = '\0';
}

// An unknown name gives null and leaves the current area selected.
AreaSlot* Dbfselect(const char* name) {
  if (!name || !*name) return Curslot;
  if (!Curslot) return nullptr;
  slot_save();
  for (AreaSlot* s = &T_obl; s; s = s->next) {
    if (s->area && STRICMPB(s->area->name, name) == 0) {
      slot_load(s);
      return s;
    }
  }
  return nullptr;
}

const char* Dbfname() { return Curarea && Curarea->name ? Curarea->name : ""; }

// Asked for every record visited: the division is done once per length.
std::int32_t Dbfreccount() {
  WorkArea* a = Curarea;
  if (!a) return 0;
  if (a->countlen != Curlen) {
    // One byte is the end mark: header 66, records of 11 and length 89 give (89 - 66 - 1) / 11 =
    // 2.
    std::int64_t n = (Curlen - a->header.hdrlen - 1) / a->header.reclen;
    a->count = n > 0 ? static_cast<std::int32_t>(n) : 0;
    a->countlen = Curlen;
  }
  return a->count;
}

// The header's number, not the one worked out from the file's length.
std::int32_t Dbfcount() { return Curarea ? Curarea->header.nrec : 0; }
std::int32_t Dbfrecno() { return Curarea ? Curarea->recno : 0; }

int Dbfordered() { return Curslot && Curslot->ctrl && Curslot->ctrl->handle >= 0; }

// Returns 0 when found; on 1 ctrl stays as it was.
int Ntxselect(const char* name) {
  if (!Curslot) return 1;
  for (Ntobl* d = Curslot->first; d; d = d->next) {
    if (STRICMPB(d->name, name) == 0) {
      Curslot->ctrl = d;
      return 0;
    }
  }
  return 1;
}
