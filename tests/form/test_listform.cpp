// The 18-line field-list form the programs run: typing, field and record
// moves, deleting, new records and the accept binding.
#include "formtest.h"
#include "screen/keyboard.h"

using namespace formtest;

namespace {

// Answers through io rather than the return value, which stays 0. The cases expect the form to end
// with 8 after this -8, or with 9 when a row had already been written.
std::int16_t accept(FormDef*, Marr, std::int16_t* io) {
  *io = -8;
  return 0;
}
// Handed over as a bare pointer without a count, so the entry with the empty name has to stay
// last.
const TrgEntry kFuncs[] = {{"accept", accept}, {"", nullptr}};

// One scenario: the table's records before, the keys typed, the form's result and the records left
// on disk. A record reads name|type|length|decimals, and an empty part is a blank field.
struct ListCase {
  const char* name;
  std::vector<std::string> before;
  const char* keys;
  int result;
  std::vector<std::string> after;
};

std::vector<std::string> numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; i++) v.push_back("F" + std::to_string(i) + "|C|" + std::to_string(i) + "|0");
  return v;
}

// Takes the vector by value, so the caller's list keeps its rows. The position counts from 1 and
// is not checked: it must lie between 1 and the size.
std::vector<std::string> with(std::vector<std::string> v, int at, const std::string& r) {
  v[std::size_t(at - 1)] = r;
  return v;
}

// Has to stand above both case tables, which copy it while the file's globals are initialised in
// order of definition.
const std::vector<std::string> two = {"A|C|5|0", "B|N|3|1"};

// Typed text overwrites in place: Z on F18 gives Z18. With 20 records, PGDOWN lands on record 18,
// the last row of the first block, while 19 DOWNs reach record 20.
const ListCase kCases[] = {
    {"EscWritesChangedRow", two, "\"XY\" ENTER ESC", 1, {"XY|C|5|0", "B|N|3|1"}},
    {"AcceptDoesNotWriteRowBeingEdited", two, "\"XY\" F10", 8, two},
    {"AcceptAfterMovingWritesRow", two, "\"XY\" DOWN F10", 9, {"XY|C|5|0", "B|N|3|1"}},
    {"EnterWrapsToFirstField", two, "ENTER ENTER ENTER ENTER \"Z\" ENTER ESC", 1, {"Z|C|5|", "B|N|3|1"}},
    {"TabWrapsToLastField", two, "TAB \"7\" ENTER ESC", 1, {"A|C|5|7", "B|N|3|1"}},
    {"UpWritesRowAndMoves", two, "DOWN \"Q\" ENTER UP ESC", 1, {"A|C|5|0", "Q|N|3|1"}},
    {"EscUnchangedReturnsZero", two, "DOWN UP ESC", 0, two},
    {"DeleteThenPack", two, "DOWN F9 ESC", 1, {"A|C|5|0"}},
    {"DeleteFirstOfTwo", two, "F9 \"W\" ENTER ESC", 1, {"W|N|3|1"}},
    {"DeleteOnlyRowOpensNewRecord", {"A|C|5|0"}, "F9 \"K\" ENTER \"C\" ENTER \"1\" ENTER ESC", 1, {"K|C|1|"}},
    {"NewRecordOnEmptyTable", {}, "\"NAME1\" ENTER \"C\" ENTER \"10\" ENTER ENTER ESC", 1, {"NAME1|C|10|"}},
    {"NewRecordMissingRequiredDropped", {}, "\"NAME1\" ENTER ESC", 0, {}},
    {"NewRecordUntouchedLeavesNothing", {}, "DOWN ESC", 0, {}},
    {"NewRecordUntouchedAccept", {}, "F10", 8, {}},
    {"DownAtEndStartsNewRows", {"A|C|5|0"},
     "DOWN \"B\" ENTER \"N\" ENTER \"3\" ENTER DOWN \"C\" ENTER \"C\" ENTER \"4\" ENTER ESC", 1,
     {"A|C|5|0", "B|N|3|", "C|C|4|"}},
    {"PgDnShowsNextBlock", numbered(20), "PGDOWN \"Z\" ENTER ESC", 1, with(numbered(20), 18, "Z18|C|18|0")},
    {"PgUpBack", numbered(20), "PGDOWN PGUP \"Z\" ENTER ESC", 1, with(numbered(20), 1, "Z1|C|1|0")},
    {"PgUpAtTopStays", numbered(3), "PGUP \"Z\" ENTER ESC", 1, with(numbered(3), 1, "Z1|C|1|0")},
    {"DownScrollsPastBlock", numbered(20),
     "DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN \"Z\" ENTER ESC",
     1, with(numbered(20), 20, "Z20|C|20|0")},
    {"DownThenUpAcrossScroll", numbered(20),
     "DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN UP \"Z\" ENTER ESC",
     1, with(numbered(20), 19, "Z19|C|19|0")},
    {"RequiredZeroCountsAsEmpty", two, "ENTER \"0\" ENTER DOWN \"X\" ENTER ESC", 1, {"A|X|5|0", "B|N|3|1"}},
    {"RequiredEmptyKeepsUserOnRow", two, "ENTER \" \" ENTER DOWN \"N\" ENTER DOWN ESC", 1, {"A|N|5|0", "B|N|3|1"}},
};

