// flatout.dbf: made from the source table's fields once, then kept.
#include <cstring>

#include "common/fieldform.h"
#include "common/names.h"
#include "common/session.h"
#include "flatout/flatout.h"
#include "index/ntx.h"
#include "support/dstr.h"
#include "table/dbf.h"

namespace {

const char kDescription[] = "flatout.dbf";

std::string trimmed(const char* s) {
  std::string t = s ? s : "";
  std::size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
}

// Counts the source fields and gives the name of field n (1-based).
struct SourceFields {
  DbStruct* s = nullptr;
  explicit SourceFields(const std::string& table) {
    Dbfuse_readonly(table.c_str(), nullptr, nullptr, 1);
    Dbstruct(&s);
    Dbf_close(nullptr);
  }
  ~SourceFields() { Dbstruct_free(&s); }
  int count() const { return M_ALEN(s->names); }
};

}  // namespace

void make_description(const std::string& table) {
  SourceFields src(table);  // read first: a table that cannot be read leaves no description
  // Filled under a name of its own: the list appears whole or not at all.
  std::string temp = new_table(kDescription, "FNAME,,C,10;FTYP,,C,1;FLEN,,N,5;FPTR,,N,3;");
  Dbfuse(temp.c_str(), nullptr, nullptr, 0);
  for (int i = 1; i <= src.count(); i++) {
    Dbfblank();
    Putfld("Fname", 0, src.s->names[i]);
    Putfld("Ftyp", 0, src.s->types[i]);
    Putfld("Flen", 0, src.s->lengths[i]);
    Putfld("Fptr", 0, src.s->decimals[i]);
    Dbfappend();
  }
  Dbf_close(nullptr);
  rename_new(temp, kDescription);
}

std::vector<OutRow> read_description() {
  std::vector<OutRow> rows;
  Dbfuse(kDescription, nullptr, nullptr, 0);
  for (Ntxtop(); !Dbfeof(); Ntxskip(1)) {
    OutRow r;
    r.name = trimmed(Getfld("Fname", 0));
    r.omitted = !r.name.empty() && r.name[0] == '&';
    r.filler = r.name.empty() ? row_int(Getfld("Flen", 0)) : 0;
    rows.push_back(r);
  }
  Dbf_close(nullptr);
  return rows;
}

std::string description_mismatch(const std::vector<OutRow>& rows, const std::string& table) {
  SourceFields src(table);
  int field = 0;
  for (const OutRow& r : rows) {
    if (r.filler) continue;
    field++;
    if (r.omitted || r.name.empty()) continue;
    if (field > src.count() || STRICMPB(r.name.c_str(), src.s->names[field]) != 0)
      return "Описание flatout.dbf - не от этой таблицы; удалите его, чтобы начать заново";
  }
  return {};
}

std::string description_fault(const std::vector<OutRow>& rows, int nfields) {
  int fields = 0;
  for (std::size_t i = 0; i < rows.size(); i++) {
    if (rows[i].filler < 0)
      return "строка " + std::to_string(i + 1) + " описания: отрицательная ширина заполнителя";
    if (rows[i].filler == 0) fields++;
  }
  if (fields > nfields)
    return "в описании " + std::to_string(fields) + " полей, а в таблице " + std::to_string(nfields);
  return {};
}
