// Stepping through the visible records in record-number order.
#include "table/dbf.h"
#include "table/dbfint.h"

namespace {

// An empty table: both ends reached, the blank record loaded.
std::int32_t empty() {
  Eofflag = Bofflag = 1;
  Curarea->recno = 0;
  Curarea->deleted = 0;
  dbf_blankvalues(Curarea);
  return 0;
}

}  // namespace

std::int32_t Dbftop() {
  if (!Curarea) return 0;
  if (Dbfreccount() == 0) return empty();
  Eofflag = Bofflag = 0;
  Dbfgoto(1);
  while (!Eofflag && !Dbfvisible()) Dbfskip(+1);
  // No record is visible at all: nothing lies either way.
  if (Eofflag && !Dbfvisible()) Bofflag = 1;
  return Curarea->recno;
}

std::int32_t Dbfbottom() {
  if (!Curarea) return 0;
  if (Dbfreccount() == 0) return empty();
  Eofflag = Bofflag = 0;
  Dbfgoto(Dbfreccount());
  Bofflag = 0;
  while (!Bofflag && !Dbfvisible()) Dbfskip(-1);
  if (Bofflag && !Dbfvisible()) Eofflag = 1;
  return Curarea->recno;
}

namespace {

// Steps record by record until a visible one, or off an end.
void skip_search(WorkArea* a, int step) {
  const std::int32_t keep = a->recno;
  const std::int32_t count = dbf_count(a);
  for (std::int32_t n = keep + step;; n += step) {
    if (n < 1) {
      Bofflag = 1;
      break;
    }
    if (n > count) {
      Eofflag = 1;
      break;
    }
    a->recno = n;
    // The next record is in the window and no index needs its key.
    char* rec = dbf_current(a);
    if (rec && !Curslot->first) dbf_loadrecord(a, rec);
    else Dbfread();
    if (!a->deleted && (!a->filter || Dbfvisible())) return;
  }
  // Ran off the end: the record we started from stays loaded.
  a->recno = keep;
  Dbfread();
}

}  // namespace

void dbf_skip(int direction) {
  WorkArea* a = Curarea;
  if (!a || direction == 0) return;
  if (direction > 0 ? Eofflag : Bofflag) return;
  Eofflag = Bofflag = 0;
  skip_search(a, direction > 0 ? 1 : -1);
}
