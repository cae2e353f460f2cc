// Key names and codes, the one list of them.
#include "platform/keytable.h"

#include <cstddef>

namespace {

// The offset keeps scan-coded keys clear of the character codes up to 255: ALT+A, scan 0x1E,
// becomes 1030 and cannot be mistaken for character 30. It is constexpr so that the table can be
// checked at compile time.
constexpr int X(int scan) { return 1000 + scan; }

// Row order matters twice: the first kLibraryKeys rows are addressed by position, and a code
// listed under several names is reported by its first row. Code 10, for example, comes back as
// CTRL+J and not CTRL+ENTER, though a script may use either. New keys therefore go after the
// library's rows, before the closing null row.
constexpr KeyName kKeys[] = {
    {"", 0, 0},
    // The library's key table, entries 1..74, in its order.
    {"F1", X(0x3B), 0x3B},
    {"F2", X(0x3C), 0x3C},
    {"F3", X(0x3D), 0x3D},
    {"F4", X(0x3E), 0x3E},
    {"F5", X(0x3F), 0x3F},
    {"F6", X(0x40), 0x40},
    {"F7", X(0x41), 0x41},
    {"F8", X(0x42), 0x42},
    {"F9", X(0x43), 0x43},
    {"F10", X(0x44), 0x44},
    {"F11", X(0x85), 0x85},
    {"F12", X(0x86), 0x86},
    {"UP", X(0x48), 0x48},
    {"DOWN", X(0x50), 0x50},
    {"PGUP", X(0x49), 0x49},
    {"PGDOWN", X(0x51), 0x51},
    {"HOME", X(0x47), 0x47},
    {"END", X(0x4F), 0x4F},
    {"INSERT", X(0x52), 0x52},
    {"DELETE", X(0x53), 0x53},
    {"LEFT", X(0x4B), 0x4B},
    {"RIGHT", X(0x4D), 0x4D},
    {"ALT+F1", X(0x68), 0x68},
    {"ALT+F2", X(0x69), 0x69},
    {"ALT+F3", X(0x6A), 0x6A},
    {"ALT+F4", X(0x6B), 0x6B},
    {"ALT+F5", X(0x6C), 0x6C},
    {"ALT+F6", X(0x6D), 0x6D},
    {"ALT+F7", X(0x6E), 0x6E},
    {"ALT+F8", X(0x6F), 0x6F},
    {"ALT+F9", X(0x70), 0x70},
    {"ALT+F10", X(0x71), 0x71},
    {"ALT+F11", X(0x8B), 0x8B},
    {"ALT+F12", X(0x8C), 0x8C},
    {"SHIFT+F1", X(0x54), 0x54},
    {"SHIFT+F2", X(0x55), 0x55},
    {"SHIFT+F3", X(0x56), 0x56},
    {"SHIFT+F4", X(0x57), 0x57},
    {"SHIFT+F5", X(0x58), 0x58},
    {"SHIFT+F6", X(0x59), 0x59},
    {"SHIFT+F7", X(0x5A), 0x5A},
    {"SHIFT+F8", X(0x5B), 0x5B},
    {"SHIFT+F9", X(0x5C), 0x5C},
    {"SHIFT+F10", X(0x5D), 0x5D},
    {"SHIFT+F11", X(0x87), 0x87},
    {"SHIFT+F12", X(0x88), 0x88},
    {"SHIFT+TAB", X(0x0F), 0x0F},
    {"CTRL+F1", X(0x5E), 0x5E},
    {"CTRL+F2", X(0x5F), 0x5F},
    {"CTRL+F3", X(0x60), 0x60},
    {"CTRL+F4", X(0x61), 0x61},
    {"CTRL+F5", X(0x62), 0x62},
    {"CTRL+F6", X(0x63), 0x63},
    {"CTRL+F7", X(0x64), 0x64},
    {"CTRL+F8", X(0x65), 0x65},
    {"CTRL+F9", X(0x66), 0x66},
    {"CTRL+F10", X(0x67), 0x67},
    {"CTRL+F11", X(0x89), 0x89},
    {"CTRL+F12", X(0x8A), 0x8A},
    {"TAB", 9, 0},
    {"ENTER", 13, 0},
    {"CTRL+DOWN", X(0x91), 0x91},
    {"CTRL+UP", X(0x8D), 0x8D},
    {"ESC", 27, 0},
    {"CTRL+RIGHT", X(0x74), 0x74},
    {"BACKSPACE", 8, 0},
    {"CTRL+LEFT", X(0x73), 0x73},
    {"CTRL+K", 11, 0},
    // The library's table leaves the scan column of its last six keys
    // blank; it is kept so here.
    {"ALT+1", X(0x78), 0},
    {"ALT+2", X(0x79), 0},
    {"ALT+3", X(0x7A), 0},
    {"ALT+4", X(0x7B), 0},
    {"CTRL+PGDOWN", X(0x76), 0},
    {"CTRL+PGUP", X(0x84), 0},

    // Further keys. Where a code already has a name above, that name
    // comes first and stays the one key_name_of gives.
    {"CTRL+A", 1, 0},
    {"CTRL+B", 2, 0},
    {"CTRL+C", 3, 0},
    {"CTRL+D", 4, 0},
    {"CTRL+E", 5, 0},
    {"CTRL+F", 6, 0},
    {"CTRL+G", 7, 0},
    {"CTRL+H", 8, 0},
    {"CTRL+I", 9, 0},
    {"CTRL+J", 10, 0},
    {"CTRL+L", 12, 0},
    {"CTRL+M", 13, 0},
    {"CTRL+N", 14, 0},
    {"CTRL+O", 15, 0},
    {"CTRL+P", 16, 0},
    {"CTRL+Q", 17, 0},
    {"CTRL+R", 18, 0},
    {"CTRL+S", 19, 0},
    {"CTRL+T", 20, 0},
    {"CTRL+U", 21, 0},
    {"CTRL+V", 22, 0},
    {"CTRL+W", 23, 0},
    {"CTRL+X", 24, 0},
    {"CTRL+Y", 25, 0},
    {"CTRL+Z", 26, 0},
    {"CTRL+ENTER", 10, 0},
    {"CTRL+BACKSPACE", 127, 0},
    {"SPACE", 32, 0},
    {"ALT+Q", X(0x10), 0x10},
    {"ALT+W", X(0x11), 0x11},
    {"ALT+E", X(0x12), 0x12},
    {"ALT+R", X(0x13), 0x13},
    {"ALT+T", X(0x14), 0x14},
    {"ALT+Y", X(0x15), 0x15},
    {"ALT+U", X(0x16), 0x16},
    {"ALT+I", X(0x17), 0x17},
    {"ALT+O", X(0x18), 0x18},
    {"ALT+P", X(0x19), 0x19},
    {"ALT+A", X(0x1E), 0x1E},
    {"ALT+S", X(0x1F), 0x1F},
    {"ALT+D", X(0x20), 0x20},
    {"ALT+F", X(0x21), 0x21},
    {"ALT+G", X(0x22), 0x22},
    {"ALT+H", X(0x23), 0x23},
    {"ALT+J", X(0x24), 0x24},
    {"ALT+K", X(0x25), 0x25},
    {"ALT+L", X(0x26), 0x26},
    {"ALT+Z", X(0x2C), 0x2C},
    {"ALT+X", X(0x2D), 0x2D},
    {"ALT+C", X(0x2E), 0x2E},
    {"ALT+V", X(0x2F), 0x2F},
    {"ALT+B", X(0x30), 0x30},
    {"ALT+N", X(0x31), 0x31},
    {"ALT+M", X(0x32), 0x32},
    {"ALT+5", X(0x7C), 0x7C},
    {"ALT+6", X(0x7D), 0x7D},
    {"ALT+7", X(0x7E), 0x7E},
    {"ALT+8", X(0x7F), 0x7F},
    {"ALT+9", X(0x80), 0x80},
    {"ALT+0", X(0x81), 0x81},
    {"ALT+-", X(0x82), 0x82},
    {"ALT+=", X(0x83), 0x83},
    {"ALT+ESC", X(0x01), 0x01},
    {"ALT+BACKSPACE", X(0x0E), 0x0E},
    {"ALT+ENTER", X(0x1C), 0x1C},
    {"ALT+TAB", X(0xA5), 0xA5},
    {"CTRL+HOME", X(0x77), 0x77},
    {"CTRL+END", X(0x75), 0x75},
    {"CTRL+INSERT", X(0x92), 0x92},
    {"CTRL+DELETE", X(0x93), 0x93},
    {"CTRL+TAB", X(0x94), 0x94},
    {"ALT+UP", X(0x98), 0x98},
    {"ALT+DOWN", X(0xA0), 0xA0},
    {"ALT+LEFT", X(0x9B), 0x9B},
    {"ALT+RIGHT", X(0x9D), 0x9D},
    {"ALT+HOME", X(0x97), 0x97},
    {"ALT+END", X(0x9F), 0x9F},
    {"ALT+PGUP", X(0x99), 0x99},
    {"ALT+PGDOWN", X(0xA1), 0xA1},
    {"ALT+INSERT", X(0xA2), 0xA2},
    {"ALT+DELETE", X(0xA3), 0xA3},
    {nullptr, 0, 0},
};

// The closing null row is not counted, but the unused entry 0 is. Searches run from 1 to kSize -
// 1, so they skip the empty name and never hand the null one to same_name, which would dereference
// it.
constexpr int kSize = static_cast<int>(sizeof kKeys / sizeof kKeys[0]) - 1;

// The last library row is CTRL+PGUP, 1000 + 0x84 = 1132. A row added or dropped above it moves it
// off index 74 and stops the build; two earlier rows swapped with each other would go unnoticed.
static_assert(kKeys[kLibraryKeys].code == 1132, "the library's keys are entries 1..74");

// Folds ASCII letters only, whatever the locale; other bytes, negative chars included, pass
// through unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_name(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (upper(*a) != upper(*b)) return false;
  // The loop stops at the end of the shorter name, so the names match only if both end here. F1
  // against F10 stops at NUL and '0' and is no match.
  return *a == *b;
}

}  // namespace

// The array is static, so the pointer stays good for the whole run and is not to be freed. Walk it
// from index 1.
const KeyName* key_table() { return kKeys; }

int key_table_size() { return kSize; }

// 0 can stand for an unknown name because no named key has that code. Null and empty names give it
// too; "ctrl+pgup" gives 1132.
int key_by_name(const char* name) {
  if (!name || !*name) return 0;
  for (int i = 1; i < kSize; i++)
    if (same_name(kKeys[i].name, name)) return kKeys[i].code;
  return 0;
}

// Most characters have no row: 32 gives SPACE, but 65, the letter A, gives nullptr, so callers
// must be ready for null. The name returned points into the table.
const char* key_name_of(int code) {
  if (code == 0) return nullptr;
  for (int i = 1; i < kSize; i++)
    if (kKeys[i].code == code) return kKeys[i].name;
  return nullptr;
}
