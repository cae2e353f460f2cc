// The key-help lines and mode titles of the driver.
#include "form/formint.h"

namespace {

// Builds the help lines of form modes 0 to 3 and the mode titles from the state in fs.
// help_defaults writes the general texts first and lets the single or view-only, acex and nfex
// cases overwrite them, so the later case wins; help_newrecord replaces the mode 0 line
// afterwards. Both go through set_help, which leaves a line alone when the form supplied it.
const char* write_part() { return fs.askwrite && !fs.viewonly ? " CT-запись ;" : ""; }
const char* insert_part() { return fs.noins ? "" : " OF-вставить ;"; }

void set_help(int mode, const char* a, const char* b = "", const char* c = "") {
  // Slots count from 1, so mode 0 uses slot 1 and mode 3 slot 4.
  if (fs.helpfromform[mode + 1]) return;
  STRCPYV(&fs.helps[mode + 1], a, b, c, nullptr);
}

}  // namespace

void help_defaults() {
  const char* ct = write_part();
  const char* of = insert_part();
  set_help(0, ct, " CR-корректировка ; ES-выход ;");
  set_help(1, ct, of, " CR-новая запись ; EQ-запрос ; DR-удалить ; ES-выход ;");
  set_help(2, " CR-снять запрос ; EQ-выполнить запрос ; ES-выход ;");
  set_help(3, ct, of, " CR-снять запрос ; EQ-новый запрос ; DR-удалить ; ES-выход ;");
  STRCPY(&fs.titles[1], "    Ввод новой записи   ");
  STRCPY(&fs.titles[2], " Просмотр/Корректировка ");
  STRCPY(&fs.titles[3], "      Ввод запроса      ");
  STRCPY(&fs.titles[4], "   Выполнение запроса   ");
  if (fs.single || fs.viewonly) {
    set_help(0, ct, " ES-выход ;");
    if (fs.viewonly) set_help(1, ct, " EQ - запрос ;", " ES-выход ;");
    else set_help(1, ct, " ES-выход ;");
    set_help(3, ct, fs.viewonly ? " CR-снять запрос ; EQ-новый запрос ; ES-выход ;" : "");
    // Blanks as wide as the title texts they replace.
    STRSIM(&fs.titles[1], 24, ' ');
    STRSIM(&fs.titles[2], 24, ' ');
  }
  if (fs.acex) {
    set_help(1, " AC-выполнить ; ES - выход ;");
    STRFREE(&fs.titles[2]);
  }
  if (fs.nfex) {
    set_help(1, "");
    STRFREE(&fs.titles[2]);
  }
}

// The mode 0 line after a written new record (written 1) or for a form
// that starts on an empty table (written 0).
void help_newrecord(int written) {
  if (!fs.nohelpfromform) return;
  const char* ct = write_part();
  if (written) set_help(0, ct, fs.single || fs.viewonly ? " ES - выход ;" : " CR-корректировка ; ES - выход ;");
  else set_help(0, ct, " ES - выход ;");
}
