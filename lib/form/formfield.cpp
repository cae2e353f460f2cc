// Fields of a running form by name, and their members as the built-ins
// read and write them.
#include "form/formint.h"
#include "support/dstr.h"

int Formfield(const FormDef* f, const char* name) {
  if (!f || !name || !LENTRIM(name)) return -1;  // a blank name names no field
  for (int i = 1; i <= Formfields(f); i++)
    if (STRICMPB(f->names[i], name) == 0) return i;
  return -1;
}

const char* fldvalue(const FormDef* f, int i) {
  return f && i >= 1 && i <= M_ALEN(f->values) && f->values[i] ? f->values[i] : "";
}

void fldstore(FormDef* f, int i, const char* text) {
  set_value(f, i, text);
  if (fs.mode != FM_QUERY) fs.modified = 1;  // a query being typed is no record
}

void fldpreset(FormDef* f, int i, const char* text) { set_value(f, i, text); }

void Formrepaint() { fs.repaint = 1; }

void Formgoto(std::int32_t recno) {
  set_mode(FM_VIEW);
  fs.currec = recno;
  fs.repaint = 1;
}
