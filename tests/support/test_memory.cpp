// Out of memory: every allocating routine ends the run with its label and
// code 8.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "exit_capture.h"
#include "support/arrays.h"
#include "support/dstr.h"
#include "support/memory.h"

namespace {

std::string oom(const std::string& label) { return "\nError: " + label + ".Out of memory...\n"; }

// The label belongs to the routine whose allocation fails, which need not be the one called:
// STRNEW and STRADD both report "STRSIM:".
struct OomCase {
  const char* what;
  // With -1 no failure is set, so those cases must stop because of the requested size alone.
  long succeed;  // allocations that succeed first
  std::function<void()> run;
  const char* label;
};

// The counts follow the allocations. A new Marr takes a block and a header, so M_AADD fails in its
// text copy after 2. Before M_ADEL, the first M_AADD uses three allocations and the second two, as
// the header is already there, which makes 5.
TEST(OutOfMemory, LabelsOfTheRoutines) {
  // Static objects can be used in the lambdas without a capture.
  static Dstr s;
  static Marr m;
  static Iarr ia;
  static Larr la;
  const OomCase cases[] = {
      {"STRCPY", 0, [] { STRCPY(&s, "x"); }, "STRCPY:"},
      {"STRSIM", 0, [] { STRSIM(&s, 3, 'x'); }, "STRSIM:"},
      {"STRNEW", 0, [] { STRNEW(4); }, "STRSIM:"},
      {"STRJOIN", 0, [] { STRJOIN(&s, "a", "b"); }, "STRSIM:"},
      {"STRADD", 1, [] { STRCPY(&s, "a"); STRADD(&s, "b"); }, "STRSIM:"},
      {"STRCPYV", 0, [] { STRCPYV(&s, "a", "b", nullptr); }, "STRCPY:"},
      {"STRADDV", 0, [] { STRADDV(&s, "a", nullptr); }, "STRSIM:"},
      {"PADL", 1, [] { STRCPY(&s, "a"); PADL(&s, 5, ' '); }, "PADL:"},
      {"PADR", 1, [] { STRCPY(&s, "a"); PADR(&s, 5, ' '); }, "PADR:"},
      {"SUBSTR", 0, [] { SUBSTR("abc", &s, 1, 2); }, "STRSIM:"},
      {"STRUPTO", 0, [] { STRUPTO("a.b", &s, 1, '.'); }, "STRSIM:"},
      {"STREXPAND", 0, [] { STREXPAND("a@2", &s); }, "STRSIM:"},
      {"ITOS", 0, [] { ITOS(5, &s, 3, ' '); }, "STRSIM:"},
      {"LTOS", 0, [] { LTOS(5, &s, 3, ' '); }, "STRCPY:"},
      {"I_ASIZE", 0, [] { I_ASIZE(&ia, 3); }, "I_ASIZE:"},
      {"I_AADD", 0, [] { I_AADD(&ia, 3); }, "I_ASIZE:"},
      {"L_AADD", 0, [] { L_AADD(&la, 3); }, "L_ASIZE:"},
      {"L_AINS", 1, [] { L_AADD(&la, 1); L_AINS(&la, 3, 1); }, "L_ASIZE:"},
      {"M_ASIZE block", 0, [] { M_ASIZE(&m, 2); }, "M_ASIZE:"},
      {"M_ASIZE header", 1, [] { M_ASIZE(&m, 2); }, "M_ASIZE:"},
      {"M_AADD copy", 2, [] { M_AADD(&m, "x"); }, "STRCPY:"},
      {"M_ADEL", 5, [] { M_AADD(&m, "x"); M_AADD(&m, "y"); M_ADEL(&m, 1); }, "M_ADEL:"},
      {"STRSPLIT", 0, [] { STRSPLIT("a,b", &m, ','); }, "M_ASIZE:"},
      {"STRSPLIT piece", 2, [] { STRSPLIT("a,b", &m, ','); }, "STRCPY:"},
      {"too many Iarr elements", -1, [] { I_ASIZE(&ia, 32768); }, "I_ASIZE:"},
      {"too many Marr slots", -1, [] { M_ASIZE(&m, 40000); }, "M_ASIZE:"},
  };
  for (const OomCase& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedExit e = capture_exit([&] {
      // The countdown is set inside the captured call, just before the routine, so that it counts
      // the case's own allocations.
      mem_fail_after(c.succeed);
      c.run();
    });
    EXPECT_EQ(e.status, 8);
    EXPECT_EQ(e.out, oom(c.label));
  }
}

// STRCPY, STRADD and PADR take one allocation each, which uses up the three. Without the reset to
// -1 the last STRADD would end the run. The text grows from "a" to "ab", "ab.." and "ab..c".
TEST(OutOfMemory, CountdownLetsTheFirstAllocationsThrough) {
  Dstr s = nullptr;
  mem_fail_after(3);
  STRCPY(&s, "a");
  STRADD(&s, "b");
  PADR(&s, 4, '.');
  mem_fail_after(-1);
  STRADD(&s, "c");  // the failure was called off
  EXPECT_STREQ(s, "ab..c");
  STRFREE(&s);
}

}  // namespace
