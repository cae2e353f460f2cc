// The reference-book functions sprav and spravn on a hand-made form over
// the table "main", with the reference table "ref" of the list tests.
#include <filesystem>

#include "cardform.h"
#include "listtest.h"

#include "form/trg.h"
#include "support/edition.h"

using namespace listtest;

namespace {

// The form's fields: name, length, width, row, last row, column, shown.
const std::vector<cardform::Field> kForm = {
    {"FCODE", 4, 4, 5, 5, 10, true},
    {"FNAME", 10, 5, 5, 6, 30, true},  // painted over two rows, five a row
    {"FNUM", 6, 6, 8, 8, 10, false},
};

struct Form : cardform::Card {
  Form() : Card(kForm) {}
};

struct Sprav : ListTest {
  void SetUp() override {
    ListTest::SetUp();
    make_table("main", "FCODE,,C,4;FNAME,,C,10;FNUM,,C,6", {{"0001", "x", "1"}});
    Dbfuse("main", nullptr, nullptr, 0);
    fs.curfield = 1;
    fs.curline = 1;
    fs.rowstep = 1;
    fs.entering = 0;
    fs.modified = 0;
    STRFREE(&fs.spravdir);
    STRFREE(&fs.tabprefix);
    STRCPY(&fs.colours[1], "Ч/Б,К/Б");
    STRCPY(&fs.colours[2], "Б/Ч");
  }
  void TearDown() override {
    STRFREE(&fs.spravdir);
    STRFREE(&fs.tabprefix);
    ListTest::TearDown();
  }
};
using SpravEditions = Sprav;  // what differs between the editions

Marr args_of(const std::vector<std::string>& items) {
  Marr a = nullptr;
  for (auto& s : items) M_AADD(&a, s.c_str());
  return a;
}

// Runs a function as F3 (or as the enter trigger) would.
struct Call {
  std::int16_t result, io;
};
Call run(std::int16_t (*fn)(FormDef*, Marr, std::int16_t*), Form& form, const std::vector<std::string>& items,
         const char* script, bool f3 = true) {
  Marr a = args_of(items);
  keys(script);
  scr.lastkey = std::int16_t(f3 ? keycode("CS") : 0);
  std::int16_t io = 99;
  std::int16_t r = fn(&form.f, a, &io);
  M_AFREE(&a);
  return {r, io};
}

std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

const std::vector<std::string> kBook = {"sprav", "ref*refcode*CODE", "2", "10", "20", "70"};
std::vector<std::string> book(std::vector<std::string> rest, std::vector<std::string> head = kBook) {
  head.insert(head.end(), rest.begin(), rest.end());
  return head;
}

TEST_F(Sprav, F3OpensTheListAtTheStartAndAssigns) {
  struct Case {
    const char* fields;
    const char* keys;
    const char* code;
  } cases[] = {
      {"CODE+NAME", "ENTER", "0012"},       // by the index on CODE
      {"*4+CODE+NAME", "ENTER", "0012"},    // by a scan (row numbers)
      {"NAME+CODE", "DOWN ENTER", "0013"},  // by a seek, then a move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    Form form;
    form.set(1, "0012");
    Formmode = FM_VIEW;
    fs.modified = 0;
    Call r = run(sprav, form, book({c.fields, "CODE=FCODE", "FCODE=CODE;FNAME=NAME"}), c.keys);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.io, -1);  // mode 1
    EXPECT_EQ(form.get(1), c.code);
    int i = std::atoi(c.code);
    EXPECT_EQ(form.get(2), pad(name_of(i), 10));  // cut to the form field
    EXPECT_EQ(fs.modified, 1);
    EXPECT_EQ(scr.lastkey, 0);
    EXPECT_STREQ(Dbfname(), "main");
    EXPECT_EQ(Dbfselect("ref"), nullptr);
    EXPECT_EQ(headless_pending(), 0);
    // Painted in colour 2 over the field's rows, five characters a row.
    EXPECT_EQ(cells(5, 30, 5), name_of(i).substr(0, 5));
    EXPECT_EQ(cells(6, 30, 5), pad(name_of(i), 10).substr(5, 5));
    EXPECT_EQ(vid_attr(5, 30), 0x70);
    EXPECT_EQ(cells(5, 10, 4), c.code);
  }
}

