// The import's loop: each line of the text file cut into one new record.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/closing.h"
#include "common/names.h"
#include "common/session.h"
#include "common/textcode.h"
#include "flatin/flatin.h"
#include "platform/files.h"
#include "platform/replace.h"
#include "screen/dialogs.h"
#include "support/bytes.h"
#include "support/dstr.h"
#include "support/errors.h"
#include "support/memory.h"
#include "table/dbf.h"

namespace {

[[noreturn]] void failed(const char* what, const std::string& name, int err) {
  std::string msg = std::string("flatin - ") + what + name;
  Err_stop(msg.c_str(), err);
}

// The text's size in bytes, from the position of its end; 0 when it has
// none (a pipe). The text is read from its start afterwards.
std::int64_t size_of(TextFile* in, const std::string& name) {
  if (!text_seek(in, 0, SEEK_END)) return 0;
  std::int64_t size = text_tell(in);
  if (!text_seek(in, 0, SEEK_SET)) failed("Ошибка чтения файла ", name, file_error());
  return size > 0 ? size : 0;
}

// One field of the new table as a line gives it: its columns in the line,
// its place in the record, and for a numeric field its decimals.
struct Cut {
  std::size_t pos, width;  // columns, from 0
  std::size_t at;          // in the record
  bool numeric;
  int decimals;
  int field;               // its number
};

// The cuts of the rows (filler and text-less rows take none; a text-less
// field stays blank), for the new table, now current.
std::vector<Cut> plan(const InDescription& d) {
  std::vector<Cut> cuts;
  long pos = 0;
  int shift = 0;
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
    cuts.push_back({static_cast<std::size_t>(pos), fldlen, static_cast<std::size_t>(Fldoffset(field)),
                    fldtype == 'N', flddec, field});
    pos += fldlen;
  }
  return cuts;
}

// Cuts line number lineno (len bytes) into the fields of the record rec,
// which is blank: each field's text is the line's bytes from its column
// for its width (fewer at the line's end, none past it, and none from a
// NUL on); a numeric one fitted to its field, and the load ended when it
// holds no number.
void cut_line(const std::vector<Cut>& cuts, const char* line, std::size_t len, bool nul, char* rec, long lineno,
              const std::string& textname) {
  for (const Cut& c : cuts) {
    std::size_t n = c.pos < len ? std::min(c.width, len - c.pos) : 0;
    const char* text = line + (c.pos < len ? c.pos : len);
    if (nul && n)
      if (const void* z = std::memchr(text, 0, n)) n = static_cast<std::size_t>(static_cast<const char*>(z) - text);
    char* to = rec + c.at;
    if (c.numeric) {
      if (!fit_number(text, n, static_cast<int>(c.width), c.decimals, to))
        not_a_number(std::string(text, n), lineno, c.field, textname);
    } else {
      copy_bytes(to, text, n);  // the record is blank already
    }
  }
}

// The common column: as wide as its field, digits with the point where the
// decimals put it (an export writes numbers so, zero-filled). Its fitted
// form is the column with its leading zeros blanked (all blank for zero).
bool fit_plain(const char* text, std::size_t len, int width, int decimals, char* out) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t point = decimals > 0 ? w - 1 - static_cast<std::size_t>(decimals) : w;
  if (len != w || (decimals > 0 && (static_cast<std::size_t>(decimals) >= w || text[point] != '.'))) return false;
  std::size_t lead;  // leading zeros, the point counted as one
  bool zero;
  if (std::endian::native == std::endian::little && w >= 8 && w <= 16) {
    // The column as two words (overlapping when shorter than 16), the
    // point made a zero, tested eight bytes at a time.
    constexpr std::uint64_t zeros = 0x3030303030303030ull, highs = 0xF0F0F0F0F0F0F0F0ull;
    std::uint64_t lo, hi;
    std::memcpy(&lo, text, 8);
    std::memcpy(&hi, text + w - 8, 8);
    if (point < 8) lo = (lo & ~(0xFFull << (8 * point))) | (0x30ull << (8 * point));
    if (point < w && point >= w - 8)
      hi = (hi & ~(0xFFull << (8 * (point - (w - 8))))) | (0x30ull << (8 * (point - (w - 8))));
    auto digits = [&](std::uint64_t x) { return (x & highs) == zeros && ((x + 0x0606060606060606ull) & highs) == zeros; };
    if (!digits(lo) || !digits(hi)) return false;
    std::uint64_t mlo = lo ^ zeros, mhi = hi ^ zeros;
    zero = !mlo && !mhi;
    lead = mlo ? static_cast<std::size_t>(__builtin_ctzll(mlo)) / 8
               : mhi ? (w - 8) + static_cast<std::size_t>(__builtin_ctzll(mhi)) / 8 : w;
  } else {
    unsigned bad = 0, nonzero = 0;
    for (std::size_t i = 0; i < w; i++) {
      unsigned c = static_cast<unsigned char>(text[i]) - '0';
      bad |= i != point && c > 9;
      nonzero |= i != point && c != 0 && c <= 9;
    }
    if (bad) return false;
    zero = !nonzero;
    lead = 0;
    while (lead < w && (text[lead] == '0' || lead == point)) lead++;
  }
  if (zero) {
    fill_bytes(out, ' ', w);
    return true;
  }
  copy_bytes(out, text, w);
  fill_bytes(out, ' ', std::min(lead, point));
  return true;
}

}  // namespace

