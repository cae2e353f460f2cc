// popupdemo [log [fields]]: a screen to open the calendar (Ctrl+R) and the
// calculator (Ctrl+K) over. Every key that reaches the program is
// appended to the log, one code a line, after a first line
// "ready <pid>"; F10 ends it.
//
// With "fields" the keys go to the line editor instead: a text of 20
// characters in a window of 10 at (10, 30) and a number of width 8 with 2
// decimals at (12, 30); Enter and Tab go to the other field. After each
// edit the log gets "<field> <last key> [<text>]".
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "demo.h"
#include "platform/console.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/screen.h"

int main(int argc, char** argv) {
  if (!demo::start("popupdemo", argc, argv)) return 2;
  setcolor("Б/С");
  vclear(0, 0, 24, 79);
  setcolor("Ж/С+");
  for (int row = 0; row < 25; row++) {
    char line[96];
    std::snprintf(line, sizeof line, "%02d Строка данных, которую закрывают окна. ", row);
    std::string text = line;
    while (text.size() < 80) text += "·";
    vprint(row, 0, text.c_str(), 80);
  }
  setcolor("Б/К+");
  vbox(3, 20, 7, 59, 2, ' ');
  vprint(5, 23, "Ctrl+R календарь, Ctrl+K калькулятор", 4096);
  curset(5, 22);
  demo::log_line("ready " + std::to_string(getpid()));
  if (argc > 2 && std::string(argv[2]) == "fields") {
    char text[] = "Строка длиннее окна.";
    char number[] = "    12.5";
    setcolor("Ч/Б,Б/Ч");
    for (int field = 0;; field = 1 - field) {
      char* t = field == 0 ? text : number;
      if (field == 0)
        editfld(text, 10, 30, 10, 39, 'C', 0);
      else
        editfld(number, 12, 30, 0, 0, 'N', 2);
      demo::log_line(std::to_string(field) + " " + std::to_string(scr.lastkey) + " [" + t + "]");
      if (keyis("AC")) break;
    }
    console_restore();
    return 0;
  }
  for (;;) {
    int key = inkey(0);
    demo::log_line(std::to_string(key));
    if (keyis("AC")) break;
  }
  console_restore();
  return 0;
}
