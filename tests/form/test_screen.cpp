// What forms show: the static texts, the record lines of a block, the
// colours of the current line, the help line and the status messages.
#include "formtest.h"
#include "support/edition.h"

using namespace formtest;

namespace {

// A negative row works in FormShot alone; FormScreen hands the number straight to Outcome::row, so
// its cases must name real rows. The match differs too: FormScreen compares the whole row,
// FormShot only as many columns as the text is long.
struct Row {
  int row;           // -1: anywhere on the screen
  std::string text;  // the row as shown, trailing blanks removed
};

struct ScreenCase {
  const char* name;
  // One string per record, fields parted by "|": "F18|C|18|0" is shown as "F18        C     18
  // 0". An empty vector makes a table without records, where typing starts a new one on row 5.
  std::vector<std::string> before;
  const char* keys;  // the screen is taken when they run out
  std::vector<Row> rows;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScreenCase. A failure then prints the case name instead of the raw bytes of the struct.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// Has to stay defined above kCases, which copies it during static initialization; that runs in
// order of definition within a file.
const std::vector<std::string> three = {"A|C|5|0", "B|N|3|1", "CC|N|12|2"};

// Twenty records are just over one block, which has 18 lines (rows 5 to 22). Paging down therefore
// finds a short second block, and a second PGDOWN has nowhere to go.
std::vector<std::string> twenty() {
  std::vector<std::string> v;
  for (int i = 1; i <= 20; i++) v.push_back("F" + std::to_string(i) + "|C|" + std::to_string(i) + "|0");
  return v;
}

// Consecutive blocks share one line: PGDOWN from F1..F18 puts F18 on row 5, F19 on row 6 and F20
// on row 7, and row 8 must be blank, without leftovers of the first block. PGDOWN DOWN PGUP
// returns to F1 on row 5 and F18 on row 22. Row 23 is the status row. Where a message refuses a
// move, a record row is often checked beside it, to show that the block did not change.
const ScreenCase kCases[] = {
    {"NextBlockStartsAtLastLine", twenty(), "PGDOWN", {{5, "F18        C     18     0"}, {7, "F20        C     20     0"}, {8, ""}}},
    {"LastBlockMessage", twenty(), "PGDOWN PGDOWN", {{23, "Это последний блок записей !!!"}, {5, "F18        C     18     0"}}},
    {"FirstBlockMessage", twenty(), "PGUP", {{23, "Это первый блок записей !!!"}, {5, "F1         C      1     0"}}},
    {"PreviousBlock", twenty(), "PGDOWN DOWN PGUP", {{5, "F1         C      1     0"}, {22, "F18        C     18     0"}}},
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
  // The form must still be waiting for a key when the script runs out; a key that closed it would
  // leave no form screen to compare.
  ASSERT_FALSE(r.ended);
  ASSERT_FALSE(r.screen.empty()) << r.dump();
  // EXPECT rather than ASSERT, so that one run reports each wrong row of the case, with the screen
  // dumped beside it.
  for (const Row& w : c.rows) EXPECT_EQ(r.row(w.row), w.text) << "row " << w.row << "\n" << r.dump();
}

// The lambda makes the case name the last part of the test name, as in
// Cases/FormScreen.Shows/PreviousBlock. GoogleTest needs these names unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FormScreen, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScreenCase>& i) { return std::string(i.param.name); });

// The current line in colour 2, the others in colour 3; the help line of
// the mode from the form's "%H" line, with key names.
TEST_F(FormTest, CurrentLineColoursAndHelp) {
  make_table("flatout", kListTable, three);
  make_form("flatout", kListForm);
  // DOWN makes the middle record current, so that rows 5 and 7 show the ordinary colour on both
  // sides of row 6.
  Outcome r = run_form("B:flatout;NK;NOF9;", "DOWN");
  ASSERT_FALSE(r.screen.empty());
  EXPECT_EQ(r.attr(5, 0), 0x07);  // Б/Ч
  // Column 11 holds the type letter, away from the name at column 0 where the cursor stands. In
  // the attribute byte the high half is the background and the low half the text: 0x70 is 0x07
  // reversed.
  EXPECT_EQ(r.attr(6, 11), 0x70);  // Ч/Б
  EXPECT_EQ(r.attr(7, 0), 0x07);
  std::string help = r.row(24);
  // Only the presence of the key names is checked, not their order or the words around them.
  for (const char* k : {"F4", "F6", "F9", "F10", "ESC"}) EXPECT_NE(help.find(k), std::string::npos) << help;
}

}  // namespace

namespace {

// The automatic layout: headings from column 0 to 40 over a block of 3.
const std::string kAutoForm =
    "FN:CODE,NAME,CITY,SUMMA,BORN\nFT:C,C,C,N,G\nFL:4,12,10,8,10\nFD:4,12,10,8,10\nFP:0,0,0,2,0\n"
    "FH:Code,Name,City,Summa,Born\nFC:-1\nBMB;3;1;5;0;40;\n";

struct Shot {
  const char* name;
  // Runs inside the test body, after the fixture's own set-up, so files are made for the running
  // case only and form texts are joined at that time.
  std::function<void()> setup;
  const char* formstring;
  const char* keys;
  std::vector<Row> rows;
  // Last and with a default, so that entries valid in both editions can leave it out.
  int only = -1;  // -1 both editions, else the edition (0 flatout, 1 flatin) the rows hold in
};
void PrintTo(const Shot& c, std::ostream* os) { *os << c.name; }

// Table and form share the name that "B:cust" refers to. Cases vary the form text alone, mostly by
// adding lines to kCustForm; the records are the same three each time.
void cust(const std::string& form) {
  make_table("cust", kCustTable, kCust);
  make_form("cust", form);
}

// In the automatic layout the widths 4, 12, 10 and 8 with a blank between take 37 columns, so four
// fields fit up to column 40 and Born does not. Four ENTERs reach Born: dropping Code alone still
// needs 43 columns, so Name goes too and City comes first. With Code frozen by the "FG" line, only
// Name gives way, and the row takes 35 columns. The two QueryDate entries send the same keys and
// expect opposite results, one for each edition.
const Shot kShots[] = {
    {"SingleRecordShownWithDates", [] { cust(kCustForm); }, "B:cust", "",
     {{0, " Просмотр/Корректировка"}, {3, "          0001"}, {4, "          Ivanov"}, {6, "            100.50"},
      {7, "          15/03/1990"}}},
    {"QueryInputTitleAndBlankFields", [] { cust(kCustForm); }, "B:cust", "F8",
     {{0, "      Ввод запроса"}, {3, ""}, {4, ""}}},
    {"QueryWithoutMatchStaysInInput", [] { cust(kCustForm); }, "B:cust", "F8 \"9\" F8",
     {{0, "      Ввод запроса"}, {23, "Нет записей по запросу !!!"}, {3, "          9"}}},
    {"QueryExecutionTitle", [] { cust(kCustForm); }, "B:cust", "F8 \"0002\" F8",
     {{0, "   Выполнение запроса"}, {4, "          Petrov"}}},
    {"QueryDateMatchesInFlatin", [] { cust(kCustForm); }, "B:cust", "F8 TAB \"15/03/1990\" F8",
     {{0, "   Выполнение запроса"}, {3, "          0001"}}, 1},
    {"QueryDateByTextInFlatout", [] { cust(kCustForm); }, "B:cust", "F8 TAB \"15/03/1990\" F8",
     {{0, "      Ввод запроса"}, {23, "Нет записей по запросу !!!"}}, 0},
    {"NoQueryableField", [] { cust(kCustForm + "FA:000000\n"); }, "B:cust", "F8", {{23, "Нет полей запроса !"}}},
    {"NewRecordTitle", [] { cust(kCustForm); }, "B:cust", "F6", {{0, "    Ввод новой записи"}, {3, ""}}},
    {"LastRecordMessage", [] { cust(kCustForm); }, "B:cust;NNEW", "PGDOWN PGDOWN PGDOWN",
     {{23, "Это последняя запись !!!"}, {3, "          0003"}}},
    {"FirstRecordMessage", [] { cust(kCustForm); }, "B:cust", "PGUP", {{23, "Это первая запись !!!"}}},
    {"WriteQuestionShown", [] { cust(kCustForm); }, "B:cust", "ENTER \"X\" PGDOWN",
     {{-1, "Вы изменили информацию и не сделали запись в базу !"}}},
    {"DeleteQuestionShown", [] { cust(kCustForm); }, "B:cust", "F9", {{-1, "Вы действительно желаете удалить информацию ?"}}},
    {"EscQuestionShown", [] { cust(kCustForm); }, "B:cust;KESC",
     "ENTER DELETE DELETE DELETE DELETE DELETE DELETE DELETE DELETE DELETE DELETE DELETE DELETE ENTER ESC ENTER",
     {{-1, "???"}, {23, "Обязателен ввод значения !!!"}}},
    {"WrittenMessage", [] { cust(kCustForm); }, "B:cust", "ENTER \"X\" F2", {{23, "Записано !"}}},
    {"ZapEmptyTable", [] { make_table("cust", kCustTable, {}); make_form("cust", kCustForm); }, "B:cust;ZAP", "",
     {{23, "Нет записей для просмотра"}}},
    {"TitleOff", [] { cust(kCustForm); }, "B:cust;NS0", "", {{0, ""}}},
    {"HelpOff", [] { cust(kCustForm); }, "B:cust;NOHELP", "", {{24, ""}}},
    {"AcexHelp", [] { cust(kCustForm); }, "B:cust;ACEX", "", {{0, ""}}},
    {"MissingTable", [] { make_form("cust", kCustForm); }, "B:cust", "", {{23, "wwdbf: Нет файла cust.dbf !!!"}}},
    {"MissingTableInBaseDirectory",
     [] {
       // The form exists but its table does not. The rpath record fills only BASE, so the message
       // must name the table with that directory in front.
       make_form("cust", kCustForm);
       make_table("rpath", "ROOT,,C,10;FORM,,C,10;BASE,,C,10;", {"||base.d"});
     },
     "B:cust", "", {{23, "wwdbf: Нет файла base.d\\cust.dbf !!!"}}},
    {"FormWithoutFields", [] { cust("FL:4\n"); }, "B:cust", "", {{23, "В описании формы нет полей"}}},
    {"StartFieldBeyondFields", [] { cust(kCustForm); }, "B:cust;NP:9", "",
     {{23, "Номер начального поля больше числа полей формы"}}},
    {"LengthMismatch", [] { cust("FN:CODE,NAME\nFL:4,12\nFD:4,9\nFS:3,4\nFC:10,10\n"); }, "B:cust", "",
     {{23, "Несоответствие длин по полю NAME"}}},
    {"LengthMismatchNotWithNbfld", [] { cust("FN:CODE,NAME\nFL:4,12\nFD:4,9\nFS:3,4\nFC:10,10\n"); }, "B:cust;NBFLD",
     "", {{23, ""}, {4, "          Ivanov"}}},
    {"PerLineTextOnEveryLine", [] { cust("FN:CODE\nFL:4\nFD:4\nFS:1\nFC:0\nBMB;18;1;5;;79;\nTR:%S;5;60;|@\n"); }, "B:cust", "",
     {{4, ""}, {5, std::string(60, ' ').append("|")}, {22, std::string(60, ' ').append("|")}, {23, ""}}},
    {"BoxAndColours", [] { cust(kCustForm + "TF:%F;9;30;11;50\nTF:%Z;Ж/Ч+\nTF:%S;10;32;inside\n"); }, "B:cust", "",
     {{10, std::string(30, ' ').append("│ inside")}}},
    {"ExtraHelpLine", [] { cust(kCustForm + "TF:%H;20;1; F2 - запись ; ESC - выход\n"); }, "B:cust", "",
     {{-1, "F2 - запись"}, {-1, "ESC - выход"}}},
    {"AutoLayoutHeadings", [] { cust(kAutoForm); }, "B:cust", "",
     {{3, "Code Name         City       Summa"}, {4, "──── ────         ────       ─────"},
      {5, "0001 Ivanov       Moscow       100.50"}, {7, "0003 Sidorov      Moscow         7.25"}}},
    {"AutoLayoutScrollsSideways", [] { cust(kAutoForm); }, "B:cust", "ENTER ENTER ENTER ENTER",
     {{3, "City       Summa    Born"}, {5, "Moscow       100.50 15/03/1990"}}},
    {"AutoLayoutFrozenStays", [] { cust(kAutoForm + "FG:010000\n"); }, "B:cust", "ENTER ENTER ENTER ENTER",
     {{3, "Code City       Summa    Born"}, {6, "0002 Kiev          20.00 01/12/1985"}}},
    {"AutoLayoutScrollsBack", [] { cust(kAutoForm); }, "B:cust", "ENTER ENTER ENTER ENTER TAB TAB TAB TAB",
     {{3, "Code Name         City       Summa"}}},
    {"IndexWithoutKeyRefused", [] { cust(kCustForm); }, "B:cust;I:nosuch", "",
     {{23, "Нет выражения ключа для индекса nosuch.ntx"}}},
    {"ShortCommandsIgnored",
     [] {
       // Lines with too few parts or with places off the screen must not disturb the record or the
       // standard help. The box from column 70 to 90 is cut at the edge: its corner and nine line
       // characters fill columns 70 to 79.
       cust(kCustForm + "TF:%S;3\nTF:%F;1;2\nTF:%H;24\nTF:%H;24;7;never\nTF:%H;5;\nTF:%Z\n" +
            "TF:%F;20;70;30;90\nTF:%S;30;90;x\nTF:%S;-3;-5;y\nTF:%F;-5;-5;2;2;2;#\n");
     },
     "B:cust", "",
     {{3, "          0001"}, {-1, "F2-запись"}, {-1, "F9-удалить"}, {20, std::string(70, ' ') + "┌─────────"}}},
    {"HelpLineFromForm", [] { cust(kCustForm + "TF:%H;24;1; CT-запись ; ES-выход\n"); }, "B:cust", "",
     {{-1, "F2-запись"}, {-1, "ESC-выход"}}},
    {"LongHeadingCapped", [] { cust(kAutoForm + "FH:@200,Name\n"); }, "B:cust", "", {{3, ""}, {23, ""}}},
    {"FixedFieldAtItsPlace", [] { cust("FN:CODE,NAME\nFL:4,12\nFD:4,12\nFS:3,20\nFC:0,40\nFM:001\nBMB;3;1;\n"); },
     "B:cust", "DOWN",
     {{3, "0001"}, {4, "0002"}, {20, std::string(40, ' ').append("Petrov")}}},
};

struct FormShot : FormTest, testing::WithParamInterface<Shot> {};

TEST_P(FormShot, Shows) {
  const Shot& c = GetParam();
  // Comes before setup, so a skipped case makes no files; GTEST_SKIP returns from the test at
  // once.
  if (c.only >= 0 && c.only != (edition() == Edition::flatin ? 1 : 0)) GTEST_SKIP() << "the other edition's behaviour";
  c.setup();
  Outcome r = run_form(c.formstring, c.keys);
  ASSERT_FALSE(r.ended);
  ASSERT_FALSE(r.screen.empty()) << r.dump();
  for (const Row& w : c.rows) {
    // These texts, such as questions and help entries, are looked for on the whole screen, so
    // their exact place is left open.
    if (w.row < 0) {
      EXPECT_TRUE(r.shows(w.text)) << w.text << "\n" << r.dump();
      continue;
    }
    // The first columns of the row; a blank row ends before the editor's
    // insert indicator.
    std::string got = r.row(w.row, 0, w.text.empty() ? 70 : int(w.text.size()));
    // Whatever stands to the right of the expected text goes unnoticed, so a case that cares about
    // it must spell the row out further. An empty text is stricter: columns 0 to 69 must all be
    // blank.
    EXPECT_EQ(got, w.text) << "row " << w.row << "\n" << r.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, FormShot, testing::ValuesIn(kShots),
                         [](const testing::TestParamInfo<Shot>& i) { return std::string(i.param.name); });

}  // namespace
