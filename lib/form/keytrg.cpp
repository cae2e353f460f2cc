// Key bindings and the optional hooks.
#include <cstring>
#include <string>

#include "form/form.h"
#include "form/trg.h"
#include "support/dstr.h"

// Runs the scripts attached to keys and to named hooks through call_trg. Keytrg takes the first
// name:script binding that fits the key, where ALL fits whatever is not a pseudo key.
static bool pseudo_key(const char* key) {
  return STRICMPB(key, "HELP") == 0 || STRICMPB(key, "START") == 0 || STRICMPB(key, "INDEX") == 0;
}

int Keytrg(FormDef* f, Marr bindings, std::int16_t* out, const char* key) {
  *out = 0;
  if (!key) key = "";
  for (int i = 1; i <= M_ALEN(bindings); i++) {
    if (!bindings[i]) continue;
    std::string b = bindings[i];
    // SQUEEZE shortens the text in place; the resize makes the string's size agree again.
    b.resize(std::strlen(SQUEEZE(b.data())));
    std::size_t colon = b.find(':');
    if (colon == std::string::npos || colon + 1 >= b.size()) continue;  // no script part
    std::string name = b.substr(0, colon);
    // A second colon ends the script: "F2:run:x" gives "run".
    std::string script = b.substr(colon + 1, b.find(':', colon + 1) - (colon + 1));
    if (STRICMPB(name.c_str(), key) == 0 || (STRICMPB(name.c_str(), "ALL") == 0 && !pseudo_key(key)))
      return call_trg(f, script.c_str(), out) < 0 ? -1 : 0;
  }
  return 0;
}

int Formhook(FormDef* f, const char* hook, const char* form) {
  std::string text = std::string(hook) + " " + (form ? form : "");
  LOWER(text.data());
  std::int16_t out = -1;
  // out starts at -1, so a successful call that leaves it untouched counts as true.
  return call_trg(f, text.c_str(), &out) == 0 && out != 0;
}
