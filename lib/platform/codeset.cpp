// The outside character set and the conversions to and from it. UTF-8
// and CP866 itself are converted here; any other set through iconv.
#include "platform/codeset.h"

#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/charset.h"

namespace {

enum class Kind { Utf8, Cp866, Iconv };

const iconv_t kNoIconv = (iconv_t)-1;  // what iconv_open gives on failure

struct Outside {
  bool chosen = false;
  Kind kind = Kind::Utf8;
  std::string name = "UTF-8";
  iconv_t in = kNoIconv;  // outside to UTF-8
  std::string text[256], glyph[256];           // CP866 code to outside bytes
};
Outside cs;

// Upper case letters and digits only, so that "utf8", "UTF-8" and
// "Utf_8" compare equal.
std::string bare(std::string_view name) {
  std::string s;
  for (char c : name) {
    if (c >= 'a' && c <= 'z') s += static_cast<char>(c - 'a' + 'A');
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) s += c;
  }
  return s;
}

Kind kind_of(std::string_view name) {
  std::string b = bare(name);
  if (b == "UTF8") return Kind::Utf8;
  if (b == "CP866" || b == "IBM866" || b == "866" || b == "CSIBM866") return Kind::Cp866;
  return Kind::Iconv;
}

// What the C locale calls its set: plain ASCII, which shows no Cyrillic.
bool is_ascii(std::string_view name) {
  std::string b = bare(name);
  return b == "ANSIX341968" || b == "ASCII" || b == "USASCII" || b == "646";
}

// Whole characters of in to UTF-8 through cd; bytes iconv rejects are
// skipped (a '?' for each when mark is set). Returns the bytes taken.
std::size_t iconv_in(iconv_t cd, std::string_view in, std::string* out, bool mark) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(in.data());
  std::size_t il = in.size();
  char buf[256];
  while (il > 0) {
    char* op = buf;
    std::size_t ol = sizeof buf;
    std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    out->append(buf, static_cast<std::size_t>(op - buf));
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    if (errno != EILSEQ) break;  // EINVAL: a character cut short at the end
    ip++;
    il--;
    if (mark) *out += '?';
  }
  return in.size() - il;
}

// UTF-8 of one character to the outside set; empty when it has no form.
std::string encode(iconv_t cd, std::string_view utf8) {
  if (cs.kind == Kind::Utf8) return std::string(utf8);
  if (cs.kind == Kind::Cp866) {
    char32_t u;
    int c = utf8_decode(utf8, 0, &u) ? unicode_to_cp866(u) : -1;
    return c < 0 ? std::string() : std::string(1, static_cast<char>(c));
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(utf8.data());
  std::size_t il = utf8.size();
  char buf[16];
  char* op = buf;
  std::size_t ol = sizeof buf;
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) return {};
  iconv(cd, nullptr, nullptr, &op, &ol);  // back to the initial shift state
  return std::string(buf, static_cast<std::size_t>(op - buf));
}

// Frames and blocks in ASCII, for a set that lacks them.
char fallback(unsigned char c) {
  if (c == 0xB3 || c == 0xBA) return '|';
  if (c == 0xC4 || c == 0xCD) return '-';
  if (c >= 0xB4 && c <= 0xDA) return '+';
  if ((c >= 0xB0 && c <= 0xB2) || (c >= 0xDB && c <= 0xDF) || c == 0xFE) return '#';
  return '?';
}

void make_tables(iconv_t out) {
  for (int c = 0; c < 256; c++) {
    std::string one(1, static_cast<char>(c));
    bool control = c < 0x20 || c == 0x7F;
    std::string t = control ? one : encode(out, cp866_to_utf8(one));
    std::string g = encode(out, cp866_glyphs_to_utf8(one));
    cs.text[c] = t.empty() ? std::string(1, fallback(static_cast<unsigned char>(c))) : t;
    cs.glyph[c] = g.empty() ? std::string(1, fallback(static_cast<unsigned char>(c))) : g;
  }
}

Outside& outside() {
  if (!cs.chosen && !outside_use(locale_codeset().c_str())) outside_use("UTF-8");
  return cs;
}

}  // namespace

std::string locale_codeset() {
  std::string name;
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", nullptr)) {
    name = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
  } else {
    // Not installed: the name says it, between '.' and '@'.
    const char* var = nullptr;
    for (const char* v : {"LC_ALL", "LC_CTYPE", "LANG"})
      if ((var = std::getenv(v)) != nullptr && *var) break;
    std::string_view n = var ? var : "";
    std::size_t dot = n.find('.');
    if (dot != std::string_view::npos) name = n.substr(dot + 1, n.find('@', dot) - dot - 1);
  }
  if (name.empty() || is_ascii(name)) return "UTF-8";
  iconv_t a = iconv_open(name.c_str(), "UTF-8");
  iconv_t b = iconv_open("UTF-8", name.c_str());
  bool known = a != kNoIconv && b != kNoIconv;
  if (a != kNoIconv) iconv_close(a);
  if (b != kNoIconv) iconv_close(b);
  return known ? name : "UTF-8";
}

const char* outside_codeset() { return outside().name.c_str(); }

bool outside_use(const char* codeset) {
  Kind kind = kind_of(codeset);
  iconv_t in = kNoIconv, out = kNoIconv;
  if (kind == Kind::Iconv) {
    in = iconv_open("UTF-8", codeset);
    out = iconv_open(codeset, "UTF-8");
    if (in == kNoIconv || out == kNoIconv) {
      if (in != kNoIconv) iconv_close(in);
      if (out != kNoIconv) iconv_close(out);
      return false;
    }
  }
  if (cs.in != kNoIconv) iconv_close(cs.in);
  cs.chosen = true;
  cs.kind = kind;
  cs.name = codeset;
  cs.in = in;
  make_tables(out);
  if (out != kNoIconv) iconv_close(out);
  return true;
}

std::string outside_to_cp866(std::string_view text) {
  Outside& o = outside();
  if (o.kind == Kind::Cp866) return std::string(text);
  if (o.kind == Kind::Utf8) return utf8_to_cp866(text);
  std::string utf8;
  if (iconv_in(o.in, text, &utf8, true) < text.size()) utf8 += '?';
  return utf8_to_cp866(utf8);
}

namespace {

std::string through(const std::string* table, std::string_view cp866) {
  std::string s;
  s.reserve(cp866.size() * 2);
  for (unsigned char c : cp866) s += table[c];
  return s;
}

}  // namespace

std::string cp866_to_outside(std::string_view cp866) { return through(outside().text, cp866); }
std::string cp866_glyphs_to_outside(std::string_view cp866) { return through(outside().glyph, cp866); }

std::size_t outside_to_utf8(std::string_view bytes, std::string* utf8) {
  Outside& o = outside();
  if (o.kind == Kind::Utf8) {
    utf8->append(bytes);
    return bytes.size();
  }
  if (o.kind == Kind::Cp866) {
    *utf8 += cp866_to_utf8(bytes);
    return bytes.size();
  }
  return iconv_in(o.in, bytes, utf8, false);
}

namespace {

void put_text(std::FILE* f, std::string_view cp866) {
  std::string s = cp866_to_outside(cp866);
  std::fflush(stdout);  // what came before stays before, on a shared terminal too
  std::fwrite(s.data(), 1, s.size(), f);
  std::fflush(f);
}

}  // namespace

void out_text(std::string_view cp866) { put_text(stdout, cp866); }
void err_text(std::string_view cp866) { put_text(stderr, cp866); }
