// The library's trigger functions: the table and the field functions.
#include <string>

#include "form/formint.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "support/decimal.h"
#include "support/dstr.h"

// The empty name ends the table for the interpreter's search. Progfuncs is searched afterwards, so
// a program function cannot replace one named here.
const TrgEntry Libfuncs[] = {
    {"gofld", gofld},     {"nxtfld", nxtfld},   {"prvfld", prvfld},   {"sprav", sprav},
    {"spravn", spravn},   {"kdate", kdate},     {"sysdate", sysdate}, {"datconv", datconv},
    {"isnull", isnull},   {"dubpole", dubpole}, {"summa", summa},     {"", nullptr},
};

// Argument k (from 1) of a call, null when not given.
static const char* arg(Marr args, int k) { return k + 1 <= M_ALEN(args) ? (args[k + 1] ? args[k + 1] : "") : nullptr; }
static int nargs(Marr args) { return M_ALEN(args) > 1 ? M_ALEN(args) - 1 : 0; }

// Gives one value as both result and out value. To call_trg a negative result stops the script,
// while zero or a positive one lets the out value choose the jump.
static std::int16_t answer(std::int16_t* io, std::int16_t v) {
  *io = v;
  return v;
}

static std::int16_t fail(std::int16_t* io, const char* message) {
  form_status(message);
  return answer(io, -1);
}

// Out is 0 after a move, 1 for an unknown field and -1 without a name. Clearing the last key makes
// field_loop go to the chosen field instead of stepping on from it.
std::int16_t gofld(FormDef* f, Marr args, std::int16_t* io) {
  const char* name = arg(args, 1);
  if (!name) return answer(io, -1);
  int i = Formfield(f, name);
  if (i < 0) return answer(io, 1);
  fs.curfield = i;
  scr.lastkey = 0;
  return answer(io, 0);
}

std::int16_t nxtfld(FormDef* f, Marr args, std::int16_t* io) {
  return keyis("NF") ? gofld(f, args, io) : answer(io, 0);
}

std::int16_t prvfld(FormDef* f, Marr args, std::int16_t* io) {
  return keyis("PF") ? gofld(f, args, io) : answer(io, 0);
}

// The result stays 0 so that the script continues; the answer travels in the out value alone.
// Without an argument the current field is tested.
std::int16_t isnull(FormDef* f, Marr args, std::int16_t* io) {
  int i = arg(args, 1) ? Formfield(f, arg(args, 1)) : fs.curfield;
  if (i < 1 || i > Formfields(f)) return answer(io, 1);
  *io = std::int16_t(ISZERO(fldvalue(f, i)));
  return 0;
}

std::int16_t dubpole(FormDef* f, Marr args, std::int16_t* io) {
  if (nargs(args) < 2) return fail(io, "dubpole: Слишком мало параметров !");
  int from = Formfield(f, arg(args, 1)), to = Formfield(f, arg(args, 2));
  if (from < 0 || to < 0) return fail(io, "dubpole: Несуществующее поле !");
  fldstore(f, to, fldvalue(f, from));
  if (arg(args, 3)) paintfld(f, to, 3, 0);
  return answer(io, 0);
}

// All names are checked before anything is stored. The first names the target, whose old value is
// not added: with A=2 and B=3, "summa T A B" puts 5 in T.
std::int16_t summa(FormDef* f, Marr args, std::int16_t* io) {
  int n = nargs(args);
  if (n < 1) return fail(io, "summa: Слишком мало параметров !");
  for (int k = 1; k <= n; k++)
    if (Formfield(f, arg(args, k)) < 0) return fail(io, "summa: Несуществующее поле !");
  int to = Formfield(f, arg(args, 1));
  Dstr sum = nullptr;
  STRSIM(&sum, I_ALEN(f->widths) >= to ? f->widths[to] : 0, ' ');
  for (int k = 2; k <= n; k++) szplus(&sum, fldvalue(f, Formfield(f, arg(args, k))));
  fldstore(f, to, sum ? sum : "");
  STRFREE(&sum);
  paintfld(f, to, 3, 0);
  return answer(io, 0);
}
