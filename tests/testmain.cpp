#include <gtest/gtest.h>

#include "platform/console.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Death tests fork; "threadsafe" re-executes the binary, which keeps
  // each death test's process state clean.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  console_headless();
  return RUN_ALL_TESTS();
}
