// The trigger functions of the field-list form, searched after the
// library's: the type toggle and check, the new row's type, the accept key
// and the row insertion.
#include "common/fieldform.h"

#include <string>

#include "common/session.h"
#include "form/form.h"
#include "form/trg.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status.h"
#include "support/dstr.h"
#include "table/dbf.h"

namespace {

// Leave trigger of FTYP: Up and Down switch the type between N and C and
// enter the field again; anything but a Latin N or C is refused.
std::int16_t ktyp(FormDef* f, Marr, std::int16_t* io) {
  int i = fs.curfield;
  if (keyis("MD") || keyis("MU")) {
    // The toggle is a change of the row, so leaving the row writes it.
    fldstore(f, i, fldvalue(f, i)[0] == 'N' ? "C" : "N");
    scr.lastkey = 0;
  }
  char c = fldvalue(f, i)[0];
  if (c != 'N' && c != 'C') {
    statmsg("Тип поля должен быть N или C (латынь) !", 0, "Б/Ч+", 0, 0);
    *io = -1;
  }
  return 0;
}

// Enter trigger of FTYP: a new row's empty type becomes N. The preset is
// no edit of the user's: a row left with nothing else typed stays
// unchanged, so F10 or Down do not ask for its width.
std::int16_t wtyp(FormDef* f, Marr, std::int16_t*) {
  int i = fs.curfield;
  if (fs.mode == FM_NEW && ISZERO(fldvalue(f, i))) fldpreset(f, i, "N");
  return 0;
}

// F10: accepts the list. The row being edited is written first, so the
// last edit reaches the transfer; a refused write keeps the user on it.
std::int16_t dokey(FormDef* f, Marr, std::int16_t* io) {
  if (fs.modified && Formwrite(f) != 0) return 0;
  *io = -8;
  return 0;
}

// F4: a row of type C in front of the current one, or at the end when
// there is none. The positive out value tells the driver the key is done,
// so it adds no row of its own. Above 8 the driver keeps the block's top
// and the current line, where the new row now stands, so the rows around
// it stay in view; a row that becomes the block's first goes on line 1.
std::int16_t insrec(FormDef* f, Marr, std::int16_t* io) {
  *io = 1;
  if (fs.modified && Formwrite(f) != 0) return 0;
  std::int32_t at = fs.mode == FM_NEW ? 0 : fs.currec;
  bool first = at > 0 ? at == fs.toprec : fs.toprec <= 0;
  Dbfblank();
  Putfld("Ftyp", 0, "C");
  if (at > 0) {
    Dbfinsert(at);
    Formrepaint();
  } else {
    Dbfappend();
    Formgoto(Dbfrecno());
  }
  *io = first ? 1 : 9;
  return 0;
}

const TrgEntry functions[] = {
    {"ktyp", ktyp}, {"wtyp", wtyp}, {"dokey", dokey}, {"insrec", insrec}, {"", nullptr},
};

}  // namespace

int run_field_form(const char* formstring, const char* formfile) {
  Progfuncs = functions;
  int result = Formrun(formstring, nullptr);
  // At a terminal the user has seen the form's own message; a script
  // has not, and the Esc it was told has cleared it.
  if (result < 0 && scripted)
    refuse(std::string("описание формы ") + formfile + " не читается; удалите его, чтобы записать заново");
  return result;
}
