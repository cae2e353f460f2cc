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

// Reads a script piece by piece, as it comes, into key bytes; holds only
// the keys and the start of the token a piece ends in.
class KeyScriptReader {
 public:
  explicit KeyScriptReader(std::string* keys) : keys_(keys) {}
  // False from the first error on (error() names the bad token and its
  // line; a fault inside a text is told at the end of its line); the rest
  // is then ignored.
  bool feed(std::string_view text);
  // The end of the script: false when it ends inside a bad token.
  bool finish();
  const std::string& error() const { return error_; }

 private:
  enum class State { Between, Name, Comment, Text, Escape, AfterText, Failing };
  enum class Fault { None, Blank, Escape, NoCode, Unterminated };

  void step(char c);
  void end_name();
  void text_char(unsigned char c);
  void text_done(std::string_view utf8);
  void end_text();
  void fail(Fault f);
  void fail_now(const std::string& message);
  void keep(char c);

  std::string* keys_;
  std::string error_;
  State state_ = State::Between;
  Fault fault_ = Fault::None;
  int line_ = 1;
  std::string token_;     // the token so far, for names and messages (cut long)
  bool token_cut_ = false;
  std::string pending_;   // the bytes of a UTF-8 character still coming
  std::size_t want_ = 0;  // its length
  std::string bad_;       // the character a message names
};

// Returns true and the key codes, or false and an error naming the bad
// token and its line (the keys are then left alone).
bool keyscript_parse(const std::string& script, std::vector<int>& keys, std::string& error);
