// Fields of a running form by name, and their members as the built-ins
// read and write them.
#include "form/form.h"
#include "form/trg.h"
#include "support/dstr.h"

int Formfield(const FormDef* f, const char* name) {
  if (!f || !name || !LENTRIM(name)) return -1;  // a blank name names no field
  for (int i = 1; i <= M_ALEN(f->names); i++)
    if (STRICMPB(f->names[i], name) == 0) return i;
  return -1;
}

const char* fldvalue(const FormDef* f, int i) {
  return f && i >= 1 && i <= M_ALEN(f->values) && f->values[i] ? f->values[i] : "";
}

int fldlength(const FormDef* f, int i) {
  return f && i >= 1 && i <= I_ALEN(f->lengths) && f->lengths[i] > 0 ? f->lengths[i] : 0;
}

void fldstore(FormDef* f, int i, const char* text) {
  if (!f || i < 1) return;
  if (M_ALEN(f->values) < i) M_ASIZE(&f->values, i);
  STRCPY(&f->values[i], text);
  PADR(&f->values[i], fldlength(f, i), ' ');
  fs.modified = 1;
}
