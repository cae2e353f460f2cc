// A form description file as it comes, over a small table: the form
// driver loads, prepares and paints it and runs its field loop on a short
// script of keys. The input up to its first NUL is the description; after
// the NUL, one byte picks the form string and each further byte one key
// (without a NUL, the fixed script). When the keys are used up the user
// presses Esc once; a run still waiting after that ends with status 3.
// Afterwards the table must still open and walk both ways.
#include <string>
#include <vector>

#include "form/form.h"
#include "fuzz.h"
#include "platform/console.h"
#include "platform/keyscript.h"
#include "table/dbf.h"

namespace {

const char* const kFormStrings[] = {"B:t", "B:t;NK;NOF9", "B:t;NEW;NK", "B:t;ONE;NK", "B:t;ZAP",
                                    "B:t;KESC;SI;NWR", "B:t;NK;NPACK;NNEW", "B:t;NK;LROUT;NOINS"};

// The keys a byte of the tail stands for (the byte modulo their number).
const char* const kKeys[] = {"ENTER", "TAB",       "UP",        "DOWN",        "PGUP",   "PGDOWN", "F2",
                             "F4",    "F6",        "F8",        "F9",          "F10",    "SHIFT+F9",
                             "LEFT",  "RIGHT",     "HOME",      "END",         "DELETE", "BACKSPACE",
                             "ESC",   "CTRL+PGUP", "CTRL+PGDOWN", "INSERT",    "SHIFT+TAB", "\"7\"",
                             "\"A\"", "\"\xD0\xAF\"",     "\" \"",     "\"-1.5\"",    "\"12/31/99\"", "F1",
                             "F3",    "F5",        "F7",        "CTRL+Y",      "ALT+1"};
constexpr std::size_t kNkeys = sizeof kKeys / sizeof kKeys[0];

const char kFixedScript[] = "DOWN \"\xD0\xAF" "1\" ENTER TAB \"5\" F10 DOWN PGDOWN UP F9 ENTER F2";
constexpr std::size_t kMaxKeys = 64;

std::vector<int> parse(const std::string& script) {
  std::vector<int> keys;
  std::string error;
  if (!keyscript_parse(script, keys, error)) fuzz::fail(error.c_str());
  return keys;
}

}  // namespace

void fuzz_one(const unsigned char* data, std::size_t size) {
  std::string opf = fuzz::text(data, size);
  std::size_t rest = opf.size() < size ? opf.size() + 1 : size;
  const char* formstring = kFormStrings[0];
  std::string script = kFixedScript;
  if (rest < size) {
    formstring = kFormStrings[data[rest] % (sizeof kFormStrings / sizeof kFormStrings[0])];
    script.clear();
    for (std::size_t i = rest + 1; i < size && i <= rest + kMaxKeys; i++) script += std::string(kKeys[data[i] % kNkeys]) + " ";
  }
  fuzz::write_table("t.dbf", 12);
  fuzz::write_file("t.opf", reinterpret_cast<const unsigned char*>(opf.data()), opf.size());
  headless_keys(parse(script));
  headless_escape_at_end(true);
  Formrun(formstring, nullptr);
  Dbf_close(nullptr);
  Dbfuse("t", nullptr, nullptr, 0);
  fuzz::walk_both(100000);
  Dbf_close(nullptr);
}
