#include <string>
#include <vector>

#include "../screen/scrtest.h"
#include "screen/keyboard.h"
#include "trgtest.h"

using trgtest::calls;
using trgtest::Form;
using trgtest::Trg;

namespace {

// "Ў" (code 246) in the scripts below is written as "|".
std::string script(std::string s) {
  for (char& c : s)
    if (c == '|') c = char(246);
  return s;
}

using Calls = std::vector<std::string>;

struct ScriptCase {
  const char* text;
  std::int16_t preset;
  Calls called;
  int result;
  std::int16_t out;
};

}  // namespace

TEST_F(Trg, Scripts) {
  const ScriptCase cases[] = {
      {"", 5, {}, -1, 0},
      {"    ", -1, {}, -1, 0},
      {"rec a|", 0, {"rec|a"}, 0, 0},  // the trailing separator adds nothing
      {"REC a", 0, {"REC|a"}, 0, 0},   // names without regard to case
      {"   rec   a    b  ", 0, {"rec|a|b"}, 0, 0},
      {"set 7|rec x", 0, {"set|7", "rec|x"}, 0, 7},
      // f Ў =A Ў =B: A on 0, B otherwise (A runs on into B).
      {"set 0|=A|=B|@A: rec A|@B: rec B", 0, {"set|0", "rec|A", "rec|B"}, 0, 0},
      {"set 1|=A|=B|@A: rec A|@B: rec B", 0, {"set|1", "rec|B"}, 0, 1},
      // f Ў =A Ў g: A, or g.
      {"set 0|=A|rec g|@A:rec A", 0, {"set|0", "rec|A"}, 0, 0},
      {"set 2|=A|rec g|@A:rec A", 0, {"set|2", "rec|g", "rec|A"}, 0, 2},
      // f Ў = Ў =B Ў g: g, or B.
      {"set 0|=|=B|rec g|@B:rec B", 0, {"set|0", "rec|g", "rec|B"}, 0, 0},
      {"set -1|=|=B|rec g|@B:rec B", 0, {"set|-1", "rec|B"}, 0, -1},
      {"set 3|=B", 0, {"set|3"}, 0, 3},                       // the one jump is for 0
      {"set 0|=  abc |rec g|@ ABC :rec A", 0, {"set|0", "rec|A"}, 0, 0},
      {"set 0|=Z|rec g", 0, {"set|0"}, 0, 0},                 // no such label: stop
      {"set 0|=A|@A:|rec after", 0, {"set|0", "rec|after"}, 0, 0},  // a label alone
      {"@L:set 0|=L2|@L2:set 1|=L|=L3|@L3:rec done", 0, {"set|0", "set|1", "rec|done"}, 0, 1},
      {"rec a||   |rec b", 0, {"rec|a", "rec|b"}, 0, 0},
      // Quotes: a quoted word keeps its blanks; an open one runs to the end.
      {"rec \"a  b\" 'c \"d' e", 0, {"rec|a  b|c \"d|e"}, 0, 0},
      {"rec x \"a b|rec y", 0, {"rec|x|a b", "rec|y"}, 0, 0},
      {"rec ab\"c d\"", 0, {"rec|ab\"c|d\""}, 0, 0},
      {"@L:rec \"x\"", -1, {}, 0, 0},  // no label with quotes: "@L:rec" is the name
      // A negative result stops the script.
      {"rec a|bad|rec b", -1, {"rec|a", "bad"}, -2, 0},
      {"set 4|bad", -1, {"set|4", "bad"}, -2, 4},
      // Missing names: silent with a negative preset.
      {"rec a|nosuch x|rec b", -1, {"rec|a"}, 0, 0},
      {"\"\" x", -1, {}, 0, 0},  // an empty name matches no entry
      {"=A|rec a", -1, {}, 0, 0},
      // A script that goes round without end fails at last.
      {"@L:set 0|=L", -1, Calls(100001, "set|0"), -1, 0},
      // The library's functions come first: gofld without an argument.
      {"gofld", -1, {}, -1, -1},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.text);
    calls.clear();
    std::int16_t io = c.preset;
    EXPECT_EQ(call_trg(nullptr, script(c.text).c_str(), &io), c.result);
    EXPECT_EQ(calls, c.called);
    EXPECT_EQ(io, c.out);
  }
  EXPECT_TRUE(spk_log().empty());  // nothing was shown
}

TEST_F(Trg, ScriptsOfAnyLength) {
  std::string many;
  for (int i = 0; i < 40000; i++) many += "rec|";
  std::int16_t io = 0;
  EXPECT_EQ(call_trg(nullptr, script(many).c_str(), &io), 0);
  EXPECT_EQ(calls.size(), 40000u);

  std::string wide = "rec";
  for (int i = 0; i < 40000; i++) wide += " w";
  calls.clear();
  EXPECT_EQ(call_trg(nullptr, wide.c_str(), &io), 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].size(), 3 + 2 * 32766u);  // the name and the words an array holds

  std::string quoted = "rec \"" + std::string(100000, 'q');
  calls.clear();
  EXPECT_EQ(call_trg(nullptr, quoted.c_str(), &io), 0);
  EXPECT_EQ(calls, Calls{"rec|" + std::string(100000, 'q')});
}

