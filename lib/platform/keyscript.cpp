// Key scripts: key names and quoted texts turned into key bytes, a piece
// at a time, so that a long script needs no more memory than its keys.
#include "platform/keyscript.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/charset.h"
#include "platform/keytable.h"

namespace {

// A token in a message is shown up to this many bytes.
constexpr std::size_t kTokenShown = 200;

// A byte of a text that is the CP866 key of itself, with no more to it.
bool plain_typed(char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The length of the UTF-8 character a lead byte starts; 0 for a byte that
// starts none.
std::size_t utf8_length(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

}  // namespace

void keybytes_add(std::string& bytes, int code) {
  if (code > 0 && code < 256) {
    bytes += static_cast<char>(code);
  } else if (code > 1000 && code < 1256) {
    bytes += '\0';
    bytes += static_cast<char>(code - 1000);
  } else {  // no key of ours, but kept as it came
    bytes.append(2, '\0');
    for (int i = 0; i < 4; i++) bytes += static_cast<char>(static_cast<unsigned>(code) >> (8 * i));
  }
}

int keybytes_next(std::string_view bytes, std::size_t* at) {
  if (*at >= bytes.size()) return 0;
  unsigned char c = static_cast<unsigned char>(bytes[(*at)++]);
  if (c != 0) return c;
  if (*at >= bytes.size()) return 0;
  unsigned char scan = static_cast<unsigned char>(bytes[(*at)++]);
  if (scan != 0) return 1000 + scan;
  if (*at + 4 > bytes.size()) {
    *at = bytes.size();
    return 0;
  }
  unsigned code = 0;
  for (int i = 0; i < 4; i++) code |= static_cast<unsigned>(static_cast<unsigned char>(bytes[*at + i])) << (8 * i);
  *at += 4;
  return static_cast<int>(code);
}

std::size_t keybytes_count(std::string_view bytes) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < bytes.size(); n++) keybytes_next(bytes, &at);
  return n;
}

void KeyScriptReader::keep(char c) {
  if (token_.size() < kTokenShown) token_ += c;
  else token_cut_ = true;
}

void KeyScriptReader::fail_now(const std::string& message) {
  error_ = "line " + std::to_string(line_) + ": " + message;
  state_ = State::Failing;
  fault_ = Fault::None;
}

// A fault inside a text: the message shows the token to the end of its
// line, so the rest of the line is taken first.
void KeyScriptReader::fail(Fault f) {
  fault_ = f;
  state_ = State::Failing;
}

void KeyScriptReader::end_name() {
  int code = token_cut_ ? 0 : key_by_name(token_.c_str());
  if (code == 0) {
    fail_now("unknown key '" + token_ + (token_cut_ ? "..." : "") + "'");
    return;
  }
  keybytes_add(*keys_, code);
  token_.clear();
  state_ = State::Between;
}

void KeyScriptReader::text_done(std::string_view utf8) {
  char32_t u;
  std::size_t n = utf8_decode(utf8, 0, &u);
  int code = n == utf8.size() ? unicode_to_cp866(u) : -1;
  if (code <= 0) {
    if (n != utf8.size()) {  // bytes that are not UTF-8
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(utf8[0]));
      bad_ = hex;
    } else {
      bad_ = std::string(utf8);
    }
    fail(Fault::NoCode);
    return;
  }
  keybytes_add(*keys_, code);
}

void KeyScriptReader::text_char(unsigned char c) {
  if (!pending_.empty()) {
    if ((c & 0xC0) == 0x80) {
      pending_ += static_cast<char>(c);
      if (pending_.size() == want_) {
        std::string done;
        done.swap(pending_);
        text_done(done);
      }
      return;
    }
    // Cut short: not UTF-8.
    std::string done;
    done.swap(pending_);
    text_done(done);
    if (state_ == State::Failing) return;
  }
  if (c < 0x80) {
    text_done(std::string_view(reinterpret_cast<const char*>(&c), 1));
  } else if ((want_ = utf8_length(c)) == 0) {
    text_done(std::string(1, static_cast<char>(c)));
  } else {
    pending_ = static_cast<char>(c);
  }
}

