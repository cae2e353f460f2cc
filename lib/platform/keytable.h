#pragma once
// Names and codes of the keys the platform knows. Entries 1..74 are the
// keys of the library's key table, in its order (entry 0 is unused); the
// rest are further keys that key scripts and the terminal decoder know
// (Ctrl+letters, Alt+letters, Space, ...).

struct KeyName {
  const char* name;  // as shown to users and written in key scripts: "CTRL+F1"
  int code;          // key code as kbd_read returns it
  int scan;          // BIOS scan code, 0 for keys that give a character
};

inline constexpr int kLibraryKeys = 74;

const KeyName* key_table();  // key_table()[1..kLibraryKeys], then more, ended by {nullptr,0,0}
int key_table_size();        // number of entries including entry 0

// Case-insensitive lookup of a key name; 0 if unknown.
int key_by_name(const char* name);
// Name of a key code, or nullptr.
const char* key_name_of(int code);
