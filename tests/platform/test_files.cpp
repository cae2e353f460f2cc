/*
 * Checks the file layer against a real file system: how DOS path strings in mixed letter case
 * resolve to existing Linux entries, and how descriptor calls report results and errors. Plain
 * string literals hold CP866 bytes, one per character, while U8() supplies names as UTF-8. The
 * tests that create files start with a TempDir, and their relative names then resolve inside it,
 * so that object has to come first. A failing call returns -1, and file_error() then gives the
 * errno value.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "platform/files.h"
#include "testutil.h"
#include "u8.h"

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so the file is flushed and closed when the statement ends and later
// calls see its full content.
void touch(const std::string& utf8_path, const std::string& content = "") {
  std::ofstream(utf8_path, std::ios::binary) << content;
}

}  // namespace

TEST(DosPath, SeparatorsAndCase) {
  testutil::TempDir dir;
  fs::create_directory("data");
  // The same name in two directories and two cases shows from the result which directory was
  // searched.
  touch("data/clients.dbf");
  touch("CLIENTS.DBF");
  fs::create_directory(U8(u8"Отчёты"));
  touch(U8(u8"Отчёты/Итог.txt"));

  // Path components are resolved one after another: in DATA\new.dbf the first becomes data, while
  // new.dbf matches nothing and keeps its spelling. When the directory itself is not found, the
  // rest keeps its case and only separators and encoding change.
  struct Case { std::string dos, linux_path; };
  const Case cases[] = {
      {"clients.dbf", "CLIENTS.DBF"},
      {"Clients.Dbf", "CLIENTS.DBF"},
      {"CLIENTS.DBF", "CLIENTS.DBF"},
      {"DATA\\clients.dbf", "data/clients.dbf"},
      {"DATA\\CLIENTS.DBF", "data/clients.dbf"},
      {"data/CLIENTS.dbf", "data/clients.dbf"},
      {".\\DATA\\..\\data\\Clients.DBF", "./data/../data/clients.dbf"},
      {"DATA\\new.dbf", "data/new.dbf"},          // new file in an existing directory
      {"NODIR\\Sub\\X.DBF", "NODIR/Sub/X.DBF"},  // nothing to resolve
      {"DATA\\", "data/"},
      {"", ""},
      // CP866 names, Cyrillic case folded (Ё is not a case pair of ё here).
      {"ОТЧёТЫ\\ИТОГ.TXT", U8(u8"Отчёты/Итог.txt")},
      {"отчёты\\итог.txt", U8(u8"Отчёты/Итог.txt")},
      {"ОТЧЁТЫ\\ИТОГ.TXT", U8(u8"ОТЧЁТЫ/ИТОГ.TXT")},
      {"отчёты\\новый.txt", U8(u8"Отчёты/новый.txt")},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_path(c.dos.c_str()), c.linux_path) << c.dos;

  // Mixes slashes and backslashes in an absolute path; the temporary directory's own part must
  // come back unchanged.
  std::string abs = dir.path.string() + "\\DATA\\CLIENTS.DBF";
  EXPECT_EQ(dos_path(abs.c_str()), dir.path.string() + "/data/clients.dbf");
}

TEST(DosPath, ExactNameWinsAndChoiceIsStable) {
  testutil::TempDir dir;
  // The two entries differ only in case. A.txt equals neither, and since 'A' (0x41) sorts before
  // 'a' (0x61) it goes to A.TXT, whatever order the directory is read in.
  touch("a.txt", "lower");
  touch("A.TXT", "upper");
  EXPECT_EQ(dos_path("a.txt"), "a.txt");
  EXPECT_EQ(dos_path("A.TXT"), "A.TXT");
  EXPECT_EQ(dos_path("A.txt"), "A.TXT");  // first in byte order
}

TEST(DosPath, EntriesThatAreNotUtf8CompareAsBytes) {
  testutil::TempDir dir;
  // 0x8F cannot start a UTF-8 character, so this entry has to be matched as CP866 and returned
  // with its bytes untouched.
  touch("\x8F\xE0\xA8.TXT");  // CP866 "При" stored raw
  EXPECT_EQ(dos_path("при.txt"), "\x8F\xE0\xA8.TXT");
  EXPECT_TRUE(file_exists("ПРИ.TXT"));
}

TEST(Files, ReadWriteSeekSize) {
  testutil::TempDir dir;
  int fd = file_create("T.BIN");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(file_write(fd, "hello world", 11), 11);
  EXPECT_EQ(file_size(fd), 11);
  EXPECT_EQ(file_tell(fd), 11);
  EXPECT_EQ(file_seek(fd, 6, SEEK_SET), 6);
  // Zeroed so that the 5 bytes left after offset 6 of 11 end in a NUL and compare as a string.
  char buf[32] = {};
  EXPECT_EQ(file_read(fd, buf, sizeof buf), 5);  // short only at the end
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(file_read(fd, buf, sizeof buf), 0);
  EXPECT_EQ(file_truncate(fd, 5), 0);
  EXPECT_EQ(file_size(fd), 5);
  // A plain dup() would clear FD_CLOEXEC on the copy, so the flag is checked on both descriptors.
  // Closing the copy must leave the original usable.
  int fd2 = file_dup(fd);
  ASSERT_GE(fd2, 0);
  EXPECT_NE(fcntl(fd2, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(file_close(fd2), 0);
  EXPECT_EQ(file_sync(fd), 0);
  EXPECT_EQ(file_close(fd), 0);

  fd = file_open("t.bin", false);  // found in another case
  ASSERT_GE(fd, 0);
  EXPECT_EQ(file_read(fd, buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_EQ(file_write(fd, "x", 1), -1);  // opened read-only
  EXPECT_EQ(file_error(), EBADF);
  file_close(fd);

  fd = file_create("t.bin");  // truncates the existing T.BIN
  ASSERT_GE(fd, 0);
  EXPECT_EQ(file_size(fd), 0);
  file_close(fd);
  // fs::exists takes the name as it is, case included, so this proves no second file was made
  // beside T.BIN.
  EXPECT_FALSE(fs::exists("t.bin"));
  EXPECT_TRUE(fs::exists("T.BIN"));

  EXPECT_EQ(file_delete("t.BIN"), 0);
  EXPECT_FALSE(fs::exists("T.BIN"));
}

// Positioned reads and writes leave the file position alone.
TEST(Files, ReadAndWriteAtAPosition) {
  testutil::TempDir dir;
  int fd = file_create("p.bin");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(file_write(fd, "0123456789", 10), 10);
  EXPECT_EQ(file_write_at(fd, 3, "abc", 3), 3);
  EXPECT_EQ(file_write_at(fd, 12, "Z", 1), 1);  // past the end: a hole of zeros
  // Still 10 from the first write, although the positioned writes ended at 6 and 13.
  EXPECT_EQ(file_tell(fd), 10);
  char buf[16] = {};
  EXPECT_EQ(file_read_at(fd, 0, buf, sizeof buf), 13);  // short only at the end
  // The explicit length of 13 keeps the two zero bytes of the hole, at offsets 10 and 11, in the
  // comparison.
  EXPECT_EQ(std::string(buf, 13), std::string("012abc6789\0\0Z", 13));
  EXPECT_EQ(file_read_at(fd, 20, buf, 4), 0);
  EXPECT_EQ(file_commit(fd), 0);
  EXPECT_EQ(file_close(fd), 0);
  EXPECT_EQ(file_read_at(fd, 0, buf, 1), -1);
  EXPECT_EQ(file_error(), EBADF);
  EXPECT_EQ(file_write_at(fd, 0, "x", 1), -1);
  EXPECT_EQ(file_commit(-1), -1);
}

TEST(Files, CreatedWithMode0666UnderUmask) {
  testutil::TempDir dir;
  // 0666 with the 022 bits removed gives 0644. The mask belongs to the whole process, so it is put
  // back before an assertion can leave the test.
  mode_t old = umask(022);
  int fd = file_create("m.dat");
  umask(old);
  ASSERT_GE(fd, 0);
  file_close(fd);
  EXPECT_EQ(fs::status("m.dat").permissions(), fs::perms(0644));
}

TEST(Files, FailuresSetFileError) {
  testutil::TempDir dir;
  fs::create_directory("sub");
  EXPECT_EQ(file_open("missing.dbf", false), -1);
  EXPECT_EQ(file_error(), ENOENT);
  // A read-only open() of a directory succeeds on Linux, so EISDIR takes a check of its own.
  EXPECT_EQ(file_open("sub", false), -1);  // a directory is not a file
  EXPECT_EQ(file_error(), EISDIR);
  EXPECT_EQ(file_create("nodir\\x.dbf"), -1);
  EXPECT_EQ(file_error(), ENOENT);
  EXPECT_EQ(file_delete("missing.dbf"), -1);
  EXPECT_EQ(file_error(), ENOENT);
  EXPECT_EQ(file_read(-1, nullptr, 1), -1);
  EXPECT_EQ(file_error(), EBADF);
  EXPECT_EQ(file_seek(-1, 0, SEEK_SET), -1);
  EXPECT_EQ(file_size(12345), -1);
  EXPECT_EQ(file_close(12345), -1);
  EXPECT_EQ(file_error(), EBADF);

  int fd = file_create("x.dat");
  EXPECT_EQ(file_seek(fd, -5, SEEK_SET), -1);
  EXPECT_EQ(file_error(), EINVAL);
  file_close(fd);
}

TEST(Files, WriteToAFullDeviceFails) {
  // Each write to this Linux device fails with ENOSPC, which tests a full disk without filling
  // one.
  int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(file_write(fd, "abc", 3), -1);
  EXPECT_EQ(file_error(), ENOSPC);
  EXPECT_EQ(file_write_at(fd, 0, "abc", 3), -1);
  EXPECT_EQ(file_error(), ENOSPC);
  close(fd);
}

TEST(Files, ReadOnlyFallback) {
  testutil::TempDir dir;
  touch("RO.DBF", "data");
  touch("rw.dbf", "data");
  // Starts as true, so the check below proves that the call stores false.
  bool ro = true;
  int fd = file_open_rw_or_ro("RW.DBF", &ro);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(ro);
  file_close(fd);
  EXPECT_EQ(file_open_rw_or_ro("none.dbf", &ro), -1);
  EXPECT_EQ(file_error(), ENOENT);

  chmod("RO.DBF", 0444);
  // Root may write anything; check as an ordinary user in a child.
  auto check = [] {
    bool r = false;
    int f = file_open_rw_or_ro("ro.dbf", &r);
    char c;
    return f >= 0 && r && file_read(f, &c, 1) == 1 && file_write(f, "x", 1) == -1;
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(check());
    return;
  }
  // The child runs under another user id and needs search permission on the directory to reach
  // RO.DBF.
  chmod(dir.path.c_str(), 0755);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group goes first, because after setuid() has given up root the process may no longer
    // change it. Status 2 keeps this case apart from a failed check, which is 1.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // _exit() skips destructors and exit handlers, so the child does not remove the directory the
    // parent still uses.
    _exit(check() ? 0 : 1);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st));
  if (WEXITSTATUS(st) == 2) GTEST_SKIP() << "cannot drop privileges";
  EXPECT_EQ(WEXITSTATUS(st), 0);
}

TEST(Files, ExistsOrdinaryFilesOnly) {
  testutil::TempDir dir;
  fs::create_directory("Data");
  touch("Data/CLIENTS.DBF");
  touch("Data/clients.ntx");
  touch("README");
  fs::create_directory("Data/SUB.DBF");
  touch(U8(u8"Data/Счёт.dbf"));

  // Only ordinary files count, with or without wildcards. Each ? stands for one character: README
  // has six, so five miss it and six find it. In СЧ?Т.DBF it covers ё, which takes two bytes on
  // disk.
  struct Case { const char* name; bool found; };
  const Case cases[] = {
      {"data\\clients.dbf", true},
      {"DATA\\CLIENTS.NTX", true},
      {"data", false},            // a directory
      {"data\\sub.dbf", false},   // a directory with a file's name
      {"data\\none.dbf", false},
      {"readme", true},
      {"", false},
      {"data\\*.dbf", true},
      {"DATA\\C*.NTX", true},
      {"data\\cl?ents.*", true},
      {"data\\*.txt", false},
      {"data\\s*", false},        // only the directory SUB.DBF
      {"data\\СЧ?Т.DBF", true},
      {"data\\сч*", true},
      {"READ*.*", true},          // "*.*" also finds names without an extension
      {"README.*", true},
      {"*", true},
      {"nodir\\*.dbf", false},
      {"?????", false},
      {"??????", true},
  };
  for (const Case& c : cases) EXPECT_EQ(file_exists(c.name), c.found) << c.name;
  // Repeated because the loop's last call succeeded, and file_error() is wanted right after a
  // miss.
  file_exists("data\\none.dbf");
  EXPECT_EQ(file_error(), ENOENT);
}
