// The table engine with indexes: opening from index lists, keeping the
// keys with every change, reopening after an insert and a pack, scopes.
#include "tabletest.h"

using namespace tabletest;

namespace {

struct IndexedTest : TableTest {
  // NAME C(6), CITY C(4), QTY N(3): record i has NAME names[i-1].
  static void make(const std::vector<const char*>& names) {
    Dbf_creat("ix", "NAME,,C,6;CITY,,C,4;QTY,,N,3");
    Dbfuse("ix", nullptr, nullptr, 0);
    int i = 0;
    for (const char* n : names) {
      Dbfblank();
      Putfld("NAME", 0, n);
      Putfld("CITY", 0, i % 2 ? "Омск" : "Киев");
      Putfld("QTY", 0, std::to_string(++i * 7 % 100).c_str());
      Dbfappend();
    }
    Dbf_close(nullptr);
  }
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& l : walk()) out.push_back(rtrim(l.substr(0, 6)));
    return out;
  }
  static std::vector<std::string> chain() {
    std::vector<std::string> out;
    for (Ntobl* d = Curslot->first; d; d = d->next) out.push_back(d->name);
    return out;
  }
};

TEST_F(IndexedTest, ListsWithPlaceholdersAndBaseNames) {
  make({"Борис", "Анна", "Вера"});
  Dbfuse("ix", "A.NTX**C", "NAME*K2*CITY", 0);
  EXPECT_EQ(chain(), (std::vector<std::string>{"A", "Fikt_area", "C"}));
  EXPECT_STREQ(Curslot->ctrl->name, "C");
  EXPECT_TRUE(std::filesystem::exists("A.ntx"));
  EXPECT_TRUE(std::filesystem::exists("C.ntx"));
  EXPECT_EQ(Dbfordered(), 1);
  EXPECT_EQ(Ntxselect("a"), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"Анна", "Борис", "Вера"}));
  Dbf_close(nullptr);
  Dbfuse("ix", "IX.NTX*&2*&3", "NAME*CITY*QTY", 0);
  EXPECT_EQ(chain(), (std::vector<std::string>{"IX", "IX2", "IX3"}));
  EXPECT_STREQ(Curslot->ctrl->name, "IX3");
  EXPECT_EQ(Curarea->racap, 1);  // index order reads one record at a time
  Dbfgoto(3);
  Dbfgoto(1);
  EXPECT_EQ(Curarea->rafill, Curarea->header.reclen);
  EXPECT_EQ(rtrim(Getfld("NAME", 0)), "Борис");
}

// Appends and rewrites keep every index in step.
TEST_F(IndexedTest, KeysFollowChanges) {
  make({"Борис", "Анна", "Вера"});
  Dbfuse("ix", "BYNAME*BYCITY", "NAME*CITY+NAME", 0);
  Ntxselect("BYNAME");
  Dbfblank();
  Putfld("NAME", 0, "Алла");
  Putfld("CITY", 0, "Тула");
  Dbfappend();
  EXPECT_EQ(Dbfrecno(), 4);
  EXPECT_EQ(names(), (std::vector<std::string>{"Алла", "Анна", "Борис", "Вера"}));
  // Rename Вера (record 3) to Ася: she moves in the name order.
  Dbfgoto(3);
  Putfld("NAME", 0, "Ася");
  Dbfwrite();
  EXPECT_EQ(names(), (std::vector<std::string>{"Алла", "Анна", "Ася", "Борис"}));
  Ntxselect("BYCITY");
  EXPECT_EQ(names(), (std::vector<std::string>{"Ася", "Борис", "Анна", "Алла"}));
  // Dbfgoto puts the index on the record: the next skip goes on from it.
  Dbfgoto(1);
  Ntxskip(1);
  EXPECT_EQ(rtrim(Getfld("NAME", 0)), "Анна");
  Dbf_close(nullptr);
  // Reopened, the indexes are current.
  Dbfuse("ix", "BYNAME*BYCITY", "NAME*CITY+NAME", 0);
  Ntxselect("byname");
  EXPECT_EQ(names(), (std::vector<std::string>{"Алла", "Анна", "Ася", "Борис"}));
}

// An index opened while a window of plain records is held: a step in
// record order (a placeholder controls) still gives the index its key.
TEST_F(IndexedTest, KeysOfRecordsSteppedToInRecordOrder) {
  make({"Борис", "Анна", "Вера"});
  Dbfuse("ix", nullptr, nullptr, 0);
  Ntxskip(1);
  ASSERT_TRUE(Ntxuse("BYNAME", "NAME"));
  Ntxfikt();
  Dbfgoto(1);
  Ntxskip(1);
  EXPECT_EQ(Dbfrecno(), 2);
  EXPECT_EQ(rtrim(Curslot->first->key), "Анна");
  Putfld("NAME", 0, "Ася");
  Dbfwrite();
  Ntxselect("BYNAME");
  EXPECT_EQ(names(), (std::vector<std::string>{"Ася", "Борис", "Вера"}));
}

