// Opening a table in a new work area.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "index/ntx.h"
#include "platform/files.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"
#include "table/dbfint.h"
#include "table/journal.h"

namespace {

// The default read-ahead window holds the whole table, but no less than
// the first size (a small table may grow while open) and no more than the
// second: a walk through a large table then costs few system calls, and
// the window still stays in the cache.
constexpr long kWindow = 65536;
constexpr long kLargeWindow = 262144;
// The read-ahead buffer never grows beyond this, whatever the caller asks.
constexpr long kMaxWindow = 1L << 24;

const char kBadHeader[] = "Dbfuse - Ошибка в заголовке...";

// A header that cannot hold a table: there is no system error behind it.
[[noreturn]] void bad_header(const WorkArea* a, int err = 0) {
  Err_stopname(kBadHeader, a->filename, err ? err : EINVAL);
}

// Reads exactly n bytes at the current position, or ends the run.
void read_exact(const WorkArea* a, int fd, void* buf, std::size_t n) {
  long got = file_read(fd, buf, n);
  if (got < 0) bad_header(a, file_error());
  if (static_cast<std::size_t>(got) != n) bad_header(a);
}

// A fresh slot for the new area: the static first one when nothing is
// open, else a new one at the end of the chain.
AreaSlot* new_slot() {
  if (!Curslot) {
    std::memset(&T_obl, 0, sizeof T_obl);
    return &T_obl;
  }
  slot_save();
  AreaSlot* last = &T_obl;
  while (last->next) last = last->next;
  AreaSlot* s = static_cast<AreaSlot*>(mem_alloc(sizeof(AreaSlot), "Dbfuse-T_obl:"));
  std::memset(s, 0, sizeof *s);
  last->next = s;
  return s;
}

// True when nothing but zeros follows the terminator: some writers pad the
// header after it (a reserved block), and that is no descriptor.
bool only_padding(const unsigned char* p, const unsigned char* end) {
  for (; p < end; p++)
    if (*p) return false;
  return true;
}

// Decodes and checks the field descriptors that follow the header: each
// one must start before the terminator, carry a NUL in its caption bytes,
// and all of them must fit the record length. The terminator follows the
// last descriptor the header length allows, or comes at a descriptor
// boundary before it, followed only by zero padding.
void read_fields(WorkArea* a, int fd) {
  const DbfHeader& h = a->header;
  if (h.reclen == 0 || h.hdrlen < 64) bad_header(a);
  int n = h.hdrlen / 32 - 1;
  std::size_t bytes = static_cast<std::size_t>(h.hdrlen) - 32;
  unsigned char* d = static_cast<unsigned char*>(mem_alloc(bytes, "Dbfuse-Field:"));
  read_exact(a, fd, d, bytes);
  bool early = false;
  for (int i = 0; i < n; i++) {
    const unsigned char* p = d + 32 * i;
    if (p[0] != 0x0D) continue;
    if (i == 0 || !only_padding(p + 1, d + bytes)) {
      mem_free(d);
      bad_header(a);
    }
    n = i;
    early = true;
    break;
  }
  // Without an early terminator it must follow the last descriptor: a
  // header length that disagrees with the descriptors would shift every
  // record.
  if (!early && (h.hdrlen < 32 + 32 * n + 1 || d[32 * n] != 0x0D)) {
    mem_free(d);
    bad_header(a);
  }

  a->nfields = n;
  a->fields = static_cast<FieldDesc*>(mem_alloc(sizeof(FieldDesc) * n, "Dbfuse-Field:"));
  std::memset(a->fields, 0, sizeof(FieldDesc) * n);
  std::int32_t offset = 1;
  for (int i = 0; i < n; i++) {
    const unsigned char* p = d + 32 * i;
    FieldDesc& f = a->fields[i];
    if (!std::memchr(p + 18, 0, 14)) {
      mem_free(d);
      bad_header(a);
    }
    std::memcpy(f.name, p, 11);
    f.type = static_cast<char>(p[11]);
    if (f.type == 'C' || f.type == 'c') {
      f.length = static_cast<std::uint16_t>(p[16] | (p[17] << 8));
      f.decimals = 0;
    } else {
      f.length = p[16];
      f.decimals = p[17];
    }
    std::memcpy(f.caption, p + 18, 14);
    f.attrs = FldAttrs{f.length, f.decimals, f.type, {}};
    f.offset = static_cast<std::uint16_t>(offset);
    offset += f.length;
    if (offset > h.reclen) {
      mem_free(d);
      bad_header(a);
    }
  }
  mem_free(d);
  dbf_makevalues(a);
}

// The file length as the engine counts it: a file that ends right after a
// record without the end-of-file byte is counted as if it had one, and so
// is a header without records.
std::int64_t counted_length(const WorkArea* a, int fd, bool* noeof) {
  std::int64_t size = file_size(fd);
  if (size < 0) bad_header(a, file_error());
  std::int64_t hdr = a->header.hdrlen;
  *noeof = true;
  if (size <= hdr) return hdr + 1;
  if ((size - hdr) % a->header.reclen != 0) {
    *noeof = false;
    return size;
  }
  unsigned char last = 0;
  if (file_seek(fd, size - 1, 0) < 0 || file_read(fd, &last, 1) != 1) bad_header(a, file_error());
  *noeof = last != 0x1A;
  return *noeof ? size + 1 : size;
}

// The file shared with the areas already open on it, or a new one: the
// length the engine keeps for a file open elsewhere is the one in use.
// A file not open yet first gets a pending operation finished.
DbfFile* shared_file(WorkArea* a, int fd) {
  FileId id;
  if (file_id(fd, &id) != 0) bad_header(a, file_error());
  if (DbfFile* f = dbf_file_find(id)) return f;
  dbf_finishing(a->filename);
  bool finished = jnl_open(a, fd);
  dbf_finishing(nullptr);
  if (finished) {
    // Changed: closing stamps it anew, and until then no index of it
    // passes for current.
    a->modified = 1;
    std::memset(Dbfstamp, 0, sizeof Dbfstamp);
  }
  bool noeof = false;
  std::int64_t len = counted_length(a, fd, &noeof);
  return dbf_file_new(id, len, noeof);
}

const char* open_area(const char* table, const char* ntxlist, const char* keylist, int readahead, bool reading) {
  AreaSlot* slot = new_slot();
  slot_load(slot);
  WorkArea* a = static_cast<WorkArea*>(mem_alloc(sizeof(WorkArea), "Dbfuse-DB*:"));
  std::memset(a, 0, sizeof *a);
  a->countlen = -1;

  dbf_basename(table, &a->name);
  STRCPYV(&a->filename, a->name, ".dbf", nullptr);
  bool readonly = reading;
  int fd = reading ? file_open(a->filename, false) : file_open_rw_or_ro(a->filename, &readonly);
  if (fd < 0) {
    Dstr msg = nullptr;
    STRCPYV(&msg, "Dbfuse - Ошибка открытия файла ", a->filename, nullptr);
    Err_stop(msg, file_error());
  }
  a->readonly = readonly;
  if (readonly) a->openerr = reading || !file_error() ? EACCES : file_error();

  unsigned char raw[32];
  read_exact(a, fd, raw, 32);
  dbfhdr_decode(raw, &a->header);
  read_fields(a, fd);
  dbf_stamp(raw);
  a->file = shared_file(a, fd);

  int reclen = a->header.reclen;
  long cap = readahead;
  if (cap <= 0) {
    std::int64_t records = (a->file->len - a->header.hdrlen - 1) / reclen;
    cap = std::clamp<std::int64_t>(records, kWindow / reclen + 1, kLargeWindow / reclen + 1);
  }
  if (cap > 65535) cap = 65535;
  if (cap * reclen > kMaxWindow) cap = kMaxWindow / reclen > 0 ? kMaxWindow / reclen : 1;
  a->racap = static_cast<std::uint16_t>(cap);
  a->rabytes = static_cast<std::int32_t>(reclen * cap);
  std::size_t bytes = kDbfMove + static_cast<std::size_t>(a->rabytes) + 3;
  a->rabuf = static_cast<char*>(mem_alloc(bytes, "Dbfuse-DB*:"));
  std::memset(a->rabuf, 0, bytes);
  a->rabuf += kDbfMove;

  slot->area = a;
  slot->handle = fd;
  slot->eof = slot->bof = 0;
  slot->filelen = a->file->len;
  slot->next = nullptr;
  slot->first = slot->ctrl = nullptr;
  slot_load(slot);
  a->header.nrec = Dbfreccount();

  if (ntxlist) dbf_openindexes(ntxlist, keylist, false);
  Ntxtop();
  return Curarea->name;
}

}  // namespace

const char* Dbfuse(const char* table, const char* ntxlist, const char* keylist, int readahead) {
  return open_area(table, ntxlist, keylist, readahead, false);
}

const char* Dbfuse_readonly(const char* table, const char* ntxlist, const char* keylist, int readahead) {
  return open_area(table, ntxlist, keylist, readahead, true);
}
