// Opening an area's indexes from an index list and a key-expression list.
#include <cstring>

#include "index/ntx.h"
#include "platform/files.h"
#include "screen/keyboard.h"
#include "screen/status.h"
#include "support/arrays.h"
#include "support/dstr.h"
#include "table/dbf.h"
#include "table/dbfint.h"

// Pairs the two '*'-separated lists entry by entry, building an index file where that is asked for
// or the file is absent, then opening it with its key; lists of unequal length open nothing.
void dbf_openindexes(const char* ntxlist, const char* keylist, bool rebuild) {
  Marr ntx = nullptr, keys = nullptr;
  int n = STRSPLIT(ntxlist, &ntx, '*');
  int k = keylist ? STRSPLIT(keylist, &keys, '*') : 0;
  if (n != k) {
    statmsg("Несоответствие списков NTX и VI !", 0, "Б/Ч+", 0, 0);
    inkey(0);
    M_AFREE(&ntx);
    M_AFREE(&keys);
    return;
  }
  Dstr base = nullptr, name = nullptr, file = nullptr;
  for (int i = 1; i <= n; i++) {
    if (ISZERO(ntx[i])) {
      Ntxfikt();
      continue;
    }
    dbf_basename(ntx[i], &name);
    if (i == 1) {
      STRCPY(&base, name);
    } else if (name[0] == '&') {
      // With CUST as the first name, "&1" becomes CUST1; if the first entry was a placeholder,
      // base is still null and only "1" remains.
      Dstr rest = nullptr;
      STRCPY(&rest, name + 1);
      STRCPYV(&name, base ? base : "", rest, nullptr);
      STRFREE(&rest);
    }
    STRCPYV(&file, name, ".ntx", nullptr);
    // Dbfpack passes rebuild as true, since packing changes the record numbers that existing index
    // files hold.
    if (rebuild || !file_exists(file)) Ntxrebuild(keys[i], name, 100, -1);
    Ntxuse(file, keys[i]);
  }
  STRFREEV(&base, &name, &file, nullptr);
  M_AFREE(&ntx);
  M_AFREE(&keys);
}
