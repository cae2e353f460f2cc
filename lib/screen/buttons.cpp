// A row of buttons between two columns; Left and Right move the choice,
// Enter and F10 take it, Esc leaves without a choice.
#include <cstring>
#include <vector>

#include "screen/dialogs.h"
#include "screen/dialogutil.h"
#include "screen/keyboard.h"

// Lays the labels out between left and right, then repaints the chosen one in the highlight colour
// until a key ends the loop. Returns its number from 1, or 0 for Esc or an empty list. The choice
// stops at either end instead of wrapping.
int buttons(int row, int left, int gap, int right, const char* colours, int first, const char* labels) {
  Marr list = nullptr;
  int k = STRSPLIT(labels ? labels : "", &list, ';');
  if (k <= 0) {
    M_AFREE(&list);
    return 0;  // nothing to choose from
  }
  int n = 0;
  for (int i = 1; i <= k; i++) n += int(std::strlen(item(list, i)));

  int step = 1, margin = 0;
  if (gap > 0) {
    step = gap;
  } else {
    int free = right - left - (n + (k - 1)) - 1;
    if (free > 0) {
      int r = free % k, e = (free - r) / k;
      step = 1 + e;
      // Columns 10 to 40 with two 8-wide labels leave 12 free: step 7 is cut to 3, the 4 saved
      // join the margin, (4 + 6) / 2 = 5, and the labels start at 16 and 27.
      if (gap == 0 && step > 3) {
        r += (step - 3) * (k - 1);
        step = 3;
      }
      margin = (r + e) / 2;
    }
  }
  std::vector<int> at(k + 1);
  at[1] = left + margin + 1;
  for (int i = 2; i <= k; i++) at[i] = at[i - 1] + int(std::strlen(item(list, i - 1))) + step;

  SavedColours caller;
  setcolor(colours && *colours ? colours : "Б/Г+,К/Б");
  // Kept as copies because the loop swaps scr.normal to paint the chosen label.
  const unsigned char normal = scr.normal, chosen = scr.highlight;
  for (int i = 1; i <= k; i++) vprint_row(row, at[i], item(list, i));

  int c = first < 1 ? 1 : first > k ? k : first;
  for (;;) {
    scr.normal = chosen;
    vprint_row(row, at[c], item(list, c));
    scr.normal = normal;
    inkey(0);
    if (keyis("NF") || keyis("ES") || keyis("AC")) break;
    vprint_row(row, at[c], item(list, c));
    if (keyis("ML") && c > 1) c--;
    else if (keyis("MR") && c < k) c++;
  }
  int result = keyis("ES") ? 0 : c;
  M_AFREE(&list);
  caller.restore();
  return result;
}
