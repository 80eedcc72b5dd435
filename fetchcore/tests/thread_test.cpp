// A data access fetching on a thread of its own reports through the proxy;
// the user-interface thread claims it, shows and refreshes it and cancels
// the fetch midway.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fixture.h"
#include "runmeter/statusstub.h"
#include "testkit/wait.h"
#include "utilkit/batchmode.h"

TEST(FetchThreads, TheProxyIsUsedFromTheUserInterfaceThreadWhileTheFetchRuns) {
  // Unattended: the interrupt dialog answers "stop and keep the rows".
  QNBatchModeScope batch(true);
  const std::string file = NumberedRows("thread", 2000);
  QNSpyOwner owner;
  std::atomic<bool> cancelSent{false};
  std::atomic<bool> atFifthPacket{false};
  std::atomic<bool> done{false};
  QNSuccess status = QNSuccess::Fail();
  uint32_t rows = 0;
  int32_t partial = 0;
  int fetches = 0;

  std::thread worker([&] {
    QNTestSqlAccess da("SQLite", file, {{"SELECT id, name FROM t ORDER BY id"}}, 10);
    da.SetName("BG");
    (void)da.SetOwner(&owner);
    (void)da.CreateStatusReporter(&QNMakeDAStatusReporter);
    // Packet 5 waits until the user-interface thread has cancelled, so the
    // cancel lands in the middle of the fetch.
    da.beforeFetch = [&](uint32_t packet) {
      if (packet != 5) return;
      atFifthPacket = true;
      EXPECT_TRUE(QNTestWaitUntil("the cancel from the user-interface thread", [&] { return cancelSent.load(); }));
    };
    status = da.Execute(100000, 0);
    da.GetRowCount(rows);
    partial = da.IsPartial();
    fetches = da.fetches;
    done = true;
  });

  // Whatever fails below, the worker is released and joined before the test ends.
  struct ReleaseAndJoin {
    std::thread& worker;
    std::atomic<bool>& release;
    ~ReleaseAndJoin() {
      release = true;
      if (worker.joinable()) worker.join();
    }
  } releaseAndJoin{worker, cancelSent};

  QNDAStatusStub* stub = nullptr;
  ASSERT_TRUE(QNTestWaitUntil("the worker's status proxy",
                              [&] { return (stub = QNDAStatusProxyRegistry::Instance().Claim()) != nullptr; }));
  stub->Show(QNTrue);
  // Refresh while the fetch is under way; cancel while the fifth packet comes.
  ASSERT_TRUE(QNTestWaitUntil("the fifth packet", [&] { return atFifthPacket || done; }, [&] { stub->Refresh(); }));
  // The worker now waits for the cancel, so its values stand still; the last
  // refresh of the loop may have run before it set them.
  stub->Refresh();
  EXPECT_EQ(stub->Window().State(), kQNDAStateFetching);
  // The bar moves before each packet is stored: three packets shown.
  EXPECT_EQ(stub->Window().RowsTimeIndicator()->RowsBar().position, 30);
  stub->Cancel();
  cancelSent = true;
  EXPECT_TRUE(QNTestWaitUntil("the worker to let go of its status proxy", [&] { return stub->IsAbandoned(); },
                              [&] { stub->Refresh(); }));
  worker.join();
  stub->Refresh();

  EXPECT_TRUE(status.IsSuccess());
  EXPECT_EQ(partial, 1);
  // Four packets stored; the fifth, fetched when the user asked, is not.
  EXPECT_EQ(rows, 40u);
  EXPECT_EQ(fetches, 5);
  EXPECT_EQ(RowCountOf(owner, "BG#1"), rows);
  EXPECT_EQ(stub->Window().State(), kQNDAStateIdle);  // the data access retired it
  EXPECT_EQ(stub->Window().SummaryIndicator()->Line(0), "Rows: " + std::to_string(rows));
  delete stub;
  EXPECT_EQ(QNDAStatusProxyRegistry::Instance().Count(), 0);
}
