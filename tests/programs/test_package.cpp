// The Debian package: what make deb packs, made from this build tree, holds
// both programs and their manual pages, and the programs it holds run.
#include <gtest/gtest.h>

#include <string>

#include "progtest.h"
#include "testutil.h"

using namespace progtest;

TEST(Package, HoldsBothProgramsAndTheirPagesWhichRun) {
  int st = -1;
  testutil::run("command -v cpack >/dev/null && command -v dpkg-deb >/dev/null", &st);
  if (st != 0) GTEST_SKIP() << "cpack or dpkg-deb is missing";
  testutil::TempDir dir;
  std::string log = testutil::run("cpack -G DEB -B " + dir.file("pkg") + " --config " +
                                      std::string(FLAT_BINARY_DIR) + "/CPackConfig.cmake 2>&1",
                                  &st);
  ASSERT_EQ(st, 0) << log;
  std::string deb = testutil::run("ls pkg/*.deb");
  // An empty listing must stop the test here: pop_back on an empty string is undefined.
  ASSERT_FALSE(deb.empty()) << log;
  deb.pop_back();  // the line end

  std::string info = testutil::run("dpkg-deb -f " + deb + " Package Depends");
  EXPECT_NE(info.find("Package: flat"), std::string::npos) << info;
  EXPECT_NE(info.find("libc6"), std::string::npos) << info;
  std::string files = testutil::run("dpkg-deb -c " + deb);
  for (const char* f : {"./usr/bin/flatout", "./usr/bin/flatin", "./usr/share/man/man1/flatout.1",
                        "./usr/share/man/man1/flatin.1"})
    EXPECT_NE(files.find(f), std::string::npos) << f << "\n" << files;

  // Option -x only unpacks the files below root; the package database stays untouched and no root
  // rights are needed.
  testutil::run("dpkg-deb -x " + deb + " root", &st);
  ASSERT_EQ(st, 0);
  std::string bin = dir.file("root/usr/bin/");
  EXPECT_EQ(run(bin + "flatin", {"--version"}).out, "flatin 1.0\n");
  testutil::run("cp " + testutil::fixture("clients.dbf") + " .");
  Result r = run(bin + "flatout", {"clients.dbf"}, "F10 ENTER");
  EXPECT_EQ(r.status, 0) << r.err;
  // wc reads standard input, so it prints the bare count with no file name: 48 lines, one for each
  // record.
  EXPECT_EQ(testutil::run("wc -l <clients.txt"), "48\n");
}
