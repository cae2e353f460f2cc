// Forms over tables that other programs change too: a key changed in
// place behind the index's back, met while a block or a list is painted,
// and a record the form reports written while the run is killed.
#include "formtest.h"
#include "listtest.h"

using namespace formtest;

// The block is painted down from its top record; the fifth record's key
// was changed so that it now sorts second: the walk meets it, the index is
// rebuilt, and the lines are painted again from the top, in the new order.
TEST_F(FormTest, BlockRepaintedAfterAKeyChangedInPlace) {
  make_table("list", kListTable,
             {"AAAA|C|1|0", "BBBB|C|2|0", "CCCC|C|3|0", "DDDD|C|4|0", "EEEE|C|5|0", "FFFF|C|6|0"});
  Dbfuse("list", "list", "FNAME", 0);
  Dbf_close(nullptr);
  testutil::edit_in_place("list.dbf", 5, 1, "BBBC");
  make_form("list", kListForm);
  Outcome r = run_form("B:list;I:list;VI:FNAME;NK", "");  // the screen as the form waits
  ASSERT_FALSE(r.screen.empty());
  std::vector<std::string> shown;
  for (int row = 5; row < 11; row++) shown.push_back(r.row(row, 0, 10));
  EXPECT_EQ(shown, (std::vector<std::string>{"AAAA", "BBBB", "BBBC", "CCCC", "DDDD", "FFFF"})) << r.dump();
}

// A card form: F6, a new record typed, F2 ("Записано !"), and the run
// killed (the keys run out): the header already counts the record, so
// that other programs see it and append after it.
TEST_F(FormTest, ARecordReportedWrittenIsCounted) {
  make_table("cust", kCustTable, kCust);
  make_form("cust", kCustForm);
  Outcome r = run_form("B:cust;NK", "F6 \"0004\" ENTER \"Orlov\" F2");
  EXPECT_FALSE(r.ended);
  EXPECT_TRUE(r.shows("Записано !")) << r.dump();
  std::string t = testutil::slurp("cust.dbf");
  EXPECT_EQ(static_cast<unsigned char>(t[4]), 4u);
  std::vector<std::string> want = kCust;
  want.push_back("0004|Orlov|||");
  EXPECT_EQ(records("cust.dbf"), want);
}

// A list is painted down from its first row; the tenth record's code was
// changed to sort right after the second: the walk meets it, the index is
// rebuilt, and the rows are painted again from the first, so that the
// third row shows that record.
TEST_F(FormTest, ListRepaintedAfterAKeyChangedInPlace) {
  ASSERT_TRUE(reftable::make("ref", reftable::kDesc, reftable::records(40)));
  Dbfuse("ref", "refcode", "CODE", 0);
  Dbf_close(nullptr);
  testutil::edit_in_place("ref.dbf", 10, 1, "0002");
  Outcome r = run_child("", [] {  // the screen as the list waits
    Dbfuse("ref", "refcode", "CODE", 0);
    return Sellist(2, 10, 20, 70, "CODE+NAME", nullptr, 0, nullptr, nullptr, 0);
  });
  ASSERT_FALSE(r.screen.empty());
  std::vector<std::string> codes;
  for (int row = 3; row < 8; row++) codes.push_back(r.row(row, 11, 4));
  EXPECT_EQ(codes, (std::vector<std::string>{"0001", "0002", "0002", "0003", "0004"})) << r.dump();
}
