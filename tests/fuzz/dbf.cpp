// A table file as it comes: opened, walked both ways, filtered; then, on
// a copy, a record appended, one marked deleted and the table packed.
#include <cstring>
#include <string>

#include "fuzz.h"
#include "index/ntx.h"
#include "table/dbf.h"

void fuzz_one(const unsigned char* data, std::size_t size) {
  fuzz::write_file("t.dbf", data, size);
  fuzz::write_file("c.dbf", data, size);
  // The read-ahead window from the input's length: the default, or a few records.
  static const int windows[] = {0, 1, 2, 7};
  const int window = windows[size % 4];
  const long limit = static_cast<long>(size) + 10;  // more steps than records

  Dbfuse("t", nullptr, nullptr, window);
  fuzz::walk_both(limit);
  std::string name = Curarea->nfields > 0 ? Curarea->fields[0].name : "X";
  std::string filter = name + "{1&RECNO>2|" + name + ">=5";
  Dbffilter(filter.c_str());
  fuzz::walk_both(limit);
  Dbf_close(nullptr);

  Dbfuse("c", nullptr, nullptr, window);
  Dbfblank();
  for (int i = 1; i <= Curarea->nfields; i++) Putfld(nullptr, i, "12");
  Dbfappend();
  if (Dbfgoto(1) == 0 && !Dbfeof()) Dbfdel();
  Dbfpack();
  fuzz::walk_both(limit);
  Dbf_close(nullptr);
}
