// The error exits: the fatal stop (text on standard output, exit status)
// and the report at the bottom of the screen that waits for a key.
#include <gtest/gtest.h>

#include <string>

#include "exit_capture.h"
#include "platform/charset.h"
#include "platform/codeset.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "screen/screen.h"
#include "support/errors.h"

namespace {

// A u8 literal has element type char8_t, which std::string does not accept, so the cast keeps its
// bytes unchanged. Expected text built this way is UTF-8, while the plain literals in these tests
// hold CP866 bytes.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The code line as UTF-8; "завеpшения" has a Latin "p".
std::string code_line(const std::string& n) { return U8(u8"\nКод завеpшения=") + n + "\n"; }

// Code 8 replaces the code line: "Out of memory..." follows the full stop that ends the message,
// on the same line.
TEST(ErrStop, OutOfMemoryLine) {
  CapturedExit e = capture_exit([] { Err_stop("STRCPY:", 8); });
  EXPECT_EQ(e.status, 8);
  EXPECT_EQ(e.out, "\nError: STRCPY:.Out of memory...\n");
}

// The text shows the code as given, but the status is held to a byte. Codes 1 to 255 pass through,
// while 0 and anything outside the range become 255, so a fatal stop cannot look like success.
// Code 256 is the telling case: cut to its low byte it would be 0.
TEST(ErrStop, CodeLineAndStatus) {
  struct {
    int code, status;
    const char* shown;
  } cases[] = {{4, 4, "4"}, {2, 2, "2"}, {255, 255, "255"}, {0, 255, "0"}, {300, 255, "300"}, {-1, 255, "-1"}, {256, 255, "256"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    CapturedExit e = capture_exit([&] { Err_stop("Dbf_creat - Ошибка в описании полей!", c.code); });
    EXPECT_EQ(e.status, c.status);
    EXPECT_EQ(e.out, U8(u8"\nError: Dbf_creat - Ошибка в описании полей!.") + code_line(c.shown));
  }
}

// The same CP866 message must come out in the chosen character set. Err_stop runs only if
// outside_use returns true, so a refused name leaves the expected text unprinted. In the KOI8-R
// text the Latin letter is the byte 0x70, and the literal is split before the 4 because "\x3D4"
// would be read as one hex escape.
TEST(ErrStop, MessageInTheOutsideCharacterSet) {
  struct {
    const char* codeset;
    std::string out;
  } cases[] = {
      {"KOI8-R", "\nError: Dbfuse - \xEF\xDB\xC9\xC2\xCB\xC1.\n"
                 "\xEB\xCF\xC4\x20\xDA\xC1\xD7\xC5\x70\xDB\xC5\xCE\xC9\xD1\x3D" "4\n"},
      {"CP866", "\nError: Dbfuse - Ошибка.\nКод завеpшения=4\n"},
      {"UTF-8", U8(u8"\nError: Dbfuse - Ошибка.") + code_line("4")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset);
    CapturedExit e = capture_exit([&] {
      if (outside_use(c.codeset)) Err_stop("Dbfuse - Ошибка", 4);
    });
    EXPECT_EQ(e.status, 4);
    EXPECT_EQ(e.out, c.out);
  }
}

TEST(ErrStop, LongMessageIsWrittenWhole) {
  std::string msg(20000, 'x');
  CapturedExit e = capture_exit([&] { Err_stop(msg.c_str(), 5); });
  EXPECT_EQ(e.status, 5);
  EXPECT_EQ(e.out, "\nError: " + msg + "." + code_line("5"));
  // A null message counts as empty text, so the full stop directly follows "Error: ".
  CapturedExit n = capture_exit([] { Err_stop(nullptr, 3); });
  EXPECT_EQ(n.out, "\nError: ." + code_line("3"));
}

TEST(ErrStop, ExitHandlersDoNotRun) {
  CapturedExit e = capture_exit([] {
    // The handler writes to the captured stream, so running it would leave "handler" in the
    // output. Registering it inside the captured call puts it in the run that ends.
    std::atexit([] { std::fputs("handler ran", stdout); });
    Err_stop("x", 7);
  });
  EXPECT_EQ(e.status, 7);
  EXPECT_EQ(e.out.find("handler"), std::string::npos);
}

std::string row_text(const char* cp866) {
  std::string s = cp866;
  // Padding comes before conversion because a CP866 character is one byte and one column. In UTF-8
  // a Cyrillic letter takes two bytes, so a later resize would give too few columns.
  s.resize(kScreenCols, ' ');
  return cp866_to_utf8(s);
}

class ErrWait : public ::testing::Test {
 protected:
  // The colours are set to something other than white on black, so the attribute checks can tell
  // the report from the old screen. The marked rows show how far it scrolled.
  void SetUp() override {
    headless_clear_keys();
    setcolor("Ж/С");
    vclear(0, 0, 24, 79);
    vprint(1, 0, "row one", 4096);
    vprint(2, 0, "row two", 4096);
    vprint(23, 0, "old row 23", 4096);
    vprint(24, 0, "old row 24", 4096);
  }
  void TearDown() override { headless_clear_keys(); }
};

TEST_F(ErrWait, ShowsTheMessageAtTheBottomAndLeavesTheKey) {
  headless_keys({'q'});
  EXPECT_EQ(Err_wait("Ntxskip - Ошибка чтения узла...", 5), 0);
  // "\n" took the text to row 24; two more line ends scrolled it up twice.
  EXPECT_EQ(headless_row(0), row_text("row two"));
  // Two scrolls move a row up by two: row 23 ends at 21, and the message goes from 24 to 22.
  EXPECT_EQ(headless_row(21), row_text(""));  // row 23, blanked, moved up
  EXPECT_EQ(headless_row(22), row_text("Error: Ntxskip - Ошибка чтения узла...."));
  EXPECT_EQ(headless_row(23), row_text("Код завеpшения=5"));
  EXPECT_EQ(headless_row(24), row_text(""));
  // White on black, whatever the colours were.
  EXPECT_EQ(vid_attr(22, 0), 0x07);
  EXPECT_EQ(vid_attr(24, 79), 0x07);
  EXPECT_EQ(vid_attr(20, 0), vid_attr(0, 0));
  // The key that ended the wait is still queued, so the caller can read it afterwards.
  EXPECT_EQ(headless_pending(), 1);
  EXPECT_EQ(kbd_read(0), 'q');
}

TEST_F(ErrWait, LongMessageWraps) {
  headless_keys({1059});
  std::string msg(100, 'm');
  Err_wait(msg.c_str(), 12);
  // "Error: ", 100 letters and the full stop make 108 characters, 80 on one row and 28 on the
  // next. The wrap adds a third scroll, so the text begins at row 24 - 3 = 21.
  EXPECT_EQ(headless_row(21), row_text(("Error: " + msg).substr(0, 80).c_str()));
  EXPECT_EQ(headless_row(22), row_text(("Error: " + msg + ".").substr(80).c_str()));
  EXPECT_EQ(headless_row(23), row_text("Код завеpшения=12"));
  EXPECT_EQ(kbd_read(0), 1059);
}

TEST_F(ErrWait, ReturnsOnlyWhenAKeyIsThere) {
  // Headless, waiting without a key ends the run: Err_wait did wait.
  CapturedExit e = capture_exit([] { Err_wait("x", 1); });
  // Status 3 differs from the code 1 passed in, so the exit came from the wait and not from the
  // report's own code.
  EXPECT_EQ(e.status, 3);
}

}  // namespace
