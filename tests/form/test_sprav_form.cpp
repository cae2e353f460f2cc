// The reference books in a running form: sprav as the leave trigger of a
// field left with F3, and as the enter trigger of an empty field of a new
// record; the chosen values are written with the record.
#include <filesystem>

#include "formtest.h"
#include "listtest.h"

using namespace formtest;

namespace {

const char* kCustForm =
    "FN:FCODE,FNAME\n"
    "FT:C,C\n"
    "FL:4,20\n"
    "FD:4,20\n"
    "FP:0,0\n"
    "FS:5,5\n"
    "FC:10,20\n"
    "FF:sprav ref*refcode*CODE 2 30 20 75 CODE+NAME CODE=FCODE FCODE=CODE;FNAME=NAME,\n"
    "FO:sprav ref*refcode*CODE 2 30 20 75 CODE+NAME CODE=FCODE FCODE=CODE;FNAME=NAME,\n"
    "FB:011\n"
    "FE:011\n"
    "FW:011\n"
    "BMB;1;1;5;;79;\n";

struct SpravForm : FormTest {
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(reftable::make("ref", reftable::kDesc, reftable::records(300)));
    formtest::make_table("cust", "FCODE,,C,4;FNAME,,C,20", {"0005|Старое имя"});
    make_form("cust", kCustForm);
  }
};

TEST_F(SpravForm, F3OnAFilledField) {
  Outcome r = run_form("B:cust;NK;", "F3 DOWN ENTER F2 ESC");
  EXPECT_TRUE(r.ended) << r.dump();
  EXPECT_EQ(records("cust.dbf"), (std::vector<std::string>{"0006|" + reftable::name_of(6)})) << r.dump();
}

TEST_F(SpravForm, EnterTriggerOfANewRecord) {
  Outcome r = run_form("B:cust;NK;NEW;", "DOWN DOWN ENTER F2 ESC ESC");  // the next new record opens the list again
  EXPECT_TRUE(r.ended) << r.dump();
  EXPECT_EQ(records("cust.dbf"),
            (std::vector<std::string>{"0005|Старое имя", "0003|" + reftable::name_of(3)})) << r.dump();
}

// The reference-book directory from rpath.dbf goes in front of the
// book's names (only five records there: Down from 0005 stays).
TEST_F(SpravForm, SpravDirectoryOfRpath) {
  std::filesystem::create_directory("books");
  ASSERT_TRUE(reftable::make("books/ref", reftable::kDesc, reftable::records(5)));
  formtest::make_table("rpath", "ROOT,,C,20;FORM,,C,20;BASE,,C,20;SPRAV,,C,20", {"|||books"});
  Outcome r = run_form("B:cust;NK;", "F3 DOWN ENTER F2 ESC");
  EXPECT_TRUE(r.ended) << r.dump();
  EXPECT_EQ(records("cust.dbf"), (std::vector<std::string>{"0005|" + reftable::name_of(5)})) << r.dump();
  EXPECT_TRUE(std::filesystem::exists("books/refcode.ntx"));
}

}  // namespace
