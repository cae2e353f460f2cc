#include "common/closing.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "screen/dialogs.h"
#include "screen/screen.h"
#include "support/memory.h"

void closing_message(const char* verb, long count, const char* note) {
  char text[96];
  std::snprintf(text, sizeof text, "Сделано !; %s %07ld записей.", verb, count);
  std::string shown = text;
  if (note && *note) shown = shown + ";" + note;
  SavedBlock box = msgbox(shown.c_str(), "Б/С+,Ж/С+", 0, -1, -1);
  anykey(23);
  mem_free(box);  // the caller restores the whole screen
}
