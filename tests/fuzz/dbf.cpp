// A table file as it comes: opened, walked both ways, filtered; then, on
// a copy, a record appended, one marked deleted and the table packed.
#include <cstring>
#include <string>
#include <vector>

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
  const std::int32_t before = Dbfreccount();
  Dbfblank();
  for (int i = 1; i <= Curarea->nfields; i++) Putfld(nullptr, i, "12");
  Dbfappend();
  if (Dbfreccount() != before + 1) fuzz::fail("an append did not add one record");
  Dbfgoto(1);
  if (!Dbfeof()) Dbfdel();
  // Without a filter the walk meets exactly the records that are not
  // marked deleted: those the pack keeps, in the same order.
  const std::size_t live = fuzz::walk_forward(limit).size();
  Dbfpack();
  std::vector<std::int32_t> kept = fuzz::walk_forward(limit);
  if (kept.size() != live || Dbfreccount() != static_cast<std::int32_t>(live))
    fuzz::fail("the pack did not keep exactly the live records");
  for (std::size_t i = 0; i < kept.size(); i++)
    if (kept[i] != static_cast<std::int32_t>(i + 1)) fuzz::fail("a walk after the pack skips a record");
  fuzz::walk_both(limit);
  Dbf_close(nullptr);
}
