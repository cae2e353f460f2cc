// A key script as it comes.
#include <string>
#include <vector>

#include "fuzz.h"
#include "platform/keyscript.h"

void fuzz_one(const unsigned char* data, std::size_t size) {
  std::vector<int> keys;
  std::string error;
  // The explicit length keeps NUL bytes in the script; fuzz::text would cut there.
  bool ok = keyscript_parse(std::string(reinterpret_cast<const char*>(data), size), keys, error);
  // A refusal must come with a message, a success with none.
  if (ok != error.empty()) fuzz::fail("the parse result and its error disagree");
}
