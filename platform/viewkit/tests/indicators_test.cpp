// Tests of the status indicators as modeless windows: the window opens with
// the model's values and follows its changes, the stop button sets a request
// answered once, a caption change reaches an open window, and hiding takes
// the window away.
#include "viewkit/indicators.h"

#include <gtest/gtest.h>

#include "utilkit/batchmode.h"
#include "viewkit/controls.h"
#include "viewkit/templates.h"
#include "viewkit/ui.h"

namespace {

// Null when the window is closed or the control has no progress model. The lookup is made anew on
// each call, so no pointer is kept across a close.
const QNProgressControl* Bar(QNModelessId id, int control) {
  QNDialogState* state = QNUI::ModelessState(id);
  return state == nullptr ? nullptr : state->Models().FindProgress(control);
}

// A closed window reads as an empty text, so only a non-empty expected text shows that the window
// is there.
QNString TextOf(QNModelessId id, int control) {
  QNDialogState* state = QNUI::ModelessState(id);
  return state == nullptr ? QNString() : state->Text(control);
}

}  // namespace

TEST(StatusIndicators, EachTemplatePlacesTheControlsItsIndicatorBinds) {
  struct Case {
    int templateId;
    std::vector<int> controls;
  };
  const Case cases[] = {
      {QNStatus2TextProgress::kTemplate, {2, 1001, 1002, 1003}},
      {QNStatusText2Progress::kTemplate, {2, 1002, 1003, 1004, 1005}},
      {QNStatusTextLines::kTemplate, {1001, 1002, 1003}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateId);
    const QNTemplate* layout = QNFindTemplate(c.templateId);
    ASSERT_NE(layout, nullptr);
    // The listed ids are distinct, so equal counts and every id found mean that the template
    // places exactly these controls and no other.
    EXPECT_EQ(static_cast<size_t>(layout->Controls().size()), c.controls.size());
    for (int id : c.controls) EXPECT_NE(layout->Find(id), nullptr) << id;
  }
  EXPECT_EQ(QNFindTemplate(QNStatus2TextProgress::kTemplate)->Find(2)->kind, QNControlKind::Button);
  EXPECT_EQ(QNFindTemplate(QNStatusText2Progress::kTemplate)->Find(1005)->kind, QNControlKind::Progress);
}

TEST(StatusIndicators, AShownWindowStartsWithTheModelAndFollowsItsChanges) {
  QNStatusText2Progress rows;
  rows.SetTitle("Progress");
  rows.SetRowsLabel("Rows: ");
  rows.SetRowsRange(0, 500);
  rows.SetRowsPosition(40);
  EXPECT_EQ(rows.WindowId(), kQNNoModeless);  // nothing open before Show

  rows.Show(true);
  const QNModelessId id = rows.WindowId();
  ASSERT_NE(id, kQNNoModeless);
  EXPECT_EQ(TextOf(id, QNStatusText2Progress::kControlRowsLabel), "Rows: ");
  // Values set before Show must be in the window at once. The range matters as much as the
  // position: a bar left at its default range ends at 100 and would hold back the 320 set below.
  ASSERT_NE(Bar(id, QNStatusText2Progress::kControlRowsBar), nullptr);
  EXPECT_EQ(Bar(id, QNStatusText2Progress::kControlRowsBar)->Maximum(), 500);
  EXPECT_EQ(Bar(id, QNStatusText2Progress::kControlRowsBar)->Position(), 40);

  rows.SetRowsPosition(320);
  rows.SetTimeLabel("Time: ");
  rows.SetTimeRange(60, 120);
  rows.SetTimePosition(75);
  EXPECT_EQ(Bar(id, QNStatusText2Progress::kControlRowsBar)->Position(), 320);
  EXPECT_EQ(TextOf(id, QNStatusText2Progress::kControlTimeLabel), "Time: ");
  EXPECT_EQ(Bar(id, QNStatusText2Progress::kControlTimeBar)->Minimum(), 60);
  EXPECT_EQ(Bar(id, QNStatusText2Progress::kControlTimeBar)->Position(), 75);
  // The model keeps the value as given; the window brings it into the range.
  rows.SetRowsPosition(900);
  EXPECT_EQ(rows.RowsBar().position, 900);
  EXPECT_EQ(Bar(id, QNStatusText2Progress::kControlRowsBar)->Position(), 500);

  rows.Show(false);
  EXPECT_FALSE(rows.IsVisible());
  // The id saved while the window was open is needed here, since WindowId gives kQNNoModeless
  // after the hide.
  EXPECT_FALSE(QNUI::IsModelessOpen(id));
  EXPECT_EQ(rows.WindowId(), kQNNoModeless);
}

