// Shared pieces of the fetch engine tests: a recording status reporter, a
// SQLite source of numbered rows, the scripted source and table readers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sqldriver.h"
#include "spyowner.h"
#include "runmeter/factory.h"
#include "runmeter/statusimpl.h"
#include "testkit/rows.h"
#include "utilkit/clock.h"
#include "viewkit/ui.h"

// Script steps on the controls of a dialog.
inline QNDialogStep ClickStep(int control) {
  QNDialogStep s;
  s.action = QNDialogStep::Action::Click;
  s.control = control;
  return s;
}
inline QNDialogStep CheckStep(int control) {
  QNDialogStep s;
  s.action = QNDialogStep::Action::SetCheck;
  s.control = control;
  s.value = 1;
  return s;
}
inline QNDialogStep SelectStep(int control) {
  QNDialogStep s;
  s.action = QNDialogStep::Action::Select;
  s.control = control;
  return s;
}

// A reporter that records what the engine pushes and cancels on request.
class QNTestReporter : public QNAppDAStatus {
 public:
  std::vector<tagQNDAState> states;
  int32_t minTime = -1, maxTime = -1, minRows = -1, maxRows = -1, time = -1, row = -1;
  int32_t endingRows = -1, endingTime = -1;
  bool cancelPending = false;
  int cancelQuestions = 0;
  bool deleted = false;

  void SetMinMaxTime(int32_t lo, int32_t hi) override { minTime = lo, maxTime = hi; }
  void SetMinMaxRows(int32_t lo, int32_t hi) override { minRows = lo, maxRows = hi; }
  void SetCurrentState(tagQNDAState s) override { states.push_back(s); }
  void SetCurrentTime(int32_t s) override { time = s; }
  void SetCurrentRow(int32_t r) override { row = r; }
  void SetEndingRowTime(int32_t r, int32_t s) override { endingRows = r, endingTime = s; }
  QNBool IsCancelled() override {
    ++cancelQuestions;
    const bool c = cancelPending;
    cancelPending = false;
    return QNToBool(c);
  }
  // Owned by the test.
  void Delete() override { deleted = true; }
};

// The factory handed to CreateStatusReporter answers this reporter.
inline QNTestReporter* g_testReporter = nullptr;
inline QNAppDAStatus* QNMakeTestReporter() { return g_testReporter; }

// A SQLite file with table t(id INTEGER, name VARCHAR(20), price DOUBLE) of
// `rows` rows numbered from 1; every seventh name is null.
inline std::string NumberedRows(const std::string& name, int rows) {
  const std::string file = QNTestSqlitePath(name);
  std::string error;
  EXPECT_TRUE(QNTestSqliteExec(file, "CREATE TABLE t(id INTEGER, name VARCHAR(20), price DOUBLE)", &error)) << error;
  EXPECT_TRUE(QNTestSqliteExec(file,
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                   std::to_string(rows) +
                                   ") INSERT INTO t SELECT i, CASE WHEN i % 7 = 0 THEN NULL ELSE 'name ' || i END,"
                                   " i * 0.5 FROM n",
                               &error))
      << error;
  return file;
}

inline std::vector<std::string> ColumnNames(QNLDBTable& t) {
  std::vector<std::string> out;
  for (uint32_t c = 0; c < t.GetColumnCount(); ++c) {
    QNString name;
    EXPECT_TRUE(t.GetColumn(c)->GetName(name).IsSuccess());
    out.push_back(name.str());
  }
  return out;
}

// Rows of a table in the owner; -1 when it does not exist.
inline int64_t RowCountOf(QNSpyOwner& owner, const char* name) {
  QNLDBTable* t = nullptr;
  if (owner.doc.GetTable(name, t).IsFailure() || !t) return -1;
  return t->GetRowCount();
}

// Checks each pass's result set "<name>#<pass>": it holds `perSet` rows, was
// told the end of its rows when `ended`, got no row after that end, and the
// rows stored in all of them add up to the run's `rows`.
inline void ExpectEachPassStored(QNSpyOwner& owner, const std::string& name, int passes, int64_t perSet, bool ended,
                                 uint32_t rows) {
  uint64_t stored = 0;
  for (int p = 1; p <= passes; ++p) {
    const std::string set = name + "#" + std::to_string(p);
    SCOPED_TRACE(set);
    EXPECT_EQ(RowCountOf(owner, set.c_str()), perSet);
    QNSpyResult* spy = owner.LastDefined(set);
    ASSERT_NE(spy, nullptr);
    EXPECT_EQ(spy->endOfRows, ended ? 1 : 0);
    EXPECT_FALSE(spy->storedAfterEnd);
    stored += spy->rowsStored;
  }
  EXPECT_EQ(stored, rows);
}

// Fixes utilkit's clock for a test and puts it back.
struct QNTestClock {
  QNTestClock() { (void)QNClock::SetForTest(QNDateTime::FromParts(2026, 3, 2, 9, 0, 0)); }
  ~QNTestClock() { QNClock::Reset(); }
};