TEST_F(Sprav, WhenItActs) {
  struct Case {
    bool f3;
    int entering;
    FormMode mode;
    const char* fcode;
    bool acts;
    std::int16_t io;
  } cases[] = {
      {false, 1, FM_NEW, "", true, 1},       // the enter trigger of an empty field of a new record
      {false, 1, FM_VIEW, "", false, 0},     // not in view mode
      {false, 1, FM_NEW, "0005", false, 0},  // not on a filled field
      {false, 0, FM_NEW, "", false, 0},      // not as a leave trigger
      {true, 0, FM_VIEW, "0005", true, -1},
      {true, 1, FM_NEW, "0005", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entering) + "/" + std::to_string(c.mode) + "/" + c.fcode);
    Form form;
    form.set(1, c.fcode);
    fs.entering = c.entering;
    Formmode = c.mode;
    headless_clear_keys();
    Call r = run(sprav, form, book({"CODE+NAME", "0", "FCODE=CODE"}), "DOWN DOWN ENTER", c.f3);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.io, c.io);
    EXPECT_EQ(form.get(1), c.acts ? "0003" : pad(c.fcode, 4));
    EXPECT_EQ(headless_pending(), c.acts ? 0 : 3);
    EXPECT_EQ(Formmode, c.mode);
  }
}

