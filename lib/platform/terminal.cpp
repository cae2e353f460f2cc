// The terminal back end: video memory shown on an xterm-compatible
// terminal with plain escape sequences, keys read from it in raw mode.
//
// The terminal is put in raw mode on the alternate screen, with autowrap
// off so that the last cell of a row never scrolls. Signals stay on:
// Ctrl+C interrupts, and the handlers below put the terminal back first.
// Ctrl+Z and Ctrl+\ are keys, not signals.
#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/keydecode.h"
#include "platform/video.h"

namespace {

// How long after the last byte an incomplete sequence (a lone Esc, most
// often) is taken as it stands.
constexpr int kEscWaitMs = 40;

constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

bool active = false;
bool exit_hook = false;
termios saved_tio, raw_tio;

// A crash is fatal too: the terminal comes back before the old disposition
// (a core dump, or a sanitizer's report) takes over.
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
struct sigaction old_fatal[kSignalCount];
bool caught[kSignalCount];
struct sigaction old_winch, old_stop;
bool stop_caught = false;
volatile sig_atomic_t resized = 0;

// Screen: the last frame drawn and what the terminal shows of it.
unsigned char shown[kVideoBytes];
CursorState shown_cursor{0, 0, false, false};
bool repaint = true;     // the terminal's contents are unknown
int term_rows = 0, term_cols = 0;
bool notice_on = false;  // the screen-too-small notice is up
int notice_rows = 0, notice_cols = 0;
bool cur_visible = false;
int cur_shape = -1;          // DECSCUSR value last sent, -1 unknown
int pos_row = -1, pos_col = -1;  // terminal cursor, -1 unknown
int cur_attr = -1;               // colours set on the terminal, -1 unknown
std::string out;

// Input not yet decoded.
unsigned char inbuf[256];
std::size_t inlen = 0;
std::int64_t last_input = 0;
int pending_key = 0;  // decoded by term_key_ready, not yet taken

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

void on_fatal_signal(int sig) {
  term_stop();  // puts the old handlers back
  raise(sig);   // delivered, to the old disposition, when this returns
}

void on_winch(int) { resized = 1; }

// Ctrl+Z is a key, but a stop sent from outside is obeyed: the shell
// gets its terminal back, and ours is set up again on continuing.
void on_stop(int) {
  int e = errno;
  write_all(kLeave, sizeof kLeave - 1);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_tio);
  raise(SIGSTOP);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_tio);
  write_all(kEnter, sizeof kEnter - 1);
  resized = 1;  // paint everything again
  errno = e;
}

void read_size() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    term_rows = ws.ws_row;
    term_cols = ws.ws_col;
  } else {
    term_rows = kScreenRows;  // unknown: assume it fits
    term_cols = kScreenCols;
  }
}

// Installs handler on sig unless the signal was ignored when we came.
bool catch_signal(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction now;
  if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return false;
  struct sigaction sa{};
  sa.sa_handler = handler;
  sa.sa_flags = SA_RESTART;  // poll still ends with EINTR, whatever the flag
  sigemptyset(&sa.sa_mask);
  return sigaction(sig, &sa, old) == 0;
}

void install_signals() {
  for (int i = 0; i < kSignalCount; i++) caught[i] = catch_signal(kFatalSignals[i], on_fatal_signal, &old_fatal[i]);
  stop_caught = catch_signal(SIGTSTP, on_stop, &old_stop);
  sigaction(SIGWINCH, nullptr, &old_winch);
  struct sigaction sa{};
  sa.sa_handler = on_winch;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
}

void restore_signals() {
  for (int i = 0; i < kSignalCount; i++)
    if (caught[i]) sigaction(kFatalSignals[i], &old_fatal[i], nullptr);
  if (stop_caught) sigaction(SIGTSTP, &old_stop, nullptr);
  sigaction(SIGWINCH, &old_winch, nullptr);
}

void put_num(int v) {
  char buf[12];
  int n = 0;
  unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
  do buf[n++] = static_cast<char>('0' + u % 10);
  while ((u /= 10) != 0);
  while (n > 0) out += buf[--n];
}

