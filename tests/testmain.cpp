#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "support/edition.h"

// --edition=flatin runs the tests in the edition of flatin; flatout's is
// the default. Tests of behaviour that differs between the editions have
// "Editions" in their names, and the build runs those in both.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  set_edition(Edition::flatout);
  for (int i = 1; i < argc; i++)
    if (std::strcmp(argv[i], "--edition=flatin") == 0) set_edition(Edition::flatin);
  // Death tests fork; "threadsafe" re-executes the binary, which keeps
  // each death test's process state clean.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Text outside is UTF-8 unless a test chooses another character set;
  // programs the tests start inherit it.
  setenv("LC_ALL", "C.UTF-8", 1);
  console_headless();
  return RUN_ALL_TESTS();
}
