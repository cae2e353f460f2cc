// Scopes: a range of keys of the controlling index that navigation keeps to.
#include <cstring>

#include "index/ntx.h"
#include "support/arrays.h"
#include "support/dstr.h"
#include "table/dbf.h"
#include "table/dbfint.h"

namespace {

void clear(WorkArea* a) { STRFREEV(&a->scope_switch, &a->scope_low, &a->scope_high, nullptr); }

// Positions on the first key in scope, or sets the end-of-table flag.
void settle(WorkArea* a) {
  int found = Ntxfind(a->scope_low ? a->scope_low : "", 1);
  if (a->scope_high && !found) {
    while (!Eofflag) {
      if (Dbfinscope(Curslot->ctrl->key)) break;
      Ntxskip(+1);
    }
  } else if (!found) {
    Eofflag = 1;
  }
}

}  // namespace

int Dbfscope(const char* text) {
  WorkArea* a = Curarea;
  if (!a) return 0;
  // A scope is a range of index keys: without an index there is none.
  if (!text || !*text || !Dbfordered()) {
    clear(a);
    return 0;
  }
  Marr parts = nullptr;
  int n = STRSPLIT(text, &parts, '=');
  STRCPY(&a->scope_switch, parts[1]);
  if (n >= 2) STRCPY(&a->scope_low, parts[2]);
  else STRFREE(&a->scope_low);
  if (n >= 3) STRCPY(&a->scope_high, parts[3]);
  else STRFREE(&a->scope_high);
  M_AFREE(&parts);
  settle(a);
  return 0;
}

int Dbfscopekey(const char* low, const char* high) {
  WorkArea* a = Curarea;
  if (!a) return 0;
  if (!Dbfordered() || !low || !*low) {
    clear(a);
    return 0;
  }
  Marr parts = nullptr;
  int n = STRSPLIT(Ntxexpr(), &parts, '+');
  STRCPY(&a->scope_switch, n >= 1 ? parts[1] : "");
  STRCPY(&a->scope_low, low);
  if (high) STRCPY(&a->scope_high, high);
  else STRFREE(&a->scope_high);
  // A key of one numeric field is stored zero-filled; so must the low key be.
  if (n == 1 && parts[1][0] != '#') {
    const char* name = parts[1];
    if (name[0] == '@') name = name[1] ? name + 2 : name + 1;
    for (int i = 0; i < a->nfields; i++) {
      if (STRICMPB(a->fields[i].name, name) == 0) {
        if (a->fields[i].type == 'N') ZEROFILL(a->scope_low);
        break;
      }
    }
  }
  M_AFREE(&parts);
  settle(a);
  return 0;
}

int Dbfinscope(const char* key) {
  const WorkArea* a = Curarea;
  if (!a || !a->scope_switch) return 1;
  if (!key) key = "";
  const char* low = a->scope_low ? a->scope_low : "";
  int lo = std::strncmp(low, key, std::strlen(low));
  if (!a->scope_high) return lo == 0;
  int hi = std::strncmp(a->scope_high, key, std::strlen(a->scope_high));
  return lo <= 0 && hi >= 0;
}
