// What a numeric column of the text may hold: a number, blanks, or zero.
#include <string>

#include "flatin/flatin.h"
#include "support/errors.h"
#include "table/dbf.h"

bool numeric_text(const char* s, std::size_t n) {
  // As the normalisation reads it: a minus first stays, and zeros, plus
  // signs and blanks after it are dropped; so they are before an unsigned
  // number, which may then begin with a minus ("000-3.50", as the export
  // writes -3.50). One pass: the load asks this of every number.
  std::size_t i = 0;
  bool digit = false, mark = false;  // a digit seen; anything but a blank seen
  auto dropped = [&] {
    for (; i < n && (s[i] == '0' || s[i] == '+' || s[i] == ' '); i++) {
      if (s[i] != ' ') mark = true;
      if (s[i] == '0') digit = true;
    }
  };
  if (n > 0 && s[0] == '-') {
    mark = true;
    i = 1;
    dropped();
  } else {
    dropped();
    if (i < n && s[i] == '-') mark = true, i++;
  }
  bool point = false;
  for (; i < n && s[i] != ' '; i++) {
    mark = true;
    if (s[i] >= '0' && s[i] <= '9') digit = true;
    else if (s[i] == '.' && !point) point = true;
    else return false;
  }
  for (; i < n; i++)
    if (s[i] != ' ') return false;
  return digit || !mark;  // a number, or blanks; "-", "+" and "." alone are neither
}

void not_a_number(const std::string& text, long line, int field, const std::string& textname) {
  std::string msg = "flatin - Строка " + std::to_string(line) + " файла " + textname + ", поле " +
                    Curarea->fields[field - 1].name + ": не число \"" + text + "\"";
  if (text.find(',') != std::string::npos) msg += " (дробную часть отделяет точка, а не запятая)";
  Err_stop(msg.c_str(), 4);  // as a description the table cannot take
}
