// flatout.dbf: made from the source table's fields once, then kept.
#include <cstring>

#include "common/fieldform.h"
#include "common/names.h"
#include "common/session.h"
#include "flatout/flatout.h"
#include "index/ntx.h"
#include "support/dstr.h"
#include "support/trimmed.h"
#include "table/dbf.h"

namespace {

const char kDescription[] = "flatout.dbf";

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
    if (r.omitted) r.name.erase(0, 1);
    r.filler = r.name.empty() && !r.omitted ? row_int(Getfld("Flen", 0)) : 0;
    rows.push_back(r);
  }
  Dbf_close(nullptr);
  return rows;
}

namespace {

// The source field (from 1) a row names, 0 when the table has none of
// that name or the row names none.
int named_field(const OutRow& r, const SourceFields& src) {
  if (r.name.empty()) return 0;
  for (int f = 1; f <= src.count(); f++)
    if (STRICMPB(r.name.c_str(), src.s->names[f]) == 0) return f;
  return 0;
}

// True when every data and omitted row names a field of the table: then
// the list is the table's own, and each row takes its field by name.
bool names_own_fields(const std::vector<OutRow>& rows, const SourceFields& src) {
  for (const OutRow& r : rows)
    if (!r.filler && named_field(r, src) == 0) return false;
  return true;
}

}  // namespace

std::string description_mismatch(const std::vector<OutRow>& rows, const std::string& table) {
  SourceFields src(table);
  for (const OutRow& r : rows)
    if (!r.filler && !r.name.empty() && named_field(r, src) == 0)
      return "Описание flatout.dbf - не от этой таблицы; удалите его, чтобы начать заново";
  return {};
}

std::string take_fields(std::vector<OutRow>* rows, const std::string& table) {
  for (std::size_t i = 0; i < rows->size(); i++)
    if ((*rows)[i].filler < 0)
      return "строка " + std::to_string(i + 1) + " описания: отрицательная ширина заполнителя; исправьте её в форме";
  SourceFields src(table);
  if (names_own_fields(*rows, src)) {
    for (OutRow& r : *rows)
      if (!r.filler) r.field = named_field(r, src);
    return {};
  }
  int field = 0;
  for (OutRow& r : *rows)
    if (!r.filler) r.field = ++field;
  if (field > src.count())
    return "в описании " + std::to_string(field) + " полей, а в таблице " + std::to_string(src.count()) +
           ". Удалите flatout.dbf, чтобы начать с полей самой таблицы";
  return {};
}
