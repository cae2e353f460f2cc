// flatout TABLE [KEYEXPR] [FILTER]: a table to a fixed-width text file.
#include <cstdio>
#include <string>

#include "common/bar.h"
#include "common/fieldform.h"
#include "common/names.h"
#include "common/session.h"
#include "flatout/flatout.h"
#include "form/form.h"
#include "platform/files.h"
#include "screen/dialogs.h"
#include "screen/screen.h"
#include "screen/status.h"
#include "support/edition.h"
#include "table/dbf.h"

namespace {

const char kUsage[] =
    "\nflatout: Выгрузка .DBF в линейный файл"
    "\nUsage: flatout <имя_DBF> [<индексное_выражение>] [<фильтр>]";

int source_fields(const std::string& table) {
  Dbfuse_readonly(table.c_str(), nullptr, nullptr, 1);
  int n = Fldcount();
  Dbf_close(nullptr);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  set_edition(Edition::flatout);
  std::vector<std::string> args = session_start(argc, argv, kUsage);
  const std::string& table = args[0];
  std::string key = args.size() > 1 ? args[1] : "";
  std::string filter = args.size() > 2 ? args[2] : "";
  std::string textname = derived_name(table, ".txt");

  session_screen();
  SavedBlock screen = saves(0, 0, 24, 79);
  if (!file_exists("flatout.dbf")) make_description(table);
  write_default_form("flatout.opf");
  std::string mismatch = description_mismatch(read_description(), table);
  if (!mismatch.empty()) STRCPY(&Formnotice, mismatch.c_str());

  if (run_field_form("B:flatout;NK;NOF9;", "flatout.opf") <= 4) {
    rests(screen);
    return no_transfer();
  }
  std::vector<OutRow> rows = read_description();
  if (rows.empty()) {
    rests(screen);
    return no_transfer();
  }
  std::string fault = description_fault(rows, source_fields(table));
  if (!fault.empty())
    refuse(fault + ". Удалите flatout.dbf, чтобы начать с полей самой таблицы.");

  setcolor("Б/Ч");
  vclear(0, 0, 24, 79);
  open_source(table, key, filter);
  long count = unload(rows, textname);

  closing_message("Выгружено", count);
  rests(screen);
  return 0;
}
