// The progress window's indicators in real windows, offscreen: each phase
// shows its indicator's window with every control of its template, the
// texts and bars of the run, a picture that is not blank, and a stop button
// whose press is the run's cancel request.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qtview/offscreen.h"
#include "runmeter/statusimpl.h"
#include "runmeter/texts.h"
#include "utilkit/restext.h"
#include "viewkit/templates.h"
#include "viewkit/ui.h"

namespace {

QNString Text(int32_t n) { return QNResourceString(n); }

struct ProgressWindows : ::testing::Test {
  void SetUp() override {
    (void)QNOffscreenSession();
    status.SetDAName("Sales");
    status.SetMinMaxTime(0, 60);
    status.SetMinMaxRows(0, 500);
    status.SetCurrentTime(12);
    status.SetCurrentRow(140);
    status.SetEndingRowTime(480, 31);
    status.Show(QNTrue);
  }

  // The window of the indicator, checked to hold every control of its
  // template; null when it is not open.
  std::unique_ptr<QNOffscreenDialog> WindowOf(const QNStatusIndicator* indicator) const {
    if (indicator == nullptr || indicator->WindowId() == kQNNoModeless) return nullptr;
    std::unique_ptr<QNOffscreenDialog> window = QNOffscreenDialog::ForModeless(indicator->WindowId());
    const QNTemplate* layout = QNFindTemplate(indicator->TemplateId());
    if (window && layout) {
      for (const QNTemplateControl& line : layout->Controls()) EXPECT_TRUE(window->Has(line.id)) << line.id;
      const QNOffscreenPicture picture = window->Judge();
      EXPECT_TRUE(picture.hasContent) << picture.differingFraction;
    }
    return window;
  }

  QNDAStatusImpl status;
};

}  // namespace

TEST_F(ProgressWindows, EachPhaseShowsItsIndicatorWithTheRunsValues) {
  status.SetCurrentState(kQNDAStateExecuting);
  {
    std::unique_ptr<QNOffscreenDialog> window = WindowOf(status.StateIndicator());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Title(), Text(kQNTextStatusTitle));
    EXPECT_EQ(window->Text(QNStatus2TextProgress::kControlText), "Sales" + Text(kQNTextStateExecuting));
    EXPECT_EQ(window->Text(QNStatus2TextProgress::kControlTimeLabel), Text(kQNTextTimeLabel));
    EXPECT_EQ(window->Value(QNStatus2TextProgress::kControlTimeBar), 12);
    EXPECT_EQ(window->Maximum(QNStatus2TextProgress::kControlTimeBar), 60);
    EXPECT_EQ(window->Text(QNStatusIndicator::kControlStop), "Stop");
  }
  status.SetCurrentState(kQNDAStateFetching);
  EXPECT_EQ(status.StateIndicator()->WindowId(), kQNNoModeless);  // one indicator at a time
  {
    std::unique_ptr<QNOffscreenDialog> window = WindowOf(status.RowsTimeIndicator());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Text(QNStatusText2Progress::kControlRowsLabel), Text(kQNTextRowsLabel));
    EXPECT_EQ(window->Value(QNStatusText2Progress::kControlRowsBar), 140);
    EXPECT_EQ(window->Maximum(QNStatusText2Progress::kControlRowsBar), 500);
    // A value set while the window is open shows at once.
    status.SetCurrentRow(260);
    status.SetCurrentTime(20);
    EXPECT_EQ(window->Value(QNStatusText2Progress::kControlRowsBar), 260);
    EXPECT_EQ(window->Value(QNStatusText2Progress::kControlTimeBar), 20);
  }
  status.SetCurrentState(kQNDAStateFinished);
  {
    std::unique_ptr<QNOffscreenDialog> window = WindowOf(status.SummaryIndicator());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Title(), "");  // the finished phase clears the title
    EXPECT_EQ(window->Text(QNStatusTextLines::kControlText), "Sales" + Text(kQNTextStateFinished));
    EXPECT_EQ(window->Text(QNStatusTextLines::kControlFirstLine), "Rows: 480");
    EXPECT_EQ(window->Text(QNStatusTextLines::kControlFirstLine + 1), "Time: 31");
    EXPECT_FALSE(window->Has(QNStatusIndicator::kControlStop));
  }
  status.SetCurrentState(kQNDAStateIdle);
  EXPECT_TRUE(QNUI::OpenModelessWindows().empty());
}

TEST_F(ProgressWindows, APressOnStopIsTheRunsCancelRequestOnce) {
  status.SetCurrentState(kQNDAStateFetching);
  std::unique_ptr<QNOffscreenDialog> window = WindowOf(status.RowsTimeIndicator());
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(status.IsCancelled());
  ASSERT_TRUE(window->Click(QNStatusIndicator::kControlStop));
  EXPECT_TRUE(window->IsOpen());  // the run goes on until it takes the request
  EXPECT_TRUE(status.IsCancelled());
  EXPECT_FALSE(status.IsCancelled());
  // The close box asks the same.
  window->Close();
  EXPECT_TRUE(status.IsCancelled());
  EXPECT_TRUE(window->IsOpen());
}

TEST_F(ProgressWindows, HidingTheWindowTakesItsIndicatorAway) {
  status.SetCurrentState(kQNDAStateStarted);
  ASSERT_NE(WindowOf(status.StateIndicator()), nullptr);
  status.Show(QNFalse);
  EXPECT_TRUE(QNUI::OpenModelessWindows().empty());
  EXPECT_EQ(QNOffscreenDialog::ForModeless(status.StateIndicator()->WindowId()), nullptr);
  status.Show(QNTrue);
  std::unique_ptr<QNOffscreenDialog> window = WindowOf(status.StateIndicator());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Text(QNStatus2TextProgress::kControlText), "Sales" + Text(kQNTextStateStarted));
}