TEST_F(Sprav, Failures) {
  struct Case {
    std::vector<std::string> args;
    std::int16_t result;
    const char* message;  // the start of the status row
    const char* fcode;    // after
  } cases[] = {
      {{"sprav", "ref", "2", "10", "20"}, -1, "sprav: Слишком мало параметров !", "    "},
      {book({"CODE+NAME", "0", "FCODE=CODE"}, {"sprav", "nobook*nb*CODE", "2", "10", "20", "70"}), -1,
       "sprav: Нет файла справочника nobook.dbf", "    "},
      {book({"CODE+NAME", "0", "FNAME=NOSUCH;FCODE=CODE"}), 0, "sprav: Нет поля в справочнике NOSUCH", "0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Form form;
    spk_clear_log();
    Call r = run(sprav, form, c.args, c.result ? "" : "ENTER");
    EXPECT_EQ(r.result, c.result);
    if (c.result) {
      EXPECT_EQ(r.io, -1);
    }
    EXPECT_EQ(cells(23, 0, int(std::strlen(c.message))), c.message);
    EXPECT_GE(tones(), 1);
    EXPECT_EQ(form.get(1), c.fcode);
    EXPECT_EQ(form.get(2), std::string(10, ' '));
    EXPECT_STREQ(Dbfname(), "main");
    headless_clear_keys();
  }
  Form form;
  Call r = run(spravn, form, {"spravn", "ref", "1", "1", "1"}, "");
  EXPECT_EQ(r.result, -1);
  const std::string few = "spravn: Слишком мало параметров !";
  EXPECT_EQ(cells(23, 0, int(few.size())), few);
}

// A reference book on the form's own table: the form's area stays open.
TEST_F(Sprav, BookOnTheFormsOwnTable) {
  AreaSlot* form_area = Curslot;
  Form form;
  Call r = run(sprav, form, {"sprav", "main", "2", "10", "20", "70", "FCODE+FNAME", "0", "FNAME=FNAME"}, "ENTER");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(form.get(2), pad("x", 10));
  EXPECT_EQ(Curslot, form_area);
  ASSERT_NE(Curarea, nullptr);
  EXPECT_STREQ(Dbfname(), "main");
  EXPECT_EQ(Dbfreccount(), 1);
}

TEST_F(Sprav, FilterScopeKeepAndEscape) {
  struct Case {
    std::vector<std::string> args;
    const char* keys;
    const char* fcode;
  } cases[] = {
      {book({"CODE+NAME", "0", "FCODE=CODE", "0", "0", "CODE=0150|CODE=0151"}), "DOWN DOWN ENTER", "0151"},
      {book({"CODE+NAME", "0", "FCODE=CODE", "0", "0", "0", "02"}), "ENTER", "0200"},
      {book({"CODE+NAME", "0", "FCODE=CODE", "0", "0", "0", "02"}), "UP ENTER", "0200"},
      {book({"CODE+NAME", "0", "FCODE=CODE", "0", "0", "0", "-"}), "ENTER", "0001"},
      {book({"CODE+NAME", "0", "FCODE=CODE"}), "DOWN ESC", "    "},
      // A filter that hides everything: the start text is dropped, Enter only tones.
      {book({"CODE+NAME", "CODE=FCODE", "FCODE=CODE", "0", "0", "CODE=9999"}), "ENTER ESC", "    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Form form;
    Call r = run(sprav, form, c.args, c.keys);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(form.get(1), c.fcode);
    EXPECT_EQ(headless_pending(), 0);
  }
  // Argument 13: the list stays on the screen, with its title.
  Form form;
  run(sprav, form, book({"CODE+NAME", "0", "FCODE=CODE", "Код;Имя", "Книга", "0", "-", "1"}), "ENTER");
  EXPECT_EQ(cells(2, 12, 5), "Книга");
  EXPECT_EQ(cells(3, 11, 7), "Код Имя");
}

TEST_F(Sprav, SpravnWritesTheRecordNumber) {
  struct Case {
    const char* start;
    const char* keys;
    const char* fnum;
    const char* fname;
  } cases[] = {
      {"    17", "ENTER", "    17", "Жуков 017 "},
      {"", "DOWN ENTER", "     2", "Борисов 00"},
      {"   300", "UP ENTER", "   299", "Иванов 299"},
      {"    17", "ESC", "    17", "          "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Form form;
    form.set(3, c.start);
    Formmode = FM_NEW;
    fs.modified = 0;
    Call r = run(spravn, form, {"spravn", "ref*refcode*CODE", "2", "10", "20", "70", "NAME+CODE", "FNUM", "FNAME=NAME"},
                 c.keys);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.io, -1);  // in every mode
    EXPECT_EQ(form.get(3), c.fnum);
    EXPECT_EQ(form.get(2), c.fname);
    EXPECT_STREQ(Dbfname(), "main");
    EXPECT_EQ(headless_pending(), 0);
  }
}

// The reference-book directory goes in front of sprav's names (and the
// "@" names of flatin take the table-directory prefix); spravn takes the
// names as written.
TEST_F(SpravEditions, Directories) {
  std::filesystem::create_directory("books");
  make_table("books/ref", kRefDesc, reference_records(5));
  STRCPY(&fs.spravdir, "books\\");
  struct Case {
    bool numbered;
    const char* table;
    const char* prefix;
    const char* fcode;  // start 0012: found in ./ref, not in books/ref
  } cases[] = {
      {false, "ref*refcode*CODE", "", "0001"},
      {true, "ref*refcode*CODE", "", "0012"},
      {false, "@ref*refcode*CODE", "books", edition() == Edition::flatin ? "0001" : ""},
      {false, "@ref*refcode*CODE", "", edition() == Edition::flatin ? "0012" : ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.prefix);
    STRCPY(&fs.tabprefix, c.prefix);
    Form form;
    form.set(1, "0012");
    form.set(3, "12");
    Call r = c.numbered ? run(spravn, form, {"spravn", c.table, "2", "10", "20", "70", "CODE", "FNUM", "FCODE=CODE"},
                              "ENTER")
                        : run(sprav, form, book({"CODE+NAME", "CODE=FCODE", "FCODE=CODE"}, {"sprav", c.table, "2", "10", "20", "70"}),
                              "ENTER");
    if (*c.fcode) {
      EXPECT_EQ(form.get(1), c.fcode);
    } else {
      EXPECT_EQ(r.result, -1);  // flatout: books\@ref does not exist
      headless_clear_keys();
    }
  }
  EXPECT_TRUE(std::filesystem::exists("books/refcode.ntx"));
}

}  // namespace
