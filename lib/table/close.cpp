// Closing a work area: the header stamp, the indexes, the slot.
#include <algorithm>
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

// A stamp as a moment: bytes 1-3 the date, 12-14 minute, second and
// hour. A year byte of 100 or more counts from 1900; below, 91-99 are the
// 1990s and the rest this century.
DateTime stamp_time(const unsigned char* raw) {
  int y = raw[1] >= 100 ? 1900 + raw[1] : raw[1] > 90 ? 1900 + raw[1] : 2000 + raw[1];
  return {y, raw[2], raw[3], raw[14], raw[12], raw[13]};
}

bool later(const DateTime& a, const DateTime& b) {
  const int x[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int y[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  return std::lexicographical_compare(y, y + 6, x, x + 6);
}

DateTime second_after(DateTime t) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (++t.second < 60) return t;
  t.second = 0;
  if (++t.minute < 60) return t;
  t.minute = 0;
  if (++t.hour < 24) return t;
  t.hour = 0;
  bool leap = t.year % 4 == 0 && (t.year % 100 != 0 || t.year % 400 == 0);
  int last = t.month >= 1 && t.month <= 12 ? days[t.month - 1] + (t.month == 2 && leap) : 31;
  if (++t.day <= last) return t;
  t.day = 1;
  if (++t.month <= 12) return t;
  t.month = 1;
  t.year++;
  return t;
}

// The stamp of a changed table: the time of now, or one second after the
// stamp the header holds when now is not later (two closes within one
// second, a clock set back), so that an index closed with an earlier
// stamp never passes for current.
void next_stamp(unsigned char* raw, const DateTime& now) {
  DateTime t = now;
  DateTime held = stamp_time(raw);
  if (!later(now, held)) t = second_after(held);
  raw[1] = static_cast<unsigned char>(t.year % 100);
  raw[2] = static_cast<unsigned char>(t.month);
  raw[3] = static_cast<unsigned char>(t.day);
  raw[12] = static_cast<unsigned char>(t.minute);
  raw[13] = static_cast<unsigned char>(t.second);
  raw[14] = static_cast<unsigned char>(t.hour);
}

// Reads the header at close and, for a changed table, writes it back with
// the next stamp (next_stamp) and the number of records in the file.
void stamp_header(WorkArea* a, int fd) {
  unsigned char raw[32];
  long got = -1;
  if (file_seek(fd, 0, 0) == 0) got = file_read(fd, raw, 32);
  if (got != 32) Err_stopname("Dbf_close - Ошибка в заголовке...", a->filename, got < 0 ? file_error() : EINVAL);
  // Only a change through the area rewrites the header; a table opened
  // read-only has had none (the first write ends the run).
  if (a->modified && !a->readonly) {
    next_stamp(raw, clk_now());
    std::uint32_t n = static_cast<std::uint32_t>(Dbfreccount());
    for (int i = 0; i < 4; i++) raw[4 + i] = static_cast<unsigned char>(n >> (8 * i));
    dbf_write_at(0, raw, 32, "Dbf_close");
  }
  dbf_stamp(raw);
}

void release(WorkArea* a) {
  STRFREEV(&a->name, &a->filename, &a->scope_switch, &a->scope_low, &a->scope_high, nullptr);
  mem_free(a->values);
  mem_free(a->chunks);
  mem_free(a->fields);
  mem_free(a->rabuf - kDbfMove);
  mem_free(a->image);
  dbf_batch_free(a);
  dbf_file_detach(a->file);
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

void dbf_closeindexes() {
  while (Curslot->ctrl) {
    Ntobl* before = Curslot->ctrl;
    ntxclose(nullptr);
    if (Curslot->ctrl == before) break;  // could not be unlinked; never loop
  }
}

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
  if (file_close(fd) != 0) Err_stopname("Dbf_close - Ошибка закрытия файла...", a->filename, file_error());
  Curslot->handle = Curhandle = -1;
  dbf_closeindexes();
  release(a);
  Curslot->area = Curarea = nullptr;
  unlink_current();
  return 0;
}
