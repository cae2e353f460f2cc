// formdemo log formstring: runs the form driver on the form string in the
// current directory, in a real terminal; the log gets "ready <pid>" first
// and "result N" when the form ends.
#include <unistd.h>

#include <string>

#include "demo.h"
#include "form/form.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  if (argc < 3 || !demo::start("formdemo", argc, argv)) return 2;
  demo::log_line("ready " + std::to_string(getpid()));
  int result = Formrun(argv[2], nullptr);
  console_restore();
  demo::log_line("result " + std::to_string(result));
  return 0;
}
