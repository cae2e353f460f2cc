// The question: framed lines of text over a row of buttons.
#include <algorithm>
#include <cstring>
#include <string>

#include "screen/dialogs.h"
#include "screen/dialogutil.h"

static const char kWriteQuestion[] = "Вы изменили информацию и не сделали запись в базу !;Записать ?";
static const char kDeleteQuestion[] = " Вы действительно желаете удалить информацию ?";
static const char kYesFirst[] = "   Да   ;  Нет   ";
static const char kNoFirst[] = "  Нет   ;   Да   ";

// Null or empty text asks the save question with "Да" first, and a leading "-" asks the delete
// question with "Нет" first. The result is whatever buttons returns, so its meaning depends on the
// label order in use.
int ask(const char* question, const char* colours, int top, int left) {
  std::string message, labels;
  if (!question || !*question) {
    message = kWriteQuestion;
    labels = kYesFirst;
  } else if (question[0] == '-') {
    message = kDeleteQuestion;
    labels = kNoFirst;
  } else {
    // The first ";;" ends the message: "A;B;;1" gives the lines A and B with "Нет" first, while
    // any other non-empty tail is itself the label list.
    const char* sep = std::strstr(question, ";;");
    message.assign(question, sep ? std::size_t(sep - question) : std::strlen(question));
    const char* rest = sep ? sep + 2 : "";
    labels = !*rest ? kYesFirst : std::strcmp(rest, "1") == 0 ? kNoFirst : rest;
  }

  // Frame, text and button colours; a fourth part is the chosen button's.
  std::string frame = "К/Г", text = "К/Г", button = "Б/Г+,К/Б";
  // An empty or absent part keeps its default.
  if (colours && *colours) {
    Marr parts = nullptr;
    int n = STRSPLIT(colours, &parts, ';');
    if (n >= 1 && *item(parts, 1)) frame = item(parts, 1);
    if (n >= 2 && *item(parts, 2)) text = item(parts, 2);
    if (n >= 3 && *item(parts, 3)) button = item(parts, 3);
    if (n >= 4 && *item(parts, 4)) {
      // Without a comma find gives npos, and min then keeps the whole string.
      button.resize(std::min(button.find(','), button.size()));  // the highlight is replaced
      button += ",";
      button += item(parts, 4);
    }
    M_AFREE(&parts);
  }

  int row = currow(), col = curcol();
  curset(25, 0);
  SavedColours caller;

  Marr lines = nullptr, buttonlist = nullptr;
  int d = STRSPLIT(message.c_str(), &lines, ';');
  int k = STRSPLIT(labels.c_str(), &buttonlist, ';');
  int b = 0;
  // Each button takes its label plus one column: the default pair needs 8 + 8 + 2 = 18.
  for (int i = 1; i <= k; i++) b += int(std::strlen(item(buttonlist, i)));
  M_AFREE(&buttonlist);
  int w = longest(lines);
  if (w < b + k) w = b + k;
  // With two lines top is 6: text on rows 7 and 8, buttons on 9, bottom edge on 10.
  if (top == -1) top = (15 - d) / 2;
  int bottom = top + d + 2;
  if (left == -1) left = (68 - w) / 2;
  int right = left + w + 9;

  setcolor(frame.c_str());
  // Must precede vbox, which overwrites this area.
  SavedBlock under = saves(top, left, bottom, right);
  vbox(top, left, bottom, right, 2, ' ');
  errtone();
  setcolor(text.c_str());
  for (int i = 1; i <= d; i++) {
    int len = int(std::strlen(item(lines, i)));
    vprint_row(top + i, left + (right - left + 1 - len) / 2, item(lines, i));
  }
  M_AFREE(&lines);
  int choice = buttons(top + d + 1, left, 0, right, button.c_str(), 1, labels.c_str());

  caller.restore();
  rests(under);
  curset(row, col);
  return choice;
}
