// flatin TEXTFILE: a fixed-width text file into a new table.
#include <string>

#include "common/closing.h"
#include "common/fieldform.h"
#include "common/names.h"
#include "common/session.h"
#include "flatin/flatin.h"
#include "platform/codeset.h"
#include "platform/files.h"
#include "screen/screen.h"
#include "support/edition.h"
#include "support/errors.h"
#include "table/dbf.h"

namespace {

const char kUsage[] =
    "\nflatin: Загрузка из линейного файла в .DBF"
    "\nUsage: flatin <имя_файла>";

// The text file must open for reading before the user fills in the form.
void check_text(const std::string& textname) {
  int fd = file_open(textname.c_str(), false);
  if (fd >= 0) {
    file_close(fd);
    return;
  }
  std::string msg = "flatin - Ошибка открытия файла " + textname;
  Err_stop(msg.c_str(), file_error());
}

// A notice for C fields wider than 255, which readers that take the
// length from one byte misalign; empty when there are none.
std::string wide_note(const InDescription& d) {
  if (d.wide.empty()) return {};
  std::string names;
  for (const std::string& n : d.wide) names += (names.empty() ? "" : ", ") + n;
  bool many = d.wide.size() > 1;
  return (many ? "поля " : "поле ") + names + " шире 255 знаков: не все программы " + (many ? "их" : "его") +
         " прочтут";
}

}  // namespace

int main(int argc, char** argv) {
  set_edition(Edition::flatin);
  std::vector<std::string> args = session_start(argc, argv, kUsage);
  const std::string& textname = args[0];
  std::string table = derived_name(textname, ".dbf");
  if (same_file(table, textname)) refuse("таблица " + table + " - это сам текстовый файл");
  if (same_file(table, "opsdbf.dbf")) refuse("таблица " + table + " - это файл описания opsdbf.dbf");

  session_screen();
  check_text(textname);
  check_can_create(table);
  SavedBlock screen = saves(0, 0, 24, 79);
  if (!file_exists("opsdbf.dbf"))
    rename_new(new_table("opsdbf.dbf", "FNAME,,C,10;FTYP,,C,1;FLEN,,N,4;FPTR,,N,2;"), "opsdbf.dbf");
  write_default_form("opsdbf.opf");
  if (run_field_form("B:opsdbf;NK;NOF9", "opsdbf.opf") <= 4) {
    rests(screen);
    return no_transfer();
  }
  drop_empty_rows("opsdbf.dbf");
  InDescription d;
  read_description(&d);
  std::string note = wide_note(d);
  if (scripted && !note.empty()) err_text(std::string("flatin: ") + note + "\n");
  setcolor("Б/Ч");
  vclear(0, 0, 24, 79);
  long count = load(d, textname, table);
  transfer_done();
  closing_message("Загружено", count, note.c_str());
  rests(screen);
  return 0;
}
