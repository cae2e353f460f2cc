#include "common/fieldform.h"

#include <cstring>

#include "common/session.h"
#include "index/ntx.h"
#include "platform/files.h"
#include "platform/replace.h"
#include "support/dstr.h"
#include "support/edition.h"
#include "support/errors.h"
#include "table/dbf.h"

std::string default_form_text() {
  // The export's numbers are wider, and its heading says so.
  const char *widths, *heading;
  if (edition() == Edition::flatout) {
    widths = "10,1,5,3";
    heading = "TF:%S;2;2;Описание выгружаемого файла";
  } else {
    widths = "10,1,4,2";
    heading = "TF:%S;2;2;Описание загружаемого файла";
  }
  const std::string fl = std::string("FL:") + widths, fd = std::string("FD:") + widths;
  // \xF6 after ktyp and wtyp is the statement separator.
  const char* lines[] = {
      "FN:FNAME,FTYP,FLEN,FPTR",
      "FT:C,C,N,N",
      fl.c_str(),
      fd.c_str(),
      "FP:0,0,0,0",
      "FS:5,5,5,5",
      "FC:0,11,14,22",
      "FO:,ktyp\xF6,,,",
      "FF:,wtyp\xF6,,,",
      "F0:00110",
      "BMB;18;1;5;;79;",
      "BKR:F10:dokey;F4:insrec;",
      "TF:%Z;Ж/Ч+",
      heading,
      "TF:%Z;З/Ч",
      "TF:%S;4;1;Имя поля Тип Длина Дес.знаков",
      "TF:%H;24;1; OF-вставить ; CR-новая запись ; DR-удалить ; AC-выполнить ; ES-выход ;",
  };
  std::string text;
  for (const char* line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

void write_default_form(const char* name) {
  if (file_exists(name)) return;
  std::string text = default_form_text();
  // Written under a name of its own: a cut form file would be read as a form.
  std::string temp;
  int fd = file_create_beside(name, ".tmp", &temp);
  bool ok = fd >= 0 && file_write(fd, text.data(), text.size()) >= 0;
  int err = file_error();
  if (fd >= 0 && file_close(fd) != 0 && ok) ok = false, err = file_error();
  if (ok && file_rename_new(temp.c_str(), name) != 0) ok = false, err = file_error();
  if (!ok) {
    Dstr msg = nullptr;
    STRCPYV(&msg, program_name(), " - Ошибка создания файла ", name, nullptr);
    Err_stop(msg, err);
  }
}

void drop_empty_rows(const char* table) {
  Dbfuse(table, nullptr, nullptr, 0);
  bool any = false;
  for (Ntxtop(); !Dbfeof(); Ntxskip(1)) {
    const char* name = Getfld("Fname", 0);
    bool blank = name[std::strspn(name, " ")] == '\0';
    if (blank && row_int(Getfld("Flen", 0)) == 0 && row_int(Getfld("Fptr", 0)) == 0) {
      Dbfdel();
      any = true;
    }
  }
  if (any) Dbfpack();
  Dbf_close(nullptr);
}

long row_int(const char* text) {
  if (!text) return 0;
  while (*text == ' ') text++;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  long v = 0;
  // The bound ends the loop once v has nine significant digits, so v fits even a 32-bit long:
  // "1234567890" gives 123456789, and "-12 4" gives -12.
  for (; *text >= '0' && *text <= '9' && v < 100000000; text++) v = v * 10 + (*text - '0');
  return negative ? -v : v;
}
