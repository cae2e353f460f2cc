// What forms show: the static texts, the record lines of a block, the
// colours of the current line, the help line and the status messages.
#include "formtest.h"

using namespace formtest;

namespace {

struct Row {
  int row;
  const char* text;  // the row as shown, trailing blanks removed
};

struct ScreenCase {
  const char* name;
  std::vector<std::string> before;
  const char* keys;  // the screen is taken when they run out
  std::vector<Row> rows;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> three = {"A|C|5|0", "B|N|3|1", "CC|N|12|2"};

const ScreenCase kCases[] = {
    {"BlockPaintedFromTop", three, "",
     {{2, "  Описание выгружаемого файла"},
      {4, " Имя поля Тип Длина Дес.знаков"},
      {5, "A          C      5     0"},
      {6, "B          N      3     1"},
      {7, "CC         N     12     2"},
      {8, ""}}},
    {"TypingShowsInPlace", three, "DOWN \"XYZ\"", {{5, "A          C      5     0"}, {6, "XYZ        N      3     1"}}},
    {"NewRecordLineBelowLast", three, "DOWN DOWN DOWN", {{7, "CC         N     12     2"}, {8, ""}, {23, "Это последняя запись !!!"}}},
    {"EmptyTableNewRecord", {}, "\"Q\"", {{5, "Q"}, {6, ""}}},
    {"RequiredRefusedMessage", three, "ENTER \" \" ENTER DOWN", {{23, "Обязателен ввод значения !!!"}, {6, "B          N      3     1"}}},
};

struct FormScreen : FormTest, testing::WithParamInterface<ScreenCase> {};

TEST_P(FormScreen, Shows) {
  const ScreenCase& c = GetParam();
  make_table("flatout", kListTable, c.before);
  make_form("flatout", kListForm);
  Outcome r = run_form("B:flatout;NK;NOF9;", c.keys);
  ASSERT_FALSE(r.ended);
  ASSERT_FALSE(r.screen.empty()) << r.dump();
  for (const Row& w : c.rows) EXPECT_EQ(r.row(w.row), w.text) << "row " << w.row << "\n" << r.dump();
}

INSTANTIATE_TEST_SUITE_P(Cases, FormScreen, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScreenCase>& i) { return std::string(i.param.name); });

// The current line in colour 2, the others in colour 3; the help line of
// the mode from the form's "%H" line, with key names.
TEST_F(FormTest, CurrentLineColoursAndHelp) {
  make_table("flatout", kListTable, three);
  make_form("flatout", kListForm);
  Outcome r = run_form("B:flatout;NK;NOF9;", "DOWN");
  ASSERT_FALSE(r.screen.empty());
  EXPECT_EQ(r.attr(5, 0), 0x07);  // Б/Ч
  EXPECT_EQ(r.attr(6, 11), 0x70);  // Ч/Б
  EXPECT_EQ(r.attr(7, 0), 0x07);
  std::string help = r.row(24);
  for (const char* k : {"F4", "F6", "F9", "F10", "ESC"}) EXPECT_NE(help.find(k), std::string::npos) << help;
}

}  // namespace