void move_to(int row, int col) {
  if (row == pos_row && col == pos_col) return;
  if (row == pos_row && pos_col >= 0 && col > pos_col) {
    out += "\x1b[";
    if (col - pos_col > 1) put_num(col - pos_col);
    out += 'C';
  } else {
    out += "\x1b[";
    put_num(row + 1);
    out += ';';
    put_num(col + 1);
    out += 'H';
  }
  pos_row = row;
  pos_col = col;
}

// DOS colour order (blue first) to ANSI (red first).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void put_attr(unsigned char a) {
  out += "\x1b[0;";
  put_num((a & 0x08 ? 90 : 30) + kAnsi[a & 7]);
  out += ';';
  put_num(40 + kAnsi[(a >> 4) & 7]);
  if (a & 0x80) out += ";5";
  out += 'm';
}

// UTF-8 of the glyph of every CP866 code, made once.
std::string glyphs[256];

void make_glyphs() {
  if (!glyphs[0].empty()) return;
  for (int c = 0; c < 256; c++) {
    char ch = static_cast<char>(c);
    glyphs[c] = cp866_glyphs_to_utf8(std::string_view(&ch, 1));
  }
}

void hide_cursor() {
  if (!cur_visible) return;
  out += "\x1b[?25l";
  cur_visible = false;
}

// Shown instead of the screen while the terminal is too small for it.
void draw_notice() {
  out += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
  cur_visible = false;
  std::string text = reinterpret_cast<const char*>(u8"Нужен экран не меньше 80x25 (сейчас ");
  text += std::to_string(term_cols) + "x" + std::to_string(term_rows) + ")";
  int width = 0;  // in characters
  for (unsigned char c : text) width += (c & 0xC0) != 0x80;
  int col = term_cols > width ? (term_cols - width) / 2 : 0;
  out += "\x1b[";
  put_num(term_rows / 2 + 1);
  out += ';';
  put_num(col + 1);
  out += 'H';
  out += text;
  pos_row = pos_col = -1;
  cur_attr = -1;
  notice_on = true;
  notice_rows = term_rows;
  notice_cols = term_cols;
}

void draw_cells(const unsigned char* cells) {
  if (repaint) {  // nothing of the terminal's state is known
    out += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    cur_visible = false;
    cur_shape = -1;
    pos_row = pos_col = -1;
    cur_attr = -1;
  }
  for (int row = 0; row < kScreenRows; row++) {
    for (int col = 0; col < kScreenCols; col++) {
      int o = row * kScreenCols * 2 + col * 2;
      if (!repaint && cells[o] == shown[o] && cells[o + 1] == shown[o + 1]) continue;
      hide_cursor();
      move_to(row, col);
      if (cells[o + 1] != cur_attr) {
        cur_attr = cells[o + 1];
        put_attr(cells[o + 1]);
      }
      out += glyphs[cells[o]];
      // At the right edge the cursor stays put without autowrap, or
      // moves on where the terminal is wider; either way it is unknown.
      pos_col = col + 1 < kScreenCols ? col + 1 : -1;
    }
  }
}

void draw_cursor(const CursorState& c) {
  bool visible = c.visible && c.row >= 0 && c.row < kScreenRows && c.col >= 0 && c.col < kScreenCols;
  if (!visible) {
    hide_cursor();
    return;
  }
  int shape = c.block ? 2 : 4;  // steady block, steady underline
  if (shape != cur_shape) {
    out += "\x1b[";
    put_num(shape);
    out += " q";
    cur_shape = shape;
  }
  move_to(c.row, c.col);
  if (!cur_visible) {
    out += "\x1b[?25h";
    cur_visible = true;
  }
}

// The last frame again, after a resize during a wait for a key.
void redraw() {
  static unsigned char copy[kVideoBytes];
  std::memcpy(copy, shown, sizeof copy);
  term_draw(copy, shown_cursor);
}

[[noreturn]] void hung_up() {
  term_stop();
  std::exit(1);
}

