// The import's loop: each line of the text file cut into one new record.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "common/bar.h"
#include "common/names.h"
#include "common/session.h"
#include "common/textcode.h"
#include "flatin/flatin.h"
#include "platform/files.h"
#include "platform/replace.h"
#include "screen/dialogs.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"

namespace {

[[noreturn]] void failed(const char* what, const std::string& name, int err) {
  std::string msg = std::string("flatin - ") + what + name;
  Err_stop(msg.c_str(), err);
}

std::int64_t size_of(const std::string& name) {
  struct stat st;
  return stat(dos_path(name.c_str()).c_str(), &st) == 0 ? st.st_size : 0;
}

// Reads one line whole into buf (room for size - 1 characters), without
// its line end: what does not fit is read and dropped. Its length, or -1
// at the end of the text.
long read_line(TextFile* in, char* buf, int size, const std::string& name) {
  std::size_t n = text_getn(buf, size, in);
  if (n == 0) {
    if (text_failed(in)) failed("Ошибка чтения файла ", name, file_error());
    return -1;
  }
  if (n > 0 && buf[n - 1] == '\n') {
    buf[n - 1] = '\0';
    return static_cast<long>(n - 1);
  }
  std::string rest(static_cast<std::size_t>(size), '\0');
  for (std::size_t k; (k = text_getn(rest.data(), size, in)) > 0;)
    if (rest[k - 1] == '\n') break;
  if (text_failed(in)) failed("Ошибка чтения файла ", name, file_error());
  return static_cast<long>(n);
}

}  // namespace

void fit_number(std::string* text, int width, int decimals) {
  text->push_back('\0');  // NUMNORM and ALLTRIM edit in place
  char* t = text->data();
  NUMNORM(t);
  ALLTRIM(t);
  // Zero is stored blank, as "0.00" is: also when a sign is left of it
  // ("-0", "-0.00", "-0.5" without decimals), never as a lone "-".
  std::size_t li = std::strcspn(t, ".");
  bool digit = false;
  for (std::size_t i = 0; t[i] && !digit; i++)
    digit = t[i] >= '1' && t[i] <= '9' && (i < li || i <= li + static_cast<std::size_t>(decimals));
  if (ISZERO(t) || !digit) {
    text->assign(static_cast<std::size_t>(width), ' ');
    return;
  }
  // The integer part, then the fraction cut or padded to the decimals;
  // blanks on the left up to the width (a longer text stays whole).
  std::string fit(t, li);
  if (decimals > 0) {
    const char* frac = t[li] == '.' ? t + li + 1 : "";
    std::size_t lf = std::min(std::strlen(frac), static_cast<std::size_t>(decimals));
    fit.append(1, '.').append(frac, lf).append(static_cast<std::size_t>(decimals) - lf, '0');
  }
  if (static_cast<int>(fit.size()) < width) fit.insert(0, static_cast<std::size_t>(width) - fit.size(), ' ');
  text->swap(fit);
}

long load(const InDescription& d, const std::string& textname, const std::string& table) {
  Bar bar{0, 0};
  // Opened while opsdbf.dbf is current: the empty bar is drawn from its
  // record count; the scale is set from the text below.
  Dbfuse("opsdbf.dbf", nullptr, nullptr, 0);
  SavedBlock under = progress(" Загрузка Dbf ", &bar.scale, 7, 6, "б/с+");
  mem_free(under);  // the window stays until the screen is restored
  Dbf_close(nullptr);

  // The table is private until it is complete: built under a name of its
  // own beside the target, and renamed at the end. A table the user may
  // not write is not replaced.
  if (file_replaceable(table.c_str()) != 0) failed("Ошибка создания файла ", table, file_error());
  std::string building = new_table(table, d.fields.c_str());
  Dbfuse(building.c_str(), nullptr, nullptr, 0);
  Dbfbulk(1);  // private until the rename: the appends may wait in memory

  TextFile* in = text_open(textname.c_str(), "r");
  if (!in) failed("Ошибка открытия файла ", textname, file_error());
  std::int64_t estimate = d.width > 0 ? size_of(textname) / d.width : 0;
  bar.scale = estimate > 0 ? 60.0 / static_cast<double>(estimate) : 0;

  int size = static_cast<int>(text_bytes(d.width + 32));
  std::string buf(static_cast<std::size_t>(size), '\0');
  std::string text;
  long count = 0;
  for (long linelen; (linelen = read_line(in, buf.data(), size, textname)) >= 0;) {
    const char* line = buf.data();
    line_in(&line, &linelen, static_cast<std::size_t>(d.width) + 31, linelen == size - 1, count + 1, textname);
    long pos = 0;
    int shift = 0;
    Dbfblank();
    for (std::size_t i = 0; i < d.rows.size(); i++) {
      const InRow& r = d.rows[i];
      if (r.filler) {
        shift--;
        pos += r.filler;
        continue;
      }
      if (r.textless) continue;
      int field = static_cast<int>(i) + 1 + shift;
      Getfld(nullptr, field);
      long w = fldlen;
      const char* cut = line + (pos < linelen ? pos : linelen);  // Putfld takes at most w
      if (fldtype == 'N') {
        text.assign(cut, static_cast<std::size_t>(pos >= linelen ? 0 : std::min(w, linelen - pos)));
        check_number(text, count + 1, field, textname);
        fit_number(&text, static_cast<int>(w), flddec);
        cut = text.c_str();
      }
      Putfld(nullptr, field, cut);
      pos += w;
    }
    Dbfappend();
    bar_show(&bar, ++count);
  }
  text_close(in);
  Dbf_close(nullptr);
  rename_over(building, table);
  file_delete("opsdbf.opf");
  bar_full(&bar);
  return count;
}
