// A filter text as it comes, over a sound table, walked both ways in
// record order.
#include "fuzz.h"
#include "table/dbf.h"

void fuzz_one(const unsigned char* data, std::size_t size) {
  fuzz::write_table("t.dbf");
  Dbfuse("t", nullptr, nullptr, 3);
  Dbffilter(fuzz::text(data, size).c_str());
  fuzz::walk_both(1000);
  Dbf_close(nullptr);
}
