#pragma once
// The reference table of the list tests and the list demo: record i (from
// 1) has CODE "0001".., NAME a surname and the number, QTY i * 7 (right-
// aligned). Every tenth name is upper case; no name begins with Щ.
#include <cstdio>
#include <string>
#include <vector>

#include "table/dbf.h"

namespace reftable {

inline const char* const kSurnames[10] = {"Абрамов", "Борисов", "Волков", "Гусев",  "Дронов",
                                          "Егоров",  "Жуков",   "Зуев",   "Иванов", "ИВАНЕНКО"};
inline const char kDesc[] = "CODE,Код,C,4;NAME,Название,C,20;QTY,Количество,N,5";

inline std::string code_of(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d", i);
  return b;
}
inline std::string name_of(int i) {
  char b[16];
  std::snprintf(b, sizeof b, " %03d", i);
  return kSurnames[(i - 1) % 10] + std::string(b);
}

inline std::vector<std::vector<std::string>> records(int n) {
  std::vector<std::vector<std::string>> recs;
  for (int i = 1; i <= n; i++) {
    std::string qty = std::to_string(i * 7);
    recs.push_back({code_of(i), name_of(i), std::string(5 - qty.size(), ' ') + qty});
  }
  return recs;
}

// Creates a table and appends the records through the engine; false when
// it cannot be created.
inline bool make(const char* name, const char* desc, const std::vector<std::vector<std::string>>& recs) {
  if (Dbf_creat(name, desc) != 0) return false;
  Dbfuse(name, nullptr, nullptr, 0);
  for (auto& r : recs) {
    Dbfblank();
    for (std::size_t i = 0; i < r.size(); i++) Putfld("", int(i) + 1, r[i].c_str());
    Dbfappend();
  }
  Dbf_close(nullptr);
  return true;
}

}  // namespace reftable
