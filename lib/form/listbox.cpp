// The box of the query form and the new-record card.
#include <algorithm>
#include <cstring>

#include "form/listint.h"
#include "platform/video.h"
#include "support/dstr.h"

// Lays out the box shared by the query form and the card, centred while it fits and scrolling
// otherwise, and draws its scroll marks.
CardBox card_geometry(int n, int capw, int flen) {
  CardBox b{1, 1, 21, 78, 19, 0, 0, 0};
  if (1 + n < 21) {
    b.top = (22 - n) / 2;
    b.bottom = b.top + n + 1;
    b.vis = n;
  }
  int width = capw + flen + 3;
  if (width < 78) {
    // With capw 10 and flen 20 the width is 33: left 23, right 56, values at 35, mark at 55.
    b.left = (79 - width) / 2;
    b.right = b.left + width;
  }
  b.col = b.left + 1 + capw + 1;
  b.valw = std::max(std::min(flen, b.right - b.left - capw - 3), 1);
  b.mark = b.col + b.valw;
  return b;
}

int pad_longest(Marr a) {
  int w = 0, n = M_ALEN(a);
  for (int i = 1; i <= n; i++) w = std::max(w, a[i] ? int(std::strlen(a[i])) : 0);
  for (int i = 1; i <= n; i++) PADR(&a[i], w, ' ');
  return w;
}

void card_marks(const CardBox& b, int first, int n) {
  vid_putch(b.top + 1, b.mark, first > 1 ? 0x18 : ' ');
  vid_putch(b.top + b.vis, b.mark, first + b.vis - 1 < n ? 0x19 : ' ');
}
