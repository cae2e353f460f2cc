/*
 * Turns a list of fields into the parallel arrays of a form. The arrays count from 1 and the list
 * from 0, so form field k is fields[k - 1]. Values start as blanks of the field's length.
 */
#pragma once
// A form made by hand for the reference-book functions: the members of a
// FormDef they read, from a list of fields.
#include <string>
#include <vector>

#include "form/form.h"
#include "support/arrays.h"
#include "support/dstr.h"

namespace cardform {

struct Field {
  const char* name;
  int length, width, row, last, col;
  bool shown;
};

struct Card {
  FormDef f{};
  std::vector<Field> fields;
  // The leading zero fills slot 0: a shown field followed by a hidden one gives bytes 0, 1, 0.
  std::string shown = std::string(1, '\0');
  explicit Card(std::vector<Field> list) : fields(std::move(list)) {
    for (const Field& s : fields) {
      M_AADD(&f.names, s.name);
      M_AADD(&f.values, std::string(std::size_t(s.length), ' ').c_str());
      I_AADD(&f.lengths, s.length);
      I_AADD(&f.widths, s.width);
      I_AADD(&f.rows, s.row);
      I_AADD(&f.last_rows, s.last);
      I_AADD(&f.columns, s.col);
      shown += s.shown ? '\1' : '\0';
    }
    // Set after the loop, since appending can move the string's buffer.
    f.shown = {shown.data(), int(shown.size())};
  }
  ~Card() {
    M_AFREEV(&f.names, &f.values, nullptr);
    I_AFREE(&f.lengths);
    I_AFREE(&f.widths);
    I_AFREE(&f.rows);
    I_AFREE(&f.last_rows);
    I_AFREE(&f.columns);
  }
  // A copy would free the same arrays twice.
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;
  void set(int k, const char* v) {
    STRCPY(&f.values[k], v);
    PADR(&f.values[k], fields[std::size_t(k - 1)].length, ' ');
  }
  std::string get(int k) const { return f.values[k]; }
};

}  // namespace cardform
