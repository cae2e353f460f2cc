#pragma once
// The library's 74 keys as an xterm sends them, for the tests of the key
// decoder and of the keyboard layer above it.
#include <string>
#include <vector>

namespace xterm {

// The xterm form of F1..F12 with a modifier parameter (1 = none).
inline std::string fkey(int n, int mod) {
  static const char* const kTilde[] = {"", "", "", "", "", "15", "17", "18", "19", "20", "21", "23", "24"};
  if (n <= 4) {
    std::string letter(1, static_cast<char>('P' + n - 1));
    return mod == 1 ? "\x1bO" + letter : "\x1b[1;" + std::to_string(mod) + letter;
  }
  std::string s = std::string("\x1b[") + kTilde[n];
  if (mod != 1) s += ";" + std::to_string(mod);
  return s + "~";
}

struct KeySeq {
  std::string seq;
  std::string name;
};

// The library's 74 keys as an xterm sends them.
inline std::vector<KeySeq> library_keys() {
  std::vector<KeySeq> v;
  for (int n = 1; n <= 12; n++) {
    std::string f = "F" + std::to_string(n);
    v.push_back({fkey(n, 1), f});
    v.push_back({fkey(n, 2), "SHIFT+" + f});
    v.push_back({fkey(n, 3), "ALT+" + f});
    v.push_back({fkey(n, 5), "CTRL+" + f});
  }
  std::vector<KeySeq> rest = {
      {"\x1b[A", "UP"},          {"\x1b[B", "DOWN"},          {"\x1b[5~", "PGUP"},
      {"\x1b[6~", "PGDOWN"},     {"\x1b[H", "HOME"},          {"\x1b[F", "END"},
      {"\x1b[2~", "INSERT"},     {"\x1b[3~", "DELETE"},       {"\x1b[D", "LEFT"},
      {"\x1b[C", "RIGHT"},       {"\x1b[Z", "SHIFT+TAB"},     {"\t", "TAB"},
      {"\r", "ENTER"},           {"\x1b[1;5B", "CTRL+DOWN"},  {"\x1b[1;5A", "CTRL+UP"},
      {"\x1b[1;5C", "CTRL+RIGHT"}, {"\x7f", "BACKSPACE"},     {"\x1b[1;5D", "CTRL+LEFT"},
      {"\x0b", "CTRL+K"},        {"\x1b" "1", "ALT+1"},       {"\x1b" "2", "ALT+2"},
      {"\x1b" "3", "ALT+3"},     {"\x1b" "4", "ALT+4"},       {"\x1b[6;5~", "CTRL+PGDOWN"},
      {"\x1b[5;5~", "CTRL+PGUP"},
  };
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

}  // namespace xterm
