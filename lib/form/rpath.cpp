// The directory table rpath.dbf: the Root, Form, Base and Sprav
// directories of the forms.
#include "form/formint.h"
#include "platform/files.h"
#include "table/dbf.h"

namespace {

// A field the table lacks leaves the directory empty.
void directory(const char* field, Dstr* out) {
  STRFREE(out);
  if (Fldnum(field) <= 0) return;
  STRCPY(out, Getfld(field, 0));
  ALLTRIM(*out);
  if (ISZERO(*out)) STRFREE(out);
  else STRADD(out, "\\");
}

}  // namespace

void rpath_read() {
  for (Dstr* d : {&fs.rootdir, &fs.formdir, &fs.basedir, &fs.spravdir}) STRFREE(d);
  if (!file_exists("rpath.dbf")) return;
  Dstr current = nullptr;
  STRCPY(&current, Dbfname());
  Dstr area = nullptr;
  STRCPY(&area, Dbfuse("rpath", nullptr, nullptr, 0));
  Dbftop();
  directory("Root", &fs.rootdir);
  directory("Form", &fs.formdir);
  directory("Base", &fs.basedir);
  directory("Sprav", &fs.spravdir);
  Dbf_close(area);
  if (current && *current) Dbfselect(current);
  STRFREEV(&current, &area, nullptr);
}
