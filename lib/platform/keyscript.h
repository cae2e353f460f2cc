#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Key scripts: tokens separated by blanks or line ends.
//   F10  SHIFT+F9  CTRL+PGDOWN  ALT+1  ENTER  ESC  UP  TAB  CTRL+K ...
//       a key name (case does not matter)
//   "text"  typed character by character; UTF-8 in the script, CP866 to
//       the program; \" and \\ inside
//   # to the end of the line is a comment
//
// Parsed keys are held as key bytes: a key code below 256 is one byte, a
// code 1000 + scan is two, a 0 byte and the scan code (any other number,
// which only tests queue, is two 0 bytes and its four bytes). A script
// holds about as many bytes of keys as of text, or fewer.

// Appends a key to key bytes.
void keybytes_add(std::string& bytes, int code);
// The key at bytes[*at], and *at moved past it; 0 at the end (*at is
// then the size).
int keybytes_next(std::string_view bytes, std::size_t* at);
// The number of keys in key bytes.
std::size_t keybytes_count(std::string_view bytes);

// A script read piece by piece, as it comes, into key bytes: only the
// keys and the start of the token a piece ends in are held.
struct KeyScriptReader {
  enum class State { Between, Name, Comment, Text, Escape, AfterText, Failing };
  enum class Fault { None, Blank, Escape, NoCode, Unterminated };

  std::string* keys = nullptr;  // where the keys go
  std::string error;      // the first error, naming the bad token and its line
  State state = State::Between;
  Fault fault = Fault::None;  // a fault inside a text, told at the end of its line
  int line = 1;
  std::string token;      // the token so far, for names and messages (cut long)
  bool token_cut = false;
  std::string pending;    // the bytes of a UTF-8 character still coming
  std::size_t want = 0;   // its length
  std::string bad;        // the character a message names
};

// Feeds the next piece of the script; false from the first error on (the
// rest is then ignored).
bool keyscript_feed(KeyScriptReader* r, std::string_view text);
// The end of the script: false when it ends inside a bad token.
bool keyscript_finish(KeyScriptReader* r);

// Returns true and the key codes, or false and an error naming the bad
// token and its line (the keys are then left alone).
bool keyscript_parse(const std::string& script, std::vector<int>& keys, std::string& error);
