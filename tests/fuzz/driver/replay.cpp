// Runs a fuzz target over its kept inputs without a fuzzing engine: each
// input in a child process of its own, inside an empty directory. An exit
// with any status passes (the library's fatal exit is one); a signal, a
// sanitizer report or a run past the time limit fails.
//   fuzz_NAME_EDITION [-t SECONDS] DIR_OR_FILE...
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz.h"
#include "platform/console.h"
#include "support/edition.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> inputs_of(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const std::string& a : args) {
    if (fs::is_directory(a)) {
      for (const auto& e : fs::recursive_directory_iterator(a))
        if (e.is_regular_file()) out.push_back(e.path().string());
    } else {
      out.push_back(a);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void empty_dir(const fs::path& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
}

// Runs one input; returns an empty text when it passed, else what went wrong.
std::string run_one(const std::string& bytes, const fs::path& work, const fs::path& log, int seconds) {
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) return "cannot fork";
  if (pid == 0) {
    int out = open("/dev/null", O_WRONLY);
    int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(work.c_str()) != 0) _exit(99);
    dup2(out, 1);
    dup2(err, 2);
    alarm(seconds);
    console_headless();
    fuzz_one(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::exit(0);  // not _exit: the leak check runs at exit
  }
  int st = 0;
  if (waitpid(pid, &st, 0) != pid) return "lost the child";
  if (WIFEXITED(st)) return "";
  int sig = WTERMSIG(st);
  std::string what = sig == SIGALRM ? "did not end within " + std::to_string(seconds) + " s"
                                    : std::string("ended by signal ") + strsignal(sig);
  return what + "\n" + slurp(log.string());
}

}  // namespace

int main(int argc, char** argv) {
  set_edition(FLAT_FUZZ_EDITION);
  int seconds = 20;
  std::vector<std::string> args;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc) seconds = std::atoi(argv[++i]);
    else args.push_back(argv[i]);
  }
  std::vector<std::string> files = inputs_of(args);
  if (files.empty()) {
    std::fprintf(stderr, "no inputs\n");
    return 2;
  }
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/flatfuzz.XXXXXX";
  if (!mkdtemp(tmpl.data())) return 2;
  fs::path root = tmpl, work = root / "w", log = root / "stderr";
  fs::create_directory(work);

  int failed = 0;
  for (const std::string& f : files) {
    std::string what = run_one(slurp(f), work, log, seconds);
    empty_dir(work);
    if (!what.empty()) {
      failed++;
      std::printf("FAILED %s: %s\n", f.c_str(), what.c_str());
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  std::printf("%zu inputs, %d failed\n", files.size(), failed);
  return failed ? 1 : 0;
}
