// CP866 and another character set through iconv, a buffer at a time.
#include "platform/recode.h"

#include <errno.h>

namespace {

const iconv_t kNone = (iconv_t)-1;

// Converts the whole of in through cd; false on any failure.
bool whole(iconv_t cd, std::string_view in, std::string* out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(in.data());
  std::size_t il = in.size();
  char buf[1024];
  while (il > 0) {
    char* op = buf;
    std::size_t ol = sizeof buf;
    std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    out->append(buf, static_cast<std::size_t>(op - buf));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
  }
  char* op = buf;
  std::size_t ol = sizeof buf;
  if (iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<std::size_t>(-1)) return false;
  out->append(buf, static_cast<std::size_t>(op - buf));
  return true;
}

// The ASCII characters (all but NUL) are themselves, both ways.
bool ascii_compatible(const Recode* r) {
  std::string ascii, there, back;
  for (int c = 1; c < 0x80; c++) ascii += static_cast<char>(c);
  return whole(r->out, ascii, &there) && there == ascii && whole(r->in, ascii, &back) && back == ascii;
}

// How many bytes at text[at] make one character of the set, by asking
// iconv for the set to UTF-8; 0 when none do.
std::size_t char_length(const std::string& set, std::string_view text, std::size_t at) {
  iconv_t cd = iconv_open("UTF-8", set.c_str());
  if (cd == kNone) return 0;
  std::size_t found = 0;
  for (std::size_t k = 1; k <= 6 && at + k <= text.size() && !found; k++) {
    std::string u;
    if (whole(cd, text.substr(at, k), &u)) found = k;
  }
  iconv_close(cd);
  return found;
}

}  // namespace

bool recode_open(Recode* r, const std::string& set, std::string* why) {
  r->out = iconv_open(set.c_str(), "CP866");
  r->in = iconv_open("CP866", set.c_str());
  if (r->out == kNone || r->in == kNone) {
    recode_close(r);
    *why = "неизвестная кодировка " + set;
    return false;
  }
  if (!ascii_compatible(r)) {
    recode_close(r);
    *why = "кодировка " + set + " не годится: латиница, цифры и концы строк в ней не такие, как в ASCII";
    return false;
  }
  r->set = set;
  return true;
}

void recode_close(Recode* r) {
  if (r->out != kNone) iconv_close(r->out);
  if (r->in != kNone) iconv_close(r->in);
  r->out = r->in = kNone;
}

bool recode_from_cp866(Recode* r, std::string_view text, std::string* out, std::size_t* bad) {
  iconv(r->out, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(text.data());
  std::size_t il = text.size();
  std::size_t used = out->size();
  // Room for 4 bytes a character, as UTF-8 needs at most; more if a set
  // needs it. The shift state goes back to the initial one at the end.
  out->resize(used + il * 4 + 16);
  for (bool flushing = false;;) {
    char* op = out->data() + used;
    std::size_t ol = out->size() - used;
    std::size_t res = flushing ? iconv(r->out, nullptr, nullptr, &op, &ol) : iconv(r->out, &ip, &il, &op, &ol);
    int err = errno;
    used = static_cast<std::size_t>(op - out->data());
    if (res != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      flushing = true;
    } else if (err == E2BIG) {
      out->resize(out->size() * 2 + 16);
    } else {
      out->resize(used);
      *bad = static_cast<std::size_t>(ip - text.data());
      return false;
    }
  }
  out->resize(used);
  return true;
}

bool recode_to_cp866(Recode* r, std::string_view text, std::string* out, std::size_t limit, bool cut,
                     std::size_t* bad, std::size_t* badlen, bool* lacking) {
  iconv(r->in, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(text.data());
  std::size_t il = text.size();
  std::size_t old = out->size();
  out->resize(old + limit);
  char* op = out->data() + old;
  std::size_t ol = limit;
  std::size_t res = iconv(r->in, &ip, &il, &op, &ol);
  int err = errno;
  out->resize(static_cast<std::size_t>(op - out->data()));
  if (res != static_cast<std::size_t>(-1) || err == E2BIG) return true;  // all of it, or all that is wanted
  if (err == EINVAL && cut) return true;  // the cut fell inside a character
  *bad = static_cast<std::size_t>(ip - text.data());
  std::size_t n = err == EILSEQ ? char_length(r->set, text, *bad) : 0;
  *lacking = n > 0;
  *badlen = n > 0 ? n : err == EINVAL ? il : 1;
  return false;
}
