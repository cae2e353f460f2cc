// listdemo [log]: a small card over the table "main" with reference books
// on the table "ref" (made in the current directory when missing). F3 runs
// sprav (numbered list, start at the card's name), F4 spravn (letter
// search); after each the card's values go to the log as
// "sprav CODE|NAME|NUMBER" (UTF-8). Esc ends.
#include <string>
#include <vector>

#include "demo.h"
#include "form/cardform.h"
#include "form/trg.h"
#include "form/reftable.h"
#include "platform/charset.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "support/dstr.h"
#include "table/dbf.h"

namespace {

cardform::Card card({{"FCODE", 4, 4, 4, 4, 12, true}, {"FNAME", 20, 20, 5, 5, 12, true}, {"FNUM", 6, 6, 6, 6, 12, true}});

void paint() {
  setcolor("Б/Ч");
  vclear(0, 0, 24, 79);
  vprint(2, 2, "Карточка клиента", 80);
  vprint(4, 2, "Код   :", 80);
  vprint(5, 2, "Имя   :", 80);
  vprint(6, 2, "Номер :", 80);
  setcolor("Ч/Б");
  for (int k = 1; k <= 3; k++) vprint(card.fields[k - 1].row, card.fields[k - 1].col, card.get(k).c_str(), 80);
}

void call(std::int16_t (*fn)(FormDef*, Marr, std::int16_t*), const char* label, const std::vector<const char*>& args) {
  Marr a = nullptr;
  for (const char* s : args) M_AADD(&a, s);
  scr.lastkey = std::int16_t(keycode("CS"));
  std::int16_t io = 0;
  fn(&card.f, a, &io);
  M_AFREE(&a);
  demo::log_line(std::string(label) + " " + cp866_to_utf8(card.get(1)) + "|" + cp866_to_utf8(card.get(2)) + "|" +
                 cp866_to_utf8(card.get(3)));
}

}  // namespace

int main(int argc, char** argv) {
  if (!demo::start("listdemo", argc, argv)) return 2;
  if (!FEXIST("ref.dbf")) reftable::make("ref", reftable::kDesc, reftable::records(300));
  reftable::make("main", "FCODE,,C,4;FNAME,,C,20;FNUM,,C,6", {});
  Dbfuse("main", nullptr, nullptr, 0);
  fs.curline = fs.rowstep = 1;
  paint();
  curset(25, 0);
  demo::log_line("ready");
  for (;;) {
    inkey(0);
    if (keyis("ES")) break;
    if (keyis("CS"))
      call(sprav, "sprav",
           {"sprav", "ref*refname*NAME", "3", "30", "20", "75", "*4+NAME+CODE", "NAME=FNAME", "FCODE=CODE;FNAME=NAME",
            "Номер;Название            ;Код", "Справочник"});
    else if (keyis("OF"))
      call(spravn, "spravn", {"spravn", "ref*refname*NAME", "3", "30", "20", "75", "NAME+CODE", "FNUM", "FCODE=CODE"});
  }
  console_restore();
  return 0;
}
