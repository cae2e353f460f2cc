// Loading form descriptions and reading form strings.
#include <functional>

#include "form/formint.h"
#include "formtest.h"
#include "support/edition.h"

using namespace formtest;

namespace {

// One description and what loading it must give: text becomes x.opf, result is what form_load must
// return, and check looks at the loaded form. A null check suits the cases where the return value
// is the whole expectation.
struct LoadCase {
  const char* name;
  std::string text;
  int result;
  std::function<void(const FormDef*)> check;
};
// gtest finds this by argument lookup and prints the case's name in failures; without it a struct
// holding a std::function would be printed as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Building a std::string from a null pointer is undefined, so a null entry is read as "" and
// compares equal to an empty one.
std::string s(const char* t) { return t ? t : ""; }

// LongLineSplit and AtLineKeepsLongLine are a pair. A comment of 511 characters runs straight into
// FN:X,Y; normally the tail is read as a line of its own and gives two fields. After @1024 it
// stays part of the comment, so FN:Z alone counts and gives one.
const LoadCase kLoads[] = {
    {"OnlyNamesGetDefaults", "FN:A,B", 0,
     [](const FormDef* f) {
       // An ASSERT here returns from the lambda only; Reads notices the failure afterwards through
       // HasFailure.
       ASSERT_EQ(Formfields(f), 2);
       // Fields and the arrays that describe them count from 1.
       for (int i = 1; i <= 2; i++) {
         EXPECT_TRUE(flagset(f->shown, i) && flagset(f->enterable, i) && flagset(f->queryable, i) &&
                     flagset(f->bound, i));
         EXPECT_FALSE(flagset(f->required, i) || flagset(f->carried, i) || flagset(f->locked, i));
         EXPECT_EQ(f->rows[i], 1);
         EXPECT_EQ(f->last_rows[i], 1);
         EXPECT_EQ(f->columns[i], -1);
       }
     }},
    {"RequiredFlags", "FN:A,B,C,D\nF0:00110", 0,
     [](const FormDef* f) {
       // The flag of field i is the character at offset i, so the first character belongs to no
       // field: in 00110 offsets 2 and 3 are set, which are fields B and C.
       EXPECT_FALSE(flagset(f->required, 1));
       EXPECT_TRUE(flagset(f->required, 2));
       EXPECT_TRUE(flagset(f->required, 3));
       EXPECT_FALSE(flagset(f->required, 4));
     }},
    {"LeaveTriggerList", "FN:A,B,C,D\nFO:,ktyp" SEP ",,,", 0,
     [](const FormDef* f) {
       // The line has four commas and so five pieces, but the empty piece after the last comma
       // makes no fifth entry.
       EXPECT_EQ(M_ALEN(f->leave_triggers), 4);
       EXPECT_EQ(s(f->leave_triggers[1]), "");
       EXPECT_EQ(s(f->leave_triggers[2]), "ktyp" SEP);
     }},
    {"ShortFlagStringReadsNotSet", "FN:A,B,C\nFK:01", 0,
     [](const FormDef* f) {
       // 01 has a character for field 1 alone; fields past the end of the string read as not set.
       EXPECT_TRUE(flagset(f->carried, 1));
       EXPECT_FALSE(flagset(f->carried, 2));
       EXPECT_FALSE(flagset(f->carried, 3));
     }},
    {"ShortListsReadEmpty", "FN:A,B,C\nFL:5\nFD:5", 0,
     [](const FormDef* f) {
       // FL:5 gives a width to the first field only. A field's buffer starts as blanks of its
       // width, five here, and as an empty string where the width is 0.
       EXPECT_EQ(f->widths[1], 5);
       EXPECT_EQ(f->widths[3], 0);
       EXPECT_EQ(s(f->values[1]), "     ");
       EXPECT_EQ(s(f->values[3]), "");
       EXPECT_EQ(s(f->types[3]), "");
     }},
    {"F2FromFS", "FN:A,B\nFS:3,4", 0,
     [](const FormDef* f) {
       // Without an F2 line the last row of each field is its FS row, so the two read 3 and 4.
       EXPECT_EQ(f->last_rows[1], 3);
       EXPECT_EQ(f->last_rows[2], 4);
     }},
    {"LaterLineReplaces", "FN:A\nFN:B,C", 0, [](const FormDef* f) { EXPECT_EQ(Formfields(f), 2); }},
    {"LowerCaseKeysIgnored", "fn:A,B\nFN:X", 0, [](const FormDef* f) { EXPECT_EQ(Formfields(f), 1); }},
    {"HeadingsNotTrimmed", "FN:A\nFH: Name @3", 0, [](const FormDef* f) { EXPECT_EQ(s(f->headings[1]), " Name @3"); }},
    {"TrailingBlanksAndCrRemoved", "FN:A,B  \r\nFT:C,N \r\n", 0,
     [](const FormDef* f) {
       // The blanks and the carriage return before the line end would otherwise become part of the
       // last name and type.
       EXPECT_EQ(s(f->names[2]), "B");
       EXPECT_EQ(s(f->types[2]), "N");
     }},
    {"FormLevelScripts", "FN:A\nBRR:r1\nBRX:r2\nBBR:s\nBKR:F10:dokey;F4:insrec;\nBKX:F2:e\nBFR:x\nBFX:end", 0,
     [](const FormDef* f) {
       EXPECT_EQ(s(f->record_trigger), "r1");
       EXPECT_EQ(s(f->after_record_trigger), "r2");
       EXPECT_EQ(s(f->start_trigger), "s");
       // The semicolon that closes the BKR list adds no empty third entry, and each entry keeps
       // its key name before the colon.
       EXPECT_EQ(M_ALEN(f->key_triggers), 2);
       EXPECT_EQ(s(f->key_triggers[2]), "F4:insrec");
       EXPECT_EQ(s(f->early_key_triggers[1]), "F2:e");
       EXPECT_EQ(s(f->unused_bfr), "x");
       EXPECT_EQ(s(f->end_trigger), "end");
     }},
    {"ShortLinesIgnored", "FN:A\nBR\nF\nBRR\nT", 0, [](const FormDef* f) { EXPECT_EQ(s(f->record_trigger), ""); }},
    {"LongLineSplit", ";" + std::string(510, 'x') + "FN:X,Y", 0, [](const FormDef* f) { EXPECT_EQ(Formfields(f), 2); }},
    {"AtLineKeepsLongLine", "@1024\n;" + std::string(510, 'x') + "FN:X,Y\nFN:Z", 0,
     [](const FormDef* f) { EXPECT_EQ(Formfields(f), 1); }},
    {"DateFieldTooShortRefused", "FN:A,D\nFT:C,D\nFD:4,6", -2, nullptr},
    {"DateFieldsLongEnough", "FN:D,G,T\nFT:D,G,T\nFD:8,10,5", 0, nullptr},
};

struct Load : FormTest, testing::WithParamInterface<LoadCase> {};

// The load runs in a child, so failed checks there must travel back in the return value: 100 is
// added, which turns an expected 0 into 100 and fails the comparison below.
TEST_P(Load, Reads) {
  const LoadCase& c = GetParam();
  make_form("x", c.text);
  Outcome r = run_child("ENTER", [&] {
    // form_load fills the text lists of fs, so a form state is pushed before the load and popped
    // after it.
    formstate_push();
    FormDef* f = nullptr;
    int got = form_load("x", &f, &fs.tonce, &fs.tperline);
    if (got == 0 && c.check) c.check(f);
    // This runs after a refused load too, as in the case that expects -2.
    Formfree(&f);
    formstate_pop();
    return got + (testing::Test::HasFailure() ? 100 : 0);
  });
  // A child that never returned has no result worth comparing, so stop here and show its screen.
  ASSERT_TRUE(r.ended) << r.dump();
  EXPECT_EQ(r.result, c.result);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Load, testing::ValuesIn(kLoads),
                         [](const testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

TEST_F(FormTest, LoadBlockAndTextLines) {
  formstate_push();
  FormDef* f = nullptr;
  // The extension of the name is replaced: x.v1 names x.opf.
  make_form("x", "FN:A\nBMB;18;1;5;;79;\nTR:%S;5;0;X@\nTF:%S;1;1;ABC@");
  ASSERT_EQ(form_load("x.v1", &f, &fs.tonce, &fs.tperline), 0);
  EXPECT_EQ(fs.lines, 18);
  EXPECT_EQ(fs.rowstep, 1);
  EXPECT_EQ(fs.autorow, 5);
  // The fourth value of the BMB line is empty but keeps its place, so 79 is the fifth.
  EXPECT_EQ(fs.autolast, 79);
  ASSERT_EQ(M_ALEN(fs.tperline), 1);
  // TR lines go to tperline and TF lines to tonce; the closing @ is cut from both.
  EXPECT_EQ(s(fs.tperline[1]), "%S;5;0;X");
  EXPECT_EQ(s(fs.tonce[1]), "%S;1;1;ABC");
  Formfree(&f);
  formstate_pop();
}

// A dotted directory never cuts the name.
TEST_F(FormTest, LoadFromDottedDirectory) {
  std::filesystem::create_directory("forms.d");
  testutil::spit("forms.d/x.opf", "FN:A,B");
  formstate_push();
  FormDef* f = nullptr;
  EXPECT_EQ(form_load("forms.d/x", &f, &fs.tonce, &fs.tperline), 0);
  EXPECT_EQ(Formfields(f), 2);
  Formfree(&f);
  formstate_pop();
}

TEST_F(FormTest, LoadMissingFileSaysSo) {
  // With no keys to read, the child stops at the message instead of returning; that is why ended
  // must be false and the text is looked for on its screen.
  Outcome r = run_child("", [] {
    formstate_push();
    FormDef* f = nullptr;
    return form_load("nothere", &f, &fs.tonce, &fs.tperline);
  });
  EXPECT_FALSE(r.ended);
  EXPECT_TRUE(r.shows("Отсутствует файл описания формы nothere")) << r.dump();
}

// A form string and the check of what it left in fs; the check needs no argument because fs is
// global.
struct StringCase {
  const char* name;
  const char* text;
  std::function<void()> check;
};
void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }

const StringCase kStrings[] = {
    {"TableCutAtDot", "B:DATA.DBF", [] { EXPECT_EQ(s(fs.table), "DATA"); EXPECT_EQ(s(fs.form), ""); }},
    {"TableAndForm", "B:CUST;F:CUSTVIEW", [] { EXPECT_EQ(s(fs.table), "CUST"); EXPECT_EQ(s(fs.form), "CUSTVIEW"); }},
    {"DottedDirectory", "B:../data.d/cust.dbf", [] { EXPECT_EQ(s(fs.table), "../data.d/cust"); }},
    {"KeywordsAnyCase", "nk;nof9 ;Zap;one", [] {
       // The blank after nof9 does not keep the keyword from being recognised.
       EXPECT_EQ(fs.askwrite, 0);
       EXPECT_EQ(fs.delask, 0);
       EXPECT_EQ(fs.viewonly, 1);
       EXPECT_EQ(fs.single, 1);
     }},
    {"Defaults", "", [] {
       // The baseline for the other cases: switches such as NWR or NPACK are seen to work because
       // these start at 1.
       EXPECT_EQ(fs.askwrite, 1);
       EXPECT_EQ(fs.wrap, 1);
       EXPECT_EQ(fs.updown, 1);
       EXPECT_EQ(fs.newatend, 1);
       EXPECT_EQ(fs.np, 1);
       EXPECT_EQ(fs.msgrow, 23);
       EXPECT_EQ(fs.window[2], 24);
       EXPECT_EQ(fs.pack, 1);
     }},
    {"WindowNeedsFourNumbers", "W:1,2,3", [] { EXPECT_EQ(fs.window[0], 0); EXPECT_EQ(fs.window[3], 79); }},
    {"Window", "W:1,2,20,70", [] { EXPECT_EQ(fs.window[0], 1); EXPECT_EQ(fs.window[2], 20); EXPECT_EQ(fs.window[3], 70); }},
    {"PrefixesNotKeywords", "NPACK;NBFLD", [] {
       // NPACK starts like NP and NBFLD like NB, so a match by prefix would disturb np and nb;
       // both must keep their default 1.
       EXPECT_EQ(fs.pack, 0);
       EXPECT_EQ(fs.nolencheck, 1);
       EXPECT_EQ(fs.np, 1);
       EXPECT_EQ(fs.nb, 1);
     }},
    {"Numbers", "NP:3;NB:2;FZ:7;PZ:5;NSS:20", [] {
       EXPECT_EQ(fs.np, 3);
       EXPECT_EQ(fs.nb, 2);
       EXPECT_EQ(fs.fz, 7);
       EXPECT_EQ(fs.pz, 5);
       EXPECT_EQ(fs.msgrow, 20);
     }},
    {"Texts", "SKI:0012;SF:CITY=Mos;HC:Ж/Ч,Б/Ч;WC:Г/Ч;FC:Б/С;I:a*b;VI:CODE*NAME", [] {
       // Commas, equals signs and stars belong to the value; the semicolon alone ends an option.
       EXPECT_EQ(s(fs.scope), "0012");
       EXPECT_EQ(s(fs.filter), "CITY=Mos");
       EXPECT_EQ(s(fs.hintcol), "Ж/Ч,Б/Ч");
       EXPECT_EQ(s(fs.fixedcol), "Г/Ч");
       EXPECT_EQ(s(fs.fillcol), "Б/С");
       EXPECT_EQ(s(fs.indexes), "a*b");
       EXPECT_EQ(s(fs.keys), "CODE*NAME");
     }},
    {"PrefixedIndexes", "IT:a*b", [] { EXPECT_EQ(s(fs.indexes), "\\a*\\b"); }},
    {"NfexStopsWrap", "NFEX", [] { EXPECT_EQ(fs.wrap, 0); EXPECT_EQ(fs.nfex, 1); }},
    {"Switches", "NC;NWR;NEW;NS0;NUD;NCUD;NRSC;NNEW;KESC;SI;SPRAV;NO;NCL;ACEX;NOHELP;NOREAD;NOCLEAR;NOCUR;NOINS;NEDIT;LROUT",
     [] {
       // Thirteen switches are summed, each worth 1, so a missing one gives 12. The seven summed
       // next must all have gone to 0.
       EXPECT_EQ(fs.noclearwin + fs.startnew + fs.nrsc + fs.kesc + fs.sprav + fs.noopen + fs.noclose + fs.acex +
                     fs.nohelp + fs.noread + fs.noins + fs.noedit + fs.lrout,
                 13);
       EXPECT_EQ(fs.wrap + fs.showtitle + fs.updown + fs.ncud + fs.newatend + fs.clearnew + fs.contmark, 0);
       EXPECT_EQ(fs.showindex, 2);
     }},
    {"ChwwOnlyInOneEdition", "CHWW", [] { EXPECT_EQ(fs.chww, edition() == Edition::flatin ? 1 : 0); }},
};

struct FormString : testing::TestWithParam<StringCase> {};

// The pushed state gives each string fresh defaults, so nothing set by one case reaches the next.
TEST_P(FormString, Parses) {
  formstate_push();
  formstring_parse(GetParam().text);
  GetParam().check();
  formstate_pop();
}

INSTANTIATE_TEST_SUITE_P(Editions, FormString, testing::ValuesIn(kStrings),
                         [](const testing::TestParamInfo<StringCase>& i) { return std::string(i.param.name); });

}  // namespace