bool fit_number(const char* text, std::size_t len, int width, int decimals, char* out) {
  if (fit_plain(text, len, width, decimals, out)) return true;
  if (!numeric_text(text, len)) return false;
  // Normalised: a leading "-" stays; the "0", "+" and blanks after it go;
  // with a "." in it, trailing zeros and then a trailing "." go; then the
  // blanks at its end. What is left is the sign and the body [i, e).
  const bool minus = len > 0 && text[0] == '-';
  std::size_t i = minus, e = len;
  while (i < e && (text[i] == '0' || text[i] == '+' || text[i] == ' ')) i++;
  // One pass: the first point, and whether a digit other than zero stands
  // before it, and where the first one after it stands.
  std::size_t point = e, after = e;
  bool before = false;
  for (std::size_t k = i; k < e; k++) {
    char c = text[k];
    if (c == '.' && point == e) point = k;
    else if (c >= '1' && c <= '9' && point == e) before = true;
    else if (c >= '1' && c <= '9' && after == e) after = k;
  }
  if (point < e) {
    while (e > i && text[e - 1] == '0') e--;
    if (e > i && text[e - 1] == '.') e--;
  }
  while (e > i && text[e - 1] == ' ') e--;
  if (point > e) point = e;
  if (after >= e) after = len;

  // Zero is stored blank, as "0.00" is: also when a sign is left of it
  // ("-0", "-0.00", "-0.5" without decimals), never as a lone "-". (Only
  // blanks, zeros and points are no digit either.)
  const std::size_t dec = decimals > 0 ? static_cast<std::size_t>(decimals) : 0;
  if (!before && !(after < len && after - point <= dec)) {
    fill_bytes(out, ' ', static_cast<std::size_t>(width));
    return true;
  }
  // The integer part, then the fraction cut or padded to the decimals;
  // blanks on the left up to the width, the first width characters of a
  // longer text.
  const std::size_t ints = point - i;
  const std::size_t fraction = point < e ? std::min(e - point - 1, dec) : 0;
  const std::size_t m = minus + ints + (dec ? 1 + dec : 0);
  const std::size_t w = static_cast<std::size_t>(width);
  if (m > w) {
    // A number wider than its field keeps its first characters, as any
    // text too long for its field does.
    std::string t = minus ? "-" : "";
    t.append(text + i, ints);
    if (dec) t.append(1, '.').append(text + point + 1, fraction).append(dec - fraction, '0');
    copy_bytes(out, t.data(), w);
    return true;
  }
  fill_bytes(out, ' ', w - m);
  char* p = out + (w - m);
  if (minus) *p++ = '-';
  copy_bytes(p, text + i, ints);
  p += ints;
  if (dec) {
    *p++ = '.';
    copy_bytes(p, text + point + 1, fraction);
    fill_bytes(p + fraction, '0', dec - fraction);
  }
  return true;
}

long load(const InDescription& d, const std::string& textname, const std::string& table) {
  ProgressBar bar = progress_bar(7, 6, "б/с+");
  // Opened while opsdbf.dbf is current: the empty bar is drawn from its
  // record count; the scale is set from the text below.
  Dbfuse("opsdbf.dbf", nullptr, nullptr, 0);
  SavedBlock under = progress(" Загрузка Dbf ", &bar.step, 7, 6, "б/с+");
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
  std::int64_t estimate = d.width > 0 ? size_of(in, textname) / d.width : 0;
  bar.step = estimate > 0 ? 60.0 / static_cast<double>(estimate) : 0;

  // A line is taken up to the described width and 31 characters more
  // (as many bytes as those may take in the text's character set); the
  // rest of a longer one is dropped.
  const std::size_t most = static_cast<std::size_t>(d.width) + 31;
  const std::size_t bytes = static_cast<std::size_t>(text_bytes(static_cast<long>(most)));
  std::vector<Cut> cuts = plan(d);
  const std::size_t reclen = static_cast<std::size_t>(Dbfreclen());
  long count = 0;
  std::size_t got;
  bool nul;
  while (const char* line = text_line(in, bytes, &got, &nul)) {
    long len = static_cast<long>(got);
    if (text_recode()) {
      line_in(&line, &len, most, got == bytes, count + 1, textname);
      nul = std::memchr(line, 0, static_cast<std::size_t>(len)) != nullptr;
    }
    char* rec = Dbfnewrec();  // made in place among the appends
    fill_bytes(rec, ' ', reclen);
    cut_line(cuts, line, static_cast<std::size_t>(len), nul, rec, count + 1, textname);
    Dbfappendrec(rec);
    progress_fill(&bar, ++count);
  }
  if (text_failed(in)) failed("Ошибка чтения файла ", textname, file_error());
  text_close(in);
  Dbf_close(nullptr);
  rename_over(building, table);
  file_delete("opsdbf.opf");
  progress_full(&bar);
  return count;
}
