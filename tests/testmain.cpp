#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/console.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Death tests fork; "threadsafe" re-executes the binary, which keeps
  // each death test's process state clean.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Text outside is UTF-8 unless a test chooses another character set;
  // programs the tests start inherit it.
  setenv("LC_ALL", "C.UTF-8", 1);
  console_headless();
  return RUN_ALL_TESTS();
}
