// An index file as it comes, beside a sound table: opened, walked both
// ways, searched; a record rewritten, one deleted and one appended
// through it. Keys of NOTE+NAME leave four to a page, so that trees of
// three levels and more stay small files.
#include <cstring>
#include <string>

#include "fuzz.h"
#include "index/ntx.h"
#include "table/dbf.h"

void fuzz_one(const unsigned char* data, std::size_t size) {
  fuzz::write_table("t.dbf", 40, 150);
  fuzz::write_file("t.ntx", data, size);
  // The expression the file names, when it is one of those the seeds
  // were built on; any other would only have the file rebuilt.
  static const char* const exprs[] = {"NAME", "NAME+CITY", "SUMMA", "@3CITY+DAT", "DAT+SUMMA",
                                      "NOTE+NAME"};
  std::string named = size > 22 ? fuzz::text(data + 22, size - 22) : "";
  const char* expr = exprs[0];
  for (const char* e : exprs)
    if (named == e) expr = e;
  const long limit = 100000;

  Ntxprogress = 0;
  Dbfuse("t", nullptr, nullptr, 0);
  Ntxuse("t", expr);
  fuzz::walk_forward(limit);
  fuzz::walk_back(limit);
  static const char* const keys[] = {"Иванов", "Я", "", "ivanov    Tver", "0001", "~~~~"};
  for (const char* k : keys) {
    Ntxfind(k, 1);
    if (!Dbfeof()) Ntxskip(+1);
    Ntxfind(k, 0);
  }
  // A record rewritten with a new key, one marked deleted.
  Dbfgoto(7);
  Putfld("NAME", 0, "Яшин");
  Dbfwrite();
  Dbfgoto(12);
  Dbfdel();
  Dbfblank();
  Putfld("NAME", 0, "Бобров");
  Putfld("CITY", 0, "Тула");
  Putfld("SUMMA", 0, "5.5");
  Dbfappend();
  fuzz::walk_forward(limit);
  Dbf_close(nullptr);
}
