// The terminal back end: video memory shown on an xterm-compatible
// terminal with plain escape sequences, keys read from it in raw mode.
//
// The terminal is put in raw mode on the alternate screen, with autowrap
// off so that the last cell of a row never scrolls. Signals stay on:
// Ctrl+C interrupts, and the handlers below put the terminal back first.
// Ctrl+Z and Ctrl+\ are keys, not signals.
//
// A terminal of 20 to 24 rows shows a view of the screen: its bottom rows
// (the status and key-hint rows are there), or higher rows when the cursor
// is above them; the text of the rows out of view above goes to the window
// title. Smaller than 80x20, a notice replaces the screen and keys wait
// until the terminal is large enough again.
//
// Text goes out and keys come in in the outside character set (codeset.h).
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/codeset.h"
#include "platform/keydecode.h"
#include "platform/video.h"

namespace {

// How long after the last byte an incomplete sequence (a lone Esc, most
// often) is taken as it stands.
constexpr int kEscWaitMs = 40;

// The fewest rows a view of the screen may have.
constexpr int kMinRows = 20;

constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
// Without an alternate screen the last frame stays where the shell goes
// on: it is cleared, and the cursor left on the last row.
constexpr char kLeavePlain[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l\x1b[H\x1b[2J\x1b[999;1H";
// The user's window title is saved on the terminal's title stack before
// ours is set and taken back from it after; an empty title first, for
// terminals that have no stack.
constexpr char kTitlePush[] = "\x1b[22;2t";
constexpr char kTitlePop[] = "\x1b]2;\a\x1b[23;2t";

bool active = false;
bool exit_hook = false;
termios saved_tio, raw_tio;
bool plain = false;  // no alternate screen and no window title

// A crash is fatal too: the terminal comes back before the old disposition
// (a core dump, or a sanitizer's report) takes over.
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
struct sigaction old_fatal[kSignalCount];
bool caught[kSignalCount];
struct sigaction old_winch, old_stop, old_cont;
bool stop_caught = false, cont_caught = false;
volatile sig_atomic_t resized = 0;  // size or contents of the terminal changed
// The handlers also write a byte here, so that a wait for input, or for
// nothing but them, ends however close to it they come.
int wake_rd = -1, wake_wr = -1;

// Screen: the last frame drawn and what the terminal shows of it.
unsigned char shown[kVideoBytes];
CursorState shown_cursor{0, 0, false, false};
bool repaint = true;     // the terminal's contents are unknown
int term_rows = 0, term_cols = 0;
int view_top = 0;        // the screen row on the terminal's first row
int view_rows = kScreenRows;
bool notice_on = false;  // the screen-too-small notice is up
int notice_rows = 0, notice_cols = 0;
bool cur_visible = false;
int cur_shape = -1;          // DECSCUSR value last sent, -1 unknown
int pos_row = -1, pos_col = -1;  // terminal cursor, -1 unknown
int cur_attr = -1;               // colours set on the terminal, -1 unknown
volatile sig_atomic_t title_pushed = 0;  // ours is set, the user's saved
std::string title_now;                   // CP866 text of ours
std::string out;

// Input decoded to UTF-8 and not yet taken; reading waits while it holds
// this much.
constexpr std::size_t kInFull = 256;
std::string inbuf;
std::string carry;  // the start of a character of the outside set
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

// Only write, tcsetattr: this also runs in signal handlers.
void leave() {
  if (title_pushed) {
    write_all(kTitlePop, sizeof kTitlePop - 1);
    title_pushed = 0;
  }
  if (plain)
    write_all(kLeavePlain, sizeof kLeavePlain - 1);
  else
    write_all(kLeave, sizeof kLeave - 1);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_tio);
}

void wake() {
  if (wake_wr >= 0 && write(wake_wr, "", 1) < 0) {
    // the pipe is full: a wake is waiting already
  }
}

void on_fatal_signal(int sig) {
  term_stop();  // puts the old handlers back
  raise(sig);   // delivered, to the old disposition, when this returns
}

void on_winch(int) {
  int e = errno;
  resized = 1;
  wake();
  errno = e;
}

// Ctrl+Z is a key, but a stop sent from outside is obeyed: the shell
// gets its terminal back; on_cont sets ours up again.
void on_stop(int) {
  int e = errno;
  leave();
  raise(SIGSTOP);
  errno = e;
}

// Going on after any stop, also one that could not be caught: the shell
// has had the terminal and may have put it in line mode, and its screen
// is there, so raw mode again and everything painted again.
void on_cont(int) {
  int e = errno;
  if (active) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_tio);
    write_all(kEnter, sizeof kEnter - 1);
    resized = 1;
    wake();
  }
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
  cont_caught = catch_signal(SIGCONT, on_cont, &old_cont);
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
  if (cont_caught) sigaction(SIGCONT, &old_cont, nullptr);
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

// The glyph of every CP866 code in the outside character set.
std::string glyphs[256];

void make_glyphs() {
  for (int c = 0; c < 256; c++) {
    char ch = static_cast<char>(c);
    glyphs[c] = cp866_glyphs_to_outside(std::string_view(&ch, 1));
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
  std::string size = "Нужен экран не меньше 80x20 (сейчас ";
  size += std::to_string(term_cols) + "x" + std::to_string(term_rows) + ")";
  // Keys wait meanwhile; Ctrl+C still interrupts.
  const std::string lines[] = {size, "Ctrl+C - выход"};
  int row = term_rows / 2 + 1;
  for (const std::string& text : lines) {
    if (row > term_rows) break;
    int width = static_cast<int>(text.size());
    int col = term_cols > width ? (term_cols - width) / 2 : 0;
    out += "\x1b[";
    put_num(row++);
    out += ';';
    put_num(col + 1);
    out += 'H';
    out += cp866_to_outside(text);
  }
  pos_row = pos_col = -1;
  cur_attr = -1;
  notice_on = true;
  notice_rows = term_rows;
  notice_cols = term_cols;
}

// The rows of the view, and the screen row on its first: the bottom rows,
// or from the cursor's row down when it is above them.
void place_view(const CursorState& c) {
  int rows = std::min(term_rows, kScreenRows);
  int top = kScreenRows - rows;
  if (c.visible && c.row >= 0 && c.row < top) top = c.row;
  if (rows != view_rows || top != view_top) repaint = true;
  view_rows = rows;
  view_top = top;
}

void draw_cells(const unsigned char* cells) {
  if (repaint) {  // nothing of the terminal's state is known
    out += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    cur_visible = false;
    cur_shape = -1;
    pos_row = pos_col = -1;
    cur_attr = -1;
  }
  for (int row = view_top; row < view_top + view_rows; row++) {
    for (int col = 0; col < kScreenCols; col++) {
      int o = row * kScreenCols * 2 + col * 2;
      if (!repaint && cells[o] == shown[o] && cells[o + 1] == shown[o + 1]) continue;
      hide_cursor();
      move_to(row - view_top, col);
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
  int row = c.row - view_top;
  bool visible = c.visible && row >= 0 && row < view_rows && c.col >= 0 && c.col < kScreenCols;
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
  move_to(row, c.col);
  if (!cur_visible) {
    out += "\x1b[?25h";
    cur_visible = true;
  }
}

// The text of the first rows for the window title: frames, blocks and
// control codes as blanks, each row trimmed with its gaps cut to two
// blanks, the rows that hold anything joined by " | ".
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
  if (plain) return;
  if (text.empty()) {
    if (title_pushed) {
      out += kTitlePop;
      title_pushed = 0;
    }
    return;
  }
  if (!title_pushed) {
    out += kTitlePush;
    title_pushed = 1;
    title_now.clear();
  }
  if (text == title_now) return;
  out += "\x1b]2;";
  out += cp866_to_outside(text);
  out += '\a';
  title_now = text;
}

// The last frame again, after a resize or a stop.
void redraw() {
  static unsigned char copy[kVideoBytes];
  std::memcpy(copy, shown, sizeof copy);
  term_draw(copy, shown_cursor);
}

[[noreturn]] void hung_up() {
  term_stop();
  std::exit(1);
}

// Appends bytes read from the terminal to inbuf as UTF-8.
void take_in(const char* p, std::size_t n) {
  carry.append(p, n);
  std::size_t used = outside_to_utf8(carry, &inbuf);
  carry.erase(0, used);
  if (carry.size() > 8) carry.clear();  // no character is that long
}

// Waits at most wait_ms (< 0 without limit) for input and reads what is
// there; while the notice is up, only for the signals (keys wait where
// they are). False when nothing came.
bool read_input(int wait_ms) {
  bool keys = !notice_on;
  if (keys && inbuf.size() >= kInFull) return true;
  pollfd pf[2] = {{STDIN_FILENO, static_cast<short>(keys ? POLLIN : 0), 0}, {wake_rd, POLLIN, 0}};
  int r = poll(pf, 2, wait_ms);
  if (r > 0 && (pf[1].revents & POLLIN)) {
    char drain[64];
    while (read(wake_rd, drain, sizeof drain) > 0) {
    }
  }
  if (resized) {
    redraw();
    return false;
  }
  if (r <= 0) return false;
  if (pf[0].revents & POLLIN) {
    char buf[kInFull];
    ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
    if (got > 0) {
      take_in(buf, static_cast<std::size_t>(got));
      last_input = clk_ms();
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    hung_up();
  }
  if (pf[0].revents & (POLLHUP | POLLERR | POLLNVAL)) hung_up();
  return false;
}

// Decodes the next key from the input buffer: true with *key, or false
// when the buffer holds nothing or only the start of a sequence that may
// still go on.
bool take_key(int* key) {
  while (!inbuf.empty()) {
    bool final = inbuf.size() >= kInFull || clk_ms() - last_input >= kEscWaitMs;
    int k = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(inbuf.data());
    std::size_t used = key_decode(p, inbuf.size(), final, &k);
    if (used == 0) return false;
    inbuf.erase(0, std::min(used, inbuf.size()));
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
  if (wake_rd < 0) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      wake_rd = fds[0];
      wake_wr = fds[1];
    }
  }
  plain = plain_terminal();
  make_glyphs();
  active = true;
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
  inbuf.clear();
  carry.clear();
  pending_key = 0;
  return true;
}

// Only write, tcsetattr and sigaction: this also runs in signal handlers.
void term_stop() {
  if (!active) return;
  active = false;
  leave();
  restore_signals();
}

void term_draw(const unsigned char* cells, const CursorState& cursor) {
  if (!active) return;
  if (resized) {
    resized = 0;
    read_size();
    repaint = true;
    title_now.clear();  // the terminal may have another now
  }
  out.clear();
  shown_cursor = cursor;
  if (term_rows < kMinRows || term_cols < kScreenCols) {
    if (!notice_on || notice_rows != term_rows || notice_cols != term_cols) draw_notice();
    show_title("");
    repaint = true;  // once it is large enough
  } else {
    notice_on = false;
    place_view(cursor);
    draw_cells(cells);
    repaint = false;
    draw_cursor(cursor);
    show_title(view_top > 0 ? rows_text(cells, view_top) : std::string());
  }
  if (cells != shown) std::memcpy(shown, cells, kVideoBytes);
  if (!out.empty()) write_all(out.data(), out.size());
}

bool term_key_ready() {
  if (!active || notice_on) return false;
  if (pending_key) return true;
  if (!take_key(&pending_key)) {
    read_input(0);
    if (notice_on || !take_key(&pending_key)) pending_key = 0;
  }
  return pending_key != 0;
}

int term_key(int timeout_ms) {
  if (!active) return 0;
  std::int64_t start = clk_ms();
  for (;;) {
    if (!notice_on && pending_key) {
      int k = pending_key;
      pending_key = 0;
      return k;
    }
    int key;
    if (!notice_on && take_key(&key)) return key;
    std::int64_t now = clk_ms();
    std::int64_t wait = -1;
    if (timeout_ms >= 0) wait = start + timeout_ms > now ? start + timeout_ms - now : 0;
    if (!notice_on && !inbuf.empty()) {  // the start of a sequence: wait a little for the rest
      std::int64_t left = last_input + kEscWaitMs > now ? last_input + kEscWaitMs - now : 0;
      if (wait < 0 || left < wait) wait = left;
    }
    if (read_input(static_cast<int>(wait))) continue;
    now = clk_ms();
    if (!notice_on && !inbuf.empty() && now - last_input >= kEscWaitMs) continue;
    if (timeout_ms >= 0 && now - start >= timeout_ms) return 0;
  }
}

void term_bell() {
  if (active) write_all("\a", 1);
}
