// dialogdemo [log]: the dialogs over a screen in a real terminal. After a
// first line "ready <pid>" in the log and a key, it shows a message box
// until the next key, then the default question (its answer goes to the
// log as "ask N"), then a status message and a hint line until F10.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "screen/dialogs.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status.h"

namespace {

void log_line(int fd, const std::string& line) {
  std::string s = line + "\n";
  if (fd >= 0 && write(fd, s.data(), s.size()) < 0) std::perror("dialogdemo: log");
}

}  // namespace

int main(int argc, char** argv) {
  const char* logname = argc > 1 ? argv[1] : "dialogdemo.log";
  int log = open(logname, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  if (log < 0) std::perror(logname);
  if (!console_terminal()) {
    std::fprintf(stderr, "dialogdemo: standard input and output must be a terminal\n");
    return 2;
  }
  setcolor("Ж/С+");
  for (int row = 0; row < 25; row++) {
    char line[96];
    std::snprintf(line, sizeof line, "%02d Строка данных под окнами ", row);
    std::string text = line;
    while (text.size() < 80) text += "·";
    vprint(row, 0, text.c_str(), 80);
  }
  curset(5, 22);
  log_line(log, "ready " + std::to_string(getpid()));
  inkey(0);

  SavedBlock box = msgbox("Сделано !;", nullptr, 0, -1, -1);
  inkey(0);
  rests(box);
  log_line(log, "ask " + std::to_string(ask(nullptr, nullptr, -1, -1)));

  char message[] = "Нет такого поля   ";
  statmsg(message, 1, "Ж/К+", 0, 1);
  keyhints(" CR-новая запись ; EQ-запрос ; ES-выход ;", 24);
  while (inkey(0) && !keyis("AC")) {
  }
  console_restore();
  return 0;
}
