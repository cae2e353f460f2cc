// A generic form over a customer table: each mode of the driver and its
// keys, the write and escape questions, the options of the form string,
// field flags, hooks, refusing triggers and a nested form.
#include "form/formint.h"
#include <filesystem>

#include "formtest.h"
#include "support/dates.h"
#include "support/edition.h"

using namespace formtest;

namespace {

// A block of three lines, the fields side by side.
const std::string kCust3 =
    "FN:CODE,NAME,CITY,SUMMA,BORN\n"
    "FT:C,C,C,N,G\n"
    "FL:4,12,10,8,10\n"
    "FD:4,12,10,8,10\n"
    "FP:0,0,0,2,0\n"
    "FS:3,3,3,3,3\n"
    "FC:0,5,18,29,38\n"
    "F0:001000\n"
    "BMB;3;1;\n";

// isnull is followed by two jumps: a filled CODE takes =A and goes to NAME, an empty one takes =B
// and goes to CITY. Both jumps after gofld NAME lead to E, which keeps that path from running into
// the step at B.
const char* kJumps = "BRR:isnull CODE" SEP "=A" SEP "=B" SEP "@A:gofld NAME" SEP "=E" SEP "=E" SEP "@B:gofld CITY" SEP
                     "@E:isnull";

// The customer form with one more line. A later line replaces an earlier one with the same key, so
// this can override a setting of kCustForm as well as add one.
std::string alt(const char* line) { return kCustForm + line + "\n"; }
// The standard rows with row number at, counted from 1, replaced as a whole; r holds all the
// fields joined by bars.
std::vector<std::string> changed(int at, const std::string& r) {
  std::vector<std::string> v = kCust;
  v[std::size_t(at - 1)] = r;
  return v;
}
// The standard rows with one more at the end, where a new record is appended.
std::vector<std::string> plus(const std::string& r) {
  std::vector<std::string> v = kCust;
  v.push_back(r);
  return v;
}

// Test functions for the scripts.
int refuse_hook = 0;
// One function serves preins, predel and prefrm. Its answer goes out through io, and the return
// value stays 0: with refuse_hook at 1 the write, the delete or the whole form is refused, with 0
// it goes ahead.
std::int16_t hook(FormDef*, Marr, std::int16_t* io) {
  *io = std::int16_t(refuse_hook);
  return 0;
}
// A leave trigger: a code beginning with 9 is refused.
std::int16_t nine(FormDef* f, Marr, std::int16_t* io) {
  // fs.curfield is the field being left, and its buffer already holds the typed text. The answer
  // -1 keeps the user on the field: in LeaveTriggerRefuses a typed 9 is held there until 1
  // replaces it, which gives 1001.
  if (f->values[fs.curfield][0] == '9') *io = -1;
  return 0;
}
// A binding that runs a form of its own over another table.
std::int16_t nested(FormDef*, Marr, std::int16_t* io) {
  // Its message row and help colours differ from the outer form's, so settings that are not put
  // back afterwards show up in the tests.
  Formrun("B:other;NK;NSS:10;HC:Ж/Ч,Г/Ч", nullptr);
  *io = 0;
  return 0;
}
// As an enter trigger the answer 1 passes the field over. With it on all five fields the form has
// nowhere to stop and waits for a key.
std::int16_t skip(FormDef*, Marr, std::int16_t* io) {
  *io = 1;
  return 0;
}
// The same answer 1 from a key binding means something else: the changed line is settled and the
// block shown anew, as BlockBindingSettlesChangedLine expects.
std::int16_t refresh(FormDef*, Marr, std::int16_t* io) {
  *io = 1;
  return 0;
}
// A negative answer from a key binding ends the form, and -5 comes out of Formrun as 5.
std::int16_t leave5(FormDef*, Marr, std::int16_t* io) {
  *io = -5;
  return 0;
}
// The functions that scripts may call by name; the entry with an empty name and a null function
// ends the list.
const TrgEntry kFuncs[] = {{"nine", nine},   {"nested", nested}, {"skip", skip},
                           {"refresh", refresh}, {"leave5", leave5}, {"", nullptr}};

// rpath.dbf with the given directories (a null leaves the field out).
void rpath(const char* root, const char* form, const char* base, const char* sprav) {
  std::string desc;
  std::string rec;
  // A null leaves the field out, while an empty string makes a field with an empty value. For
  // example rpath("r", nullptr, "base.d", nullptr) gives the fields ROOT and BASE and the record
  // r|base.d.
  for (auto [name, v] : {std::pair{"ROOT", root}, {"FORM", form}, {"BASE", base}, {"SPRAV", sprav}}) {
    if (!v) continue;
    // desc must be tested before it grows. It is desc and not rec that tells the first field,
    // since an empty ROOT leaves rec empty and the bar is still needed.
    rec += (desc.empty() ? "" : "|") + std::string(v);
    desc += std::string(name) + ",,C,20;";
  }
  make_table("rpath", desc.c_str(), {rec});
}
// Deletes records by number before the form opens the table. The numbers do not shift during the
// loop, so {1, 2, 3} hits all three rows; the table is closed again so that the form can open it
// itself.
void del(std::initializer_list<int> records) {
  Dbfuse("cust", nullptr, nullptr, 0);
  for (int n : records) Dbfgoto(n), Dbfdel();
  Dbf_close("cust");
}
// Moves the table into dir. The copy in the working directory is removed so that a run which
// ignores the directory settings finds no table there and cannot pass by accident.
void cust_in(const char* dir) {
  std::filesystem::create_directory(dir);
  make_table(std::string(dir) + "/cust", kCustTable, kCust);
  std::filesystem::remove("cust.dbf");
}
// Each list offers hook under just the names its cases need, so a refusal can be traced to that
// one call; kHooks offers all three for the form that is refused before any key is read.
const TrgEntry kPreins[] = {{"preins", hook}, {"", nullptr}};
const TrgEntry kPredel[] = {{"predel", hook}, {"", nullptr}};
const TrgEntry kHooks[] = {{"preins", hook}, {"predel", hook}, {"prefrm", hook}, {"", nullptr}};

// One run of the form and its outcome. The table is filled with before, keys are typed into the
// form opened with formstring, then the return value and the rows of file are compared. Members
// from form on have defaults, so a case lists values only up to the last one it changes.
struct ModeCase {
  const char* name;
  const char* formstring;
  // Quoted parts are typed as text, the other words are names of keys.
  std::string keys;
  int result;
  // The rows expected afterwards, with their fields joined by bars. Deleted records are not among
  // them, even when NPACK leaves the table unpacked.
  std::vector<std::string> after;
  std::string form = kCustForm;
  std::vector<std::string> before = kCust;
  const TrgEntry* funcs = kFuncs;
  // Copied into refuse_hook before the run, so it matters only to cases whose funcs name hook.
  int hookvalue = 0;
  std::function<void()> setup = nullptr;  // files beside the table and the form
  const char* file = "cust.dbf";          // the table checked afterwards
  // Left empty it means that both editions leave the same rows, so it cannot express that flatin
  // leaves none.
  std::vector<std::string> after_flatin = {};  // when the editions differ
  int result_flatin = -99;                     // -99: as in flatout
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// Twelve presses, one for each position of NAME, which empties the field. The blank at the end
// lets the next key be joined on.
const std::string k12del = "DELETE DELETE DELETE DELETE DELETE DELETE DELETE DELETE DELETE DELETE DELETE DELETE ";

// WriteQuestionYes shows the pattern: ENTER goes from CODE to NAME, X overtypes the first letter
// so that Ivanov becomes Xvanov, PGDOWN raises the question, ENTER takes the first answer, and ESC
// leaves with 1 because a record was written. In WriteQuestionNo RIGHT moves to the second answer,
// and the run returns 0.
const ModeCase kCases[] = {
    // The write question and its three answers.
    {"WriteQuestionYes", "B:cust", "ENTER \"X\" PGDOWN ENTER ESC", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    {"WriteQuestionNo", "B:cust", "ENTER \"X\" PGDOWN RIGHT ENTER ESC", 0, kCust},
    {"WriteQuestionEscStaysWithChanges", "B:cust", "ENTER \"X\" PGDOWN ESC F2 ESC", 1,
     changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    {"WriteKeyWritesAndStays", "B:cust", "ENTER \"X\" F2 PGDOWN ESC", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    {"EscLeavesWithoutAsking", "B:cust", "ENTER \"X\" ENTER ESC", 0, kCust},
    {"NoWriteQuestionWritesOnEsc", "B:cust;NK", "ENTER \"X\" ENTER ESC", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    // The escape question.
    {"KescAsksOnEsc", "B:cust;KESC", "ENTER \"X\" ENTER ESC ENTER", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    {"EscQuestionContinue", "B:cust;KESC", ("ENTER " + k12del + "ENTER ESC ENTER ENTER \"Q\" ENTER ESC ENTER"), 1,
     changed(1, "0001|Q|Moscow|100.50|19900315")},
    {"EscQuestionLeave", "B:cust;KESC", ("ENTER " + k12del + "ENTER ESC ENTER RIGHT ENTER"), 0, kCust},
    {"RequiredDropsOnEscWithoutKesc", "B:cust;NK", ("ENTER " + k12del + "ENTER ESC"), 0, kCust},
    {"RequiredKeepsUserOnMove", "B:cust;NK", ("ENTER " + k12del + "ENTER PGDOWN \"Q\" ENTER ESC"), 1,
     changed(1, "0001|Q|Moscow|100.50|19900315")},
    // Records.
    {"SingleLineDownMovesFields", "B:cust", "DOWN \"X\" F2 ESC", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    {"NudDownMovesRecords", "B:cust;NUD", "DOWN ENTER \"X\" F2 ESC", 1, changed(2, "0002|Xetrov|Kiev|20.00|19851201")},
    {"PgUpAtFirstStays", "B:cust", "PGUP ENTER \"X\" F2 ESC", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    {"LastRecordKey", "B:cust", "CTRL+PGDOWN ENTER \"X\" F2 CTRL+PGUP ENTER \"Y\" F2 ESC", 1,
     {"0001|Ivanov|Yoscow|100.50|19900315", "0002|Petrov|Kiev|20.00|19851201", "0003|Xidorov|Moscow|7.25|20010101"}},
    {"NcudIgnoresLastRecordKey", "B:cust;NCUD", "CTRL+PGDOWN ENTER \"X\" F2 ESC", 1,
     changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    {"NnewStaysOnLast", "B:cust;NNEW", "PGDOWN PGDOWN PGDOWN ENTER \"X\" F2 ESC", 1,
     changed(3, "0003|Xidorov|Moscow|7.25|20010101")},
    {"PastLastStartsNewRecord", "B:cust", "PGDOWN PGDOWN PGDOWN \"0009\" ENTER \"Nine\" F2 ESC", 1,
     plus("0009|Nine|||")},
    {"NewRecordKey", "B:cust", "F6 \"0004\" ENTER \"New\" F2 ESC", 1, plus("0004|New|||")},
    {"NewRecordTwoWrites", "B:cust", "F6 \"0004\" ENTER \"A\" F2 \"0005\" ENTER \"B\" F2 ESC", 1,
     {kCust[0], kCust[1], kCust[2], "0004|A|||", "0005|B|||"}},
    {"NewRecordRequired", "B:cust", "F6 \"0004\" F2 \"N\" F2 ESC", 1, plus("0004|N|||")},
    {"NewRecordBackToView", "B:cust", "F6 F6 ENTER \"X\" F2 ESC", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    {"NewStartsInNewRecord", "B:cust;NEW", "\"0004\" ENTER \"New\" F2 ESC", 1, plus("0004|New|||")},
    {"NewRecordDateAndNumber", "B:cust", "F6 \"0004\" ENTER \"D\" ENTER ENTER \"12.5\" ENTER \"1/2/2003\" F2 ESC", 1,
     plus("0004|D||12.50|20030201")},
    {"BadDateKeepsUserOnField", "B:cust", "TAB \"31/04/1999\" ENTER \"01/05/1999\" ENTER F2 ESC", 1,
     changed(1, "0001|Ivanov|Moscow|100.50|19990501")},
    // Deleting.
    {"DeleteQuestionNo", "B:cust", "F9 ENTER ESC", 0, kCust},
    {"DeleteQuestionYes", "B:cust", "F9 RIGHT ENTER ESC", 1, {kCust[1], kCust[2]}},
    {"DeleteWithoutQuestion", "B:cust;NOF9", "PGDOWN F9 ESC", 1, {kCust[0], kCust[2]}},
    {"DeleteNoPack", "B:cust;NOF9;NPACK", "PGDOWN F9 ESC", 0, {kCust[0], kCust[2]}},
    {"DeleteLastMovesBack", "B:cust;NOF9", "CTRL+PGDOWN F9 ENTER \"X\" F2 ESC", 1,
     {kCust[0], "0002|Xetrov|Kiev|20.00|19851201"}},
    // Query.
    {"QueryMatchesFirstRecordItself", "B:cust", "F8 ENTER ENTER \"Moscow\" F8 \"Z\" F2 ESC", 1,
     changed(1, "0001|Ivanov|Zoscow|100.50|19900315")},
    {"QueryNextMatch", "B:cust", "F8 ENTER ENTER \"Moscow\" F8 PGDOWN \"Z\" F2 ESC", 1,
     changed(3, "0003|Sidorov|Zoscow|7.25|20010101")},
    {"QueryIgnoresCase", "B:cust", "F8 ENTER ENTER \"KIEV\" F8 \"Z\" F2 ESC", 1,
     changed(2, "0002|Petrov|Ziev|20.00|19851201")},
    {"QueryNumberEquality", "B:cust", "F8 ENTER ENTER ENTER \"20\" F8 \"5\" F2 ESC", 1,
     changed(2, "0002|Petrov|Kiev|5.00|19851201")},
    {"QueryLeftWithNewRecordKey", "B:cust", "F8 ENTER ENTER \"Kiev\" F8 F6 TAB \"X\" F2 ESC", 1,
     changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    {"QueryDelete", "B:cust;NOF9", "F8 ENTER ENTER \"Kiev\" F8 F9 ESC", 1, {kCust[0], kCust[2]}},
    // Options.
    {"ZapTypesNothing", "B:cust;ZAP", "ENTER \"X\" F2 ENTER F9 ESC", 0, kCust},
    {"ZapEmptyTableEndsAfterKey", "B:cust;ZAP", "ENTER", 0, {}, kCustForm, {}},
    {"AcexWritesAndEnds", "B:cust;ACEX", "ENTER \"X\" F10", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    {"AcexMovesOnlyBeep", "B:cust;ACEX", "PGDOWN ENTER \"X\" F10", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    {"NfexWritesOnLastField", "B:cust;NFEX", "ENTER \"X\" ENTER ENTER ENTER ENTER", 1,
     changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    {"FormAndTableNamed", "B:cust.dbf;F:custview;NK", "ENTER \"X\" ENTER ESC", 1,
     changed(1, "0001|Xvanov|Moscow|100.50|19900315")},
    // Field flags.
    {"LockedOnlyInNewRecords", "B:cust", "\"9\" F2 F6 \"0004\" ENTER \"L\" F2 ESC", 1, plus("0004|L|||"),
     alt("FJ:010000")},
    {"CarriedFromCurrentRecord", "B:cust", "F6 \"0004\" ENTER \"New\" F2 ESC", 1, plus("0004|New|Moscow||"),
     alt("FK:000100")},
    {"NoEnterableFieldWaitsForKey", "B:cust;NK", "PGDOWN ESC", 0, kCust, alt("FE:000000")},
    {"NoWrapEndsLoopOnFirstField", "B:cust;NWR", "TAB \"X\" F2 ESC", 1, changed(1, "X001|Ivanov|Moscow|100.50|19900315")},
    {"WrapTabGoesToLastField", "B:cust", "TAB \"02/02/2002\" F2 ESC", 1, changed(1, "0001|Ivanov|Moscow|100.50|20020202")},
    {"NotEnterableSkipped", "B:cust", "\"X\" F2 ESC", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315"),
     alt("FE:001111")},
    {"FieldMissingFromTableIsFree", "B:cust;NK", "ENTER ENTER ENTER ENTER ENTER \"free\" ENTER \"X\" ENTER ESC", 1,
     changed(1, "X001|Ivanov|Moscow|100.50|19900315"),
     "FN:CODE,NAME,CITY,SUMMA,BORN,EXTRA\nFT:C,C,C,N,G,C\nFL:4,12,10,8,10,6\nFD:4,12,10,8,10,6\nFP:0,0,0,2,0,0\n"
     "FS:3,4,5,6,7,8\nFC:10,10,10,10,10,10\n"},
    {"FieldMissingFromTableIsFreeWithNbfld", "B:cust;NK;NBFLD", "ENTER ENTER ENTER ENTER ENTER \"free\" ENTER ESC", 1,
     kCust,
     "FN:CODE,NAME,CITY,SUMMA,BORN,EXTRA\nFT:C,C,C,N,G,C\nFL:4,12,10,8,10,6\nFD:4,12,10,8,10,6\nFP:0,0,0,2,0,0\n"
     "FS:3,4,5,6,7,8\nFC:10,10,10,10,10,10\n"},
    // Triggers and hooks.
    {"LeaveTriggerRefuses", "B:cust", "\"9\" ENTER \"1\" ENTER F2 ESC", 1, changed(1, "1001|Ivanov|Moscow|100.50|19900315"),
     alt("FO:nine")},
    {"PreinsRefusesWrite", "B:cust", "ENTER \"X\" F2 RIGHT ENTER ESC", 0, kCust, kCustForm, kCust, kPreins, 1},
    {"PreinsSilentWhenItAgrees", "B:cust", "ENTER \"X\" F2 ESC", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315"),
     kCustForm, kCust, kPreins, 0},
    {"PredelRefusesDelete", "B:cust;NOF9", "F9 ESC", 0, kCust, kCustForm, kCust, kPredel, 1},
    {"PrefrmRefusesForm", "B:cust", "", -1, kCust, kCustForm, kCust, kHooks, 1},
    {"NestedFormReturnsIntact", "B:cust", "ENTER \"X\" F3 \"q\" ENTER ESC ENTER \"Z\" F2 ESC", 1,
     changed(1, "0001|Xvanov|Zoscow|100.50|19900315"), alt("BKR:F3:nested")},
    {"StoringBuiltinMarksChanged", "B:cust;NK", "ENTER ESC", 1, changed(1, "0001|Ivanov|0001|100.50|19900315"),
     alt("FO:dubpole CODE CITY")},
    {"EveryFieldPassedOverWaitsForKey", "B:cust", "ESC", 0, kCust, alt("FF:skip,skip,skip,skip,skip")},
    {"NoEditEnds", "B:cust;NEDIT", "", 0, kCust},
    // flatout hands the form an Esc that the bindings see; flatin ends at once.
    {"NoEditVariant", "B:cust;NEDIT", "", 5, kCust, alt("BKR:ALL:leave5"), kCust, kFuncs, 0, nullptr, "cust.dbf", {}, 0},
    {"LockedInNewRecordsWithChww", "B:cust;CHWW", "F6 \"9\" ENTER \"L\" F2 ESC", 1, plus("9|L|||"), alt("FJ:010000"),
     kCust, kFuncs, 0, nullptr, "cust.dbf", plus("|L|||")},
    {"IndexKeyFromItsFile", "B:cust;I:custcity", "ENTER \"X\" F2 ESC", 1, changed(2, "0002|Xetrov|Kiev|20.00|19851201"),
     kCustForm, kCust, kFuncs, 0, [] {
       // Makes the index file with its key expression and closes it. The form string then names
       // the file without a key, so the order by city must come from the file itself: Kiev sorts
       // first, and the edit lands on record 2.
       Dbfuse("cust", "custcity", "CITY", 0);
       Dbf_close("cust");
     }},
    {"IndexOrderSteps", "B:cust;I:custcity;VI:CITY", "PGDOWN PGDOWN ENTER \"X\" F2 ESC", 1,
     changed(3, "0003|Xidorov|Moscow|7.25|20010101"), kCustForm},
    {"FilterFromFormString", "B:cust;SF:CITY=Moscow", "PGDOWN ENTER \"X\" F2 ESC", 1,
     changed(3, "0003|Xidorov|Moscow|7.25|20010101")},
    {"StartRecord", "B:cust;FZ:2", "ENTER \"X\" F2 ESC", 1, changed(2, "0002|Xetrov|Kiev|20.00|19851201")},
    {"StartField", "B:cust;NP:3", "\"X\" F2 ESC", 1, changed(1, "0001|Ivanov|Xoscow|100.50|19900315")},
    {"FirstRecordDeletedStartsOnSecond", "B:cust", "ENTER \"X\" F2 ESC", 1,
     {"0002|Xetrov|Kiev|20.00|19851201", kCust[2]}, kCustForm, kCust, kFuncs, 0, [] { del({1}); }},
    {"AllDeletedStartsNewRecord", "B:cust", "\"0009\" ENTER \"N\" F2 ESC", 1, {"0009|N|||"}, kCustForm, kCust, kFuncs, 0,
     [] { del({1, 2, 3}); }},
    {"BaseDirectory", "B:cust;NK", "ENTER \"X\" ENTER ESC", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315"),
     kCustForm, kCust, kFuncs, 0, [] { cust_in("base.d"), rpath("r", "", "base.d", nullptr); }, "base.d/cust.dbf"},
    {"FormDirectory", "B:cust;NK", "ENTER \"X\" ENTER ESC", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315"),
     "FN:X", kCust, kFuncs, 0, [] {
       // The form in the working directory is just FN:X, with no field of the table, so the
       // expected change to NAME shows that the description in forms.d was the one loaded.
       std::filesystem::create_directory("forms.d");
       testutil::spit("forms.d/cust.opf", kCustForm);
       // The empty BASE leaves the table in the working directory; only the form is looked for
       // elsewhere.
       rpath("", "forms.d", "", nullptr);
     }},
    {"DirectoryTableWithoutFormField", "B:cust;NK", "ENTER \"X\" ENTER ESC", 1,
     changed(1, "0001|Xvanov|Moscow|100.50|19900315"), kCustForm, kCust, kFuncs, 0,
     [] { cust_in("base.d"), rpath("r", nullptr, "base.d", nullptr); }, "base.d/cust.dbf"},
    {"ReferenceDirectory", "B:cust;NK;SPRAV", "ENTER \"X\" ENTER ESC", 1,
     changed(1, "0001|Xvanov|Moscow|100.50|19900315"), kCustForm, kCust, kFuncs, 0,
     [] { cust_in("sp.d"), rpath("", "", "base.d", "sp.d"); }, "sp.d/cust.dbf"},
    // A record trigger with labels and jumps: a record with a code starts
    // on its name, a new one on its city.
    {"RecordTriggerJumpsOnCode", "B:cust", "\"X\" F2 ESC", 1, changed(1, "0001|Xvanov|Moscow|100.50|19900315"),
     alt(kJumps)},
    {"RecordTriggerJumpsOnEmptyCode", "B:cust;NEW", "\"Riga\" TAB \"N\" F2 ESC", 1, plus("|N|Riga||"), alt(kJumps)},
    // Block of three lines.
    {"BlockWriteOnThirdLine", "B:cust", "DOWN DOWN ENTER \"X\" F2 ESC", 1, changed(3, "0003|Xidorov|Moscow|7.25|20010101"),
     kCust3},
    {"BlockBindingSettlesChangedLine", "B:cust;NK", "DOWN ENTER \"X\" F3 ESC", 1,
     changed(2, "0002|Xetrov|Kiev|20.00|19851201"), kCust3 + "BKR:F3:refresh\n"},
    {"BlockDownPastLastOpensNewLine", "B:cust;NK", "DOWN DOWN DOWN \"0004\" ENTER \"New\" ENTER ESC", 1, plus("0004|New|||"),
     kCust3},
    {"BlockInsertBeforeCurrent", "B:cust;NK", "DOWN F4 \"0009\" ENTER \"Ins\" F2 ESC", 1,
     {kCust[0], "0009|Ins|||", kCust[1], kCust[2]}, kCust3},
    {"BlockInsertSettlesChangedLine", "B:cust;NK", "DOWN ENTER \"X\" F4 ESC", 1,
     {kCust[0], "||||", "0002|Xetrov|Kiev|20.00|19851201", kCust[2]}, kCust3},
    {"BlockRepaintSettlesChangedLine", "B:cust", "DOWN ENTER \"X\" SHIFT+F9 ENTER ESC", 1,
     changed(2, "0002|Xetrov|Kiev|20.00|19851201"), kCust3},
    {"BlockRepaintDropKeepsRecord", "B:cust", "DOWN ENTER \"X\" SHIFT+F9 RIGHT ENTER DOWN ENTER \"Y\" F2 ESC", 1,
     changed(3, "0003|Sidorov|Yoscow|7.25|20010101"), kCust3},
    {"BlockDeleteMiddle", "B:cust;NOF9", "DOWN F9 ENTER \"X\" F2 ESC", 1,
     {kCust[0], "0003|Xidorov|Moscow|7.25|20010101"}, kCust3},
    {"BlockNewRecordKeyBelowLast", "B:cust", "F6 \"0004\" ENTER \"A\" DOWN ENTER \"0005\" ENTER \"B\" F2 ESC", 1,
     {kCust[0], kCust[1], kCust[2], "0004|A|||", "0005|B|||"}, kCust3},
};

struct Modes : FormTest, testing::WithParamInterface<ModeCase> {};

// Builds the files, sets the globals, types the keys in a run of the form and compares the
// outcome. Every case goes through the same steps, including files that only some cases use.
TEST_P(Modes, Run) {
  const ModeCase& c = GetParam();
  make_table("cust", kCustTable, c.before);
  // The setups open, delete from or move cust, so the table must exist before this call.
  if (c.setup) c.setup();
  make_table("other", "K,,C,3;", {"a", "b"});
  make_form("cust", c.form);
  // The same description under a second name, for the case that names its form with F:.
  make_form("custview", c.form);
  make_form("other", "FN:K\nFL:3\nFD:3");
  // Progfuncs and refuse_hook are globals, so they are set for every case and before the run
  // starts; otherwise a value from an earlier case could answer for this one.
  Progfuncs = c.funcs;
  refuse_hook = c.hookvalue;
  Outcome r = run_form(c.formstring, c.keys);
  // A form that still waits when the keys are used up has no return value, so the comparisons
  // below would mean nothing.
  ASSERT_TRUE(r.ended) << "the keys ran out\n" << r.dump();
  // flatin has its own result only where a case sets one; -99 keeps the common value.
  int result = edition() == Edition::flatin && c.result_flatin != -99 ? c.result_flatin : c.result;
  EXPECT_EQ(r.result, result) << r.dump();
  bool flatin = edition() == Edition::flatin && !c.after_flatin.empty();
  // The file is named by the case because some setups move the table into another directory.
  EXPECT_EQ(records(c.file), flatin ? c.after_flatin : c.after);
  // The inner form typed q over its first record a and wrote it on ESC, as NK asks no question.
  // This proves that the nested run did its own work besides leaving the outer form intact.
  if (std::string(c.name) == "NestedFormReturnsIntact") {
    std::vector<std::string> other = {"q", "b"};
    EXPECT_EQ(records("other.dbf"), other);
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, Modes, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A run leaves the settings of the lower layers as it found them, its
// own help colours included.
TEST_F(FormTest, RunRestoresLowerSettings) {
  make_table("other", "K,,C,3;", {"a"});
  make_form("other", "FN:K\nFL:3\nFD:3");
  Outcome r = run_child("\"q\" ENTER ESC", [] {
    // These values differ from what the form string below asks for, such as row 21 against NSS:10,
    // so a setting that is not restored cannot go unnoticed. They are set inside the child and do
    // not reach the other tests.
    statrow = 21;
    sethintcolors("Б/С,Ж/С");
    ed_showmode = 1, ed_more = 1, ed_arrowsleave = 0;
    Formmode = FM_VIEW;
    setcolor("Г/С");
    int got = Formrun("B:other;NK;NSS:10;HC:Ж/Ч,Г/Ч;NS0;NOCUR;LROUT;NEW", nullptr);
    // This must be compared in the child, where the settings live; setcolor with a null pointer is
    // used here to read the current colour.
    bool same = statrow == 21 && std::string(hintcolors) == "Б/С,Ж/С" && ed_showmode == 1 && ed_more == 1 &&
                ed_arrowsleave == 0 && Formmode == FM_VIEW && std::string(setcolor(nullptr)) == "Г/С";
    // A lost setting adds 100, so a result of 101 means the form ran well but did not restore
    // everything.
    return same ? got : 100 + got;
  });
  ASSERT_TRUE(r.ended) << r.dump();
  EXPECT_EQ(r.result, 1);
  std::vector<std::string> other = {"a", "q"};  // NEW: a new record
  EXPECT_EQ(records("other.dbf"), other);
}

// While a nested form runs, the status line is on its own row; the outer
// form's messages are back on the outer row afterwards.
TEST_F(FormTest, NestedFormMessagesOnItsRow) {
  make_table("cust", kCustTable, kCust);
  make_table("other", "K,,C,3;", {"a", "b"});
  make_form("cust", alt("BKR:F3:nested"));
  make_form("other", "FN:K\nFL:3\nFD:3");
  Progfuncs = kFuncs;
  // The keys end while the nested form is still open, so the captured screen is its own: the
  // message is on row 10, set by its NSS:10.
  Outcome inner = run_form("B:cust", "F3 PGUP PGUP");
  EXPECT_EQ(inner.row(10), "Это первая запись !!!") << inner.dump();
  // Here ESC closes the nested form first, so PGUP is answered by the outer form on the default
  // row 23, and row 10 must be blank again.
  Outcome outer = run_form("B:cust", "F3 ESC PGUP");
  EXPECT_EQ(outer.row(23), "Это первая запись !!!") << outer.dump();
  EXPECT_EQ(outer.row(10), "");
}

}  // namespace

namespace {

// A form handed in and out: NOREAD loads it only; a run hands its buffers
// back as they were at the end.
TEST_F(FormTest, HandInAndOut) {
  make_table("cust", kCustTable, kCust);
  make_form("cust", kCustForm);
  Outcome r = run_child("ENTER \"X\" F2 ESC", [] {
    FormDef* h = nullptr;
    // Loading alone must return 0 and hand out a form with all five fields; 100 marks a failure at
    // this step, 200 and up one after the run.
    if (Formrun("F:cust;NOREAD", &h) != 0 || !h || Formfields(h) != 5) return 100;
    // The same handle goes in and comes out, so the run uses the form loaded above.
    int got = Formrun("B:cust", &h);
    // The buffers hold screen values and not table values: NAME is padded to its 12 positions, and
    // the date stored as 19900315 reads 15/03/1990.
    bool back = h && std::string(h->values[2]) == "Xvanov      " && std::string(h->values[5]) == "15/03/1990";
    // The form still belongs to the caller after the run, who has to release it.
    Formfree(&h);
    return back ? got : 200 + got;
  });
  ASSERT_TRUE(r.ended) << r.dump();
  EXPECT_EQ(r.result, 1);
}

// A value an enter trigger stores into a new record counts as typed: the
// record is written.
TEST_F(FormTest, StoredValueMakesNewRecord) {
  make_table("cust", kCustTable, kCust);
  // The empty first entry gives CODE no trigger; sysdate runs when NAME is entered.
  make_form("cust", alt("FF:,sysdate"));
  // No text is typed at all: F6 starts the record, ENTER enters NAME, where the trigger stores the
  // date, and ESC must write it because of the stored value alone.
  Outcome r = run_form("B:cust;NK", "F6 ENTER ESC");
  ASSERT_TRUE(r.ended) << r.dump();
  EXPECT_EQ(r.result, 1);
  char day[16];
  today(day, sizeof day, 1);
  std::vector<std::string> want = kCust;
  // CODE stays empty, so the row begins with a bar and today's date is in NAME.
  want.push_back(std::string("|") + day + "|||");
  EXPECT_EQ(records("cust.dbf"), want);
}

// The form mode the lower layers read is the driver's in every mode.
int mode_mismatches = 0, modes_seen = 0;
// Compares the two modes each time the first field is entered and records the mode as one bit, so
// mode 2 sets the value 4. It leaves io alone and so gives no answer of its own.
std::int16_t modecheck(FormDef*, Marr, std::int16_t*) {
  if (Formmode != fs.mode) mode_mismatches++;
  modes_seen |= 1 << fs.mode;
  return 0;
}
const TrgEntry kModeCheck[] = {{"modecheck", modecheck}, {"", nullptr}};

TEST_F(FormTest, FormModeFollowsTheDriver) {
  make_table("cust", kCustTable, kCust);
  make_form("cust", alt("FF:modecheck"));
  Progfuncs = kModeCheck;
  // The keys pass through all the modes: F8 opens the query, the second F8 runs it, F6 starts a
  // new record, the next F6 goes back to viewing, and ESC ends.
  Outcome r = run_child("F8 \"0002\" F8 F6 F6 ESC", [] {
    int got = Formrun("B:cust", nullptr);
    // The counters change in the child, so they must be packed into its result: four modes give
    // the bits 1+2+4+8 = 15, and a run that wrote nothing adds 0, which makes 150.
    return mode_mismatches ? 100 : modes_seen * 10 + got;
  });
  ASSERT_TRUE(r.ended) << r.dump();
  EXPECT_EQ(r.result, 0xF * 10);  // modes 0 to 3 all seen, none different
}

// NO works on the table the caller opened; NCL leaves it open, and AC
// with both ends the form without writing.
TEST_F(FormTest, CallersOpenTable) {
  make_table("cust", kCustTable, kCust);
  make_form("cust", kCustForm);
  // X is written to record 2 with F2. Y is then typed into the next field, CITY, and F10 drops it,
  // so Kiev must survive.
  Outcome r = run_child("PGDOWN ENTER \"X\" F2 ENTER \"Y\" F10", [] {
    // NO makes the form use this open table, so it has to be opened before the run.
    Dbfuse("cust", nullptr, nullptr, 0);
    int got = Formrun("B:cust;NO;NCL", nullptr);
    // Curarea is null when no table is open in the current area, so this shows whether NCL left
    // the table to the caller.
    bool open = Curarea != nullptr;
    if (open) Dbf_close("cust");
    return open ? got : 100 + got;
  });
  ASSERT_TRUE(r.ended) << r.dump();
  // The 1 comes from the F2 write and is kept although the later change was abandoned.
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(records("cust.dbf"), changed(2, "0002|Xetrov|Kiev|20.00|19851201"));
}

// A form without a table is a dialog: its buffers come back typed.
TEST_F(FormTest, FormWithoutTable) {
  // No table is made in this test, so the form has nothing to load from or write to.
  make_form("ask", kCustForm);
  Outcome r = run_child("\"9\" ENTER \"Name\" ENTER ESC", [] {
    FormDef* h = nullptr;
    int got = Formrun("F:ask", &h);
    // The typed text comes back padded to the field widths, 4 and 12.
    bool typed = h && std::string(h->values[1]) == "9   " && std::string(h->values[2]) == "Name        ";
    Formfree(&h);
    return typed ? got : 100 + got;
  });
  ASSERT_TRUE(r.ended) << r.dump();
  // Nothing was written to a table, so the result is 0 even though values were typed.
  EXPECT_EQ(r.result, 0);
}

// ONE corrects the current record of the current work area and leaves
// the table open.
TEST_F(FormTest, SingleRecordOfCurrentArea) {
  make_table("cust", kCustTable, kCust);
  make_form("cust", kCustForm);
  // PGDOWN after the write must not leave the record; the check of the record number below depends
  // on it.
  Outcome r = run_child("ENTER \"X\" F2 PGDOWN ESC", [] {
    Dbfuse("cust", nullptr, nullptr, 0);
    // Record 2 is chosen so that a form which starts at the top of the table would change the
    // wrong row.
    Dbfgoto(2);
    int got = Formrun("F:cust;ONE", nullptr);
    // Both must hold after the run: the table is still open and still stands on record 2.
    bool open = Curarea && Dbfrecno() == 2;
    Dbf_close("cust");
    return open ? got : 100 + got;
  });
  ASSERT_TRUE(r.ended) << r.dump();
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(records("cust.dbf"), changed(2, "0002|Xetrov|Kiev|20.00|19851201"));
}

}  // namespace

namespace {

// Whole runs in the test's own process, so that the leak checker of the
// sanitizer build sees everything a run allocates being released.
TEST_F(FormTest, RunsReleaseWhatTheyHold) {
  make_table("cust", kCustTable, kCust);
  make_table("other", "K,,C,3;", {"a"});
  // The three-line block, the nested form and the two text lines make the runs use more of what a
  // form allocates.
  make_form("cust", kCust3 + "BKR:F3:nested\nTF:%S;10;0;text\nTF:%H;20;1; CT-запись\n");
  make_form("other", "FN:K\nFL:3\nFD:3");
  Progfuncs = kFuncs;
  // Between them the runs cover a nested form with a delete, a query with a new record given up
  // and a repaint, and new lines added below the last. The tables are made once, so each run works
  // on what the earlier ones left.
  const char* runs[][2] = {
      {"B:cust;NK", "DOWN ENTER \"X\" DOWN F3 \"q\" ENTER ESC F9 RIGHT ENTER ESC"},
      {"B:cust", "F8 ENTER ENTER \"Moscow\" F8 PGDOWN F6 F6 SHIFT+F9 ESC"},
      {"B:cust;NK", "DOWN DOWN DOWN DOWN \"0009\" ENTER \"N\" DOWN \"0010\" ENTER ESC"},
  };
  for (auto& run : runs) {
    // The key queue is shared within the process, so keys left by one run must not be typed into
    // the next.
    headless_clear_keys();
    headless_keys(keys_of(run[1]));
    // A refused form returns -1, so any result from 0 up means that the form ran.
    EXPECT_GE(Formrun(run[0], nullptr), 0) << run[0];
    // Keys left over would mean that the form ended earlier than planned and part of the script
    // was never tried.
    EXPECT_EQ(headless_pending(), 0) << run[1];
  }
  EXPECT_EQ(Curarea, nullptr);  // every table the runs opened is closed
  // The load without a run is tried as well, since there the caller alone releases the form.
  FormDef* h = nullptr;
  EXPECT_EQ(Formrun("F:cust;NOREAD", &h), 0);
  Formfree(&h);
}

}  // namespace
