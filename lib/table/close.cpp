// Closing a work area: the header stamp, the indexes, the slot.
#include <cerrno>
#include <cstring>

#include "index/ntx.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "screen/dialogs.h"
#include "screen/screen.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"
#include "table/dbfint.h"

namespace {

int not_found(const char* name) {
  Dstr msg = nullptr;
  STRCPYV(&msg, "Не обнаружено области ", name, " !", nullptr);
  SavedBlock box = msgbox(msg, "Б/С+,Ж/С+", 0, -1, -1);
  anykey();
  rests(box);
  STRFREE(&msg);
  return -1;
}

// Reads the header at close and, for a changed table, writes it back with
// the date and time of now and the number of records in the file.
void stamp_header(WorkArea* a, int fd) {
  unsigned char raw[32];
  long got = -1;
  if (file_seek(fd, 0, 0) == 0) got = file_read(fd, raw, 32);
  if (got != 32) Err_stop("Dbf_close - Ошибка в заголовке...", got < 0 ? file_error() : EINVAL);
  if (a->modified) {
    DateTime now = clk_now();
    raw[1] = static_cast<unsigned char>(now.year % 100);
    raw[2] = static_cast<unsigned char>(now.month);
    raw[3] = static_cast<unsigned char>(now.day);
    raw[12] = static_cast<unsigned char>(now.minute);
    raw[13] = static_cast<unsigned char>(now.second);
    raw[14] = static_cast<unsigned char>(now.second);
    std::uint32_t n = static_cast<std::uint32_t>(Dbfreccount());
    for (int i = 0; i < 4; i++) raw[4 + i] = static_cast<unsigned char>(n >> (8 * i));
    dbf_write_at(0, raw, 32, "Dbf_close");
  }
  dbf_stamp(raw);
}

void release(WorkArea* a) {
  STRFREEV(&a->name, &a->filename, &a->scope_switch, &a->scope_low, &a->scope_high, nullptr);
  for (int i = 0; i < a->nfields; i++) STRFREE(&a->fields[i].value);
  mem_free(a->fields);
  mem_free(a->rabuf);
  M_AFREE(&a->filter);
  dbf_freefilter(a);
  mem_free(a);
}

// Takes the current slot out of the chain and makes its neighbour current.
void unlink_current() {
  AreaSlot* s = Curslot;
  AreaSlot* next_current;
  if (s == &T_obl) {
    if (AreaSlot* nx = T_obl.next) {
      T_obl = *nx;
      mem_free(nx);
      next_current = &T_obl;
    } else {
      std::memset(&T_obl, 0, sizeof T_obl);
      next_current = nullptr;
    }
  } else {
    AreaSlot* p = &T_obl;
    while (p->next != s) p = p->next;
    p->next = s->next;
    mem_free(s);
    next_current = p;
  }
  slot_load(next_current);
}

}  // namespace

int Dbf_close(const char* name) {
  if (name && *name) {
    Dstr cut = nullptr;
    dbf_basename(name, &cut);
    AreaSlot* s = Dbfselect(cut);
    STRFREE(&cut);
    if (!s) return not_found(name);
  }
  if (!Curslot) return -1;
  WorkArea* a = Curarea;
  int fd = Curhandle;
  Dbfbulk(0);
  stamp_header(a, fd);
  if (file_close(fd) != 0) Err_stop("Dbf_close - Ошибка закрытия файла...", file_error());
  Curslot->handle = Curhandle = -1;
  while (Curslot->ctrl) {
    Ntobl* before = Curslot->ctrl;
    ntxclose(nullptr);
    if (Curslot->ctrl == before) break;  // could not be unlinked; never loop
  }
  release(a);
  Curslot->area = Curarea = nullptr;
  unlink_current();
  return 0;
}