// GoogleTest finds this by argument type and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Runs a case on the field-list table with the form and functions given.
void run_case(const ListCase& c, const std::string& form, const TrgEntry* funcs) {
  make_table("flatout", kListTable, c.before);
  make_form("flatout", form);
  Progfuncs = funcs;
  Outcome r = run_form("B:flatout;NK;NOF9;", c.keys);
  // Leaves run_case at once, so the result and the records are compared only for a form that
  // really ended.
  ASSERT_TRUE(r.ended) << "the keys ran out\n" << r.dump();
  EXPECT_EQ(r.result, c.result);
  EXPECT_EQ(records("flatout.dbf"), c.after);
}

struct ListForm : FormTest, testing::WithParamInterface<ListCase> {};

TEST_P(ListForm, Run) { run_case(GetParam(), kListForm, kFuncs); }

INSTANTIATE_TEST_SUITE_P(Cases, ListForm, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// Trigger functions of the shape the programs give the field-list form.
std::int16_t ktyp(FormDef* f, Marr, std::int16_t* io) {
  int i = Formfield(f, "FTYP");
  char* v = f->values[i];
  // Up and Down switch the type here, so the key is cleared once used. In UpTogglesType the C of
  // row A becomes N and the cursor stays on that row.
  if (keyis("MD") || keyis("MU")) {
    v[0] = v[0] == 'N' ? 'C' : 'N';
    scr.lastkey = 0;
  }
  // Compares the first byte only. The Cyrillic С in CyrillicTypeRefused looks like the Latin
  // letter but has another code, so it is refused and the Latin C typed next replaces it.
  if (v[0] != 'N' && v[0] != 'C') {
    statmsg("Тип поля должен быть N или C (латынь) !", 0, "Б/Ч+", 0, 0);
    *io = -1;
  }
  return 0;
}
std::int16_t wtyp(FormDef* f, Marr, std::int16_t*) {
  int i = Formfield(f, "FTYP");
  // Fills in a default only for a new record whose type is still blank; types already stored are
  // left alone.
  if (fs.mode == FM_NEW && ISZERO(f->values[i])) f->values[i][0] = 'N';
  return 0;
}
std::int16_t dokey(FormDef*, Marr, std::int16_t* io) {
  *io = -8;
  return 0;
}
// Inserts at the current record, so the row being edited moves down. ChangedRowFollowsInsertedRows
// checks that its pending Q is then written to record 4, not to its old place 2.
std::int16_t insrec(FormDef*, Marr, std::int16_t*) {
  Dbfblank();
  Putfld("FTYP", 0, "C");
  Dbfinsert(Dbfrecno());
  return 0;
}
const TrgEntry kProgram[] = {{"ktyp", ktyp}, {"wtyp", wtyp}, {"dokey", dokey}, {"insrec", insrec}, {"", nullptr}};

// The lists go by field position: the leading comma skips the first field, which ties ktyp and
// wtyp to the second, FTYP. The names must match those in kProgram.
const std::string kProgramForm = std::string(kListForm) + "\nFO:,ktyp" SEP ",,,\nFF:,wtyp" SEP ",,,\nBKR:F10:dokey;F4:insrec;";

// InsertKeyAddsRowsAbove expects 0 although records were added: rows put in by the trigger do not
// count as a change made in the form.
const ListCase kProgramCases[] = {
    {"UpTogglesType", two, "ENTER UP ENTER DOWN F10", 9, {"A|N|5|0", "B|N|3|1"}},
    {"DownTogglesTypeBack", two, "DOWN ENTER DOWN ENTER DOWN F10", 9, {"A|C|5|0", "B|C|3|1"}},
    {"NewRowTypeStartsAsN", {}, "\"NAME1\" ENTER ENTER \"5\" ENTER ENTER ESC", 1, {"NAME1|N|5|"}},
    {"CyrillicTypeRefused", two, "DOWN ENTER \"С\" ENTER \"C\" ENTER ESC", 1, {"A|C|5|0", "B|C|3|1"}},
    {"InsertKeyAddsRowsAbove", two, "DOWN F4 ESC", 0, {"A|C|5|0", "|C||", "|||", "B|N|3|1"}},
    {"InsertKeyOnEmptyTableAppends", {}, "F4 ESC", 0, {"|C||"}},
    {"ChangedRowFollowsInsertedRows", two, "DOWN \"Q\" F4 ESC", 1, {"A|C|5|0", "|C||", "|||", "Q|N|3|1"}},
};

struct ProgramForm : FormTest, testing::WithParamInterface<ListCase> {};

TEST_P(ProgramForm, Run) { run_case(GetParam(), kProgramForm, kProgram); }

INSTANTIATE_TEST_SUITE_P(Cases, ProgramForm, testing::ValuesIn(kProgramCases),
                         [](const testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

}  // namespace
