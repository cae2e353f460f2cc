// A key expression as it comes: an index built on it over a sound table,
// walked both ways, searched by the key of its first record, and a record
// appended through it.
#include <string>

#include "fuzz.h"
#include "index/ntx.h"
#include "table/dbf.h"

void fuzz_one(const unsigned char* data, std::size_t size) {
  fuzz::write_table("t.dbf");
  std::string expr = fuzz::text(data, size);
  Ntxprogress = 0;
  Dbfuse("t", nullptr, nullptr, 0);
  Ntxuse("k", expr.c_str());
  fuzz::walk_both(1000);
  Ntxtop();
  std::string key = Dbfeof() ? "" : Ntxkey();
  Ntxfind(key.c_str(), 1);
  if (!Ntxfound) fuzz::fail("the key of the first record is not found");
  Dbfblank();
  Putfld("NAME", 0, "Бобров");
  Dbfappend();
  fuzz::walk_both(1000);
  Dbf_close(nullptr);
}
