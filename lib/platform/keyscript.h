#pragma once
#include <string>
#include <vector>

// Key scripts: tokens separated by blanks or line ends.
//   F10  SHIFT+F9  CTRL+PGDOWN  ALT+1  ENTER  ESC  UP  TAB  CTRL+K ...
//       a key name (case does not matter)
//   "text"  typed character by character; UTF-8 in the script, CP866 to
//       the program; \" and \\ inside
//   # to the end of the line is a comment
// Returns true and the key codes, or false and an error naming the bad
// token and its line.
bool keyscript_parse(const std::string& script, std::vector<int>& keys, std::string& error);
