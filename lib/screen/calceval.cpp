// Expression arithmetic of the calculator.
#include "screen/calceval.h"

#include <cstring>
#include <string>
#include <vector>

#include "support/decimal.h"

namespace {

constexpr std::size_t kMaxFactor = 31;
// Far beyond what the window shows; keeps every operand of a division
// within the range of a double.
constexpr std::size_t kMaxNumber = 120;

bool is_op(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }
bool is_num(char c) { return (c >= '0' && c <= '9') || c == '.'; }

bool in_range(const char* s) { return !s || std::strlen(s) <= kMaxNumber; }

// A "-" or "+" right after "*" or "/" is the sign of the number that
// follows ("2*-3" is -6), not a term of its own.
bool is_sign(const std::string& s, std::size_t k) {
  return (s[k] == '-' || s[k] == '+') && k > 0 && (s[k - 1] == '*' || s[k - 1] == '/');
}

std::vector<std::string> split(const std::string& s, char at) {
  std::vector<std::string> out(1);
  for (std::size_t k = 0; k < s.size(); k++) {
    if (s[k] == at && !is_sign(s, k))
      out.emplace_back();
    else
      out.back() += s[k];
  }
  return out;
}

// A part is a chain of factors: the first character starts the first
// factor, an operator right after a digit or point starts the next one
// (with its sign, if one follows).
bool split_factors(const std::string& part, std::vector<std::string>& factors) {
  bool after_op = false;
  for (std::size_t k = 0; k < part.size(); k++) {
    char c = part[k];
    if (k == 0 || is_num(c)) {
      if (!is_num(c) && !is_op(c)) return false;
      if (k == 0) factors.emplace_back();
      factors.back() += c;
      after_op = is_op(c);
    } else if (is_sign(part, k)) {
      factors.back() += c;
    } else if (is_op(c)) {
      if (after_op) return false;
      factors.emplace_back(1, c);
      after_op = true;
    } else {
      return false;
    }
    if (factors.back().size() > kMaxFactor) return false;
  }
  // A number has one point at most.
  for (const std::string& f : factors)
    if (f.find('.') != f.rfind('.')) return false;
  return true;
}

// *acc becomes *acc * v, or *acc / v to the given decimals. False, with
// *acc unchanged, for a zero divisor or a result out of range.
bool muldiv(Dstr* acc, int op, const char* v, int decimals) {
  Dstr r = nullptr;
  bool ok = true;
  if (op == '/')
    ok = szdiv(*acc ? *acc : "", v, &r, decimals) == 0;
  else
    szmul(*acc ? *acc : "", v, &r);
  if (!ok || !in_range(r)) {
    STRFREE(&r);
    return false;
  }
  STRFREE(acc);
  *acc = r;
  return true;
}

// A factor is read as a decimal string, so its operator is skipped.
bool part_value(const std::string& part, int precision, Dstr* out) {
  STRFREE(out);
  if (part.empty()) return true;
  std::vector<std::string> factors;
  if (!split_factors(part, factors)) return false;
  szplus(out, factors[0].c_str());
  for (std::size_t k = 1; k < factors.size(); k++)
    if (!muldiv(out, factors[k][0] == '/' ? '/' : '*', factors[k].c_str(), precision)) return false;
  return true;
}

}  // namespace

bool calc_apply(Dstr* result, int op, const char* v, int precision) {
  Dstr r = nullptr;
  STRCPY(&r, *result ? *result : "");
  bool ok = true;
  if (op == '*' || op == '/')
    ok = muldiv(&r, op, v, precision);
  else
    szplus(&r, v);
  if (ok) {
    szround(&r, -precision);
    ok = in_range(r);
  }
  if (!ok) {
    STRFREE(&r);
    return false;
  }
  STRFREE(result);
  *result = r;
  return true;
}

bool calc_eval(const char* expr, int precision, Dstr* value) {
  STRFREE(value);
  Dstr term = nullptr, part = nullptr;
  bool ok = true;
  for (const std::string& t : split(expr, '+')) {
    std::vector<std::string> parts = split(t, '-');
    ok = part_value(parts[0], precision, &term);
    for (std::size_t k = 1; ok && k < parts.size(); k++) {
      ok = part_value(parts[k], precision, &part);
      if (ok) {
        szminus(&term, part ? part : "");
        ok = in_range(term);
      }
    }
    if (!ok) break;
    szplus(value, term ? term : "");
    if (!(ok = in_range(*value))) break;
  }
  STRFREE(&term);
  STRFREE(&part);
  return ok;
}
