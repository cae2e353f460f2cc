/*
 * Checks that the progress box scales itself to the open table: step comes back as bar cells per
 * record, or zero when there are no records. The table must be opened before progress runs, since
 * the call takes no record count. Each box is then read back cell by cell, and its saved block
 * goes to rests, which the first test expects to restore the screen exactly.
 */
#include <cstdio>
#include <filesystem>
#include <string>

#include "scrtest.h"
#include "screen/dialogs.h"
#include "table/dbf.h"
#include "testutil.h"

using scrtest::cells;
using scrtest::first_diff;
using scrtest::Screen;
using scrtest::screen_bytes;

namespace {

// A table of n records with one field CODE C(3).
void write_table(const std::string& path, int n) {
  std::string h(32, '\0');
  h[0] = 0x03;
  h[1] = 126;
  h[2] = 1;
  h[3] = 1;
  // The record count is stored low byte first: 120 becomes 78 00 00 00 in hex.
  for (int i = 0; i < 4; i++) h[4 + i] = char((n >> (8 * i)) & 0xFF);
  h[8] = 65;  // header length 32 + 32 + 1
  h[10] = 4;  // record length 1 + 3
  std::string f(32, '\0');
  f.replace(0, 4, "CODE");
  f[11] = 'C';
  f[16] = 3;
  std::string data = h + f + "\r";
  // The leading blank marks the record as not deleted and is the extra byte in the record length
  // of 4.
  for (int i = 0; i < n; i++) data += " " + std::string(3, char('0' + i % 10));
  data += '\x1A';
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(data.data(), 1, data.size(), out);
  std::fclose(out);
}

const char kTitle[] = " Выгрузка Dbf ";

}  // namespace

TEST_F(Screen, ProgressOverATable) {
  testutil::TempDir dir;
  write_table(dir.file("t120.dbf"), 120);
  ASSERT_NE(Dbfuse("t120", nullptr, nullptr, 0), nullptr);
  scrtest::pattern();
  std::string before = screen_bytes();
  setcolor("Ж/К");
  double step = -1;
  SavedBlock b = progress(kTitle, &step, 7, 6, "б/с+");
  // 60 bar cells over 120 records.
  EXPECT_DOUBLE_EQ(step, 0.5);
  EXPECT_EQ(int(3 * step), 1);  // after three records the callers show one cell
  // The 14-character title leaves 51 of the 65 inner columns, split 25 and 26, so the odd one goes
  // right.
  EXPECT_EQ(cells(7, 6, 67), "┌" + std::string(25, '\xC4') + kTitle + std::string(26, '\xC4') + "┐");
  EXPECT_EQ(cells(8, 6, 67), "│   " + std::string(60, '\xB1') + "  │");
  EXPECT_EQ(cells(9, 6, 67), "└" + std::string(65, '\xC4') + "┘");
  EXPECT_EQ(vid_attr(8, 10), 0x1F);
  EXPECT_EQ(vid_attr(7, 20), 0x1F);
  EXPECT_FALSE(headless_cursor().visible);
  EXPECT_EQ(spk_log().size(), 1u);
  // The box is drawn in its own colour argument, and the caller's colour must still be current
  // afterwards.
  EXPECT_STREQ(setcolor(""), "Ж/К");
  rests(b);
  EXPECT_EQ(first_diff(screen_bytes(), before), -1);
  Dbf_close(nullptr);
}

TEST_F(Screen, ProgressWithoutRecords) {
  testutil::TempDir dir;
  std::filesystem::copy_file(testutil::fixture("EMPTY.DBF"), dir.file("empty.dbf"));
  // First with no table open, then with an empty one; step starts at -1 so an unwritten result
  // would fail.
  for (bool open : {false, true}) {
    SCOPED_TRACE(open);
    if (open) {
      ASSERT_NE(Dbfuse("empty", nullptr, nullptr, 0), nullptr);
    }
    double step = -1;
    SavedBlock b = progress(kTitle, &step, 7, 6, "б/с+");
    EXPECT_EQ(step, 0.0);
    EXPECT_EQ(cells(8, 6, 67), "│" + std::string(65, ' ') + "│");  // no empty bar
    rests(b);
    if (open) {
      Dbf_close(nullptr);
    }
  }
}

TEST_F(Screen, ProgressWithALongTitle) {
  std::string title(70, 't');
  double step = -1;
  SavedBlock b = progress(title.c_str(), &step, 2, 3, "Б/С");
  // right = left + 71: the title fills the top edge.
  EXPECT_EQ(cells(2, 3, 72), "┌" + title + "┐");
  EXPECT_EQ(vid_ch(4, 74), (unsigned char)'\xD9');
  rests(b);
  // A null step is accepted here. From column 40 only 40 columns remain: the corner and 39 title
  // characters.
  b = progress(title.c_str(), nullptr, 23, 40, "Б/С");  // off the screen's right and bottom
  EXPECT_EQ(cells(23, 40, 40), "┌" + title.substr(0, 39));
  rests(b);
}
