// The list palette and the blanking of empty numbers.
#include "platform/video.h"
#include "screen/screen.h"

static const char* const kColour[21] = {
    "З/Ч",  "Б/Ч+", "К/Б",  "Ж/Ч",  "Ч/Г",  "Б/Г+", "К/Б",      "К/Г",  "Б/С+,К/Б", "Б/Г+,К/Б", "Ж/К+",
    "Ж/К+", "Б/Г+", "Ч/Ч",  "Ч/Г",  "К/Б",  "Б/Ж+", "С/Г",      "Ч/Б",  "Ч/Б,К/Б",  "Б/С+"};
static const char* const kMono[21] = {
    "Б/Ч",  "Б/Ч+", "Ч/Б",  "Б/Ч",  "Б/Ч",  "Б/Ч+", "Ч/Б",      "Ч/Б",  "Б/Ч+,Ч/Б", "Б/Б+,Ч/Б", "Б/Ч+",
    "Б/Ч+", "Б/Ч+", "Ч/Ч",  "Ч/Б",  "Ч/Б",  "Б/Ч+", "Ч/Б",      "Ч/Б",  "Ч/Б,Ч/Б+", "Б/Ч+"};

void listpalette(Marr* arr) {
  const char* const* t = vid_monochrome() ? kMono : kColour;
  for (int i = 0; i < 21; i++) M_AADD(arr, t[i]);
  for (int i = 0; i < 9; i++) M_AADD(arr, "     ,     ");
}

// A display string of nothing but blanks, zeros and points shows as blanks.
char* blankzero(char* s) {
  if (!s) return s;
  char* p = s;
  while (*p == ' ' || *p == '0' || *p == '.') p++;
  if (*p == '\0')
    for (p = s; *p; p++) *p = ' ';
  return s;
}
