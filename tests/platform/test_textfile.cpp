#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "testutil.h"

namespace {

// Binary mode keeps the CRs, which the tests compare. A file that cannot be opened gives an empty
// string too.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller opens it.
void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// All lines text_gets gives with a buffer of the given size.
std::vector<std::string> lines(const char* name, int size = 256) {
  std::vector<std::string> out;
  TextFile* f = text_open(name, "r");
  EXPECT_NE(f, nullptr) << name;
  // EXPECT_NE only records the failure, and ASSERT cannot be used in a function that returns a
  // value.
  if (!f) return out;
  std::vector<char> buf(size);
  while (text_gets(buf.data(), size, f)) out.emplace_back(buf.data());
  // text_gets gives null both at the end and on an error; this tells them apart.
  EXPECT_FALSE(text_failed(f));
  EXPECT_EQ(text_close(f), 0);
  return out;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(TextFile, WritesCrLf) {
  testutil::TempDir dir;
  TextFile* f = text_open("OUT.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(text_puts(f, "one\ntwo\n"));
  // Ordinary literals are CP866 here, one byte a letter: three letters, LF and x make 5.
  EXPECT_TRUE(text_write(f, "Три\nx", 5));
  // 5 + 5 + 5 for the three ended lines, and 1 for the x.
  EXPECT_EQ(text_tell(f), 16);  // bytes in the file, CRs counted
  EXPECT_EQ(text_close(f), 0);
  EXPECT_EQ(slurp("OUT.TXT"), "one\r\ntwo\r\nТри\r\nx");

  f = text_open("out.txt", "a");  // appends to OUT.TXT
  ASSERT_NE(f, nullptr);
  // The position is at the end already, before anything is appended.
  EXPECT_EQ(text_tell(f), 16);
  EXPECT_TRUE(text_puts(f, "\n"));
  EXPECT_EQ(text_close(f), 0);
  EXPECT_EQ(slurp("OUT.TXT"), "one\r\ntwo\r\nТри\r\nx\r\n");

  f = text_open("new.txt", "a");  // "a" creates
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(text_close(f), 0);
  EXPECT_EQ(slurp("new.txt"), "");
}

TEST(TextFile, LargeWritesCrossTheBuffer) {
  testutil::TempDir dir;
  std::string line(999, 'z');
  line += '\n';
  TextFile* f = text_open("big.txt", "w");
  ASSERT_NE(f, nullptr);
  // 300,000 bytes go in and 300,300 come out, a CR added to each line.
  for (int i = 0; i < 300; i++) ASSERT_TRUE(text_write(f, line.data(), line.size()));
  EXPECT_EQ(text_close(f), 0);
  std::string expect;
  for (int i = 0; i < 300; i++) expect += std::string(999, 'z') + "\r\n";
  EXPECT_EQ(slurp("big.txt"), expect);

  // A line is 1000 characters and a NUL, so 2000 lets each come in one piece.
  Lines got = lines("big.txt", 2000);
  ASSERT_EQ(got.size(), 300u);
  EXPECT_EQ(got[299], line);
}

TEST(TextFile, ReadsCrLfAndLfAlike) {
  testutil::TempDir dir;
  struct Case { std::string bytes; Lines want; };
  const Case cases[] = {
      {"a\r\nb\r\n", {"a\n", "b\n"}},
      {"a\nb\n", {"a\n", "b\n"}},
      {"a\r\nb", {"a\n", "b"}},
      {"a\rb\r\n", {"a\rb\n"}},             // a lone CR stays
      {"a\r", {"a\r"}},
      {"\r\r\n", {"\r\n"}},
      // Ctrl-Z ends the text when only line ends and Ctrl-Z follow it,
      // and is data elsewhere
      {"a\r\nb\x1A" "c\r\nd\r\n", {"a\n", "b\x1A" "c\n", "d\n"}},
      {"\x1A" "abc", {"\x1A" "abc"}},
      {"a\r\x1A", {"a\r"}},
      {"a\r\nb\x1A\r\n\x1A\n", {"a\n", "b"}},
      {"a\x1A\x1A\r\nb\x1A", {"a\x1A\x1A\n", "b"}},
      {"\x1A\x1A", {}},
      {"", {}},
      {"\n\n", {"\n", "\n"}},
  };
  for (const Case& c : cases) {
    spit("IN.TXT", c.bytes);
    EXPECT_EQ(lines("in.txt"), c.want) << testing::PrintToString(c.bytes);
  }
}

TEST(TextFile, LongLinesComeInPieces) {
  testutil::TempDir dir;
  spit("l.txt", "abcdefghij\r\nxy\r\n");
  // One byte goes to the NUL, so size 5 gives at most 4 characters a piece.
  EXPECT_EQ(lines("l.txt", 5), (Lines{"abcd", "efgh", "ij\n", "xy\n"}));
  EXPECT_EQ(lines("l.txt", 4), (Lines{"abc", "def", "ghi", "j\n", "xy\n"}));
  // CR LF split over two pieces still makes one line end.
  spit("l.txt", "abc\r\nd");
  // The three letters fill the buffer, and the line end comes as a piece of its own, without its
  // CR.
  EXPECT_EQ(lines("l.txt", 4), (Lines{"abc", "\n", "d"}));
  EXPECT_EQ(lines("l.txt", 2), (Lines{"a", "b", "c", "\n", "d"}));

  char buf[4];
  TextFile* f = text_open("l.txt", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(text_gets(buf, 1, f), nullptr);  // no room for a character
  EXPECT_EQ(text_gets(buf, 0, f), nullptr);
  // A buffer too small is not a stream error.
  EXPECT_FALSE(text_failed(f));
  text_close(f);
}

TEST(TextFile, CrLfAcrossTheReadBuffer) {
  testutil::TempDir dir;
  // The CR is the last byte of the first 64 KB block, its LF the first of
  // the next one.
  std::string bytes(65535, 'q');
  bytes += "\r\nend\r\n";
  spit("edge.txt", bytes);
  // Larger than the first line, so that it is not cut at the buffer's size.
  Lines got = lines("edge.txt", 70000);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::string(65535, 'q') + "\n");
  EXPECT_EQ(got[1], "end\n");
}

TEST(TextFile, TellAndSeekUseFileBytes) {
  testutil::TempDir dir;
  spit("s.txt", "ab\r\ncd\r\n");
  TextFile* f = text_open("s.txt", "r");
  ASSERT_NE(f, nullptr);
  char buf[16];
  EXPECT_EQ(text_tell(f), 0);
  ASSERT_NE(text_gets(buf, sizeof buf, f), nullptr);
  // Three characters came out, but the CR counts in the position.
  EXPECT_EQ(text_tell(f), 4);
  EXPECT_TRUE(text_seek(f, 0, SEEK_END));
  EXPECT_EQ(text_tell(f), 8);  // the size
  EXPECT_EQ(text_gets(buf, sizeof buf, f), nullptr);
  EXPECT_TRUE(text_seek(f, 0, SEEK_SET));
  ASSERT_NE(text_gets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "ab\n");
  // Counted from the end of the line handed out, not from how far the file was read ahead: 4 + 1
  // is the d.
  EXPECT_TRUE(text_seek(f, 1, SEEK_CUR));
  ASSERT_NE(text_gets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "d\n");
  EXPECT_FALSE(text_seek(f, -1, SEEK_SET));
  EXPECT_EQ(file_error(), EINVAL);
  EXPECT_EQ(text_close(f), 0);

  f = text_open("w.txt", "w");
  ASSERT_NE(f, nullptr);
  text_puts(f, "12345\n");
  // The buffered text has to land at its own place before the move; then the x replaces only the
  // 2.
  EXPECT_TRUE(text_seek(f, 1, SEEK_SET));
  text_puts(f, "x");
  EXPECT_EQ(text_close(f), 0);
  EXPECT_EQ(slurp("w.txt"), "1x345\r\n");
}

TEST(TextFile, FailuresShow) {
  testutil::TempDir dir;
  EXPECT_EQ(text_open("missing.txt", "r"), nullptr);
  EXPECT_EQ(file_error(), ENOENT);
  EXPECT_EQ(text_open("x.txt", "rb"), nullptr);
  EXPECT_EQ(file_error(), EINVAL);
  EXPECT_EQ(text_open("x.txt", "r+"), nullptr);
  std::filesystem::create_directory("d");
  EXPECT_EQ(text_open("d", "r"), nullptr);
  EXPECT_EQ(file_error(), EISDIR);
  EXPECT_EQ(text_open("nodir\\x.txt", "w"), nullptr);

  // Writing a read stream and reading a write stream fail.
  spit("r.txt", "a\n");
  TextFile* f = text_open("r.txt", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(text_puts(f, "x"));
  text_close(f);

  if (access("/dev/full", W_OK) == 0) {
    f = text_open("/dev/full", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(text_puts(f, "buffered\n"));  // still in the buffer
    EXPECT_FALSE(text_failed(f));
    EXPECT_EQ(text_close(f), -1);             // the write at close fails
    EXPECT_EQ(file_error(), ENOSPC);

    f = text_open("/dev/full", "w");
    ASSERT_NE(f, nullptr);
    std::string big(1000000, 'x');  // more than the buffer holds
    EXPECT_FALSE(text_write(f, big.data(), big.size()));
    EXPECT_TRUE(text_failed(f));
    EXPECT_FALSE(text_puts(f, "more"));
    EXPECT_EQ(text_close(f), -1);
  }
}

// A NUL inside a line: the count of characters still tells where it ends.
TEST(TextFile, CountsPastNul) {
  testutil::TempDir dir;
  // The length is given because the literal holds NULs and would otherwise end at the first.
  spit("nul.txt", std::string("ab\0c\r\n\0\nxy", 10));
  TextFile* f = text_open("nul.txt", "r");
  ASSERT_NE(f, nullptr);
  char buf[16];
  EXPECT_EQ(text_getn(buf, sizeof buf, f), 5u);
  EXPECT_EQ(std::string(buf, 5), std::string("ab\0c\n", 5));
  // The NUL and the line end; after it comes the unended xy, then 0 for the end.
  EXPECT_EQ(text_getn(buf, sizeof buf, f), 2u);
  EXPECT_EQ(text_getn(buf, sizeof buf, f), 2u);
  EXPECT_EQ(text_getn(buf, sizeof buf, f), 0u);
  EXPECT_FALSE(text_failed(f));
  EXPECT_EQ(text_close(f), 0);
}

// Text made in the stream's own buffer goes out as written, between and
// around ordinary writes, past many refills of the buffer; room larger
// than the buffer is refused, and a failed write shows.
TEST(TextFile, ReservedRoom) {
  testutil::TempDir dir;
  TextFile* f = text_open("r.txt", "w");
  ASSERT_NE(f, nullptr);
  std::string want;
  std::size_t room = 0;
  EXPECT_TRUE(text_puts(f, "a\n"));
  want += "a\r\n";
  for (int i = 0; i < 100000; i++) {
    std::string line = std::to_string(i) + "\r\n";
    char* at = text_reserve(f, line.size(), &room);
    ASSERT_NE(at, nullptr);
    ASSERT_GE(room, line.size());
    std::memcpy(at, line.data(), line.size());
    text_wrote(f, line.size());
    want += line;
    if (i % 9999 == 0) {
      EXPECT_TRUE(text_puts(f, "x\n"));
      want += "x\r\n";
    }
  }
  EXPECT_EQ(text_reserve(f, 1 << 30, &room), nullptr);
  EXPECT_EQ(room, 0u);
  EXPECT_EQ(text_close(f), 0);
  EXPECT_EQ(slurp("r.txt"), want);

  TextFile* r = text_open("r.txt", "r");
  EXPECT_EQ(text_reserve(r, 1, &room), nullptr);  // a stream read
  text_close(r);
  if (access("/dev/full", W_OK) == 0) {
    f = text_open("/dev/full", "w");
    ASSERT_NE(f, nullptr);
    std::string big(1000000, 'x');
    EXPECT_FALSE(text_write(f, big.data(), big.size()));
    EXPECT_EQ(text_reserve(f, 10, &room), nullptr);
    text_close(f);
  }
}

// Lines in place: the same lines as reading with text_getn and dropping
// what does not fit (CR LF and LF ends, a lone CR kept, Ctrl-Z ending the
// text, a last line without an end, NUL bytes told), for lines that lie
// within one buffer and lines that span refills, cut at every length.
TEST(TextFile, LinesInPlace) {
  testutil::TempDir dir;
  std::string text = "one\r\ntwo\n\r\nthree\rfour\r\r\n" + std::string("ab\0cd\n", 6) + "\n\n";
  for (int i = 0; i < 40000; i++) text += std::string(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26)) + (i % 3 ? "\r\n" : "\n");
  text += std::string(300000, 'L') + "\r\n";  // longer than the buffer
  text += "\r";
  text += std::string(262139, 'x') + "\r\n";  // the CR LF across a refill
  text += "last without an end";
  for (const std::string& t : {text, text + "\x1A" + "after the end\n", std::string("\x1A"), std::string()}) {
    spit("t.txt", t);
    for (std::size_t max : {std::size_t(0), std::size_t(5), std::size_t(90), std::size_t(400000)}) {
      SCOPED_TRACE(max);
      std::vector<std::pair<std::string, bool>> want, got;
      TextFile* f = text_open("t.txt", "r");
      ASSERT_NE(f, nullptr);
      const int size = static_cast<int>(max) + 1;
      std::string buf(static_cast<std::size_t>(size) + 1, '\0'), rest(static_cast<std::size_t>(size) + 1, '\0');
      for (std::size_t n; size >= 2 && (n = text_getn(buf.data(), size, f)) > 0;) {
        std::size_t len = n;
        if (buf[n - 1] == '\n') {
          len = n - 1;
        } else {
          for (std::size_t k; (k = text_getn(rest.data(), size, f)) > 0;)
            if (rest[k - 1] == '\n') break;
        }
        std::string line = buf.substr(0, len);
        want.emplace_back(line, line.find('\0') != std::string::npos);
      }
      text_close(f);
      f = text_open("t.txt", "r");
      std::size_t len = 0;
      bool nul = false;
      while (const char* line = text_line(f, max, &len, &nul)) got.emplace_back(std::string(line, len), nul);
      EXPECT_FALSE(text_failed(f));
      text_close(f);
      if (max == 0) {  // text_getn takes no buffer that small: lines of nothing
        for (auto& [line, n] : got) EXPECT_TRUE(line.empty() && !n);
        continue;
      }
      EXPECT_EQ(got, want);
    }
  }
}

// Whether a Ctrl-Z ends the text is decided by what follows it to the end
// of the file, also past the read buffer.
TEST(TextFile, CtrlZLooksPastTheReadBuffer) {
  testutil::TempDir dir;
  for (std::size_t at : {std::size_t(65530), std::size_t(262138)}) {  // near the ends of buffers
    std::string head(at, 'q');
    std::string ends;
    for (int i = 0; i < 5000; i++) ends += "\r\n";
    const int size = static_cast<int>(at) + 10;
    spit("z.txt", head + "\x1A" + ends + "z\r\n");
    Lines got = lines("z.txt", size);
    ASSERT_EQ(got.size(), 5001u);
    EXPECT_EQ(got[0], head + "\x1A\n");
    EXPECT_EQ(got[5000], "z\n");
    spit("z.txt", head + "\x1A" + ends + "\x1A");
    EXPECT_EQ(lines("z.txt", size), Lines{head});
  }
}