TEST(StatusIndicators, TextsAndLinesReachTheWindow) {
  QNStatus2TextProgress state;
  state.SetText("Sales: run started");
  state.Show(true);
  EXPECT_EQ(TextOf(state.WindowId(), QNStatus2TextProgress::kControlText), "Sales: run started");
  state.SetText("Sales: executing");
  EXPECT_EQ(TextOf(state.WindowId(), QNStatus2TextProgress::kControlText), "Sales: executing");

  QNStatusTextLines summary;
  summary.SetLine(0, "Rows: 3");
  summary.Show(true);
  summary.SetLine(1, "Time: 2");
  summary.SetLine(7, "Time: 4");  // any other index is the last line
  const QNModelessId id = summary.WindowId();
  EXPECT_EQ(TextOf(id, QNStatusTextLines::kControlFirstLine), "Rows: 3");
  // Index 7 went to the last line and replaced the "Time: 2" set just before it.
  EXPECT_EQ(TextOf(id, QNStatusTextLines::kControlFirstLine + 1), "Time: 4");
  EXPECT_EQ(summary.Line(1), "Time: 4");
}

TEST(StatusIndicators, ACaptionChangeReachesAnOpenWindow) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  QNStatus2TextProgress state;
  state.SetTitle("Data Access Progress");
  state.Show(true);
  state.SetTitle("");
  state.SetTitle("");  // unchanged: no new window
  // Show leaves one record and the first empty title another, as a changed caption opens a new
  // window in place of the old one. The check of the open windows below shows that the old one is
  // gone.
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_EQ(script.Shown()[0].title, "Data Access Progress");
  EXPECT_EQ(script.Shown()[1].title, "");
  EXPECT_EQ(QNUI::OpenModelessWindows().size(), 1u);
}

TEST(StatusIndicators, TheStopButtonSetsARequestAnsweredOnceAndKeepsTheWindow) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  QNStatusText2Progress rows;
  rows.SetTitle("Fetching");
  rows.Show(true);
  // The step finds its window by the title set above. The 1 is the number of pumps to let pass
  // first.
  script.AtPump("Fetching", {QNDialogStep::Click(QNStatusIndicator::kControlStop)}, 1);

  QNUI::PumpEvents();  // the first pump is skipped
  EXPECT_FALSE(rows.IsStopRequested());
  QNUI::PumpEvents();
  EXPECT_EQ(script.PendingPumps(), 0);
  EXPECT_TRUE(rows.IsStopRequested());
  // IsStopRequested only looks, while TakeStopRequest also clears: the first take returns true,
  // the second false.
  EXPECT_TRUE(rows.TakeStopRequest());
  EXPECT_FALSE(rows.TakeStopRequest());
  // The run goes on until it sees the request, so the window stays.
  EXPECT_NE(rows.WindowId(), kQNNoModeless);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(script.Errors().empty()) << script.Errors().front().c_str();
}

TEST(StatusIndicators, TheCloseBoxStopsAProgressWindowAndClosesTheSummary) {
  QNStatus2TextProgress state;
  state.Show(true);
  QNDialogEvent close;
  close.control = kQNControlCancel;
  close.code = 300;
  // Sent straight to the window, without a script. Here the close becomes a stop request and the
  // window stays; the same event sent to the summary below closes it and leaves no request.
  QNUI::DispatchModeless(state.WindowId(), close);
  EXPECT_TRUE(state.TakeStopRequest());
  EXPECT_NE(state.WindowId(), kQNNoModeless);

  QNStatusTextLines summary;
  summary.Show(true);
  const QNModelessId id = summary.WindowId();
  QNUI::DispatchModeless(id, close);
  EXPECT_FALSE(summary.TakeStopRequest());
  EXPECT_FALSE(QNUI::IsModelessOpen(id));
  EXPECT_EQ(summary.WindowId(), kQNNoModeless);
  // The close box took the window away without a call to Show, so the test hides the indicator
  // before showing it anew.
  summary.Show(false);
  summary.Show(true);  // shown again: a new window
  EXPECT_NE(summary.WindowId(), kQNNoModeless);
}

TEST(StatusIndicators, InBatchModeTheModelWorksWithoutAnyWindowShown) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  QNBatchModeScope batch(true);
  QNStatus2TextProgress state;
  state.SetText("x");
  state.Show(true);
  // IsVisible reports what Show was told, even when nothing is put on screen.
  EXPECT_TRUE(state.IsVisible());
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_EQ(state.Text(), "x");
}

TEST(StatusIndicators, AnIndicatorTakesItsWindowAwayWhenItGoes) {
  QNModelessId id = kQNNoModeless;
  {
    QNStatusTextLines summary;
    summary.Show(true);
    id = summary.WindowId();
    // Without this, the checks after the block would also pass for a window that had not opened.
    ASSERT_TRUE(QNUI::IsModelessOpen(id));
  }
  EXPECT_FALSE(QNUI::IsModelessOpen(id));
  EXPECT_EQ(QNUI::ModelessState(id), nullptr);
}
