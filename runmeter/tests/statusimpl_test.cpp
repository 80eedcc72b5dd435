// The progress window: values stored before it is shown, the indicator of
// each phase, texts and titles, repeated states and the stop request.
#include "runmeter/statusimpl.h"

#include <gtest/gtest.h>

#include "runmeter/texts.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

namespace {

// Drives the progress window directly and reads the result back through its inspection methods.
// The tests follow values from the setters into the indicators, before and after the first
// showing, then phase changes, hiding and showing again, and stop requests. Indicators exist only
// once Show(QNTrue) has run, so tests that inspect them call it first. Expected texts come mostly
// from the same resource numbers the window uses; the last test also clicks the stop button
// through a scripted user interface.
QNString Text(int32_t n) { return QNResourceString(n); }

// Used both for the expected and for the observed visibility of the three indicators.
struct Visible {
  bool state, rowsTime, summary;
};

// Dereferences all three indicators, so the window must have been shown at least once.
Visible VisibleOf(const QNDAStatusImpl& w) {
  return {w.StateIndicator()->IsVisible(), w.RowsTimeIndicator()->IsVisible(), w.SummaryIndicator()->IsVisible()};
}

}  // namespace

TEST(DAStatusWindow, ValuesSetBeforeTheFirstShowReachTheIndicators) {
  QNDAStatusImpl w;
  w.SetDAName("Sales");
  w.SetMinMaxTime(0, 60);
  w.SetMinMaxRows(0, 500);
  w.SetCurrentRow(42);
  w.SetCurrentTime(7);
  w.SetEndingRowTime(120, 9);
  w.SetCurrentState(kQNDAStateExecuting);
  EXPECT_EQ(w.StateIndicator(), nullptr);  // nothing exists before Show

  w.Show(QNTrue);
  ASSERT_NE(w.StateIndicator(), nullptr);
  const QNStatus2TextProgress& state = *w.StateIndicator();
  EXPECT_EQ(state.Text(), "Sales" + Text(kQNTextStateExecuting));
  EXPECT_EQ(state.Title(), Text(kQNTextStatusTitle));
  EXPECT_EQ(state.TimeBar().label, Text(kQNTextTimeLabel));
  EXPECT_EQ(state.TimeBar().maximum, 60);
  EXPECT_EQ(state.TimeBar().position, 7);
  const QNStatusText2Progress& rows = *w.RowsTimeIndicator();
  EXPECT_EQ(rows.RowsBar().label, Text(kQNTextRowsLabel));
  EXPECT_EQ(rows.RowsBar().maximum, 500);
  EXPECT_EQ(rows.RowsBar().position, 42);
  EXPECT_EQ(rows.TimeBar().position, 7);
  const QNStatusTextLines& summary = *w.SummaryIndicator();
  // The summary gets its finished text on creation, although the phase here is still Executing and
  // the summary stays hidden.
  EXPECT_EQ(summary.Text(), "Sales" + Text(kQNTextStateFinished));
  // Written out literally, so this also fixes the wording and spacing of the label in the resource
  // texts.
  EXPECT_EQ(summary.Line(0), "Rows: 120");
  EXPECT_EQ(summary.Line(1), "Time: 9");
  EXPECT_TRUE(state.IsVisible());
  EXPECT_FALSE(rows.IsVisible());
  EXPECT_FALSE(summary.IsVisible());
}

