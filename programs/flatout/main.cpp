// flatout TABLE [KEYEXPR] [FILTER]: a table to a fixed-width text file.
#include <cstdio>
#include <string>

#include "common/closing.h"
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

}  // namespace

int main(int argc, char** argv) {
  set_edition(Edition::flatout);
  std::vector<std::string> args = session_start(argc, argv, kUsage);
  const std::string& table = args[0];
  // A missing argument becomes an empty string, which open_source takes as record order or no
  // filter. A key starting with "0" also means record order, so a filter can be given without a
  // key: flatout TABLE 0 FILTER.
  std::string key = args.size() > 1 ? args[1] : "";
  std::string filter = args.size() > 2 ? args[2] : "";
  std::string textname = derived_name(table, ".txt");

  session_screen();
  check_arguments(table, key, filter, textname);
  SavedBlock screen = saves(0, 0, 24, 79);
  if (!file_exists("flatout.dbf")) make_description(table);
  write_default_form("flatout.opf");
  // A mismatch is only a notice here, since the rows can still be edited in the form; take_fields
  // decides after it.
  std::string mismatch = description_mismatch(read_description(), table);
  if (!mismatch.empty()) STRCPY(&Formnotice, mismatch.c_str());

  if (run_field_form("B:flatout;NK;NOF9;", "flatout.opf") <= 4) {
    rests(screen);
    return no_transfer();
  }
  drop_empty_rows("flatout.dbf");
  // Read again, because the form may have changed the rows since the mismatch check.
  std::vector<OutRow> rows = read_description();
  if (rows.empty()) refuse("описание flatout.dbf пусто: выгружать нечего");
  std::string fault = take_fields(&rows, table);
  if (!fault.empty()) refuse(fault);

  setcolor("Б/Ч");
  vclear(0, 0, 24, 79);
  // Must come before unload, which takes field offsets and lengths from the current table and
  // closes the source itself.
  open_source(table, key, filter);
  long count = unload(rows, textname);
  transfer_done();

  closing_message("Выгружено", count);
  rests(screen);
  return 0;
}
