// The fetch dialogs run through the UI service: the choice each way of
// closing gives, the disabled restore choice, texts, and the progress box.
#include "fetchcore/dialogs.h"

#include <gtest/gtest.h>

#include "fetchcore/texts.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"
#include "fixture.h"

namespace {

using Step = QNDialogStep;

// Builds the event by hand so a test can call OnEvent directly and see its return value, which a
// scripted ClickStep run through RunModal does not show.
QNDialogEvent ClickEvent(int control) {
  QNDialogEvent e;
  e.kind = QNDialogEvent::Kind::Click;
  e.control = control;
  return e;
}

}  // namespace

TEST(InterruptDialog, EachWayOfClosingGivesItsChoice) {
  struct Case {
    const char* what;
    bool restoreDisabled;
    std::vector<Step> steps;
    int choice;
    // True when the script is expected to refuse one of the steps; the steps after it still run,
    // so the dialog closes normally.
    bool scriptError;
  };
  // Checks 1000 to 1003 stand for choices 0 to 3, and the last one checked before OK counts.
  // Control 2 overrides them: with 1002 checked it still gives 0, not 2.
  const Case cases[] = {
      {"OK untouched", false, {ClickStep(1)}, 1, false},
      {"cancel command", false, {CheckStep(1002), ClickStep(2)}, 0, false},
      {"go on", false, {CheckStep(1000), ClickStep(1)}, 0, false},
      {"discard", false, {CheckStep(1002), ClickStep(1)}, 2, false},
      {"restore", false, {CheckStep(1003), ClickStep(1)}, 3, false},
      {"changed mind", false,
       {CheckStep(1003), CheckStep(1001), ClickStep(1)},
       1, false},
      // The restore choice cannot be picked when there is nothing to restore.
      {"restore disabled", true, {CheckStep(1003), ClickStep(1)}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new script for each case keeps errors and shown dialogs from carrying over; the check for
    // exactly one shown dialog relies on it.
    QNUIScript script;
    QNUIScriptScope scope(script);
    script.RunDialog(c.steps);
    QNDAInterruptDlg dialog(c.restoreDisabled, "Sales");
    EXPECT_EQ(QNUI::RunModal(dialog, 1), c.choice);
    EXPECT_EQ(dialog.Choice(), c.choice);
    // Fails both ways: on an unexpected script error, and when the disabled choice is accepted
    // without one.
    EXPECT_EQ(script.Errors().empty(), !c.scriptError);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].title, QNResourceString(kQNTextInterruptCaption));
  }
}

TEST(InterruptDialog, InitialStateAndIgnoredEvents) {
  // Driven without RunModal, so the state stays open to inspection between events.
  QNDAInterruptDlg dialog(true, "Sales");
  QNDialogState state;
  ASSERT_TRUE(dialog.OnInit(state));
  EXPECT_EQ(state.Check(1001), 1);
  EXPECT_EQ(state.Check(1000) + state.Check(1002) + state.Check(1003), 0);
  EXPECT_FALSE(state.IsEnabled(1003));
  EXPECT_EQ(state.Text(1002), QNResourceString(kQNTextChoiceDiscard));
  EXPECT_EQ(state.Text(1004), QNResourceString(kQNTextInterruptExplanation));
  EXPECT_TRUE(state.Has(QNDAInterruptDlg::kControlPicture));
  EXPECT_TRUE(state.Has(QNDAInterruptDlg::kControlHelp));
  // An event on the disabled choice is swallowed; other controls are not handled.
  EXPECT_TRUE(dialog.OnEvent(state, ClickEvent(1003)));
  // A handled event alone would not prove this: the click must also leave the preset choice in
  // place.
  EXPECT_EQ(dialog.Choice(), 1);
  EXPECT_FALSE(dialog.OnEvent(state, ClickEvent(4711)));
  EXPECT_FALSE(state.IsEnded());
}

TEST(InterruptDialog, BatchModeShowsNothingAndStopsKeepingTheRows) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  QNBatchModeScope batch(true);
  // Restore is enabled and no steps are scripted, so the 1 comes from batch mode alone.
  QNDAInterruptDlg dialog(false, "Sales");
  EXPECT_EQ(QNUI::RunModal(dialog, 1), 1);
  EXPECT_TRUE(script.Shown().empty());
}

TEST(FetchProgressDialog, StopEndsWithTwoAndIsRemembered) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.RunDialog({ClickStep(2)});
  QNDAFetchProgressDlg dialog(500, 7);
  EXPECT_EQ(QNUI::RunModal(dialog, 0), 2);
  EXPECT_TRUE(dialog.StopRequested());
  EXPECT_EQ(dialog.RangeEnd(), 500);
  // The trailing space belongs to the expected title.
  EXPECT_EQ(script.Shown()[0].title, "Fetching Progress ");
  EXPECT_TRUE(script.Errors().empty());
}
