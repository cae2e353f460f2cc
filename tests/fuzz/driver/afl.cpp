// Entry point of a fuzz target under the fuzzing engine, which starts it
// once per input through its fork server:
//   afl_NAME INPUT_FILE   (or the input on standard input)
// It works in $FLAT_FUZZ_WORK, emptied first (one directory per engine
// instance), or else in a temporary directory left behind.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "fuzz.h"
#include "platform/console.h"
#include "support/edition.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  set_edition(FLAT_FUZZ_EDITION);
  std::string bytes;
  if (argc > 1) {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return 2;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  } else {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
  }
  const char* work = std::getenv("FLAT_FUZZ_WORK");
  std::string dir;
  if (work && *work) {
    dir = work;
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  } else {
    dir = (fs::temp_directory_path() / "flatfuzz.XXXXXX").string();
    if (!mkdtemp(dir.data())) return 2;
  }
  if (chdir(dir.c_str()) != 0) return 2;
  console_headless();
  fuzz_one(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return 0;
}
