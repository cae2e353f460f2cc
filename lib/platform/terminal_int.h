#pragma once
// The terminal back end's own state and the calls its files share
// (terminal.cpp: start and stop; terminal_out.cpp: drawing;
// terminal_title.cpp: the window title; terminal_in.cpp: keys;
// terminal_signals.cpp: resizes, stops and fatal signals).
#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/video.h"

// How long after the last byte an incomplete sequence (a lone Esc, most
// often) is taken as it stands.
constexpr int kEscWaitMs = 40;

// The fewest rows a view of the screen may have.
constexpr int kMinRows = 20;

// Input decoded to UTF-8 and not yet taken; reading waits while it holds
// this much.
constexpr std::size_t kInFull = 256;

constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J";

struct Term {
  bool active = false;
  termios saved_tio{}, raw_tio{};
  bool plain = false;                 // no alternate screen and no window title
  volatile sig_atomic_t resized = 0;  // size or contents of the terminal changed
  // The signal handlers also write a byte here, so that a wait for input,
  // or for nothing but them, ends however close to it they come.
  int wake_rd = -1, wake_wr = -1;

  // Screen: the last frame drawn and what the terminal shows of it.
  unsigned char shown[kVideoBytes] = {};
  CursorState shown_cursor{0, 0, false, false};
  bool repaint = true;  // the terminal's contents are unknown
  int rows = 0, cols = 0;
  int view_top = 0;  // the screen row on the terminal's first row
  int view_rows = kScreenRows;
  bool notice_on = false;  // the screen-too-small notice is up
  int notice_rows = 0, notice_cols = 0;
  bool cur_visible = false;
  int cur_shape = -1;              // DECSCUSR value last sent, -1 unknown
  int pos_row = -1, pos_col = -1;  // terminal cursor, -1 unknown
  int cur_attr = -1;               // colours set on the terminal, -1 unknown
  volatile sig_atomic_t title_pushed = 0;  // ours is set, the user's saved
  std::string title_now;                   // CP866 text of ours
  std::string out;                         // the sequences of the frame being drawn

  std::string inbuf;
  std::string carry;  // the start of a character of the outside set
  std::int64_t last_input = 0;
  int pending_key = 0;  // decoded by term_key_ready, not yet taken
};
extern Term term;

// terminal.cpp
void write_all(const char* p, std::size_t n);  // async-signal-safe
void leave();                                   // async-signal-safe: write, tcsetattr
void wake();                                    // async-signal-safe
void read_size();

// terminal_out.cpp
void make_glyphs();
void reset_shown();  // nothing of the terminal's state is known
void draw_notice();
void place_view(const CursorState& c);
void draw_cells(const unsigned char* cells);
void draw_cursor(const CursorState& c);
void redraw();  // the last frame again, after a resize or a stop

// terminal_title.cpp
std::string rows_text(const unsigned char* cells, int rows);
void show_title(const std::string& text);
void pop_title();  // async-signal-safe

// terminal_signals.cpp
void install_signals();
void restore_signals();
