// Tests of modeless windows: their life from open to close, a logic ending
// or closing its own window, and scripts pressing their buttons between
// pumps.
#include "viewkit/modeless.h"

#include <gtest/gtest.h>

#include "utilkit/batchmode.h"
#include "viewkit/notify_codes.h"
#include "viewkit/ui.h"

namespace {

// Both the id of the stop button and the code the window ends with when endOnStop is set.
constexpr int kStop = 2;
constexpr int kLabel = 1004;

// A progress window: a label and a stop button that sets the stop request.
class StopWindow : public QNDialogLogic {
 public:
  explicit StopWindow(const char* title = "Fetching", bool opens = true) : title_(title), opens_(opens) {}
  QNString Title() const override { return title_; }
  int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& state) override {
    // Without a template Bind makes both controls, and AddControl then makes the stop button a
    // Button. With opens_ false the logic refuses before it makes anything.
    if (!opens_ || !state.Bind({kStop, kLabel})) return false;
    state.AddControl(kStop, QNControlKind::Button);
    state.SetText(kLabel, "0 rows");
    return true;
  }
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override {
    // Other events are left to the default handling. Returning true for the stop press keeps that
    // handling from ending the window, so it stays open unless one of the flags below is set.
    if (event.control != kStop || event.code != kQNNotifyPress) return false;
    stopRequested = true;
    if (endOnStop) state.End(kStop);
    // Closes the window from inside its own event handler, so state is not touched after this
    // call.
    if (closeSelf) QNUI::Close(self);
    return true;
  }
  bool stopRequested = false;
  bool endOnStop = false;
  bool closeSelf = false;
  QNModelessId self = kQNNoModeless;

 private:
  QNString title_;
  bool opens_;
};

TEST(Modeless, KeepsItsStateFromOpenToClose) {
  StopWindow logic;
  // Declared after the logic so that it is destroyed first: an open window goes on calling the
  // logic it was opened with.
  QNModelessWindow window;
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(window.State(), nullptr);
  ASSERT_TRUE(window.Open(logic));
  EXPECT_TRUE(window.IsOpen());
  EXPECT_EQ(window.State()->Text(kLabel), "0 rows");
  window.State()->SetText(kLabel, "40 rows");
  window.Refresh();
  // Written through the handle and read back by id through the service: both reach the same state.
  EXPECT_EQ(QNUI::ModelessState(window.Id())->Text(kLabel), "40 rows");
  const QNModelessId id = window.Id();
  EXPECT_EQ(QNUI::OpenModelessWindows(), std::vector<QNModelessId>{id});
  window.Close();
  EXPECT_FALSE(QNUI::IsModelessOpen(id));
  EXPECT_EQ(QNUI::ModelessState(id), nullptr);
  EXPECT_TRUE(QNUI::OpenModelessWindows().empty());
}

TEST(Modeless, AWindowWhoseInitFailsDoesNotOpen) {
  StopWindow logic("Fetching", false);
  QNModelessWindow window;
  EXPECT_FALSE(window.Open(logic));
  EXPECT_EQ(window.Id(), kQNNoModeless);
  EXPECT_TRUE(QNUI::OpenModelessWindows().empty());
}

TEST(Modeless, TheHandleClosesItsWindowAtTheEnd) {
  StopWindow logic;
  QNModelessId id = kQNNoModeless;
  {
    QNModelessWindow window;
    ASSERT_TRUE(window.Open(logic));
    id = window.Id();
  }
  EXPECT_EQ(QNUI::ModelessState(id), nullptr);
}

TEST(Modeless, ScriptsPressButtonsBetweenPumps) {
  QNUIScript script;
  // "Fetch" is only part of the title "Fetching", and that is enough to match. The step may be
  // added before its window exists.
  script.AtPump("Fetch", {QNDialogStep::Click(kStop)}, 2);
  QNUIScriptScope scope(script);
  StopWindow logic;
  QNModelessWindow window;
  ASSERT_TRUE(window.Open(logic));
  QNUI::PumpEvents();
  QNUI::PumpEvents();
  EXPECT_FALSE(logic.stopRequested);  // two pumps skipped
  QNUI::PumpEvents();
  EXPECT_TRUE(logic.stopRequested);
  EXPECT_TRUE(window.IsOpen());  // this logic keeps its window after a stop
  EXPECT_EQ(script.PendingPumps(), 0);
  EXPECT_TRUE(script.Errors().empty());
  // Opening the window is the only thing recorded; the pumps and the press add nothing.
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].kind, QNBoxKind::Modeless);
  EXPECT_EQ(script.Shown()[0].title, "Fetching");
}

TEST(Modeless, APumpStepWaitsForItsWindow) {
  QNUIScript script;
  script.AtPump("Summary", {QNDialogStep::Click(kStop)});
  QNUIScriptScope scope(script);
  StopWindow other("Fetching");
  QNModelessWindow first;
  ASSERT_TRUE(first.Open(other));
  QNUI::PumpEvents();
  EXPECT_FALSE(other.stopRequested);
  // The step stays pending instead of being spent on a window with another title.
  EXPECT_EQ(script.PendingPumps(), 1);
  StopWindow summary("Summary");
  QNModelessWindow second;
  ASSERT_TRUE(second.Open(summary));
  QNUI::PumpEvents();
  EXPECT_TRUE(summary.stopRequested);
  EXPECT_EQ(script.PendingPumps(), 0);
}

TEST(Modeless, ALogicMayEndOrCloseItsOwnWindow) {
  QNUIScript script;
  // An empty title matches whatever window is open. The first entry presses twice to show what
  // happens once the first press has ended the window; the second entry is for the window opened
  // later.
  script.AtPump("", {QNDialogStep::Click(kStop), QNDialogStep::Click(kStop)});
  script.AtPump("", {QNDialogStep::Click(kStop)});
  QNUIScriptScope scope(script);

  StopWindow ending;
  ending.endOnStop = true;
  QNModelessWindow window;
  ASSERT_TRUE(window.Open(ending));
  QNUI::PumpEvents();
  EXPECT_FALSE(window.IsOpen());
  // A window that ended itself is no longer open, but its handle still gives the state, so the end
  // code can be read.
  EXPECT_EQ(window.State()->EndCode(), kStop);
  EXPECT_EQ(script.Errors().size(), 1u);  // the second press found the window closed

  StopWindow closing;
  closing.closeSelf = true;
  // Opened without a handle, so only the logic closes this window. The id is known only once the
  // window is open and must be stored before the pump delivers the press.
  closing.self = QNUI::OpenModeless(closing);
  ASSERT_NE(closing.self, kQNNoModeless);
  QNUI::PumpEvents();
  EXPECT_TRUE(closing.stopRequested);
  EXPECT_EQ(QNUI::ModelessState(closing.self), nullptr);
}

TEST(Modeless, InBatchModeTheStateIsKeptButNothingIsShown) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  QNBatchModeScope batch(true);
  StopWindow logic;
  QNModelessWindow window;
  ASSERT_TRUE(window.Open(logic));
  // Callers can go on updating the state in batch mode, since the window counts as open although
  // the script records nothing.
  EXPECT_TRUE(window.IsOpen());
  EXPECT_TRUE(script.Shown().empty());
}

}  // namespace
