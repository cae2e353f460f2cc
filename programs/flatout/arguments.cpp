// What the command line asks of the table, checked before the form opens:
// the key expression and the filter against its fields, and the place of
// the text file.
#include "common/names.h"
#include "flatout/flatout.h"
#include "index/ntx.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "table/dbf.h"

namespace {

void check_filter(const std::string& filter) {
  Dstr what = nullptr;
  int fault = Dbffiltercheck(filter.c_str(), &what);
  if (!fault) return;
  Dstr msg = nullptr;
  if (fault == 1)
    STRCPYV(&msg, "Dbffilter - Нет знака сравнения в условии : ", what, nullptr);
  else
    STRCPYV(&msg, "Dbffilter - Нет поля с указанным именем : ", what, nullptr);
  // As for a field that a lookup does not find: the table's field count.
  Err_stop(msg, fault == 1 ? 4 : Fldcount());
}

}  // namespace

void check_arguments(const std::string& table, const std::string& key, const std::string& filter,
                     const std::string& textname) {
  Dbfuse_readonly(table.c_str(), nullptr, nullptr, 1);
  if (!key.empty() && key[0] != '0') Ntxcheck(key.c_str());
  check_filter(filter);
  Dbf_close(nullptr);
  check_can_create(textname);
}
