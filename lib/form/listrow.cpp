// One row of a browse list.
#include <algorithm>
#include <cstring>

#include "form/lists.h"
#include "screen/screen.h"
#include "support/dstr.h"
#include "table/dbf.h"

// Writes n characters at (row, col), never past the screen's last column
// (a row must not run on into the next one).
static void put(int row, int col, const char* text, int n) {
  n = std::min(n, 80 - col);
  if (n > 0) vprint(row, col, text, n);
}

void Listrow(int row, int col, Marr fields, Marr headers, int numwidth, std::int32_t number, int cut) {
  int nheads = M_ALEN(headers), h = 1;
  if (numwidth > 0) {
    Dstr n = nullptr;
    ITOS(int(number), &n, numwidth, ' ');
    STRADD(&n, " ");
    put(row, col, n, numwidth + 1);
    STRFREE(&n);
    col += h <= nheads ? int(std::strlen(headers[h] ? headers[h] : "")) + 1 : numwidth + 1;
    h++;
  }
  int nf = M_ALEN(fields);
  for (int i = 1; i <= nf && col < 80; i++, h++) {
    const char* v = Getfld(fields[i], 0);
    int len = int(std::strlen(v));
    if (cut >= 0) len = std::min(len, cut);
    put(row, col, v, len);
    col += h <= nheads ? int(std::strlen(headers[h] ? headers[h] : "")) + 1 : len + 1;
  }
}