// After an insert every index is made again from the moved records; the
// list comes back in its order with the same index controlling, and the
// filter and the scope stay.
TEST_F(IndexedTest, InsertReopensTheIndexes) {
  make({"Борис", "Анна", "Вера", "Глеб"});
  Dbfuse("ix", "X*0*Z", "NAME*0*QTY", 0);
  Ntxselect("X");
  Dbffilter("NAME!=Борис");
  Dbfscope("X=А=В");
  Dbfgoto(2);
  Dbfblank();
  Putfld("NAME", 0, "Аркадий");
  Putfld("QTY", 0, "1");
  Dbfinsert(Dbfrecno());
  EXPECT_EQ(Dbfrecno(), 2);
  EXPECT_EQ(rtrim(Getfld("NAME", 0)), "Аркади");
  EXPECT_EQ(chain(), (std::vector<std::string>{"X", "Fikt_area", "Z"}));
  EXPECT_STREQ(Curslot->ctrl->name, "X");
  EXPECT_EQ(names(), (std::vector<std::string>{"Анна", "Аркади", "Вера"}));
  // The index holds the new record numbers.
  Ntxtop();
  EXPECT_EQ(Dbfrecno(), 3);
  Dbffilter(nullptr);
  Dbfscope(nullptr);
  EXPECT_EQ(names(), (std::vector<std::string>{"Анна", "Аркади", "Борис", "Вера", "Глеб"}));
  Dbf_close(nullptr);
  std::vector<std::string> file;
  for (auto& l : dbfread_records("ix.dbf")) file.push_back(rtrim(l.substr(0, 6)));
  EXPECT_EQ(file, (std::vector<std::string>{"Борис", "Аркади", "Анна", "Вера", "Глеб"}));
}

// Packing closes the indexes in turn from the controlling one and opens
// them again in that order, rebuilt.
TEST_F(IndexedTest, PackRebuildsInClosingOrder) {
  make({"Борис", "Анна", "Вера", "Глеб", "Дина"});
  Dbfuse("ix", "X*Y*Z", "NAME*CITY*QTY", 0);
  ASSERT_STREQ(Curslot->ctrl->name, "Z");
  Dbfgoto(2);
  Dbfdel();
  Dbfgoto(4);
  Dbfdel();
  Dbfpack();
  EXPECT_EQ(chain(), (std::vector<std::string>{"Z", "Y", "X"}));
  EXPECT_STREQ(Curslot->ctrl->name, "Z");
  EXPECT_EQ(Dbfcount(), 3);
  Ntxselect("X");
  EXPECT_EQ(names(), (std::vector<std::string>{"Борис", "Вера", "Дина"}));
  Ntxtop();
  EXPECT_EQ(Dbfrecno(), 1);
  Ntxskip(1);
  EXPECT_EQ(Dbfrecno(), 2);
}

TEST_F(IndexedTest, Scopes) {
  make({"Борис", "Анна", "Вера", "Белла", "Антон", "Глеб"});
  Dbfuse("ix", "N", "NAME", 0);
  Dbfscope("X=Б");
  EXPECT_EQ(Dbfeof(), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"Белла", "Борис"}));
  Ntxtop();
  Ntxskip(1);
  Ntxskip(1);  // past the last key in scope: it stays loaded
  EXPECT_EQ(Dbfeof(), 1);
  EXPECT_EQ(rtrim(Getfld("NAME", 0)), "Борис");
  Dbfscope("X=А=В");
  EXPECT_EQ(names(), (std::vector<std::string>{"Анна", "Антон", "Белла", "Борис", "Вера"}));
  // Two parts again: the high key goes.
  Dbfscope("X=В");
  EXPECT_EQ(Curarea->scope_high, nullptr);
  EXPECT_EQ(names(), (std::vector<std::string>{"Вера"}));
  Dbfscope("X=Ю");
  EXPECT_EQ(Dbfeof(), 1);
  Dbfscope(nullptr);
  EXPECT_EQ(names().size(), 6u);
  Dbfscopekey("Г", nullptr);
  EXPECT_STREQ(Curarea->scope_switch, "NAME");
  EXPECT_EQ(names(), (std::vector<std::string>{"Глеб"}));
}

// A key of one numeric field: the low key is zero-filled like the keys.
TEST_F(IndexedTest, ScopeKeyOfANumber) {
  make({"А", "Б", "В", "Г"});  // QTY 7, 14, 21, 28
  Dbfuse("ix", "Q", "QTY", 0);
  Dbfscopekey(" 14", nullptr);
  EXPECT_STREQ(Curarea->scope_low, "014");
  EXPECT_EQ(names(), (std::vector<std::string>{"Б"}));
  Dbfscopekey("021", "028");
  EXPECT_EQ(names(), (std::vector<std::string>{"В", "Г"}));
  Dbfscopekey("", nullptr);
  EXPECT_EQ(Curarea->scope_switch, nullptr);
}

}  // namespace
