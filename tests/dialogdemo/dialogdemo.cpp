// dialogdemo [log]: the dialogs over a screen in a real terminal. After a
// first line "ready <pid>" in the log and a key, it shows a message box
// until the next key, then the default question (its answer goes to the
// log as "ask N"), then a status message and a hint line until F10.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "demo.h"
#include "platform/console.h"
#include "screen/dialogs.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status.h"

int main(int argc, char** argv) {
  if (!demo::start("dialogdemo", argc, argv)) return 2;
  setcolor("Ж/С+");
  for (int row = 0; row < 25; row++) {
    char line[96];
    std::snprintf(line, sizeof line, "%02d Строка данных под окнами ", row);
    std::string text = line;
    while (text.size() < 80) text += "·";
    vprint(row, 0, text.c_str(), 80);
  }
  curset(5, 22);
  demo::log_line("ready " + std::to_string(getpid()));
  inkey(0);

  SavedBlock box = msgbox("Сделано !;", nullptr, 0, -1, -1);
  inkey(0);
  rests(box);
  demo::log_line("ask " + std::to_string(ask(nullptr, nullptr, -1, -1)));

  statmsg("Нет такого поля   ", 1, "Ж/К+", 0, 1);
  keyhints(" CR-новая запись ; EQ-запрос ; ES-выход ;", 24);
  while (inkey(0) && !keyis("AC")) {
  }
  console_restore();
  return 0;
}
