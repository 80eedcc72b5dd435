// The proxy reporter: values pushed into the window on Refresh, cancel
// answered exactly once, lifetime after a claim, and a data access thread
// that reports while the user-interface thread shows, refreshes and cancels.
#include "runmeter/statusstub.h"

#include <gtest/gtest.h>

#include <thread>

#include "viewkit/ui.h"

TEST(DAStatusStub, RefreshPushesTheStoredValuesIntoTheWindow) {
  auto* stub = new QNDAStatusStub(std::make_unique<QNDAStatusImpl>());
  stub->SetDAName("Orders");
  stub->SetMinMaxRows(0, 1000);
  stub->SetMinMaxTime(0, 60);
  stub->SetCurrentRow(250);
  stub->SetCurrentTime(12);
  stub->SetEndingRowTime(300, 14);
  stub->SetCurrentState(kQNDAStateFetching);
  QNDAStatusImpl& w = stub->Window();
  EXPECT_EQ(w.State(), kQNDAStateIdle);  // nothing reaches the window before Refresh

  ASSERT_EQ(QNDAStatusProxyRegistry::Instance().Claim(), stub);
  stub->Show(QNTrue);
  stub->Refresh();
  EXPECT_EQ(w.DAName(), "Orders");
  EXPECT_EQ(w.State(), kQNDAStateFetching);
  EXPECT_TRUE(w.RowsTimeIndicator()->IsVisible());
  EXPECT_EQ(w.RowsTimeIndicator()->RowsBar().maximum, 1000);
  EXPECT_EQ(w.RowsTimeIndicator()->RowsBar().position, 250);
  EXPECT_EQ(w.RowsTimeIndicator()->TimeBar().position, 12);
  EXPECT_EQ(w.SummaryIndicator()->Line(0), "Rows: 300");

  stub->SetCurrentState(kQNDAStateIdle);
  stub->Delete();  // claimed: stays for the user-interface side
  EXPECT_TRUE(stub->IsAbandoned());
  EXPECT_EQ(QNDAStatusProxyRegistry::Instance().Count(), 1);
  delete stub;
  EXPECT_EQ(QNDAStatusProxyRegistry::Instance().Count(), 0);
}

TEST(DAStatusStub, ACancelIsAnsweredExactlyOnce) {
  QNDAStatusStub stub(std::make_unique<QNDAStatusImpl>());
  EXPECT_FALSE(stub.IsCancelled());
  stub.Cancel();
  stub.Cancel();  // two cancels before a question are one request
  EXPECT_TRUE(stub.IsCancelled());
  EXPECT_FALSE(stub.IsCancelled());
  stub.Cancel();
  EXPECT_TRUE(stub.IsCancelled());
}

TEST(DAStatusStub, AStopPressedInTheWindowReachesTheDataAccessAtTheNextRefresh) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  QNDAStatusStub stub(std::make_unique<QNDAStatusImpl>());
  stub.SetCurrentState(kQNDAStateFetching);
  stub.Show(QNTrue);
  stub.Refresh();
  // The user presses stop on the fetching indicator's window.
  script.AtPump("", {QNDialogStep::Click(QNStatusIndicator::kControlStop)});
  QNUI::PumpEvents();
  ASSERT_EQ(script.PendingPumps(), 0);
  EXPECT_FALSE(stub.IsCancelled());  // not before the user-interface side refreshes
  stub.Refresh();
  EXPECT_TRUE(stub.IsCancelled());
  EXPECT_FALSE(stub.IsCancelled());
  stub.Refresh();  // the press is taken once
  EXPECT_FALSE(stub.IsCancelled());
  EXPECT_TRUE(script.Errors().empty());
  stub.Show(QNFalse);
}

TEST(DAStatusStub, DeleteOfAnUnclaimedStubRemovesIt) {
  auto* stub = new QNDAStatusStub(std::make_unique<QNDAStatusImpl>());
  EXPECT_FALSE(stub->InUse());
  EXPECT_EQ(QNDAStatusProxyRegistry::Instance().Count(), 1);
  stub->Delete();
  EXPECT_EQ(QNDAStatusProxyRegistry::Instance().Count(), 0);
  EXPECT_EQ(QNDAStatusProxyRegistry::Instance().Claim(), nullptr);
}

TEST(DAStatusStub, TheUserInterfaceThreadShowsAndCancelsWhileTheDataAccessReports) {
  auto* stub = new QNDAStatusStub(std::make_unique<QNDAStatusImpl>());
  std::atomic<bool> cancelSeen{false};
  std::atomic<int> rowsReported{0};
  std::thread dataAccess([&] {
    stub->SetDAName("Remote");
    stub->SetMinMaxRows(0, 1000000);
    stub->SetCurrentState(kQNDAStateFetching);
    for (int row = 1; row <= 1000000; ++row) {
      stub->SetCurrentRow(row);
      stub->SetCurrentTime(row / 1000);
      rowsReported = row;
      if (stub->IsCancelled()) {
        cancelSeen = true;
        break;
      }
    }
    stub->SetEndingRowTime(rowsReported, 1);
    stub->SetCurrentState(kQNDAStateFinished);
    stub->Delete();
  });
  // The user-interface side: claim, show, refresh a few times, cancel.
  QNDAStatusStub* claimed = nullptr;
  while (!(claimed = QNDAStatusProxyRegistry::Instance().Claim())) std::this_thread::yield();
  EXPECT_EQ(claimed, stub);
  claimed->Show(QNTrue);
  while (rowsReported < 1000) claimed->Refresh();
  claimed->Cancel();
  while (!claimed->IsAbandoned()) claimed->Refresh();
  dataAccess.join();
  claimed->Refresh();
  EXPECT_TRUE(cancelSeen);
  EXPECT_LT(rowsReported, 1000000);
  EXPECT_EQ(claimed->Window().State(), kQNDAStateFinished);
  EXPECT_EQ(claimed->Window().SummaryIndicator()->Line(0), "Rows: " + std::to_string(rowsReported.load()));
  delete claimed;
}
