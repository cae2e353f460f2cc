// Key expressions: parts joined by "+", each a field name, "@" digit and
// a field name (the first digit characters of the field), or "#" and a
// text handed to the application's key routine. One routine makes the key
// for every path: the loaded record, a key insertion and the rebuild.
#include <cstring>

#include "index/ntxint.h"
#include "support/bytes.h"
#include "support/errors.h"
#include "support/memory.h"

int Ntxnokey(const char*, Dstr*) { return 0; }
int (*Ntxuserkey)(const char* text, Dstr* out) = Ntxnokey;

namespace {

[[noreturn]] void bad_expr(const char* who, const char* what) {
  Dstr msg = nullptr;
  STRCPYV(&msg, who, " - ", what, nullptr);
  Err_stop(msg, 4);
}

// Copies a field's text, read up to its length or a NUL, padded with
// blanks to the length; numeric fields right-aligned with zeros.
void field_text(const NtxKeyPart& p, const char* src, int flen, char* out) {
  std::size_t i = copy_text(out, src, static_cast<std::size_t>(flen));
  fill_bytes(out + i, ' ', static_cast<std::size_t>(flen) - i);
  out[flen] = 0;
  if (p.numeric) ZEROFILL(out);
}

}  // namespace

void ntx_check_expr(const char* expr, const char* who) {
  if (std::strlen(expr ? expr : "") > NTX_MAXEXPR) bad_expr(who, "Ключевое выражение длиннее 255 байт");
}

int ntx_parse(const char* expr, Marr* parts, NtxKeyPart** kp, int* nkp, const char* who) {
  ntx_check_expr(expr, who);
  int n = STRSPLIT(expr ? expr : "", parts, '+');
  NtxKeyPart* k = static_cast<NtxKeyPart*>(mem_alloc((n ? n : 1) * sizeof(NtxKeyPart), "Ntxuse-Key:"));
  int used = 0, total = 0;
  for (int i = 1; i <= n; i++) {
    const char* t = (*parts)[i];
    if (!*t) continue;  // "A++B": an empty part adds nothing
    NtxKeyPart& p = k[used];
    p = NtxKeyPart{'F', 0, 0, false, nullptr};
    const char* fname = t;
    if (t[0] == '#') {
      p.kind = '#';
      p.text = t + 1;
      Dstr s = nullptr;
      p.length = Ntxuserkey(p.text, &s);
      if (p.length < 0) p.length = 0;
      STRFREE(&s);
    } else {
      if (t[0] == '@' && t[1] >= '1' && t[1] <= '9') {
        p.kind = '@';
        p.length = t[1] - '0';
        fname = t + 2;
      }
      int f = Fldnum(fname);
      if (f == 0) Getfld(fname, 0);  // the table engine's exit for a missing field
      if (f == 0) bad_expr(who, "Нет поля ключа");
      const FieldDesc& fd = Curarea->fields[f - 1];
      p.field = f - 1;
      p.numeric = fd.type == 'N';
      if (p.kind == 'F') p.length = fd.length;
    }
    total += p.length;
    used++;
    if (total > NTX_MAXKEY) {
      mem_free(k);
      bad_expr(who, "Длина ключа больше 330 байт");
    }
  }
  *kp = k;
  *nkp = used;
  return total;
}

void Ntxcheck(const char* expr) {
  Marr parts = nullptr;
  NtxKeyPart* kp = nullptr;
  int nkp = 0;
  ntx_parse(expr, &parts, &kp, &nkp, "Ntxuse");
  mem_free(kp);
  M_AFREE(&parts);
}

bool ntx_has_userpart(const NtxKeyPart* kp, int nkp) {
  for (int i = 0; i < nkp; i++)
    if (kp[i].kind == '#') return true;
  return false;
}

void ntx_makekey(const NtxKeyPart* kp, int nkp, const char* rec, int keysize, char* out) {
  char buf[NTX_MAXKEY + 2];
  int at = 0;
  for (int i = 0; i < nkp && at < keysize; i++) {
    const NtxKeyPart& p = kp[i];
    const char* text = buf;
    if (p.kind == 'F' && !p.numeric && p.length <= keysize - at) {
      // Most parts: a field's text straight into the key.
      const FieldDesc& fd = Curarea->fields[p.field];
      const char* src = rec ? rec + fd.offset : fd.value;
      std::size_t got = copy_text(out + at, src, static_cast<std::size_t>(p.length));
      fill_bytes(out + at + got, ' ', static_cast<std::size_t>(p.length) - got);
      at += p.length;
      continue;
    }
    if (p.kind == '#') {
      Dstr s = nullptr;
      int len = Ntxuserkey(p.text, &s);
      int j = 0;
      for (; j < len && j < p.length && s && s[j]; j++) buf[j] = s[j];
      for (; j < p.length; j++) buf[j] = ' ';
      STRFREE(&s);
    } else {
      const FieldDesc& fd = Curarea->fields[p.field];
      const char* src = rec ? rec + fd.offset : fd.value;
      if (p.kind == 'F') {
        field_text(p, src, p.length, buf);
      } else if (p.numeric) {
        // numeric fields are at most 255 long: the whole field is
        // zero-filled before it is cut
        field_text(p, src, fd.length, buf);
        for (int j = fd.length; j < p.length; j++) buf[j] = ' ';
      } else {
        int flen = fd.length < p.length ? fd.length : p.length;
        int j = 0;
        while (j < flen && src[j]) buf[j] = src[j], j++;
        while (j < p.length) buf[j++] = ' ';
      }
    }
    int take = p.length < keysize - at ? p.length : keysize - at;
    std::memcpy(out + at, text, take);
    at += take;
  }
  fill_bytes(out + at, ' ', static_cast<std::size_t>(keysize - at));
  out[keysize] = 0;
}

char* ntx_key(Ntobl* ix) {
  if (!ix || ix->handle < 0) return nullptr;
  if (ix->key) ntx_makekey(ix->kparts, ix->nkparts, nullptr, ix->keysize, ix->key);
  return ix->key;
}

char* Ntxkey() { return ntx_key(ntx_ctrl()); }
