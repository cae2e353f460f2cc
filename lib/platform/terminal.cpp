// The terminal back end: video memory shown on an xterm-compatible
// terminal with plain escape sequences, keys read from it in raw mode.
//
// The terminal is put in raw mode on the alternate screen, with autowrap
// off so that the last cell of a row never scrolls. Signals stay on:
// Ctrl+C interrupts, and the handlers put the terminal back first.
// Ctrl+Z and Ctrl+\ are keys, not signals.
//
// A terminal of 20 to 24 rows shows a view of the screen: its bottom rows
// (the status and key-hint rows are there), or higher rows when the cursor
// is above them; the text of the rows out of view above goes to the window
// title. Smaller than 80x20, a notice replaces the screen and keys wait
// until the terminal is large enough again.
//
// Text goes out and keys come in in the outside character set (codeset.h).
// This file starts and stops the terminal and draws a frame; the drawing,
// the title, the keys and the signals have files of their own.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform/terminal_int.h"

Term term;

namespace {

constexpr char kLeave[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
// Without an alternate screen the last frame stays where the shell goes
// on: it is cleared, and the cursor left on the last row.
constexpr char kLeavePlain[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l\x1b[H\x1b[2J\x1b[999;1H";

bool exit_hook = false;

// Terminals told by TERM to keep one screen and no window title: the
// Linux and BSD consoles, the VT family, plain ANSI and Sun consoles, a
// dumb or missing TERM. Any other is taken to be xterm-compatible; so is
// "screen", whose alternate screen is a setting of its own.
bool plain_terminal() {
  const char* t = std::getenv("TERM");
  if (t == nullptr || *t == 0) return true;
  std::string_view s(t);
  if (s.size() > 2 && s.substr(0, 2) == "vt" && s[2] >= '0' && s[2] <= '9') return true;
  for (std::string_view p : {"linux", "ansi", "cons25", "pcansi", "sun", "dumb"})
    if (s.substr(0, p.size()) == p) return true;
  return false;
}

void make_raw() {
  termios& raw = term.raw_tio;
  raw = term.saved_tio;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
}

}  // namespace

void write_all(const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(STDOUT_FILENO, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<std::size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else if (w < 0 && errno == EAGAIN) {
      pollfd pf{STDOUT_FILENO, POLLOUT, 0};
      poll(&pf, 1, 100);
    } else {
      return;  // the terminal is gone; nothing more to show
    }
  }
}

void leave() {
  pop_title();
  if (term.plain)
    write_all(kLeavePlain, sizeof kLeavePlain - 1);
  else
    write_all(kLeave, sizeof kLeave - 1);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &term.saved_tio);
}

void wake() {
  if (term.wake_wr >= 0 && write(term.wake_wr, "", 1) < 0) {
    // the pipe is full: a wake is waiting already
  }
}

void read_size() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    term.rows = ws.ws_row;
    term.cols = ws.ws_col;
  } else {
    term.rows = kScreenRows;  // unknown: assume it fits
    term.cols = kScreenCols;
  }
}

bool term_start() {
  if (term.active) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  if (tcgetattr(STDIN_FILENO, &term.saved_tio) != 0) return false;
  make_raw();
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &term.raw_tio) != 0) return false;
  if (term.wake_rd < 0) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      term.wake_rd = fds[0];
      term.wake_wr = fds[1];
    }
  }
  term.plain = plain_terminal();
  make_glyphs();
  term.active = true;
  install_signals();
  if (!exit_hook) {
    std::atexit(term_stop);
    exit_hook = true;
  }
  write_all(kEnter, sizeof kEnter - 1);
  term.resized = 0;
  read_size();
  reset_shown();
  term.notice_on = false;
  term.inbuf.clear();
  term.carry.clear();
  term.pending_key = 0;
  return true;
}

// Only write, tcsetattr and sigaction: this also runs in signal handlers.
void term_stop() {
  if (!term.active) return;
  term.active = false;
  leave();
  restore_signals();
}

void term_draw(const unsigned char* cells, const CursorState& cursor) {
  if (!term.active) return;
  if (term.resized) {
    term.resized = 0;
    read_size();
    term.repaint = true;
    term.title_now.clear();  // the terminal may have another now
  }
  term.out.clear();
  term.shown_cursor = cursor;
  if (term.rows < kMinRows || term.cols < kScreenCols) {
    if (!term.notice_on || term.notice_rows != term.rows || term.notice_cols != term.cols) draw_notice();
    show_title("");
    term.repaint = true;  // once it is large enough
  } else {
    term.notice_on = false;
    place_view(cursor);
    draw_cells(cells);
    term.repaint = false;
    draw_cursor(cursor);
    show_title(term.view_top > 0 ? rows_text(cells, term.view_top) : std::string());
  }
  if (cells != term.shown) std::memcpy(term.shown, cells, kVideoBytes);
  if (!term.out.empty()) write_all(term.out.data(), term.out.size());
}

void term_bell() {
  if (term.active) write_all("\a", 1);
}