// Waits at most wait_ms (< 0 without limit) for input and reads what is
// there. False when nothing came.
bool read_input(int wait_ms) {
  if (inlen == sizeof inbuf) return true;
  pollfd pf{STDIN_FILENO, POLLIN, 0};
  int r = poll(&pf, 1, wait_ms);
  if (r < 0) {
    if (errno == EINTR && resized) redraw();
    return false;
  }
  if (r == 0) return false;
  if (pf.revents & POLLIN) {
    ssize_t got = read(STDIN_FILENO, inbuf + inlen, sizeof inbuf - inlen);
    if (got > 0) {
      inlen += static_cast<std::size_t>(got);
      last_input = clk_ms();
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    hung_up();
  }
  if (pf.revents & (POLLHUP | POLLERR | POLLNVAL)) hung_up();
  return false;
}

// Decodes the next key from the input buffer: true with *key, or false
// when the buffer holds nothing or only the start of a sequence that may
// still go on.
bool take_key(int* key) {
  while (inlen > 0) {
    bool final = inlen == sizeof inbuf || clk_ms() - last_input >= kEscWaitMs;
    int k = 0;
    std::size_t used = key_decode(inbuf, inlen, final, &k);
    if (used == 0) return false;
    if (used > inlen) used = inlen;
    std::memmove(inbuf, inbuf + used, inlen - used);
    inlen -= used;
    if (k != 0) {
      *key = k;
      return true;
    }
  }
  return false;
}

}  // namespace

bool term_start() {
  if (active) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  if (tcgetattr(STDIN_FILENO, &saved_tio) != 0) return false;
  termios& raw = raw_tio;
  raw = saved_tio;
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
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) return false;
  active = true;
  make_glyphs();
  install_signals();
  if (!exit_hook) {
    std::atexit(term_stop);
    exit_hook = true;
  }
  write_all(kEnter, sizeof kEnter - 1);
  resized = 0;
  read_size();
  repaint = true;
  notice_on = false;
  cur_visible = false;
  cur_shape = -1;
  pos_row = pos_col = -1;
  cur_attr = -1;
  inlen = 0;
  pending_key = 0;
  return true;
}

// Only write, tcsetattr and sigaction: this also runs in signal handlers.
void term_stop() {
  if (!active) return;
  active = false;
  write_all(kLeave, sizeof kLeave - 1);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_tio);
  restore_signals();
}

void term_draw(const unsigned char* cells, const CursorState& cursor) {
  if (!active) return;
  if (resized) {
    resized = 0;
    read_size();
    repaint = true;
  }
  out.clear();
  shown_cursor = cursor;
  if (term_rows < kScreenRows || term_cols < kScreenCols) {
    if (!notice_on || notice_rows != term_rows || notice_cols != term_cols) draw_notice();
    repaint = true;  // once it is large enough
  } else {
    notice_on = false;
    draw_cells(cells);
    repaint = false;
    draw_cursor(cursor);
  }
  if (cells != shown) std::memcpy(shown, cells, kVideoBytes);
  if (!out.empty()) write_all(out.data(), out.size());
}

bool term_key_ready() {
  if (!active) return false;
  if (pending_key) return true;
  if (!take_key(&pending_key)) {
    read_input(0);
    if (!take_key(&pending_key)) pending_key = 0;
  }
  return pending_key != 0;
}

int term_key(int timeout_ms) {
  if (!active) return 0;
  if (pending_key) {
    int k = pending_key;
    pending_key = 0;
    return k;
  }
  std::int64_t start = clk_ms();
  for (;;) {
    int key;
    if (take_key(&key)) return key;
    std::int64_t now = clk_ms();
    std::int64_t wait = -1;
    if (timeout_ms >= 0) wait = start + timeout_ms > now ? start + timeout_ms - now : 0;
    if (inlen > 0) {  // the start of a sequence: wait a little for the rest
      std::int64_t left = last_input + kEscWaitMs > now ? last_input + kEscWaitMs - now : 0;
      if (wait < 0 || left < wait) wait = left;
    }
    if (read_input(static_cast<int>(wait))) continue;
    now = clk_ms();
    if (inlen > 0 && now - last_input >= kEscWaitMs) continue;
    if (timeout_ms >= 0 && now - start >= timeout_ms) return 0;
  }
}

void term_bell() {
  if (active) write_all("\a", 1);
}
