// Reference-book lookups: not built yet. They answer as the real ones do
// when they would not act, and otherwise say they are not available.
#include "form/formint.h"
#include "screen/keyboard.h"
#include "support/dstr.h"

// F3, or the enter trigger of an empty field of a new record.
static bool would_act(const FormDef* f) {
  return keyis("CS") || (fs.entering == 1 && fs.mode == 0 && ISZERO(fldvalue(f, fs.curfield)));
}

static std::int16_t unavailable(const FormDef* f, const char* message, std::int16_t* io) {
  if (!would_act(f)) return *io = 0;
  form_status(message);
  return *io = -1;
}

std::int16_t sprav(FormDef* f, Marr, std::int16_t* io) {
  return unavailable(f, "sprav: Справочники недоступны !", io);
}

std::int16_t spravn(FormDef* f, Marr, std::int16_t* io) {
  return unavailable(f, "spravn: Справочники недоступны !", io);
}
