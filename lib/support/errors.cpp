// The two error exits: the fatal stop and the report that waits for a key.
#include "support/errors.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/codeset.h"
#include "platform/console.h"
#include "platform/signals.h"

namespace {

// The code line; "завеpшения" is written with a Latin "p".
const char kCodeLine[] = "Код завеpшения=";

}  // namespace

void (*Err_cleanup)() = nullptr;
ErrScreen Err_screen = {nullptr, nullptr};

void Err_stop(const char* message, int code) {
  // An error raised by the screen layer while we draw must not loop back.
  static bool stopping = false;
  if (!stopping && Err_screen.stop) {
    stopping = true;
    Err_screen.stop();
  }
  console_restore();

  char number[16];
  std::snprintf(number, sizeof number, "%d", code);
  std::fflush(stdout);
  out_text("\nError: ");
  out_text(message ? message : "");
  out_text(".");
  if (code == 8) {
    out_text("Out of memory...\n");
  } else {
    out_text("\n");
    out_text(kCodeLine);
    out_text(number);
    out_text("\n");
  }
  std::fflush(stdout);
  temps_remove();  // half-written files under their temporary names
  if (void (*cleanup)() = Err_cleanup) {
    Err_cleanup = nullptr;  // a failure inside it must not come back here
    cleanup();
  }
  // A failure must never look like success to the shell.
  _exit(code > 0 && code <= 255 ? code : 255);
}

int Err_wait(const char* message, int code) {
  std::string text = std::string("\nError: ") + (message ? message : "") + ".\n" + kCodeLine +
                     std::to_string(code) + "\n";
  if (Err_screen.report)
    Err_screen.report(text.c_str());
  else
    err_text(text);
  return 0;
}

namespace {

std::string named(const char* message, const char* name) {
  std::string text = message ? message : "";
  if (name && *name) text += std::string(" ") + name;
  return text;
}

}  // namespace

void Err_stopname(const char* message, const char* name, int code) { Err_stop(named(message, name).c_str(), code); }

int Err_waitname(const char* message, const char* name, int code) { return Err_wait(named(message, name).c_str(), code); }
