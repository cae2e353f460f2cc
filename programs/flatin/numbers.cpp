// What a numeric column of the text may hold: a number, blanks, or zero.
#include <string>

#include "flatin/flatin.h"
#include "support/errors.h"
#include "table/dbf.h"

bool numeric_text(const char* s, std::size_t n) {
  // As the normalisation reads it: blanks, then a sign; after a minus,
  // zeros, plus signs and blanks are dropped, and so they are before an
  // unsigned number ("000-3.50", as the export writes -3.50).
  std::size_t i = 0;
  bool digit = false, blank = true;
  for (std::size_t k = 0; k < n; k++) {
    if (s[k] >= '0' && s[k] <= '9') digit = true;
    if (s[k] != ' ') blank = false;
  }
  if (blank) return true;
  if (!digit) return false;  // "-", "+", "." and the like
  auto dropped = [&] {
    while (i < n && (s[i] == '0' || s[i] == '+' || s[i] == ' ')) i++;
  };
  if (i < n && s[i] == '-') i++;
  else dropped();
  if (i > 0 && s[i - 1] == '-') dropped();
  else if (i < n && s[i] == '-') i++;
  bool point = false;
  for (; i < n && s[i] != ' '; i++) {
    if (s[i] == '.' && !point) point = true;
    else if (s[i] < '0' || s[i] > '9') return false;
  }
  for (; i < n; i++)
    if (s[i] != ' ') return false;
  return true;
}

void check_number(const std::string& text, long line, int field, const std::string& textname) {
  if (numeric_text(text.data(), text.size())) return;
  std::string msg = "flatin - Строка " + std::to_string(line) + " файла " + textname + ", поле " +
                    Curarea->fields[field - 1].name + ": не число \"" + text + "\"";
  if (text.find(',') != std::string::npos) msg += " (дробную часть отделяет точка, а не запятая)";
  Err_stop(msg.c_str(), 4);  // as a description the table cannot take
}
