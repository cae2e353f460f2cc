// Work areas: the chain, selection by name, closing order, index lists.
#include "tabletest.h"

using namespace tabletest;

namespace {

// A u8 literal is an array of char8_t in C++20, which std::string does not accept; the cast keeps
// its UTF-8 bytes for comparison with screen text. The pointer must not be null.
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

struct AreasTest : TableTest {};

TEST_F(AreasTest, NothingOpen) {
  EXPECT_EQ(Curslot, nullptr);
  EXPECT_STREQ(Dbfname(), "");
  EXPECT_EQ(Dbfcount(), 0);
  EXPECT_EQ(Dbfrecno(), 0);
  EXPECT_EQ(Dbfreccount(), 0);
  // 'X' is a marker: the failed Getfld must return an empty string and leave the type attribute
  // unwritten.
  fldtype = 'X';
  EXPECT_STREQ(Getfld("NAME", 0), "");
  EXPECT_EQ(fldtype, 'X');
  EXPECT_EQ(Putfld("NAME", 0, "x"), -1);
  EXPECT_EQ(Fldnum("NAME"), 0);
  EXPECT_EQ(Dbfselect("x"), nullptr);
  EXPECT_EQ(Dbfselect(""), nullptr);
  EXPECT_EQ(Dbf_close(nullptr), -1);
  EXPECT_EQ(Dbfeof(), 1);
  EXPECT_EQ(Ntxtop(), 0);
  // These four have no result to check; reaching the next line shows that each returns without a
  // work area.
  Dbfread();
  Dbfappend();
  Dbfdel();
  Dbfpack();
  // Even without a table Dbstruct hands back a record with empty lists, so it has to be freed.
  DbStruct* s = nullptr;
  EXPECT_EQ(Dbstruct(&s), 0);
  EXPECT_EQ(M_ALEN(s->names), 0);
  Dbstruct_free(&s);
}

TEST_F(AreasTest, SelectKeepsEachPosition) {
  copy_fixture("clients.dbf");
  copy_fixture("wide.dbf");
  Dbfuse("clients", nullptr, nullptr, 0);
  Dbfuse("wide", nullptr, nullptr, 0);
  EXPECT_STREQ(Dbfname(), "wide");
  // wide has five records. The skip past the last sets the flag but keeps record number 5, which
  // is checked after the visit to clients.
  Ntxbottom();
  Ntxskip(1);  // past the end: the flag stays with this area
  EXPECT_EQ(Dbfeof(), 1);
  ASSERT_NE(Dbfselect("CLIENTS"), nullptr);
  EXPECT_EQ(Dbfeof(), 0);
  Dbfgoto(10);
  EXPECT_EQ(Dbfreccount(), 50);
  ASSERT_NE(Dbfselect("Wide"), nullptr);
  EXPECT_EQ(Dbfrecno(), 5);
  EXPECT_EQ(Dbfeof(), 1);
  EXPECT_EQ(Dbfreccount(), 5);
  EXPECT_EQ(Dbfselect("nosuch"), nullptr);
  EXPECT_STREQ(Dbfname(), "wide");  // no match: the current area stays
  EXPECT_EQ(Dbfselect(""), Curslot);
  Dbfselect("clients");
  EXPECT_EQ(Dbfrecno(), 10);
}

TEST_F(AreasTest, SameTableTwiceFindsTheFirst) {
  copy_fixture("clients.dbf");
  Dbfuse("clients", nullptr, nullptr, 0);
  // Opening CLIENTS adds a second slot for the same file; selecting by name then stops at the
  // earlier slot, whose lower-case name shows which one was found.
  AreaSlot* first = Curslot;
  Dbfuse("CLIENTS", nullptr, nullptr, 0);
  EXPECT_NE(Curslot, first);
  EXPECT_EQ(Dbfreccount(), 50);
  EXPECT_EQ(Dbfselect("Clients"), first);
  EXPECT_STREQ(Dbfname(), "clients");
}

TEST_F(AreasTest, ClosingOrder) {
  copy_fixture("clients.dbf");
  copy_fixture("wide.dbf");
  copy_fixture("EMPTY.DBF");
  Dbfuse("clients", nullptr, nullptr, 0);
  Dbfuse("wide", nullptr, nullptr, 0);
  // EMPTY is current when clients is closed by name, yet the current area becomes wide, the new
  // head of the chain.
  Dbfuse("EMPTY", nullptr, nullptr, 0);
  // The first of three: the second moves into the static slot.
  EXPECT_EQ(Dbf_close("clients.dbf"), 0);
  EXPECT_EQ(Curslot, &T_obl);
  EXPECT_STREQ(Dbfname(), "wide");
  Dbfuse("clients", nullptr, nullptr, 0);  // chain: wide, EMPTY, clients
  Dbfselect("empty");
  EXPECT_EQ(Dbf_close(nullptr), 0);  // a middle one: its predecessor
  EXPECT_STREQ(Dbfname(), "wide");
  EXPECT_EQ(Dbf_close("CLIENTS"), 0);  // the last one: its predecessor
  EXPECT_STREQ(Dbfname(), "wide");
  EXPECT_EQ(Dbf_close(nullptr), 0);
  EXPECT_EQ(Curslot, nullptr);
  EXPECT_STREQ(Dbfname(), "");
}

TEST_F(AreasTest, ClosingAnUnknownNameAsksForAKey) {
  copy_fixture("clients.dbf");
  Dbfuse("clients", nullptr, nullptr, 0);
  std::string screen = headless_text();
  // Key 13 answers the message box; nothing pending afterwards shows that the box read it.
  headless_keys({13});
  EXPECT_EQ(Dbf_close("other"), -1);
  EXPECT_EQ(headless_pending(), 0);
  EXPECT_EQ(headless_text(), screen);  // the box is gone
  EXPECT_STREQ(Dbfname(), "clients");
}

TEST_F(AreasTest, PlaceholderIndexes) {
  copy_fixture("clients.dbf");
  // Both index entries become placeholders without a file, and two keys keep the lists equally
  // long; the last entry starts in control.
  Dbfuse("clients", "0*.", "NAME*CITY", 0);
  ASSERT_NE(Curslot->first, nullptr);
  ASSERT_NE(Curslot->first->next, nullptr);
  EXPECT_EQ(Curslot->first->next->next, nullptr);
  EXPECT_EQ(Curslot->ctrl, Curslot->first->next);
  EXPECT_STREQ(Curslot->ctrl->name, "Fikt_area");
  EXPECT_EQ(Dbfordered(), 0);
  // The match ignores case and ends at the first entry, so control moves back from the second.
  EXPECT_EQ(Ntxselect("fikt_area"), 0);
  EXPECT_EQ(Curslot->ctrl, Curslot->first);
  EXPECT_EQ(Ntxselect("clients"), 1);
  EXPECT_EQ(Curslot->ctrl, Curslot->first);
  // Navigation runs in record order.
  EXPECT_EQ(walk(), dbfread_records("clients.dbf"));
  // With a placeholder controlling, positioning leaves the flags alone.
  Ntxbottom();
  Ntxskip(1);
  EXPECT_EQ(Dbfeof(), 1);
  Dbfsetrec(10);
  EXPECT_EQ(Dbfeof(), 1);
  Dbfgoto(10);
  EXPECT_EQ(Dbfeof(), 0);
  EXPECT_EQ(Dbf_close(nullptr), 0);
}

TEST_F(AreasTest, IndexListsOfDifferentLength) {
  copy_fixture("clients.dbf");
  headless_keys({13});
  // Two index entries against one key: the message takes the queued key, no index is attached, and
  // the table still opens at record 1.
  Dbfuse("clients", "0*0", "NAME", 0);
  EXPECT_EQ(headless_pending(), 0);
  EXPECT_EQ(Curslot->first, nullptr);
  EXPECT_EQ(Curslot->ctrl, nullptr);
  EXPECT_NE(headless_row(23).find(U8(u8"Несоответствие списков NTX и VI !")), std::string::npos);
  EXPECT_EQ(Dbfrecno(), 1);
  Dbf_close(nullptr);
  // An absent key list counts as one without entries.
  headless_keys({13});
  Dbfuse("clients", "0", nullptr, 0);
  EXPECT_EQ(Curslot->first, nullptr);
}

}  // namespace
