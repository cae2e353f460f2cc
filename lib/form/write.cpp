// Writing the buffers of the current record back to the table.
#include <cstring>

#include "form/formint.h"
#include "support/decimal.h"
#include "table/dbf.h"

namespace {

// The buffer of field i in the form the table stores.
void stored_value(const FormDef* f, int i, Dstr* out) {
  char type = field_type(f, i);
  if (type == 'D' || type == 'G' || type == 'T') shown_to_stored(type, f->values[i], out);
  else STRCPY(out, f->values[i]);
}

bool differs(const FormDef* f, int i) {
  Dstr mine = nullptr;
  stored_value(f, i, &mine);
  const char* rec = table_value(f, i);
  bool d = field_type(f, i) == 'N' ? szsravn(mine ? mine : "", rec) != 0 : STRCMPB(mine ? mine : "", rec) != 0;
  STRFREE(&mine);
  return d;
}

}  // namespace

int Formwrite(FormDef* f) {
  if (!f) return 1;
  const int n = Formfields(f);
  bool table = has_table() || fs.single;
  // The record the user sees in the current line is the one written.
  if (table && fs.mode != FM_NEW && fs.currec > 0 && Dbfrecno() != fs.currec) Dbfgoto(fs.currec);
  bool changed = false;
  int missing = 0;
  for (int i = 1; i <= n && !(changed && missing); i++) {
    if (!changed && in_table(f, i)) changed = fs.mode == FM_NEW ? !ISZERO(f->values[i]) : differs(f, i);
    if (!missing && flagset(f->required, i) && ISZERO(f->values[i])) missing = i;
  }
  if (changed && missing) {
    fs.curfield = missing;
    form_status("Обязателен ввод значения !!!");
    return fs.kesc ? 1 : -1;
  }
  // A new record that holds nothing is not appended.
  if (fs.mode == FM_NEW && !changed) {
    fs.modified = 0;
    return 0;
  }
  if (fs.mode == FM_NEW && has_table()) Dbfblank();
  if (run_hook(f, "preins")) return 1;
  if (table) {
    Dstr v = nullptr;
    for (int i = 1; i <= n; i++) {
      if (!in_table(f, i)) continue;
      stored_value(f, i, &v);
      Putfld("", table_field(f, i), v ? v : "");
    }
    STRFREE(&v);
    fs.written = 1;
    if (fs.mode == FM_NEW) Dbfappend();
    else Dbfwrite();
    fs.currec = Dbfrecno();
    if (fs.lines > 1 && fs.key_changed) {
      fs.repaint = 1;
      fs.key_changed = 0;
    }
  }
  fs.modified = 0;
  return 0;
}