// The line or the script ends inside a text: a character cut short is
// the fault, else the missing quote.
void KeyScriptReader::end_text() {
  if (!pending_.empty()) {
    std::string done;
    done.swap(pending_);
    text_done(done);
    if (state_ == State::Failing) return;
  }
  fail(Fault::Unterminated);
}

void KeyScriptReader::step(char c) {
  switch (state_) {
    case State::Between:
      if (c == '\n') {
        line_++;
      } else if (blank(c)) {
      } else if (c == '#') {
        state_ = State::Comment;
      } else if (c == '"') {
        token_.assign(1, c);
        token_cut_ = false;
        state_ = State::Text;
      } else {
        token_.assign(1, c);
        token_cut_ = false;
        state_ = State::Name;
      }
      return;
    case State::Comment:
      if (c == '\n') {
        line_++;
        state_ = State::Between;
      }
      return;
    case State::Name:
      if (!blank(c) && c != '#') {
        keep(c);
        return;
      }
      end_name();
      if (state_ == State::Between) step(c);
      return;
    case State::Text:
      if (c == '\n' || c == '\r') {
        end_text();
        step(c);
        return;
      }
      keep(c);
      if (c == '"' && pending_.empty()) {
        state_ = State::AfterText;
      } else if (c == '\\' && pending_.empty()) {
        state_ = State::Escape;
      } else {
        text_char(static_cast<unsigned char>(c));
      }
      return;
    case State::Escape:
      if (c != '"' && c != '\\') {
        fail(Fault::Escape);
        step(c);
        return;
      }
      keep(c);
      keybytes_add(*keys_, static_cast<unsigned char>(c));
      state_ = State::Text;
      return;
    case State::AfterText:
      if (blank(c) || c == '#') {
        token_.clear();
        state_ = State::Between;
        step(c);
      } else {
        fail(Fault::Blank);
        step(c);
      }
      return;
    case State::Failing:
      if (fault_ == Fault::None) return;
      if (c != '\n') {
        keep(c);
        return;
      }
      finish();
      return;
  }
}

bool KeyScriptReader::feed(std::string_view text) {
  std::size_t i = 0, n = text.size();
  while (i < n && error_.empty()) {
    // The bulk of a long script, taken a run at a time: plain ASCII
    // inside a text types itself, and a comment is skipped to its end.
    if (state_ == State::Text && pending_.empty()) {
      std::size_t j = i;
      while (j < n && plain_typed(text[j])) j++;
      if (j > i) {
        keys_->append(text.data() + i, j - i);
        std::size_t room = kTokenShown - std::min(token_.size(), kTokenShown);
        token_.append(text.data() + i, std::min(room, j - i));
        if (j - i > room) token_cut_ = true;
        i = j;
        continue;
      }
    } else if (state_ == State::Comment) {
      const void* nl = std::memchr(text.data() + i, '\n', n - i);
      if (!nl) return true;
      i = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data());
    }
    step(text[i++]);
  }
  return error_.empty();
}

bool KeyScriptReader::finish() {
  if (state_ == State::Name) end_name();
  if (state_ == State::Text) end_text();
  if (state_ == State::Escape) fail(Fault::Escape);
  if (state_ == State::Failing && fault_ != Fault::None) {
    if (!token_.empty() && token_.back() == '\r' && !token_cut_) token_.pop_back();
    std::string token = token_ + (token_cut_ ? "..." : "");
    switch (fault_) {
      case Fault::Blank: fail_now("text must be followed by a blank: '" + token + "'"); break;
      case Fault::Escape: fail_now("bad escape in text '" + token + "' (only \\\" and \\\\)"); break;
      case Fault::NoCode: fail_now("no CP866 code for '" + bad_ + "' in text '" + token + "'"); break;
      default: fail_now("unterminated text '" + token + "'"); break;
    }
  }
  if (state_ == State::Failing) return false;
  state_ = State::Between;
  return true;
}

bool keyscript_parse(const std::string& script, std::vector<int>& keys, std::string& error) {
  std::string bytes;
  KeyScriptReader reader(&bytes);
  if (!reader.feed(script) || !reader.finish()) {
    error = reader.error();
    return false;
  }
  std::vector<int> out;
  for (std::size_t at = 0; int k = keybytes_next(bytes, &at);) out.push_back(k);
  keys = std::move(out);
  error.clear();
  return true;
}
