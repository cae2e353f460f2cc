// The window title: the text of the screen rows that a short terminal
// does not show. The user's own title is saved on the terminal's title
// stack before ours is set and taken back from it after; an empty title
// goes first, for terminals that have no stack.
#include <algorithm>
#include <string>

#include "platform/codeset.h"
#include "platform/terminal_int.h"

namespace {

constexpr char kTitlePush[] = "\x1b[22;2t";
constexpr char kTitlePop[] = "\x1b]2;\a\x1b[23;2t";

}  // namespace

// Frames, blocks and control codes as blanks, each row trimmed with its
// gaps cut to two blanks, the rows that hold anything joined by " | ".
std::string rows_text(const unsigned char* cells, int rows) {
  std::string all;
  for (int r = 0; r < rows; r++) {
    std::string line;
    int blanks = 0;
    for (int c = 0; c < kScreenCols; c++) {
      unsigned char ch = cells[r * kScreenCols * 2 + c * 2];
      if (ch <= ' ' || ch == 0x7F || (ch >= 0xB0 && ch <= 0xDF) || ch == 0xFF) {
        blanks++;
        continue;
      }
      if (!line.empty()) line.append(static_cast<std::size_t>(std::min(blanks, 2)), ' ');
      blanks = 0;
      line += static_cast<char>(ch);
    }
    if (line.empty()) continue;
    if (!all.empty()) all += " | ";
    all += line;
  }
  return all;
}

// Sets the window title to text (CP866), or gives the user's back when
// text is empty.
void show_title(const std::string& text) {
  if (term.plain) return;
  if (text.empty()) {
    if (term.title_pushed) {
      term.out += kTitlePop;
      term.title_pushed = 0;
    }
    return;
  }
  if (!term.title_pushed) {
    term.out += kTitlePush;
    term.title_pushed = 1;
    term.title_now.clear();
  }
  if (text == term.title_now) return;
  term.out += "\x1b]2;";
  term.out += cp866_to_outside(text);
  term.out += '\a';
  term.title_now = text;
}

void pop_title() {
  if (!term.title_pushed) return;
  write_all(kTitlePop, sizeof kTitlePop - 1);
  term.title_pushed = 0;
}
