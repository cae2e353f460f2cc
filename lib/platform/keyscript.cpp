// Key scripts: key names and quoted texts turned into key bytes, a piece
// at a time, so that a long script needs no more memory than its keys.
#include "platform/keyscript.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/charset.h"
#include "platform/keytable.h"

using State = KeyScriptReader::State;
using Fault = KeyScriptReader::Fault;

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

void keep(KeyScriptReader* r, char c) {
  if (r->token.size() < kTokenShown) r->token += c;
  else r->token_cut = true;
}

void fail_now(KeyScriptReader* r, const std::string& message) {
  r->error = "line " + std::to_string(r->line) + ": " + message;
  r->state = State::Failing;
  r->fault = Fault::None;
}

// A fault inside a text: the message shows the token to the end of its
// line, so the rest of the line is taken first.
void fail(KeyScriptReader* r, Fault f) {
  r->fault = f;
  r->state = State::Failing;
}

// The message of a fault inside a text, at the end of its line.
void tell(KeyScriptReader* r) {
  if (!r->token.empty() && r->token.back() == '\r' && !r->token_cut) r->token.pop_back();
  std::string token = r->token + (r->token_cut ? "..." : "");
  switch (r->fault) {
    case Fault::Blank: fail_now(r, "text must be followed by a blank: '" + token + "'"); break;
    case Fault::Escape: fail_now(r, "bad escape in text '" + token + "' (only \\\" and \\\\)"); break;
    case Fault::NoCode: fail_now(r, "no CP866 code for '" + r->bad + "' in text '" + token + "'"); break;
    default: fail_now(r, "unterminated text '" + token + "'"); break;
  }
}

void end_name(KeyScriptReader* r) {
  int code = r->token_cut ? 0 : key_by_name(r->token.c_str());
  if (code == 0) {
    fail_now(r, "unknown key '" + r->token + (r->token_cut ? "..." : "") + "'");
    return;
  }
  keybytes_add(*r->keys, code);
  r->token.clear();
  r->state = State::Between;
}

// One whole character of a text, as UTF-8 bytes.
void typed(KeyScriptReader* r, std::string_view utf8) {
  char32_t u;
  std::size_t n = utf8_decode(utf8, 0, &u);
  int code = n == utf8.size() ? unicode_to_cp866(u) : -1;
  if (code <= 0) {
    if (n != utf8.size()) {  // bytes that are not UTF-8
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(utf8[0]));
      r->bad = hex;
    } else {
      r->bad = std::string(utf8);
    }
    fail(r, Fault::NoCode);
    return;
  }
  keybytes_add(*r->keys, code);
}

// A character cut short, when one was coming: not UTF-8.
void cut_short(KeyScriptReader* r) {
  if (r->pending.empty()) return;
  std::string done;
  done.swap(r->pending);
  typed(r, done);
}

void text_byte(KeyScriptReader* r, unsigned char c) {
  if (!r->pending.empty()) {
    if ((c & 0xC0) == 0x80) {
      r->pending += static_cast<char>(c);
      if (r->pending.size() == r->want) {
        std::string done;
        done.swap(r->pending);
        typed(r, done);
      }
      return;
    }
    cut_short(r);
    if (r->state == State::Failing) return;
  }
  if (c < 0x80) {
    typed(r, std::string_view(reinterpret_cast<const char*>(&c), 1));
  } else if ((r->want = utf8_length(c)) == 0) {
    typed(r, std::string(1, static_cast<char>(c)));
  } else {
    r->pending = static_cast<char>(c);
  }
}

// The line or the script ends inside a text: a character cut short is
// the fault, else the missing quote.
void end_text(KeyScriptReader* r) {
  cut_short(r);
  if (r->state != State::Failing) fail(r, Fault::Unterminated);
}

void step(KeyScriptReader* r, char c) {
  switch (r->state) {
    case State::Between:
      if (c == '\n') {
        r->line++;
      } else if (blank(c)) {
      } else if (c == '#') {
        r->state = State::Comment;
      } else {
        r->token.assign(1, c);
        r->token_cut = false;
        r->state = c == '"' ? State::Text : State::Name;
      }
      return;
    case State::Comment:
      if (c == '\n') {
        r->line++;
        r->state = State::Between;
      }
      return;
    case State::Name:
      if (!blank(c) && c != '#') {
        keep(r, c);
        return;
      }
      end_name(r);
      if (r->state == State::Between) step(r, c);
      return;
    case State::Text:
      if (c == '\n' || c == '\r') {
        end_text(r);
        step(r, c);
        return;
      }
      keep(r, c);
      if (c == '"' && r->pending.empty()) {
        r->state = State::AfterText;
      } else if (c == '\\' && r->pending.empty()) {
        r->state = State::Escape;
      } else {
        text_byte(r, static_cast<unsigned char>(c));
      }
      return;
    case State::Escape:
      if (c != '"' && c != '\\') {
        fail(r, Fault::Escape);
        step(r, c);
        return;
      }
      keep(r, c);
      keybytes_add(*r->keys, static_cast<unsigned char>(c));
      r->state = State::Text;
      return;
    case State::AfterText:
      if (blank(c) || c == '#') {
        r->token.clear();
        r->state = State::Between;
      } else {
        fail(r, Fault::Blank);
      }
      step(r, c);
      return;
    case State::Failing:
      if (r->fault == Fault::None) return;
      if (c == '\n') tell(r);
      else keep(r, c);
      return;
  }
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

bool keyscript_feed(KeyScriptReader* r, std::string_view text) {
  std::size_t i = 0, n = text.size();
  while (i < n && r->error.empty()) {
    // The bulk of a long script, taken a run at a time: plain ASCII
    // inside a text types itself, and a comment is skipped to its end.
    if (r->state == State::Text && r->pending.empty()) {
      std::size_t j = i;
      while (j < n && plain_typed(text[j])) j++;
      if (j > i) {
        r->keys->append(text.data() + i, j - i);
        std::size_t room = kTokenShown - std::min(r->token.size(), kTokenShown);
        r->token.append(text.data() + i, std::min(room, j - i));
        if (j - i > room) r->token_cut = true;
        i = j;
        continue;
      }
    } else if (r->state == State::Comment) {
      const void* nl = std::memchr(text.data() + i, '\n', n - i);
      if (!nl) return true;
      i = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data());
    }
    step(r, text[i++]);
  }
  return r->error.empty();
}

bool keyscript_finish(KeyScriptReader* r) {
  if (r->state == State::Name) end_name(r);
  if (r->state == State::Text) end_text(r);
  if (r->state == State::Escape) fail(r, Fault::Escape);
  if (r->state == State::Failing && r->fault != Fault::None) tell(r);
  if (r->state == State::Failing) return false;
  r->state = State::Between;
  return true;
}

bool keyscript_parse(const std::string& script, std::vector<int>& keys, std::string& error) {
  std::string bytes;
  KeyScriptReader reader;
  reader.keys = &bytes;
  if (!keyscript_feed(&reader, script) || !keyscript_finish(&reader)) {
    error = reader.error;
    return false;
  }
  std::vector<int> out;
  for (std::size_t at = 0; int k = keybytes_next(bytes, &at);) out.push_back(k);
  keys = std::move(out);
  error.clear();
  return true;
}
