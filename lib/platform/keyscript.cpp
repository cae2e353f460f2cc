// Key scripts: key names and quoted texts turned into key codes.
#include "platform/keyscript.h"

#include <cstdio>

#include "platform/charset.h"
#include "platform/keytable.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string at_line(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// The quoted text that starts at s[i] (the opening quote): its keys, and i
// moved past the closing quote. On failure an error text.
bool quoted(const std::string& s, std::size_t& i, int line, std::vector<int>& keys, std::string& error) {
  std::size_t start = i++;
  // Used in the error texts only: the rest of the line from the opening quote on, without the \r
  // of a CRLF script.
  auto token = [&] {
    std::size_t end = s.find('\n', start);
    std::string t = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!t.empty() && t.back() == '\r') t.pop_back();
    return t;
  };
  // A text has to close on its own line, so no line end is consumed here and the caller's line
  // count stays right.
  while (i < s.size() && s[i] != '\n' && s[i] != '\r') {
    char c = s[i];
    if (c == '"') {
      i++;
      // After the closing quote only a blank, a # or the script's end may follow; "ab"c fails
      // rather than being read as two tokens.
      if (i < s.size() && !blank(s[i]) && s[i] != '#') {
        error = at_line(line, "text must be followed by a blank: '" + token() + "'");
        return false;
      }
      return true;
    }
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '"' && s[i + 1] != '\\')) {
        error = at_line(line, "bad escape in text '" + token() + "' (only \\\" and \\\\)");
        return false;
      }
      keys.push_back(static_cast<unsigned char>(s[i + 1]));
      i += 2;
      continue;
    }
    char32_t u;
    std::size_t n = utf8_decode(s, i, &u);
    // u is read only when a character was decoded. A result of 0 is refused along with the
    // negative ones, because 0 means no key to kbd_read's callers.
    int code = n ? unicode_to_cp866(u) : -1;
    if (code <= 0) {
      std::string ch = s.substr(i, n);
      if (n == 0) {  // a byte that is not UTF-8
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
        ch = hex;
      }
      error = at_line(line, "no CP866 code for '" + ch + "' in text '" + token() + "'");
      return false;
    }
    keys.push_back(code);
    i += n;
  }
  error = at_line(line, "unterminated text '" + token() + "'");
  return false;
}

}  // namespace

bool keyscript_parse(const std::string& script, std::vector<int>& keys, std::string& error) {
  // Codes gather here first, so a bad token leaves the caller's keys as they were.
  std::vector<int> out;
  int line = 1;
  std::size_t i = 0;
  while (i < script.size()) {
    char c = script[i];
    if (c == '\n') {
      line++;
      i++;
    } else if (blank(c)) {
      i++;
    } else if (c == '#') {
      while (i < script.size() && script[i] != '\n') i++;
    } else if (c == '"') {
      if (!quoted(script, i, line, out, error)) return false;
    } else {
      // The name runs to a blank or #, so F10#x gives F10, while F10"x" is looked up whole and
      // fails. The first character is neither, so at least one is taken.
      std::size_t start = i;
      while (i < script.size() && !blank(script[i]) && script[i] != '#') i++;
      std::string name = script.substr(start, i - start);
      int code = key_by_name(name.c_str());
      if (code == 0) {
        error = at_line(line, "unknown key '" + name + "'");
        return false;
      }
      out.push_back(code);
    }
  }
  keys = std::move(out);
  error.clear();
  return true;
}
