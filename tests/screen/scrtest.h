#pragma once
// Helpers for the screen layer tests.
#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "testutil.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/speaker.h"
#include "platform/video.h"
#include "screen/screen.h"
#include "screen/status.h"

namespace scrtest {

inline std::string screen_bytes() { return std::string(reinterpret_cast<const char*>(vid_bytes()), kVideoBytes); }

// Offset of the first byte where two screens differ, -1 when equal (keeps
// failure messages short).
inline int first_diff(const std::string& a, const std::string& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); i++)
    if (a[i] != b[i]) return int(i);
  return a.size() == b.size() ? -1 : int(std::min(a.size(), b.size()));
}

// Characters of n cells from (row, col), CP866.
inline std::string cells(int row, int col, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += char(vid_ch(row, col + i));
  return s;
}

// Fills the screen with a pattern that differs from cell to cell.
inline void pattern() {
  for (int off = 0; off < kVideoBytes; off++) vid_poke(off, (unsigned char)((off * 7 + off / 160) & 0xFF));
}

struct Screen : testing::Test {
  void SetUp() override {
    headless_clear_keys();
    spk_clear_log();
    vid_set_monochrome(false);
    for (int off = 0; off < kVideoBytes; off++) vid_poke(off, 0);
    setcolor("Б/Ч,Ч/Б");
    statrow = 23;
    sethintcolors(nullptr);
  }
  void TearDown() override { headless_clear_keys(); }
};

// The screen at the moment a modal dialog waits for a key that never
// comes: run() goes on in a child process until the headless key queue
// runs out (which ends the run with status 3), and the video memory and
// cursor of that moment come back.
struct Snapshot {
  bool ok = false;  // the child ended because the keys ran out
  std::string bytes;
  CursorState cursor{};
  unsigned char ch(int row, int col) const { return (unsigned char)bytes[row * 160 + col * 2]; }
  unsigned char attr(int row, int col) const { return (unsigned char)bytes[row * 160 + col * 2 + 1]; }
  std::string text(int row, int col, int n) const {
    std::string s;
    for (int i = 0; i < n; i++) s += char(ch(row, col + i));
    return s;
  }
};

inline int snapshot_fd = -1;

inline void snapshot_write() {
  CursorState c = headless_cursor();
  ssize_t w1 = write(snapshot_fd, vid_bytes(), kVideoBytes);
  ssize_t w2 = write(snapshot_fd, &c, sizeof c);
  (void)w1;
  (void)w2;
}

inline void snapshot_at_exit() {
  snapshot_write();
  _exit(3);  // skip the leak check: the dialog's saved block is still held
}

inline void snapshot_on_alarm(int) {
  snapshot_write();
  _exit(3);
}

// With real_ms > 0 the snapshot is also taken when run() is still going
// after that much real time (for waits that end only much later).
inline Snapshot when_keys_run_out(const std::function<void()>& run, int real_ms = 0) {
  Snapshot s;
  int fds[2];
  if (pipe(fds) != 0) return s;
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);  // the platform's "ran out" note
    snapshot_fd = fds[1];
    std::atexit(snapshot_at_exit);
    if (real_ms > 0) {
      signal(SIGALRM, snapshot_on_alarm);
      itimerval t{};
      t.it_value.tv_sec = real_ms / 1000;
      t.it_value.tv_usec = (real_ms % 1000) * 1000;
      setitimer(ITIMER_REAL, &t, nullptr);
    }
    run();
    _exit(0);  // the keys did not run out
  }
  close(fds[1]);
  std::string data = testutil::read_all(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3 && data.size() == kVideoBytes + sizeof(CursorState)) {
    s.ok = true;
    s.bytes = data.substr(0, kVideoBytes);
    std::memcpy(&s.cursor, data.data() + kVideoBytes, sizeof s.cursor);
  }
  return s;
}

}  // namespace scrtest
