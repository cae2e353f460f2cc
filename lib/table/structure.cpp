// The structure of the open table as five lists.
#include <cstring>

#include "support/arrays.h"
#include "support/dstr.h"
#include "support/memory.h"
#include "table/dbf.h"

// Copies the current area's field descriptions into five parallel lists, releasing the caller's
// previous result first, so the pointer passed in must be null or come from an earlier call.
void Dbstruct_free(DbStruct** s) {
  if (!*s) return;
  M_AFREEV(&(*s)->names, &(*s)->types, &(*s)->lengths, &(*s)->decimals, &(*s)->captions, nullptr);
  mem_free(*s);
  *s = nullptr;
}

int Dbstruct(DbStruct** out) {
  Dbstruct_free(out);
  DbStruct* s = static_cast<DbStruct*>(mem_alloc(sizeof(DbStruct), "Dbstruct:"));
  std::memset(s, 0, sizeof *s);
  *out = s;
  WorkArea* a = Curarea;
  // Without an open area the result is still allocated, with empty lists, and 0 is returned.
  int n = a ? a->nfields : 0;
  M_ASIZE(&s->names, n);
  M_ASIZE(&s->types, n);
  M_ASIZE(&s->lengths, n);
  M_ASIZE(&s->decimals, n);
  M_ASIZE(&s->captions, n);
  for (int i = 0; i < n; i++) {
    // Not const, because the caption is cut in the area's own descriptor before it is copied.
    FieldDesc& f = a->fields[i];
    char buf[16];
    STRCPY(&s->names[i + 1], f.name);
    buf[0] = f.type;
    buf[1] = '\0';
    STRCPY(&s->types[i + 1], buf);
    STRCPY(&s->lengths[i + 1], ITOAR(buf, f.length, 5, ' '));
    STRCPY(&s->decimals[i + 1], ITOAR(buf, f.decimals, 3, ' '));
    // The caption ends at its first NUL, carriage return or line feed.
    f.caption[std::strcspn(f.caption, "\r\n")] = '\0';
    STRCPY(&s->captions[i + 1], f.caption);
  }
  return n;
}
