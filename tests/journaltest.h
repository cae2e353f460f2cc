#pragma once
// Tables left with an insert pending, as a run killed in the middle of one
// leaves them, and what their journals hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "killtest.h"
#include "testutil.h"
#include "platform/files.h"
#include "table/dbf.h"
#include "table/journal.h"

namespace journaltest {

// Whether the journal file holds an operation still to finish.
inline bool pending(const std::string& journal) {
  int fd = file_open(journal.c_str(), false);
  if (fd < 0) return false;
  DbfJournal j{};
  bool damaged = false;
  bool held = jnl_read(fd, &j, &damaged);
  jnl_free(&j);
  file_close(fd);
  return held;
}

// Inserts a record X before record n of the table, killed when every
// record has moved but X is not written yet: record n stands twice and the
// journal says so. False when that could not be done (no tracing here).
// table is the name without ".dbf".
inline bool leave_insert(const std::string& table, int n) {
  std::string file = table + ".dbf", journal = table + ".jnl", before = testutil::slurp(file);
  auto prepare = [&] { Dbfuse(table.c_str(), nullptr, nullptr, 0); };
  auto op = [&] {
    Dbfgoto(n);
    Dbfblank();
    Putfld("", 1, "X");
    Dbfinsert(n);
  };
  killtest::Outcome full = killtest::run_killed(prepare, op, -1);
  testutil::spit(file, before);
  std::remove(journal.c_str());
  if (full.status != 0 || full.changes.size() < 3) return false;
  // The last two changes: the new record, and the journal made idle.
  return killtest::run_killed(prepare, op, static_cast<long>(full.changes.size()) - 2).killed && pending(journal);
}

}  // namespace journaltest
