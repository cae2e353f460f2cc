// One table file open in two work areas (t.dbf and its hard link twin.dbf):
// each change through one area is where the other expects it, and the
// other area keeps standing on its own record.
#include <unistd.h>

#include "tabletest.h"

using namespace tabletest;

namespace {

// The helpers select their area by name before they act and leave it selected, so a plain Putfld,
// Dbfwrite or Dbfcount after one of them works on the area named last. After stands("twin", ...),
// for instance, a rewrite goes through twin.
struct SameFileTest : TableTest {
  // Records r1 to r5 in t.dbf, opened as t (with the index list, if any)
  // and then as twin.
  static void open_both(const char* ntx, const char* keys) {
    Dbf_creat("t", "NAME,,C,4");
    Dbfuse("t", nullptr, nullptr, 0);
    for (int i = 1; i <= 5; i++) {
      Putfld("NAME", 0, ("r" + std::to_string(i)).c_str());
      Dbfappend();
    }
    Dbf_close(nullptr);
    // The link is made once the table is closed with its five records, and it fails if twin.dbf
    // already exists.
    ASSERT_EQ(link("t.dbf", "twin.dbf"), 0);
    Dbfuse("t", ntx, keys, 0);
    Dbfuse("twin", nullptr, nullptr, 0);
  }
  static void in(const char* area) { ASSERT_NE(Dbfselect(area), nullptr) << area; }
  static std::string name() { return rtrim(Getfld("NAME", 0)); }
  static void append(const char* area, const char* text) {
    in(area);
    Putfld("NAME", 0, text);
    Dbfappend();
  }
  // Leaves the area standing on record n, now marked, so a pack that follows starts from there.
  static void del(const char* area, int n) {
    in(area);
    Dbfgoto(n);
    Dbfdel();
  }
  static void pack(const char* area) {
    in(area);
    Dbfpack();
  }
  // The other area stands on record n holding text, with these flags.
  static void stands(const char* area, int n, const char* text, int eof = 0, int bof = 0) {
    in(area);
    EXPECT_EQ(Dbfrecno(), n);
    EXPECT_EQ(name(), text);
    EXPECT_EQ(Dbfeof(), eof);
    EXPECT_EQ(Dbfbof(), bof);
  }
};

TEST_F(SameFileTest, ChangesThroughEitherArea) {
  struct Case {
    const char* what;
    const char* ntx;  // index list of t
    std::function<void()> run;
    // In record order even when t has an index; records merely marked deleted are absent as well.
    std::vector<std::string> file;  // the live records afterwards, as the oracle reads them
  } cases[] = {
      {"appends take turns", nullptr,
       [] {
         append("t", "a");
         append("twin", "b");
         append("t", "c");
         in("twin");
         EXPECT_EQ(Dbfreccount(), 8);
         EXPECT_EQ(Dbfcount(), 8);
       },
       {"r1", "r2", "r3", "r4", "r5", "a", "b", "c"}},
      {"an append after a pack in the other", nullptr,
       [] {
         del("t", 2);
         pack("t");
         // The pack leaves four records, so x must become record 5; an end remembered from before
         // would put it at 6.
         append("twin", "x");
         EXPECT_EQ(Dbfreccount(), 5);
         EXPECT_EQ(Dbfcount(), 5);
       },
       {"r1", "r3", "r4", "r5", "x"}},
      {"an insert moves the other up with its record", nullptr,
       [] {
         in("twin");
         Dbfgoto(3);
         in("t");
         Dbfgoto(2);
         Putfld("NAME", 0, "new");
         Dbfinsert(2);
         // r3 was record 3 and the insert at 2 makes it 4. The rewrite below proves the move: sent
         // to the old number 3, it would overwrite r2.
         stands("twin", 4, "r3");
         Putfld("NAME", 0, "R3");
         Dbfwrite();
       },
       {"r1", "new", "r2", "R3", "r4", "r5"}},
      {"an insert that reopens the area with its index", "tix",
       [] {
         in("twin");
         Dbfgoto(4);
         in("t");
         Putfld("NAME", 0, "new");
         Dbfinsert(1);
         EXPECT_EQ(Dbfrecno(), 1);
         stands("twin", 5, "r4");
         append("twin", "z");
       },
       {"new", "r1", "r2", "r3", "r4", "r5", "z"}},
      {"a pack moves the other down with its record", nullptr,
       [] {
         in("twin");
         Dbfgoto(4);
         del("t", 2);
         pack("t");
         // With record 2 gone, r4 goes from 4 to 3. A rewrite still aimed at record 4 would
         // destroy r5.
         stands("twin", 3, "r4");
         Putfld("NAME", 0, "R4");
         Dbfwrite();
       },
       {"r1", "r3", "R4", "r5"}},
      {"a pack removes the record the other stands on", nullptr,
       [] {
         in("twin");
         Dbfgoto(2);
         del("t", 2);
         pack("t");
         // The number stays 2 because the next kept record, r3, slides into the gap. The deleted
         // flag must come from r3, not from the removed record.
         stands("twin", 2, "r3");
         EXPECT_EQ(Curarea->deleted, 0);
       },
       {"r1", "r3", "r4", "r5"}},
      {"a pack removes the records up to the end", nullptr,
       [] {
         in("twin");
         Dbfgoto(5);
         del("t", 4);
         del("t", 5);
         pack("t");
         // Nothing kept follows record 5, so twin falls back to the last record, 3, with the end
         // flag set.
         stands("twin", 3, "r3", 1);
       },
       {"r1", "r2", "r3"}},
      {"a pack removes every record", nullptr,
       [] {
         in("twin");
         Dbfgoto(3);
         for (int n = 1; n <= 5; n++) del("t", n);
         pack("t");
         // Without records the number is 0 and both end flags are set; the field reads as blanks,
         // which name() trims to an empty text.
         stands("twin", 0, "", 1, 1);
         EXPECT_EQ(Dbfcount(), 0);
       },
       {}},
      {"a rewrite reaches the other's window", nullptr,
       [] {
         in("twin");
         Dbfgoto(3);
         in("t");
         Dbfgoto(3);
         Putfld("NAME", 0, "ZZ");
         Dbfwrite();
         in("twin");
         // Twin already stands on record 3 but loaded it before the rewrite, so going there again
         // must not bring back the old r3.
         Dbfgoto(3);
         EXPECT_EQ(name(), "ZZ");
       },
       {"r1", "r2", "ZZ", "r4", "r5"}},
      {"a record marked through both areas counts once", nullptr,
       [] {
         in("twin");
         Dbfgoto(2);
         del("t", 2);
         in("twin");  // still holding the record as it was loaded
         // The tally must go from 5 to 4 once. Judged by the flag twin loaded earlier, this second
         // mark would take it to 3.
         Dbfdel();
         EXPECT_EQ(Dbfcount(), 4);
         in("t");
         EXPECT_EQ(Dbfcount(), 4);
       },
       {"r1", "r3", "r4", "r5"}},
      {"a walk in the other goes on past its marks and appends", nullptr,
       [] {
         in("twin");
         Dbfgoto(1);
         Ntxskip(1);
         del("t", 3);
         append("t", "a");
         in("twin");
         std::vector<std::string> seen;
         for (; !Dbfeof(); Ntxskip(1)) seen.push_back(name());
         EXPECT_EQ(seen, (std::vector<std::string>{"r2", "r4", "r5", "a"}));
         // Running off the end keeps the number of the last record: five and the one appended make
         // 6.
         EXPECT_EQ(Dbfrecno(), 6);
       },
       {"r1", "r2", "r4", "r5", "a"}},
      {"a deletion reaches the other's window and tally", nullptr,
       [] {
         in("twin");
         Dbfgoto(1);
         del("t", 2);
         in("twin");
         EXPECT_EQ(Dbfcount(), 4);
         std::vector<std::string> seen;
         for (auto& l : walk()) seen.push_back(rtrim(l));
         EXPECT_EQ(seen, (std::vector<std::string>{"r1", "r3", "r4", "r5"}));
       },
       {"r1", "r3", "r4", "r5"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    open_both(c.ntx, c.ntx ? "NAME" : nullptr);
    c.run();
    while (Curslot) Dbf_close(nullptr);
    std::vector<std::string> file;
    for (auto& r : dbfread_records("t.dbf")) file.push_back(rtrim(r));
    EXPECT_EQ(file, c.file);
    // Every record's flag is a blank or "*", and one 0x1A ends the file.
    std::string b = slurp("t.dbf");
    // The header length is stored low byte first. One field gives 32 * 2 + 2 = 66 bytes, and a
    // record is the flag plus 4 characters, 5 bytes.
    const std::size_t hdr = byte_at(b, 8) | byte_at(b, 9) << 8, reclen = byte_at(b, 10);
    ASSERT_EQ((b.size() - hdr - 1) % reclen, 0u);
    // Stops before the end byte, and does not run at all when no records are left.
    for (std::size_t at = hdr; at + 1 < b.size(); at += reclen)
      EXPECT_TRUE(b[at] == ' ' || b[at] == '*') << "record at " << at;
    EXPECT_EQ(b.back(), '\x1A');
    // The next case links this name again.
    std::filesystem::remove("twin.dbf");
  }
}

// Two names for one file are one file; two copies of it are two.
TEST_F(SameFileTest, CopiesAreNotShared) {
  open_both(nullptr, nullptr);
  // Copied while the table holds five records, as a file of its own; the append to t must leave
  // its count at 5, and the one to copy must leave t at 6.
  std::filesystem::copy_file("t.dbf", "copy.dbf");
  Dbfuse("copy", nullptr, nullptr, 0);
  append("t", "a");
  in("twin");
  EXPECT_EQ(Dbfreccount(), 6);
  in("copy");
  EXPECT_EQ(Dbfreccount(), 5);
  append("copy", "b");
  in("t");
  EXPECT_EQ(Dbfreccount(), 6);
}

}  // namespace