TEST(DAStatusWindow, EachPhaseShowsItsIndicatorWithItsTextAndTitle) {
  QNDAStatusImpl w;
  w.SetDAName("Q");
  w.Show(QNTrue);
  struct Case {
    tagQNDAState state;
    Visible visible;
    QNString stateText;   // expected text of the state indicator ("" = unchanged check skipped)
    QNString stateTitle;
  };
  // The cases run in order on one window, and each builds on the one before. Fetching sets no
  // text, so the state indicator still holds that of Executing; Finished and Idle likewise leave
  // the text of ExecutingNext. Reordering the rows changes what they should expect.
  const Case cases[] = {
      {.state = kQNDAStateStarted, .visible = {true, false, false}, .stateText = "Q" + Text(kQNTextStateStarted), .stateTitle = ""},
      {.state = kQNDAStateExecuting, .visible = {true, false, false}, .stateText = "Q" + Text(kQNTextStateExecuting), .stateTitle = Text(kQNTextStatusTitle)},
      {.state = kQNDAStateFetching, .visible = {false, true, false}, .stateText = "Q" + Text(kQNTextStateExecuting), .stateTitle = Text(kQNTextStatusTitle)},
      // A further statement keeps the title set for the first one.
      {.state = kQNDAStateExecutingNext, .visible = {true, false, false}, .stateText = "Q" + Text(kQNTextStateExecutingNext), .stateTitle = Text(kQNTextStatusTitle)},
      {.state = kQNDAStateFinished, .visible = {false, false, true}, .stateText = "Q" + Text(kQNTextStateExecutingNext), .stateTitle = Text(kQNTextStatusTitle)},
      {.state = kQNDAStateIdle, .visible = {false, false, false}, .stateText = "Q" + Text(kQNTextStateExecutingNext), .stateTitle = Text(kQNTextStatusTitle)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    w.SetCurrentState(c.state);
    EXPECT_EQ(w.State(), c.state);
    const Visible v = VisibleOf(w);
    EXPECT_EQ(v.state, c.visible.state);
    EXPECT_EQ(v.rowsTime, c.visible.rowsTime);
    EXPECT_EQ(v.summary, c.visible.summary);
    EXPECT_EQ(w.StateIndicator()->Text(), c.stateText);
    EXPECT_EQ(w.StateIndicator()->Title(), c.stateTitle);
  }
  // Show had given the summary the status title, so an empty one proves that the phase change
  // cleared it.
  EXPECT_EQ(w.SummaryIndicator()->Title(), "");  // cleared by the finished phase
  // A value above 5 is stored and changes nothing on screen.
  w.SetCurrentState(kQNDAStateFetching);
  w.SetCurrentState(static_cast<tagQNDAState>(9));
  EXPECT_EQ(w.State(), 9);
  EXPECT_TRUE(w.RowsTimeIndicator()->IsVisible());
}

TEST(DAStatusWindow, TheSameStateTwiceChangesNothing) {
  QNDAStatusImpl w;
  w.SetDAName("A");
  w.Show(QNTrue);
  w.SetCurrentState(kQNDAStateStarted);
  w.SetDAName("B");  // a new name shows only with the next change of phase
  // Returns early because the phase is unchanged, so the text still carries the name A; the change
  // to Executing builds its text anew and picks up B.
  w.SetCurrentState(kQNDAStateStarted);
  EXPECT_EQ(w.StateIndicator()->Text(), "A" + Text(kQNTextStateStarted));
  w.SetCurrentState(kQNDAStateExecuting);
  EXPECT_EQ(w.StateIndicator()->Text(), "B" + Text(kQNTextStateExecuting));
}

TEST(DAStatusWindow, HiddenWindowKeepsIndicatorsHiddenUntilShownAgain) {
  QNDAStatusImpl w;
  w.Show(QNTrue);
  w.SetCurrentState(kQNDAStateFetching);
  w.Show(QNFalse);
  EXPECT_FALSE(w.IsShown());
  EXPECT_FALSE(w.RowsTimeIndicator()->IsVisible());
  // The phase is recorded while hidden, so the later Show reveals the summary and not the fetching
  // indicator that was visible before.
  w.SetCurrentState(kQNDAStateFinished);  // stored, nothing shown
  EXPECT_FALSE(w.SummaryIndicator()->IsVisible());
  // Indicators are created only once, so these values must reach them through the setters while
  // hidden; the second Show does not fill them again.
  w.SetEndingRowTime(5, 2);
  w.SetCurrentRow(5);
  w.Show(QNTrue);
  EXPECT_TRUE(w.SummaryIndicator()->IsVisible());
  EXPECT_FALSE(w.RowsTimeIndicator()->IsVisible());
  EXPECT_EQ(w.SummaryIndicator()->Line(0), "Rows: 5");
  EXPECT_EQ(w.RowsTimeIndicator()->RowsBar().position, 5);
}

TEST(DAStatusWindow, AStopRequestIsAnsweredOnce) {
  QNDAStatusImpl w;
  EXPECT_FALSE(w.IsCancelled());
  // The first IsCancelled takes the request and clears it, so the second answers false.
  w.RequestStop();
  EXPECT_TRUE(w.IsCancelled());
  EXPECT_FALSE(w.IsCancelled());
  w.Cancel();  // the window's Cancel is for proxies only
  EXPECT_FALSE(w.IsCancelled());
  EXPECT_FALSE(w.InUse());
}

TEST(DAStatusWindow, AStopPressedInTheShownIndicatorIsAnsweredOnce) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  // Declared after the script scope and so destroyed before it: the window's indicators go away
  // while the script is still in place.
  QNDAStatusImpl w;
  w.SetDAName("Sales");
  w.Show(QNTrue);
  w.SetCurrentState(kQNDAStateFetching);
  // Only the rows-and-time indicator's window is open while fetching.
  ASSERT_EQ(QNUI::OpenModelessWindows().size(), 1u);
  EXPECT_EQ(QNUI::OpenModelessWindows().front(), w.RowsTimeIndicator()->WindowId());
  // The script finds the window by its title. Fetching leaves the title given by Show, so the
  // rows-and-time indicator still carries the status title.
  script.AtPump(Text(kQNTextStatusTitle).view(), {QNDialogStep::Click(QNStatusIndicator::kControlStop)});
  // The click is only queued so far; it happens when PumpEvents runs, and the next IsCancelled
  // reports it.
  EXPECT_FALSE(w.IsCancelled());
  QNUI::PumpEvents();
  EXPECT_TRUE(w.IsCancelled());
  EXPECT_FALSE(w.IsCancelled());
  w.SetCurrentState(kQNDAStateFinished);
  // Still one window: the change to Finished closed the rows-and-time indicator and opened the
  // summary.
  ASSERT_EQ(QNUI::OpenModelessWindows().size(), 1u);
  EXPECT_EQ(QNUI::OpenModelessWindows().front(), w.SummaryIndicator()->WindowId());
  EXPECT_TRUE(script.Errors().empty());
}
