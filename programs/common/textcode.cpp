/*
 * Converts one line at a time between CP866 and the character set given by -e. The line functions
 * take the converter from text_recode(), and the inline wrappers in the header call them only when
 * it is set. Each builds its result in a static buffer, and a failed conversion ends the run
 * through Err_stop.
 */
#include "common/textcode.h"

#include <cerrno>
#include <cstdio>

#include "common/session.h"
#include "platform/recode.h"
#include "support/errors.h"

namespace {

// The bytes of a character in a message, as hexadecimal numbers.
std::string hex(const char* p, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; i++) {
    char b[4];
    std::snprintf(b, sizeof b, "%s%02x", i ? " " : "", static_cast<unsigned char>(p[i]));
    s += b;
  }
  return s;
}

}  // namespace

void line_out_recoded(std::string* line, long record) {
  Recode* r = text_recode();
  static std::string out;
  out.clear();
  std::size_t bad;
  if (!recode_from_cp866(r, *line, &out, &bad)) {
    std::string msg = std::string(program_name()) + " - Запись " + std::to_string(record) + ": знака \"" +
                      line->substr(bad, 1) + "\" нет в кодировке " + r->set;
    Err_stop(msg.c_str(), EILSEQ);
  }
  // After the swap out holds the caller's former text, which the next call clears.
  line->swap(out);
}

void line_in_recoded(const char** line, long* len, std::size_t limit, bool cut, long lineno,
                     const std::string& textname) {
  Recode* r = text_recode();
  static std::string out;
  out.clear();
  std::size_t bad, badlen;
  bool lacking;
  std::string_view text(*line, static_cast<std::size_t>(*len));
  if (!recode_to_cp866(r, text, &out, limit, cut, &bad, &badlen, &lacking)) {
    std::string msg = std::string(program_name()) + " - Строка " + std::to_string(lineno) + " файла " + textname +
                      ": " + (lacking ? "знака нет в CP866" : "это не " + r->set) + " (байты " +
                      hex(*line + bad, badlen) + ")";
    Err_stop(msg.c_str(), EILSEQ);
  }
  *line = out.data();
  *len = static_cast<long>(out.size());
}

// Four bytes are allowed for each CP866 character: a load taking 111 characters asks for 444 bytes
// with -e, and 111 without.
long text_bytes(long n) { return text_recode() ? 4 * n : n; }
