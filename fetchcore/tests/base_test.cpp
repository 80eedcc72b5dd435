// The data-access base class without a database: defaults of both
// constructors, result names, the reporter's creation and ranges, a driver
// that answers nothing, and destruction with a run still open.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

// A data access that opens but has no statements of its own.
class OpenOnly : public QNDataAccessBase {
 public:
  using QNDataAccessBase::QNDataAccessBase;
  int closes = 0;
  QNSuccess Close() override {
    ++closes;
    return QNDataAccessBase::Close();
  }
  bool keepOpen = false;
  QNSuccess GetStatement(QNDAResultInfo*&) override {
    // A driver that keeps its connection clears the drain flag during the run.
    if (keepOpen) SetDrain(false);
    return QNSuccess::Fail(kQNDANoMoreResults);
  }
};

}  // namespace

TEST(DataAccessBase, ConstructorsSetTheirLimits) {
  QNDataAccessBase plain;
  QNDataAccessBase resource(nullptr, nullptr);
  struct Case {
    QNDataAccessBase* da;
    uint32_t rows, seconds;
  };
  for (const Case& c : {Case{&plain, 0, 0}, Case{&resource, 500, 1000}}) {
    uint32_t rows = 1, seconds = 1;
    c.da->GetMaxRows(rows);
    c.da->GetMaxTime(seconds);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(seconds, c.seconds);
    EXPECT_EQ(c.da->GetRetrieveData(), 1);
    EXPECT_TRUE(c.da->RestoreChoiceDisabled());
    EXPECT_EQ(c.da->IsPartial(), 0);
    EXPECT_EQ(c.da->StatusReporter(), nullptr);
  }
  EXPECT_EQ(plain.SetMaxTime(30), 30u);
}

TEST(DataAccessBase, ResultNamesFallBackToTheDataAccessName) {
  QNDataAccessBase da;
  ASSERT_TRUE(da.SetResultName("DAC1", 0).IsSuccess());  // no result set yet: only the name
  QNString name;
  ASSERT_TRUE(da.GetResultName(name, 0).IsSuccess());
  EXPECT_EQ(name, "DAC1");
  da.GetResultNames()->Append("DAC1#1");
  da.SetResultCount(1);
  ASSERT_TRUE(da.GetResultName(name, 0).IsSuccess());
  EXPECT_EQ(name, "DAC1#1");
  ASSERT_TRUE(da.GetResultName(name, 1).IsSuccess());  // index == count
  EXPECT_EQ(name, "DAC1");
  ASSERT_TRUE(da.SetResultName("Other", 0).IsSuccess());
  EXPECT_EQ(da.Name(), "Other");
  ASSERT_TRUE(da.GetResultName(name, 0).IsSuccess());
  EXPECT_EQ(name, "Other");
  ASSERT_TRUE(da.SetResultName("Third", 5).IsSuccess());
  EXPECT_EQ(da.GetResultNames()->At(0), "Other");
  EXPECT_EQ(da.Name(), "Third");
}

TEST(DataAccessBase, TheReporterIsMadeOnceAndNeverStandsInForTheFactory) {
  QNTestReporter first, second;
  QNDataAccessBase da;
  EXPECT_EQ(da.CreateStatusReporter(nullptr), nullptr);
  g_testReporter = nullptr;
  // A factory that makes nothing leaves no reporter (and is not answered).
  EXPECT_EQ(da.CreateStatusReporter(&QNMakeTestReporter), nullptr);
  g_testReporter = &first;
  EXPECT_EQ(da.CreateStatusReporter(&QNMakeTestReporter), &first);
  g_testReporter = &second;
  EXPECT_EQ(da.CreateStatusReporter(&QNMakeTestReporter), &first);
  EXPECT_EQ(da.CreateStatusReporter(nullptr), &first);
  g_testReporter = nullptr;
}

TEST(DataAccessBase, ARunSetsTheReporterRangesAndPhases) {
  QNTestReporter reporter;
  g_testReporter = &reporter;
  OpenOnly da;
  (void)da.CreateStatusReporter(&QNMakeTestReporter);
  da.SetMaxRows(0);
  EXPECT_TRUE(da.Execute(0, 0).IsFailure());  // no statement at all
  // No time limit shows as a 60-second window; no row limit as the largest count.
  EXPECT_EQ(reporter.maxTime, 60);
  EXPECT_EQ(reporter.maxRows, 2147483647);
  uint32_t seconds = 0;
  da.GetMaxTime(seconds);
  EXPECT_EQ(seconds, 2147483647u);
  EXPECT_EQ(reporter.states, (std::vector<tagQNDAState>{kQNDAStateStarted, kQNDAStateFinished}));
  EXPECT_EQ(reporter.endingRows, 0);
  da.SetMaxTime(20);
  EXPECT_TRUE(da.Execute(40, 0).IsFailure());
  EXPECT_EQ(reporter.maxTime, 20);
  EXPECT_EQ(reporter.maxRows, 40);
  g_testReporter = nullptr;
}

TEST(DataAccessBase, WithoutADriverTheFirstRunFails) {
  QNDataAccessBase da;
  QNSpyOwner owner;
  ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
  EXPECT_TRUE(da.Execute(10, 0).IsFailure());
  EXPECT_TRUE(da.Refresh().IsFailure());
  EXPECT_EQ(da.GetResultCount(), 0u);
  EXPECT_TRUE(owner.doc.Names().empty());
  int32_t passes = -1;
  da.PreparePasses(passes);
  EXPECT_EQ(passes, 0);
  EXPECT_EQ(da.GetPassCount(), 0);
}

TEST(DataAccessBase, DestroyingAnOpenRunRetiresTheReporterFirst) {
  QNTestReporter reporter;
  g_testReporter = &reporter;
  {
    OpenOnly da;
    da.keepOpen = true;
    (void)da.CreateStatusReporter(&QNMakeTestReporter);
    (void)da.Execute(10, 1);
    ASSERT_TRUE(da.IsOpen());
    EXPECT_EQ(da.closes, 0);
    reporter.states.clear();
  }
  // Idle, then deleted; the close that follows reports no finished phase.
  EXPECT_TRUE(reporter.deleted);
  EXPECT_EQ(reporter.states, (std::vector<tagQNDAState>{kQNDAStateIdle}));
  g_testReporter = nullptr;
}
