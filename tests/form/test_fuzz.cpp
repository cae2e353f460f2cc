// Odd key sequences: random keys over the forms of the other tests end
// the run or wait for more keys, never crash, and leave a table that the
// outside reader reads.
#include "formtest.h"

using namespace formtest;

namespace {

// Quoted entries are typed as text, the others are key names. ESC is not among them, so a run can
// use up its whole script.
const char* kKeys[] = {"ENTER",    "TAB",      "UP",     "DOWN",  "PGUP",      "PGDOWN", "F2",   "F4",
                       "F6",       "F8",       "F9",     "F10",   "SHIFT+F9",  "LEFT",   "RIGHT", "HOME",
                       "END",      "DELETE",   "BACKSPACE", "CTRL+PGUP", "CTRL+PGDOWN", "INSERT",
                       "\"7\"",    "\"A\"",    "\"Я\"",  "\" \"", "\"1/2/99\""};

// A linear congruential generator on wrapping unsigned arithmetic, so a seed gives the same keys
// each time. The shift drops the low bits, which repeat soonest. Seed 1 becomes 1103527590,
// shifted 4310654, and modulo the 27 keys that is 23, the "A" entry.
std::string script(unsigned seed, int n) {
  std::string s;
  for (int i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    s += kKeys[(seed >> 8) % (sizeof kKeys / sizeof kKeys[0])];
    s += ' ';
  }
  return s;
}

struct FuzzForm {
  const char* name;
  const char* formstring;
  std::string form;
  bool list;  // the field-list table, else the customer table
};

const FuzzForm kForms[] = {
    {"List", "B:flatout;NK;NOF9;", kListForm, true},
    {"ListAsking", "B:flatout;KESC", kListForm, true},
    {"Customer", "B:cust", kCustForm, false},
    {"CustomerBlock", "B:cust;NK", kCustForm + "FS:3,3,3,3,3\nFC:0,5,18,29,38\nBMB;3;1;\n", false},
    {"CustomerAuto", "B:cust", kCustForm + "FC:-1\nFH:Code,Name,City,Summa,Born\nBMB;4;1;5;0;30;\n", false},
};

TEST_F(FormTest, RandomKeysNeverCrash) {
  for (const FuzzForm& f : kForms) {
    for (unsigned seed = 1; seed <= 40; seed++) {
      if (f.list) make_table("flatout", kListTable, {"A|C|5|0", "B|N|3|1", "C|C|7|2"});
      else make_table("cust", kCustTable, kCust);
      make_form(f.list ? "flatout" : "cust", f.form);
      // Just the first letter of the name counts, so the two L forms share their scripts, as do
      // the three C forms.
      std::string keys = script(seed * 7919u + unsigned(f.name[0]), 150);
      Outcome r = run_form(f.formstring, keys);
      // Exit status 3 stands for keys that ran out; a run killed by a signal fails WIFEXITED and
      // so matches neither case.
      bool ran_out = WIFEXITED(r.status) && WEXITSTATUS(r.status) == 3;
      bool ended = r.ended && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0;
      EXPECT_TRUE(ended || ran_out) << f.name << " seed " << seed << " status " << r.status << "\n" << keys;
      int status = 0;
      tabletest::oracle("dbfread_dump.py", f.list ? "flatout.dbf" : "cust.dbf", &status);
      EXPECT_EQ(status, 0) << f.name << " seed " << seed << "\n" << keys;
      std::filesystem::remove(f.list ? "flatout.dbf" : "cust.dbf");
    }
  }
}

}  // namespace