TEST_F(Trg, MissingFunctionIsReported) {
  // Both messages wait for a key; the script's text is shown as it stands.
  const std::string text = script("rec a|nosuch%s%n  x");
  auto run = [&] {
    std::int16_t io = 0;
    call_trg(nullptr, text.c_str(), &io);
  };
  scrtest::Snapshot first = scrtest::when_keys_run_out(run);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.text(23, 0, 30), "call_trg: Нет выхода nosuch%s%");
  EXPECT_EQ(first.attr(23, 0), 0x0F);

  headless_keys({'a'});
  scrtest::Snapshot second = scrtest::when_keys_run_out(run);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.text(23, 0, 36), "call_trg:Ошибка выхода-nosuch%s%n  x");

  headless_keys({'a', 'b'});
  scr.lastkey = 1059;
  std::int16_t io = 0;
  EXPECT_EQ(call_trg(nullptr, text.c_str(), &io), -1);
  EXPECT_EQ(io, 0);
  EXPECT_EQ(scr.lastkey, 1059);  // the keys that dismissed the messages do not count
  EXPECT_EQ(scrtest::cells(23, 0, 80), std::string(80, ' '));
  EXPECT_EQ(spk_log().size(), 2u);
}

TEST_F(Trg, FailedFunctionIsReported) {
  std::int16_t io = 0;
  auto snap = scrtest::when_keys_run_out([] {
    std::int16_t out = 0;
    call_trg(nullptr, "   bad  1", &out);
  });
  ASSERT_TRUE(snap.ok);
  EXPECT_EQ(snap.text(23, 0, 30), "call_trg:Ошибка выхода-bad  1 ");
  headless_keys({'a'});
  EXPECT_EQ(call_trg(nullptr, "bad", &io), -2);
  EXPECT_EQ(headless_pending(), 0);
}

TEST_F(Trg, KeyBindings) {
  Marr b = nullptr;
  for (const char* s : {"F4:", "  f10   :  rec   ten  : rest", "F2:bad", "ALL:set 3", "F10:rec second"})
    M_AADD(&b, s);
  struct {
    const char* key;
    Calls called;
    int result;
    std::int16_t out;
  } cases[] = {
      {"F10", {"rec|ten"}, 0, 0},  // blanks squeezed, the script ends at the next ":"
      {"F2", {"bad"}, -1, 0},
      {"F4", {"set|3"}, 0, 3},     // "F4:" binds nothing
      {"Invalid", {"set|3"}, 0, 3},
      {"HELP", {}, 0, 0},
      {"START", {}, 0, 0},
      {"index", {}, 0, 0},
  };
  headless_keys({'a'});  // F2's failure is reported
  for (auto& c : cases) {
    SCOPED_TRACE(c.key);
    calls.clear();
    std::int16_t out = -7;  // preset to 0 by the lookup: failures are not silent
    EXPECT_EQ(Keytrg(nullptr, b, &out, c.key), c.result);
    EXPECT_EQ(calls, c.called);
    EXPECT_EQ(out, c.out);
  }
  EXPECT_EQ(headless_pending(), 0);
  M_AFREE(&b);
  std::int16_t out = 9;
  EXPECT_EQ(Keytrg(nullptr, nullptr, &out, "F10"), 0);
  EXPECT_EQ(out, 0);
}

namespace {
std::int16_t refuse(FormDef*, Marr a, std::int16_t* io) {
  calls.push_back(trgtest::joined(a));
  *io = std::int16_t(STRTOI(a[2]) == 0 ? 1 : 0);
  return std::int16_t(M_ALEN(a) > 2 ? -1 : 0);
}
const TrgEntry hook_table[] = {{"prefrm", refuse}, {"PREINS", refuse}, {"", nullptr}};
}  // namespace

TEST_F(Trg, Hooks) {
  Progfuncs = hook_table;
  EXPECT_EQ(Formhook(nullptr, "prefrm", "Flat.OUT"), 1);  // exists, 0, out set
  EXPECT_EQ(Formhook(nullptr, "preins", "1"), 0);         // out left 0
  EXPECT_EQ(Formhook(nullptr, "preins", "a b"), 0);       // failed: no refusal
  EXPECT_EQ(Formhook(nullptr, "predel", "X"), 0);         // no such function
  EXPECT_EQ(calls, (Calls{"prefrm|flat.out", "preins|1", "preins|a|b"}));
  EXPECT_TRUE(spk_log().empty());
}

TEST_F(Trg, FieldByName) {
  Form f({{"NAME  ", "C", 5, ""}, {"code", "C", 5, ""}, {"Код", "C", 5, ""}, {"", "C", 1, ""}, {"code", "C", 1, ""}});
  struct {
    const char* name;
    int want;
  } cases[] = {{"name", 1}, {"CODE   ", 2}, {"кОД", 3}, {"nam", -1}, {"", -1}, {"  ", -1}, {" code", -1}};
  for (auto& c : cases) EXPECT_EQ(Formfield(&f, c.name), c.want) << c.name;
  EXPECT_EQ(Formfield(nullptr, "name"), -1);
  EXPECT_EQ(Formfield(&f, nullptr), -1);
}

TEST_F(Trg, LibraryTable) {
  const char* names[] = {"gofld", "nxtfld", "prvfld", "sprav", "spravn", "kdate",
                         "sysdate", "datconv", "isnull", "dubpole", "summa"};
  int n = 0;
  for (; Libfuncs[n].name[0]; n++) {
    ASSERT_LT(n, 11);
    EXPECT_STREQ(Libfuncs[n].name, names[n]);
    EXPECT_NE(Libfuncs[n].fn, nullptr);
  }
  EXPECT_EQ(n, 11);
}
