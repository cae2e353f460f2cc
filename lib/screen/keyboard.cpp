// Key reading and key mnemonics. The key codes and names come from the
// platform's key table (entries 1-74 in the order of the slots below); the
// two-letter mnemonics of the slots are kept here.
#include <cstring>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/keytable.h"
#include "screen/editstate.h"
#include "screen/keyboard.h"
#include "screen/saver.h"
#include "screen/popups.h"
#include "screen/screen.h"
#include "support/edition.h"
#include "support/memory.h"

static constexpr int kSlots = 80;  // mnemonic slots
static constexpr int kNamed = 68;  // keys that have an index and a display name
static constexpr int kNameWidth = 14;

struct Mnemonic { int slot; const char* text; };
static const Mnemonic kMnemonics[] = {
    {1, "HL"},  {2, "CT"},  {3, "CS"},  {4, "OF"},  {5, "DZ"},  {6, "CR"},  {7, "PR"},
    {8, "EQ"},  {9, "DR"},  {10, "AC"}, {11, "11"}, {12, "12"}, {13, "MU"}, {14, "MD"},
    {15, "PS"}, {16, "NS"}, {17, "MH"}, {18, "ME"}, {19, "IR"}, {20, "DC"}, {21, "ML"},
    {22, "MR"}, {32, "WE"}, {35, "DK"}, {36, "DE"}, {38, "IB"}, {39, "DF"}, {41, "S7"},
    {43, "RD"}, {44, "EX"}, {48, "C1"}, {49, "C2"}, {50, "C3"}, {51, "C4"}, {56, "CB"},
    {60, "PF"}, {61, "NF"}, {64, "ES"}, {65, "SR"}, {66, "DB"}, {67, "SL"}, {68, "WC"},
    {69, "S1"}, {70, "S2"}, {71, "S3"}, {72, "S4"}, {73, "SD"}, {74, "SU"},
};

static Marr mnemonics = nullptr;  // slots 1-80, "UD" where there is none
static Marr keynames = nullptr;   // 1-74: name in 14 characters, "*", scan character
static bool tables_built = false;
static char namebuf[kNameWidth + 1];

static bool slot_is(int i, const char* m) { return mnemonics[i] && std::strcmp(mnemonics[i], m) == 0; }

// The count of named keys in element 0 of the key-code table, kept within
// the table whatever a caller stored there.
static int named() {
  int n = scr.keycodes[0];
  return n < 0 ? 0 : n > kLibraryKeys ? kLibraryKeys : n;
}

void keyinit() {
  if (tables_built) return;
  tables_built = true;
  if (M_ALEN(mnemonics) <= 0) {
    for (int i = 1; i <= kSlots; i++) M_AADD(&mnemonics, "UD");
    for (const Mnemonic& m : kMnemonics) {
      if (edition() == Edition::flatin)
        if (m.slot == 11 || m.slot == 12) continue;
      STRCPY(&mnemonics[m.slot], m.text);
    }
  }
  const KeyName* keys = key_table();
  auto* codes = (std::int16_t*)mem_alloc(kSlots * sizeof(std::int16_t), "inkey:");
  std::memset(codes, 0, kSlots * sizeof(std::int16_t));
  codes[0] = kNamed;
  for (int i = 1; i <= kLibraryKeys; i++) {
    codes[i] = std::int16_t(keys[i].code);
    char entry[kNameWidth + 3];
    std::memset(entry, ' ', kNameWidth);
    std::size_t n = std::strlen(keys[i].name);
    std::memcpy(entry, keys[i].name, n < kNameWidth ? n : kNameWidth);
    entry[kNameWidth] = '*';
    entry[kNameWidth + 1] = keys[i].code >= 1000 && keys[i].scan ? char(keys[i].scan) : ' ';
    entry[kNameWidth + 2] = '\0';
    M_AADD(&keynames, entry);
  }
  scr.keycodes = codes;
  kbd_set_insert(false);  // every run starts in replace mode
  ed_insert = 0;
}

// Ctrl+K and Ctrl+R open their pop-up from any key wait, but not from
// inside the same pop-up.
static bool in_calculator = false, in_calendar = false;

static int wait_key(int timeout) {
  if (timeout > 0) {
    if (timeout > 2000000) timeout = 2000000;
    return kbd_read(timeout * 1000);
  }
  if (timeout < 0) return kbd_read(0);
  if (edition() == Edition::flatin) {
    return kbd_read(-1);
  } else {
    for (;;) {
      int k = kbd_read(kIdleMs);
      if (k) return k;
      // Headless with no key to come: the wait is the script's end (the
      // run stops, or gets its closing Esc), not a time for the saver.
      if (console_is_headless() && headless_pending() == 0) {
        kbd_wait();
        continue;
      }
      screensaver();
      kbd_read(0);  // the key that ended the saver
    }
  }
}

int inkey(int timeout) {
  keyinit();
  for (;;) {
    scr.lastkey = 0;
    int k = wait_key(timeout);
    scr.lastkey = std::int16_t(k);
    if (k == 11) {
      if (!in_calculator) {
        in_calculator = true;
        calcul();
        in_calculator = false;
      }
      continue;
    }
    if (k == 18) {
      if (!in_calendar) {
        in_calendar = true;
        calendar();
        in_calendar = false;
      }
      continue;
    }
    if (edition() == Edition::flatout)
      if (k == 1084) continue;  // Shift+F1 is kept back
    return k;
  }
}

int keyis(const char* m) {
  keyinit();
  if (!m) return 0;
  for (int i = 1; i <= kLibraryKeys; i++)
    if (scr.keycodes[i] == scr.lastkey) return slot_is(i, m);
  return 0;
}

int keycode(const char* m) {
  keyinit();
  if (!m) return 0;
  // Slots past 74 hold "UD" only, which an earlier slot holds too.
  for (int i = 1; i <= kLibraryKeys; i++)
    if (slot_is(i, m)) return scr.keycodes[i];
  return 0;
}

int keyindex(int code) {
  keyinit();
  for (int i = 1, n = named(); i <= n; i++)
    if (scr.keycodes[i] == code) return i;
  return 0;
}

const char* keynamei(int i) {
  keyinit();
  if (i < 1 || i > named()) {
    std::strcpy(namebuf, "Invalid");
    return namebuf;
  }
  std::memcpy(namebuf, keynames[i], kNameWidth);
  namebuf[kNameWidth] = '\0';
  for (int n = kNameWidth; n > 0 && (namebuf[n - 1] == ' ' || namebuf[n - 1] == '\r' || namebuf[n - 1] == '\n'); n--)
    namebuf[n - 1] = '\0';
  return namebuf;
}

const char* keyname(const char* m) {
  keyinit();
  if (m)
    for (int i = 1, n = named(); i <= n; i++)
      if (slot_is(i, m)) return keynamei(i);
  std::strcpy(namebuf, "Invalid");
  return namebuf;
}
