#include "common/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/codeset.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyscript.h"
#include "platform/recode.h"
#include "platform/signals.h"
#include "support/edition.h"
#include "support/errors.h"

bool scripted = false;
Recode* text_set = nullptr;

namespace {

std::string script_keys;  // key bytes (keyscript.h)

// The key script on standard input, in the locale's character set, read
// and parsed a piece at a time: only its keys are held, about the size of
// the text or less. It is checked whole before anything runs; a bad one
// ends the run.
void read_script() {
  KeyScriptReader reader;
  reader.keys = &script_keys;
  // A script in a file has no more keys than bytes: room for them at once
  // spares the copies of a growing string.
  struct stat st;
  if (fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    script_keys.reserve(static_cast<std::size_t>(st.st_size));
  std::string raw, utf8;
  std::vector<char> buf(64 * 1024);
  bool ok = true;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    raw.append(buf.data(), static_cast<std::size_t>(n));
    utf8.clear();
    raw.erase(0, outside_to_utf8(raw, &utf8));
    if (ok) ok = keyscript_feed(&reader, utf8);
  }
  if (ok) ok = keyscript_finish(&reader);
  if (!ok) {
    std::fprintf(stderr, "%s: bad key script: %s\n", program_name(), reader.error.c_str());
    std::exit(2);
  }
}

}  // namespace

const char* program_name() {
  if (edition() == Edition::flatout)
    return "flatout";
  else
    return "flatin";
}

namespace {

const char kOptions[] =
    "\n  -e, --encoding <кодировка>  текст в этой кодировке (любой, что знает iconv), а не в CP866"
    "\n  --                          конец ключей: дальше только имена";

Recode text_recoder;

[[noreturn]] void bad_command_line(const std::string& message) {
  err_text(std::string(program_name()) + ": " + message + "\n");
  std::exit(no_transfer());
}

}  // namespace

std::vector<std::string> session_start(int argc, char** argv, const char* usage) {
  // Options come before the arguments; "--" ends them.
  int i = 1;
  std::string encoding, wrong;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] && wrong.empty(); i++) {
    std::string a = argv[i];
    if (a == "--") {
      i++;
      break;
    }
    if (a == "-h" || a == "--help") {
      out_text(std::string(usage) + kOptions + "\n");
      std::exit(0);
    }
    if (a == "--version") {
      std::printf("%s %s\n", program_name(), FLAT_VERSION);
      std::exit(0);
    }
    if (a == "-e" || a == "--encoding") {
      if (i + 1 >= argc) wrong = "после " + a + " нужно имя кодировки";
      else encoding = argv[++i];
    } else if (a.rfind("--encoding=", 0) == 0) {
      encoding = a.substr(11);
    } else {
      wrong = "неизвестный ключ " + outside_to_cp866(a) + " (имя, что начинается с \"-\", пишут после --)";
    }
  }
  signals_start();
  scripted = !isatty(STDIN_FILENO);
  if (!wrong.empty()) bad_command_line(wrong);
  if (!encoding.empty()) {
    std::string why;
    if (!recode_open(&text_recoder, encoding, &why)) bad_command_line(why);
    text_set = &text_recoder;
  }
  if (scripted) read_script();
  // The file name is opened as given, byte for byte; the rest is text.
  std::vector<std::string> args;
  for (bool first = true; i < argc; i++, first = false)
    args.push_back(first ? file_name_outside(argv[i]) : outside_to_cp866(argv[i]));
  if (args.empty()) {
    out_text(std::string(usage) + "\n");
    std::exit(no_transfer());
  }
  if (!file_exists(args[0].c_str())) {
    out_text(std::string("\n") + program_name() + ": нет файла " + args[0] + " !\n");
    std::exit(no_transfer());
  }
  std::atexit(temps_remove);  // the fatal exit removes them itself
  return args;
}

void session_screen() {
  if (scripted || !console_terminal()) {
    console_headless();
    headless_key_bytes(std::move(script_keys));
    headless_escape_at_end(true);
  }
  if (scripted) {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
  }
}

void transfer_done() { headless_work_done(); }

int no_transfer() { return scripted ? 1 : 0; }

void refuse(const std::string& message) {
  console_restore();
  err_text(std::string(program_name()) + ": " + message + "\n");
  // std::exit, unlike _exit, runs the atexit handler, so the kept temporary files go too.
  std::exit(no_transfer());
}
