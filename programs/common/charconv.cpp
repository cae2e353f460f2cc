// Conversions between the locale's character set and CP866, through the C
// library's iconv. The C and POSIX locales count as UTF-8: their ASCII is
// a part of it, and terminals today speak it.
#include "common/charconv.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>

namespace {

const char* locale_charset() {
  static const char* name = [] {
    std::setlocale(LC_CTYPE, "");
    const char* cs = nl_langinfo(CODESET);
    if (!cs || !*cs || std::strcmp(cs, "ANSI_X3.4-1968") == 0 || std::strcmp(cs, "US-ASCII") == 0)
      return "UTF-8";
    return cs;
  }();
  return name;
}

bool same_charset(const char* a, const char* b) {
  auto norm = [](const char* s) {
    std::string t;
    for (; *s; s++)
      if (*s != '-' && *s != '_') t += static_cast<char>(*s >= 'a' && *s <= 'z' ? *s - 32 : *s);
    return t;
  };
  return norm(a) == norm(b);
}

// A byte that has no form in the target is kept as it is: a name given in
// the wrong character set still reaches the file system unchanged.
std::string convert(std::string_view text, const char* from, const char* to) {
  if (same_charset(from, to)) return std::string(text);
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out;
  char buf[1024];
  char* in = const_cast<char*>(text.data());
  std::size_t inleft = text.size();
  while (inleft > 0) {
    char* o = buf;
    std::size_t oleft = sizeof buf;
    std::size_t r = iconv(cd, &in, &inleft, &o, &oleft);
    out.append(buf, static_cast<std::size_t>(o - buf));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += *in++;  // invalid or incomplete: the byte goes through
      inleft--;
    }
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string locale_to_cp866(std::string_view text) { return convert(text, locale_charset(), "CP866"); }
std::string cp866_to_locale(std::string_view text) { return convert(text, "CP866", locale_charset()); }
std::string locale_to_utf8(std::string_view text) { return convert(text, locale_charset(), "UTF-8"); }

void say(std::FILE* stream, std::string_view cp866) {
  std::string t = cp866_to_locale(cp866);
  std::fwrite(t.data(), 1, t.size(), stream);
  std::fflush(stream);
}
