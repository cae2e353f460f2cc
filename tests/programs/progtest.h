#pragma once
// Running flatout and flatin as a script would: arguments, a key script on
// standard input, and what comes back (status, standard output, standard
// error, files). Tables are made and read by the outside tools.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testutil.h"

namespace progtest {

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Result {
  int status;
  std::string out, err;
};

// Where the captured streams go: outside the test's own directory, made
// once per test process and removed when it ends (not by its children).
inline std::string scratch() {
  static struct Scratch {
    std::string dir;
    pid_t owner = getpid();
    Scratch() {
      const char* base = std::getenv("TMPDIR");
      dir = std::string(base && *base ? base : "/tmp") + "/flatprog.XXXXXX";
      if (!mkdtemp(dir.data())) std::abort();
    }
    ~Scratch() {
      std::error_code ec;
      if (getpid() == owner) std::filesystem::remove_all(dir, ec);
    }
  } scratch;
  return scratch.dir;
}

// Runs a program in the current directory. prefix goes before the command
// (environment settings, ulimit). Arguments are UTF-8, as typed.
inline Result run(const std::string& program, const std::vector<std::string>& args,
                  const std::string& script = "", const std::string& prefix = "") {
  std::string keys = scratch() + "/keys", out = scratch() + "/out", err = scratch() + "/err";
  testutil::spit(keys, script);
  std::string cmd = prefix + " " + program;
  for (const std::string& a : args) cmd += " " + quote(a);
  cmd += " <" + keys + " >" + out + " 2>" + err;
  Result r;
  testutil::run("LANG=C.UTF-8 LC_ALL=C.UTF-8; export LANG LC_ALL; " + cmd + "; echo $? >" + scratch() + "/rc");
  r.status = std::atoi(testutil::slurp(scratch() + "/rc").c_str());
  r.out = testutil::slurp(out);
  r.err = testutil::slurp(err);
  return r;
}

inline Result flatout(const std::vector<std::string>& args, const std::string& script = "",
                      const std::string& prefix = "") {
  return run(FLAT_FLATOUT, args, script, prefix);
}
inline Result flatin(const std::vector<std::string>& args, const std::string& script = "",
                     const std::string& prefix = "") {
  return run(FLAT_FLATIN, args, script, prefix);
}

// A table written by python3-dbf: fields in its form ("NAME C(20); QTY N(8,2)"),
// records as lines of "|"-joined values (UTF-8 here, CP866 in the table;
// "*" first marks a deleted record).
inline void make_table(const std::string& name, const std::string& fields, const std::string& records) {
  std::string in = scratch() + "/records";
  testutil::spit(in, records);
  int st = -1;
  testutil::run(std::string("iconv -f UTF-8 -t CP866 ") + in + " | " + testutil::python() + " " +
                    testutil::tool("pydbf_append.py") + " " + quote(name) + " " + quote(fields),
                &st);
  ASSERT_EQ(st, 0) << name;
}

// A description table (flatout.dbf or opsdbf.dbf) with rows name|type|len|dec.
inline void make_description(const std::string& name, const std::string& rows) {
  bool out = name.rfind("flatout", 0) == 0;
  make_table(name, out ? "FNAME C(10); FTYP C(1); FLEN N(5,0); FPTR N(3,0)"
                       : "FNAME C(10); FTYP C(1); FLEN N(4,0); FPTR N(2,0)",
             rows);
}

// The raw records through python3-dbfread, UTF-8: the FIELDS line, then
// "R ..." for live and "D ..." for deleted records.
inline std::string dump(const std::string& table) {
  return testutil::run(std::string(testutil::python()) + " " + testutil::tool("dbfread_dump.py") + " " +
                       quote(table) + " | iconv -f CP866 -t UTF-8");
}

inline bool exists(const std::string& name) { return std::filesystem::exists(name); }

// Replaces the calling process by the program, with the key script file
// keys on standard input, its output into the file out (thrown away when
// empty), and env ("NAME=value") on top of a UTF-8 locale.
inline void exec_program(const char* program, const std::vector<std::string>& args, const std::string& keys,
                         const std::string& out = "", const std::vector<std::string>& env = {}) {
  int in = open(keys.c_str(), O_RDONLY);
  int sink = out.empty() ? open("/dev/null", O_WRONLY) : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || sink < 0) _exit(126);
  dup2(in, 0);
  dup2(sink, 1);
  dup2(sink, 2);
  setenv("LANG", "C.UTF-8", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  for (const std::string& e : env) putenv(strdup(e.c_str()));
  // The leak check at the end of a sanitized build cannot run under a
  // tracer; the other program tests do it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
  std::vector<std::string> copy(args);
  std::vector<char*> argv{const_cast<char*>(program)};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(program, argv.data());
  _exit(127);
}

// The names in the current directory, sorted.
inline std::vector<std::string> listing(const std::string& dir = ".") {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

inline std::string cp866(const std::string& utf8) {
  std::string f = scratch() + "/conv";
  testutil::spit(f, utf8);
  return testutil::run("iconv -f UTF-8 -t CP866 " + f);
}
inline std::string utf8(const std::string& cp866) {
  std::string f = scratch() + "/conv";
  testutil::spit(f, cp866);
  return testutil::run("iconv -f CP866 -t UTF-8 " + f);
}

// The source of test text: ordinary literals are CP866 in these sources.
inline std::string u8s(const char8_t* s) { return reinterpret_cast<const char*>(s); }

}  // namespace progtest
