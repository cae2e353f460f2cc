// Drawing a frame on the terminal: only the cells that changed, the
// colours and the cursor as escape sequences, or the notice that the
// terminal is too small.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/codeset.h"
#include "platform/terminal.h"
#include "platform/terminal_int.h"

namespace {

// The glyph of every CP866 code in the outside character set.
std::string glyphs[256];

void put_num(int v) {
  char buf[12];
  int n = 0;
  unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
  do buf[n++] = static_cast<char>('0' + u % 10);
  while ((u /= 10) != 0);
  while (n > 0) term.out += buf[--n];
}

void move_to(int row, int col) {
  if (row == term.pos_row && col == term.pos_col) return;
  if (row == term.pos_row && term.pos_col >= 0 && col > term.pos_col) {
    term.out += "\x1b[";
    if (col - term.pos_col > 1) put_num(col - term.pos_col);
    term.out += 'C';
  } else {
    term.out += "\x1b[";
    put_num(row + 1);
    term.out += ';';
    put_num(col + 1);
    term.out += 'H';
  }
  term.pos_row = row;
  term.pos_col = col;
}

// DOS colour order (blue first) to ANSI (red first).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void put_attr(unsigned char a) {
  term.out += "\x1b[0;";
  put_num((a & 0x08 ? 90 : 30) + kAnsi[a & 7]);
  term.out += ';';
  put_num(40 + kAnsi[(a >> 4) & 7]);
  if (a & 0x80) term.out += ";5";
  term.out += 'm';
}

void hide_cursor() {
  if (!term.cur_visible) return;
  term.out += "\x1b[?25l";
  term.cur_visible = false;
}

}  // namespace

void make_glyphs() {
  for (int c = 0; c < 256; c++) {
    char ch = static_cast<char>(c);
    glyphs[c] = cp866_glyphs_to_outside(std::string_view(&ch, 1));
  }
}

void reset_shown() {
  term.repaint = true;
  term.cur_visible = false;
  term.cur_shape = -1;
  term.pos_row = term.pos_col = -1;
  term.cur_attr = -1;
}

// Shown instead of the screen while the terminal is too small for it.
void draw_notice() {
  term.out += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
  term.cur_visible = false;
  std::string size = "Нужен экран не меньше 80x20 (сейчас ";
  size += std::to_string(term.cols) + "x" + std::to_string(term.rows) + ")";
  // Keys wait meanwhile; Ctrl+C still interrupts.
  const std::string lines[] = {size, "Ctrl+C - выход"};
  int row = term.rows / 2 + 1;
  for (const std::string& text : lines) {
    if (row > term.rows) break;
    int width = static_cast<int>(text.size());
    int col = term.cols > width ? (term.cols - width) / 2 : 0;
    term.out += "\x1b[";
    put_num(row++);
    term.out += ';';
    put_num(col + 1);
    term.out += 'H';
    term.out += cp866_to_outside(text);
  }
  term.pos_row = term.pos_col = -1;
  term.cur_attr = -1;
  term.notice_on = true;
  term.notice_rows = term.rows;
  term.notice_cols = term.cols;
}

// The rows of the view, and the screen row on its first: the bottom rows,
// or from the cursor's row down when it is above them.
void place_view(const CursorState& c) {
  int rows = std::min(term.rows, kScreenRows);
  int top = kScreenRows - rows;
  if (c.visible && c.row >= 0 && c.row < top) top = c.row;
  if (rows != term.view_rows || top != term.view_top) term.repaint = true;
  term.view_rows = rows;
  term.view_top = top;
}

void draw_cells(const unsigned char* cells) {
  if (term.repaint) {  // nothing of the terminal's state is known
    term.out += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    term.cur_visible = false;
    term.cur_shape = -1;
    term.pos_row = term.pos_col = -1;
    term.cur_attr = -1;
  }
  for (int row = term.view_top; row < term.view_top + term.view_rows; row++) {
    for (int col = 0; col < kScreenCols; col++) {
      int o = row * kScreenCols * 2 + col * 2;
      if (!term.repaint && cells[o] == term.shown[o] && cells[o + 1] == term.shown[o + 1]) continue;
      hide_cursor();
      move_to(row - term.view_top, col);
      if (cells[o + 1] != term.cur_attr) {
        term.cur_attr = cells[o + 1];
        put_attr(cells[o + 1]);
      }
      term.out += glyphs[cells[o]];
      // At the right edge the cursor stays put without autowrap, or
      // moves on where the terminal is wider; either way it is unknown.
      term.pos_col = col + 1 < kScreenCols ? col + 1 : -1;
    }
  }
}

void draw_cursor(const CursorState& c) {
  int row = c.row - term.view_top;
  bool visible = c.visible && row >= 0 && row < term.view_rows && c.col >= 0 && c.col < kScreenCols;
  if (!visible) {
    hide_cursor();
    return;
  }
  int shape = c.block ? 2 : 4;  // steady block, steady underline
  if (shape != term.cur_shape) {
    term.out += "\x1b[";
    put_num(shape);
    term.out += " q";
    term.cur_shape = shape;
  }
  move_to(row, c.col);
  if (!term.cur_visible) {
    term.out += "\x1b[?25h";
    term.cur_visible = true;
  }
}

void redraw() {
  static unsigned char copy[kVideoBytes];
  std::copy(term.shown, term.shown + kVideoBytes, copy);
  term_draw(copy, term.shown_cursor);
}
