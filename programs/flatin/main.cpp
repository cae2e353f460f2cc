// flatin TEXTFILE: a fixed-width text file into a new table.
#include <string>

#include "common/bar.h"
#include "common/fieldform.h"
#include "common/names.h"
#include "common/session.h"
#include "flatin/flatin.h"
#include "platform/files.h"
#include "screen/screen.h"
#include "support/edition.h"
#include "table/dbf.h"

namespace {

const char kUsage[] =
    "\nflatin: Загрузка из линейного файла в .DBF"
    "\nUsage: flatin <имя_файла>";

}  // namespace

int main(int argc, char** argv) {
  set_edition(Edition::flatin);
  std::vector<std::string> args = session_start(argc, argv, kUsage);
  const std::string& textname = args[0];
  std::string table = derived_name(textname, ".dbf");
  if (same_file(table, textname)) refuse("таблица " + table + " - это сам текстовый файл");
  if (same_file(table, "opsdbf.dbf")) refuse("таблица " + table + " - это файл описания opsdbf.dbf");

  session_screen();
  SavedBlock screen = saves(0, 0, 24, 79);
  if (!file_exists("opsdbf.dbf"))
    rename_new(new_table("opsdbf.dbf", "FNAME,,C,10;FTYP,,C,1;FLEN,,N,4;FPTR,,N,2;"), "opsdbf.dbf");
  write_default_form("opsdbf.opf");
  if (run_field_form("B:opsdbf;NK;NOF9", "opsdbf.opf") <= 4) {
    rests(screen);
    return no_transfer();
  }
  InDescription d;
  if (!read_description(&d)) {
    rests(screen);
    return no_transfer();
  }
  setcolor("Б/Ч");
  vclear(0, 0, 24, 79);
  long count = load(d, textname, table);
  closing_message("Загружено", count);
  rests(screen);
  return 0;
}
