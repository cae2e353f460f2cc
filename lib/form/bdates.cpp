// The date functions. Value buffers are as long as their fields; checks
// and conversions work in a scratch buffer with room for any form, and
// the result is stored at the field's length.
#include <cstring>
#include <string>

#include "form/formint.h"
#include "support/dates.h"
#include "support/dstr.h"

namespace {

constexpr std::size_t kScratch = 16;  // the longest form is 10 characters

// A copy of a value without its trailing blanks, cut to what any date
// form can hold.
struct Scratch {
  char b[kScratch];
  explicit Scratch(const char* v) {
    std::size_t n = strnlen(v, kScratch - 1);
    std::memcpy(b, v, n);
    b[n] = 0;
    RTRIM(b);
  }
};

std::int16_t fail(std::int16_t* io, const char* message) {
  form_status(message);
  return *io = -1;
}

}  // namespace

std::int16_t kdate(FormDef* f, Marr, std::int16_t* io) {
  int i = fs.curfield;
  *io = 0;
  if (!f || i < 1 || i > Formfields(f) || ISZERO(fldvalue(f, i))) return 0;
  std::string v = fldvalue(f, i);
  std::string text = v;
  text.resize(v.size() + kScratch, '\0');
  const char* type = i <= M_ALEN(f->types) && f->types[i] ? f->types[i] : "";
  int bad = UPCHAR(type[0]) == 'D' ? datechk2(text.data(), text.size()) : datechk4(text.data(), text.size());
  text.resize(std::strlen(text.c_str()));
  text.resize(std::size_t(fieldlen(f, i)), ' ');
  if (text != v) fldstore(f, i, text.c_str());
  if (bad) {
    form_status("Неверная дата !!!");
    *io = -1;
  } else {
    paintfld(f, i, 2, 0);
  }
  return 0;
}

std::int16_t sysdate(FormDef* f, Marr, std::int16_t* io) {
  int i = fs.curfield;
  *io = 0;
  if (!f || i < 1 || i > Formfields(f) || !ISZERO(fldvalue(f, i))) return 0;
  char d[kScratch];
  if (today(d, sizeof d, 1)) fldstore(f, i, d);
  return 0;
}

std::int16_t datconv(FormDef* f, Marr args, std::int16_t* io) {
  if (M_ALEN(args) < 4) return fail(io, "datconv: Слишком мало параметров !");
  int from = Formfield(f, args[3]), to = Formfield(f, args[4]);
  if (from < 0 || to < 0) return fail(io, "datconv: Несуществующее поле !");
  Scratch src(fldvalue(f, from));
  char out[kScratch];
  if (UPCHAR(args[2] ? args[2][0] : 0) == 'N')
    fldstore(f, to, datepack(src.b, out, sizeof out));
  else if (!ISZERO(src.b))
    fldstore(f, to, dateshow(src.b, out, sizeof out));
  if (M_ALEN(args) >= 5) paintfld(f, to, 2, 0);
  return *io = 0;
}
