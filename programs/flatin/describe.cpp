// opsdbf.dbf: the rows the user described, checked and turned into the new
// table's field-description string.
#include "common/fieldform.h"
#include "common/session.h"
#include "flatin/flatin.h"
#include "index/ntx.h"
#include "support/dstr.h"
#include "support/trimmed.h"
#include "table/dbf.h"

namespace {

constexpr long kMaxRecord = 65535;  // the header's record length is 16 bits
constexpr long kMaxNumeric = 255;

// The table is closed first because refuse does not return.
[[noreturn]] void bad_row(std::size_t row, const std::string& why) {
  Dbf_close(nullptr);
  refuse("строка " + std::to_string(row) + " описания: " + why);
}

}  // namespace

// Walks the rows once, keeping two sums: record, the bytes of a table record, and d->width, the
// columns of a text line. A filler adds to the width only, a "&NAME" field to the record only, and
// a plain field to both.
void read_description(InDescription* d) {
  Dbfuse("opsdbf.dbf", nullptr, nullptr, 0);
  long record = 1;  // the deletion flag
  std::vector<std::pair<std::string, std::size_t>> names;  // field names and their rows
  for (Ntxtop(); !Dbfeof(); Ntxskip(1)) {
    // Numbered from 1; this holds because every row that passes the checks is pushed at the end of
    // its turn.
    std::size_t row = d->rows.size() + 1;
    std::string name = trimmed(Getfld("Fname", 0));
    std::string len = trimmed(Getfld("Flen", 0));
    long width = row_int(len.c_str());
    InRow r{0, false};
    if (name.empty()) {
      if (width < 0) bad_row(row, "отрицательная ширина заполнителя");
      // An empty row would shift every later row onto the wrong field.
      if (width == 0) bad_row(row, "пустая строка (нет ни имени, ни ширины)");
      r.filler = width;
    } else {
      r.textless = name[0] == '&';
      if (r.textless) name.erase(0, 1);
      if (name.empty()) bad_row(row, "нет имени поля");
      // Commas and semicolons separate the parts of d->fields, so one inside a name would split it
      // wrongly.
      if (name.find_first_of(",; ") != std::string::npos)
        bad_row(row, "имя поля содержит \",\", \";\" или пробел");
      for (const auto& [other, at] : names)
        if (STRICMPB(other.c_str(), name.c_str()) == 0) {
          Dbf_close(nullptr);
          refuse("строки " + std::to_string(at) + " и " + std::to_string(row) + " описания: два поля с именем " + name);
        }
      names.emplace_back(name, row);
      const char* type = Getfld("Ftyp", 0);
      if (width < 1) bad_row(row, "ширина поля меньше 1");
      if (type[0] == 'N' && width > kMaxNumeric) bad_row(row, "ширина числового поля больше 255");
      const char* dec = Getfld("Fptr", 0);
      long decimals = row_int(dec);
      // The point takes one of the columns: width 4 allows up to 3 decimals, and 4 are refused.
      if (type[0] == 'N' && (decimals < 0 || (decimals > 0 && decimals >= width)))
        bad_row(row, "в числовом поле ширины " + std::to_string(width) + " не может быть " +
                         std::to_string(decimals) + " знаков после точки");
      // A wide C field is accepted and only noted here; the record limit below still bounds it.
      if (type[0] == 'C' && width > 255) d->wide.push_back(name);
      record += width;
      if (record > kMaxRecord) bad_row(row, "длина записи больше 65535");
      // A field PRICE of type N, length 8 with 2 decimals gives "PRICE,,N,8,2;"; a C field of 10
      // without decimals ends after its length, as in "NAME,,C,10;".
      d->fields += name + ",," + type + "," + len;
      if (!ISZERO(dec)) d->fields += "," + trimmed(dec);
      d->fields += ";";
    }
    // A filler row has textless false, so its columns count here.
    if (!r.textless) d->width += width;
    d->rows.push_back(r);
  }
  Dbf_close(nullptr);
  if (d->rows.empty()) refuse("описание opsdbf.dbf пусто: загружать нечего");
  // Reached when there are rows but each of them is a filler.
  if (names.empty()) refuse("в описании opsdbf.dbf нет ни одного поля: загружать нечего");
}
