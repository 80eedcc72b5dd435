// The panel base: views made by class name, the font's measure, and the
// modal run through the UI service under a script (commands, tabs, keys,
// form controls, the close box), in batch mode and when it cannot open;
// the frame's settings loaded at the start and saved at the end.
#include <gtest/gtest.h>

#include <cstdlib>

#include "panelbase/panel.h"
#include "panelbase/recording_painter.h"
#include "testkit/temp_dir.h"
#include "utilkit/batchmode.h"
#include "viewkit/notify_codes.h"
#include "viewkit/popup_menu.h"
#include "viewkit/ui.h"
#include "viewkit/ui_script_json.h"

namespace {

constexpr int kAccept = 41783;
constexpr int kCancel = 42117;
// The script text further down names this command by its number, 41913, so a change here has to be
// made there too.
constexpr int kSort = 41913;
constexpr int kFormTemplate = 24112;  // viewkit's: statics 1001 to 1003

// A form view as a panel names it.
class TestFormView : public QNPanelView {
  QN_DECLARE_CLASS(TestFormView)

 public:
  [[nodiscard]] int FormTemplate() const override { return kFormTemplate; }
};
// The record is chained to QNPanelView's, which sets this class apart from NotAView: CreateView
// looks a name up among the registered classes and answers null when the class found does not
// descend from the view.
QN_IMPLEMENT_CLASS(TestFormView, QNPanelView::classRecord())

// A class that is registered but is no view.
class NotAView : public QNObject {
  QN_DECLARE_CLASS(NotAView)
};
QN_IMPLEMENT_CLASS(NotAView, QNObject::classQNObject)

class RecordingContent : public QNPanelViewContent {
 public:
  // The answer OnInitialUpdate gives. False makes the opening fail: RunModal then answers 0 and
  // OpenWindow false.
  bool initOk = true;
  // Stays false until OnInitialUpdate finds the form's first and last static in the state, so it
  // proves both that the content was called and that the form's controls existed by then.
  bool sawForm = false;
  std::vector<QNDialogEvent> events;
  bool OnInitialUpdate(QNDialogState& state) override {
    sawForm = state.Has(1001) && state.Has(1003);
    return initOk;
  }
  // Takes whatever the panel routes to the form and answers true, which Deliver passes back as
  // handled.
  bool OnEvent(QNDialogState&, const QNDialogEvent& event) override {
    events.push_back(event);
    return true;
  }
};

// A frame with three commands and two tabs that records what reaches it. Each handler works on the
// frame through its captured pointer, so the frame has to outlive its own command table, which it
// does by holding it.
class TestFrame : public C3PaneFrameWnd {
 public:
  TestFrame() : C3PaneFrameWnd("Query Panel", 6448) {
    // The second function is the updater: it reads the flag each time the command is refreshed, so
    // Accept's control follows it without being set directly. The run ends with the command's own
    // id, 41783.
    Commands().Add(kAccept, [this] { EndModalLoop(kAccept); }, [this] { return QNCommandStatus{complete, false}; });
    // Ends with 2, which has to equal kQNPanelCancelCode, because Escape arrives here through the
    // accelerator and is tested against the same constant as the close box.
    Commands().Add(kCancel, [this] { EndModalLoop(2); });
    Commands().Add(kSort, [this] { ++sorts; });
    SetAccelerator(kQNKeyEscape, kCancel);
  }
  // False at first, so Accept starts disabled; a tab event is what turns it on.
  bool complete = false;
  // A negative value makes OnCreate give up before it makes the tabs, and the run then answers 0.
  int createResult = 0;
  int sorts = 0;
  std::vector<std::pair<int, int>> tabEvents;
  std::vector<int> otherControls;
  // Inserting at -1 appends, so the tabs get the indexes 0 and 1. Selecting the first here is not
  // reported as a tab event: the recorded events in the tests start with the first scripted one.
  int OnCreate() override {
    if (createResult < 0) return createResult;
    QNTabControl* tabs = CreateTabControl();
    tabs->InsertItem(-1, "Request 1");
    tabs->InsertItem(-1, "Request 2");
    tabs->SetCurSel(0);
    ShowTabBar(true);
    return 0;
  }
  void OnTabEvent(int code, int tab) override {
    tabEvents.emplace_back(code, tab);
    complete = true;  // a tab click made the query complete
  }
  bool OnControlEvent(const QNDialogEvent& event) override {
    otherControls.push_back(event.control);
    return true;
  }
};

// Gives each test a panel with a registered frame and a form view bound to content_. The panel
// owns the frame, so frame_ is a plain pointer that is good only as long as panel_ is.
class PanelRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QNTestTempDir("panelbase-run");
    // Keeps the settings a run loads and saves inside this test's own directory. panel_ is a
    // member and already constructed here, so the variable is in place for the runs but not for
    // the panel's constructor.
    setenv("QN_CONFIG_DIR", dir_.c_str(), 1);
    frame_ = static_cast<TestFrame*>(panel_.RegisterFrame(std::make_unique<TestFrame>()));
    // The view is tied to this content, and the tests pass the same pointer to RunModal and
    // OpenWindow; that is how the panel finds which view to show.
    view_ = panel_.CreateView("TestFormView", {0, 0, 0, 0}, &content_);
  }
  void TearDown() override { unsetenv("QN_CONFIG_DIR"); }

  std::filesystem::path dir_;
  QNPanelBase panel_{"QN", "Classes and &Objects"};
  TestFrame* frame_ = nullptr;
  QNPanelView* view_ = nullptr;
  RecordingContent content_;
};

TEST_F(PanelRun, ViewsAreMadeByClassName) {
  ASSERT_NE(view_, nullptr);
  EXPECT_STREQ(view_->ClassName(), "TestFormView");
  EXPECT_EQ(view_->Content(), &content_);
  EXPECT_EQ(view_->FormControls(), (std::vector<int>{1001, 1002, 1003}));
  EXPECT_NE(panel_.CreateView("QNPanelView", {}, nullptr), nullptr);
  EXPECT_EQ(panel_.CreateView("NoSuchView", {}, nullptr), nullptr);
  EXPECT_EQ(panel_.CreateView("NotAView", {}, nullptr), nullptr);
  // The fixture's view and the plain QNPanelView make two; the two refused names left no entry
  // behind.
  EXPECT_EQ(panel_.Views().size(), 2u);
  EXPECT_EQ(frame_->Panel(), &panel_);
  EXPECT_EQ(panel_.Prefix(), "QN");
  EXPECT_EQ(panel_.SettingsSection().Path(), "Panels\\QN");
}

TEST_F(PanelRun, ScriptDrivesCommandsTabsKeysAndFormControls) {
  QNUIScript script;
  // The order matters: Accept can be pressed only after the tab selection has made the query
  // complete. The notification from 1001 belongs to a form control and so goes to the content,
  // while the tab bar's steps go to the frame.
  script.RunDialog({QNDialogStep::Click(kSort), QNDialogStep::Select(kQNPanelTabControlId, 1),
                    QNDialogStep::Notify(kQNPanelTabControlId, kQNTabMenu, 1),
                    QNDialogStep::Notify(1001, kQNNotifyTreeSelect, 4), QNDialogStep::Click(kAccept)},
                   "Query Panel");
  // The script answers the UI calls while the scope lives. It is declared after the script, so it
  // ends first, and the errors are read from the script itself.
  QNUIScriptScope scope(script);
  EXPECT_EQ(panel_.RunModal(&content_, 2), kAccept);
  EXPECT_TRUE(script.Errors().empty()) << (script.Errors().empty() ? "" : script.Errors()[0].c_str());
  EXPECT_EQ(panel_.Mode(), 2);
  EXPECT_FALSE(panel_.IsRunning());
  EXPECT_TRUE(content_.sawForm);
  EXPECT_EQ(frame_->sorts, 1);
  EXPECT_EQ(frame_->tabEvents, (std::vector<std::pair<int, int>>{{kQNTabClick, 1}, {kQNTabMenu, 1}}));
  ASSERT_EQ(content_.events.size(), 1u);
  EXPECT_EQ(content_.events[0].control, 1001);
  EXPECT_EQ(content_.events[0].detail, 4);
  EXPECT_EQ(frame_->State(), nullptr) << "the run detaches the frame";
}

// What a script file says reaches the frame: tab clicks, double-clicks and
// menus, a command and the close box.
TEST_F(PanelRun, AScriptFileReachesTheTabsTheCommandsAndTheCloseBox) {
  // The numbers stand in for the constants used elsewhere: 1002 reaches the tab bar, 1420 arrives
  // as kQNTabMenu and 41913 is kSort. The double-click gives no index and is reported for tab 1,
  // the one the step before selected.
  constexpr const char* kScript = R"({"expect": [{"kind": "dialog", "contains": "Query Panel", "steps": [
    {"select": 1002, "index": 1},
    {"double_click": 1002},
    {"notify": 1002, "code": 1420, "detail": 0},
    {"command": 41913},
    {"close": true}
  ]}]})";
  QNUIScript script;
  QNString error;
  ASSERT_TRUE(QNParseUIScript(kScript, script, error)) << error.c_str();
  QNUIScriptScope scope(script);
  EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
  EXPECT_TRUE(script.Errors().empty()) << (script.Errors().empty() ? "" : script.Errors()[0].c_str());
  EXPECT_EQ(frame_->tabEvents,
            (std::vector<std::pair<int, int>>{{kQNTabClick, 1}, {kQNTabDoubleClick, 1}, {kQNTabMenu, 0}}));
  EXPECT_EQ(frame_->sorts, 1);
}

TEST_F(PanelRun, MenuOpenedDuringTheRunTakesTheNextExpectation) {
  int chosen = -1;
  // Runs inside the panel's modal loop, when the first step presses 4242. It captures the test's
  // locals by reference, which is sound because RunModal returns before they go.
  frame_->Commands().Add(4242, [&] {
    QNPopupMenu menu;
    menu.title = QNString("Tab");
    menu.Add(25202, "Union").Add(25203, "Intersection", false).AddSeparator().Add(25205, "Delete");
    // The answer is the chosen entry's id, 25205, not its position in the menu.
    chosen = QNUI::PopupMenu(menu);
  });
  QNUIScript script;
  // Expectations are taken in the order they were added. The panel's dialog takes this one, and
  // the menu takes the next while the dialog still has its Cancel step to go.
  script.RunDialog({QNDialogStep::Click(4242), QNDialogStep::Click(kCancel)});
  script.Expect(QNExpectMenuChoice(25205, "Delete"));
  QNUIScriptScope scope(script);
  EXPECT_EQ(panel_.RunModal(&content_, 2), 2);
  EXPECT_EQ(chosen, 25205);
  EXPECT_TRUE(script.Errors().empty());
  // Zero shows that the menu really was opened: an expectation nobody asked for would still be
  // counted here.
  EXPECT_EQ(script.Remaining(), 0);
}

// A dialog a command of the panel opens: a text field and OK.
class NestedDialog : public QNDialogLogic {
 public:
  static constexpr int kField = 1040;
  [[nodiscard]] QNString Title() const override { return QNString("Sort Order"); }
  [[nodiscard]] int TemplateId() const override { return 0; }
  // The template id is 0, so the two controls the script acts on exist only because they are added
  // here.
  bool OnInit(QNDialogState& state) override {
    state.AddControl(kField, QNControlKind::Edit);
    state.AddControl(1, QNControlKind::Button);
    return true;
  }
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override {
    // The text has to be copied now, as the state is the only place that holds it. Answering false
    // leaves the press to the dialog's own handling, which ends it with 1, the value the test
    // finds in dialogEnd.
    if (event.control == 1) text = state.Text(kField);
    return false;
  }
  QNString text;
};

TEST_F(PanelRun, DialogsAndEditsOpenedDuringTheRunTakeTheNextExpectationsInTurn) {
  constexpr int kOpensDialogThenEdit = 4243;
  NestedDialog dialog;
  int dialogEnd = 0;
  QNInPlaceEditResult edit;
  // Opens two things one after the other from a single command, so the script needs a dialog and
  // then an edit expectation after the panel's own, in that order.
  frame_->Commands().Add(kOpensDialogThenEdit, [&] {
    dialogEnd = QNUI::RunModal(dialog);
    QNAcceptAllEditLogic logic;
    QNInPlaceEditRequest request;
    request.text = QNString("1");
    edit = QNUI::EditInPlace(request, logic);
  });
  QNUIScript script;
  // The panel's own steps go on after the nested dialog and edit ended.
  script.RunDialog({QNDialogStep::Click(kOpensDialogThenEdit), QNDialogStep::Click(kSort),
                    QNDialogStep::Click(kCancel)},
                   "Query Panel");
  script.RunDialog({QNDialogStep::SetText(NestedDialog::kField, "Year"), QNDialogStep::Click(1)}, "Sort Order");
  // The edit starts with \"1\"; typing \"5\" adds to it, and Enter commits \"15\".
  script.EditInPlace({QNInPlaceStep::Type("5"), QNInPlaceStep::Key(QNInPlaceStep::Action::Enter)}, "1");
  QNUIScriptScope scope(script);
  EXPECT_EQ(panel_.RunModal(&content_, 2), 2);
  for (const QNString& error : script.Errors()) ADD_FAILURE() << error.c_str();
  EXPECT_EQ(script.Remaining(), 0);
  EXPECT_EQ(dialogEnd, 1);
  EXPECT_EQ(dialog.text, "Year");
  EXPECT_TRUE(edit.committed);
  EXPECT_EQ(edit.text, "15");
  EXPECT_EQ(frame_->sorts, 1);
}

TEST_F(PanelRun, FormControlOfACommandKeepsItsKindAndCommandsGetButtons) {
  QNControlKind formKind = QNControlKind::Unknown;
  QNControlKind sortKind = QNControlKind::Unknown;
  // 1003 is a static of the form that is given a command as well. The kinds are read inside the
  // command because the frame's state is null again once the run has ended.
  frame_->Commands().Add(1003, [&] {
    formKind = frame_->State()->Kind(1003);
    sortKind = frame_->State()->Kind(kSort);
  });
  QNUIScript script;
  script.RunDialog({QNDialogStep::Click(1003), QNDialogStep::Click(kCancel)});
  QNUIScriptScope scope(script);
  EXPECT_EQ(panel_.RunModal(&content_, 2), 2);
  EXPECT_TRUE(script.Errors().empty());
  EXPECT_EQ(formKind, QNControlKind::Static);
  EXPECT_EQ(sortKind, QNControlKind::Button);
}

// Selecting tab 0 works although it is the current tab already: the event is still reported and
// sets the flag. The refused press does not stop the script, so the third step ends the run with
// Accept's id.
TEST_F(PanelRun, DisabledCommandCannotBePressedUntilItsUpdaterAllows) {
  QNUIScript script;
  // Accept is disabled while the query is incomplete: the first press is a
  // script error and does nothing; the tab click enables it.
  script.RunDialog({QNDialogStep::Click(kAccept), QNDialogStep::Select(kQNPanelTabControlId, 0),
                    QNDialogStep::Click(kAccept)});
  QNUIScriptScope scope(script);
  EXPECT_EQ(panel_.RunModal(&content_, 2), kAccept);
  EXPECT_EQ(script.Errors().size(), 1u);
}

TEST_F(PanelRun, CloseBoxAndEscapeCancel) {
  // The same panel runs twice, each time with a script and scope of its own. The Escape step is
  // sent from the Sort button to show that a key is recognised by its notification code, whichever
  // control has the focus.
  for (const QNDialogStep& step :
       {QNDialogStep::Click(kQNPanelCloseControl), QNDialogStep::Notify(kSort, kQNPanelKeyNotify, kQNKeyEscape)}) {
    QNUIScript script;
    script.RunDialog({step});
    QNUIScriptScope scope(script);
    EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
    EXPECT_TRUE(script.Errors().empty());
  }
}

// Three separate reasons for 0. Each obstacle is removed before the next is set up, so the second
// run can fail only on the frame's creation.
TEST_F(PanelRun, CannotOpenAnswersZero) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  content_.initOk = false;
  EXPECT_EQ(panel_.RunModal(&content_, 2), 0) << "the view's content refused";
  content_.initOk = true;
  frame_->createResult = -1;
  EXPECT_EQ(panel_.RunModal(&content_, 2), 0) << "the frame's creation failed";
  QNPanelBase empty("QN", "title");
  EXPECT_EQ(empty.RunModal(nullptr, 2), 0) << "no frame";
  // Nothing was shown, so nothing was expected.
  EXPECT_TRUE(script.Errors().empty());
}

// Batch mode answers the cancel code rather than the 0 of a failed opening, and the content is
// never asked to initialise.
TEST_F(PanelRun, BatchModeEndsAsCancelWithoutOpening) {
  QNBatchModeScope batch(true);
  EXPECT_EQ(panel_.RunModal(&content_, 2), kQNPanelCancelCode);
  EXPECT_FALSE(content_.sawForm);
}

TEST_F(PanelRun, SettingsAreLoadedAtTheStartAndSavedAtTheEnd) {
  QNRegisterySection section = panel_.SettingsSection();
  // Written before the run, since the frame reads its settings when it opens. A stored 0 hides the
  // pane.
  ASSERT_TRUE(section.SetNumber("Pane 0", 0).IsSuccess());
  QNUIScript script;
  script.RunDialog({QNDialogStep::Click(kCancel)});
  QNUIScriptScope scope(script);
  ASSERT_EQ(panel_.RunModal(&content_, 2), 2);
  EXPECT_FALSE(frame_->IsPaneShown(0)) << "loaded";
  // No test code wrote this key, so finding it proves the save; starting from -1 keeps the
  // expected 0 from passing by accident.
  int32_t size = -1;
  ASSERT_TRUE(section.GetNumber("Pane 2 Size", size).IsSuccess()) << "saved";
  EXPECT_EQ(size, 0);
}

// The window without a modal loop: what a test of a panel drives.
TEST_F(PanelRun, OpenWindowRoutesEventsAndRefreshesCommands) {
  // The caller owns the state and the window only borrows it, so it has to stay alive until
  // CloseWindow.
  QNDialogState state;
  EXPECT_FALSE(panel_.Deliver(QNDialogEvent{})) << "no window yet";
  ASSERT_TRUE(panel_.OpenWindow(state, &content_));
  EXPECT_TRUE(panel_.IsWindowOpen());
  EXPECT_FALSE(panel_.IsRunning()) << "no modal run";
  EXPECT_EQ(frame_->State(), &state);
  EXPECT_EQ(frame_->View(), view_);
  EXPECT_TRUE(content_.sawForm);
  EXPECT_EQ(state.TemplateId(), 0) << "the window is made of several templates, the form's among them";
  ASSERT_TRUE(state.Has(kAccept)) << "commands got controls";
  EXPECT_FALSE(state.IsEnabled(kAccept));

  // Builds a button press; the event's kind is left at its default. The checks below share one
  // window, so the counts and recorded events add up from step to step.
  const auto press = [](int control) {
    QNDialogEvent e;
    e.control = control;
    e.code = kQNNotifyPress;
    return e;
  };
  EXPECT_TRUE(panel_.Deliver(press(kSort)));
  EXPECT_EQ(frame_->sorts, 1);

  // The selection is recorded as a click on tab 1, and that sets the flag Accept's updater reads.
  // Accept is disabled before this event and enabled after it, with no call to refresh it.
  QNDialogEvent tab;
  tab.kind = QNDialogEvent::Kind::Select;
  tab.control = kQNPanelTabControlId;
  tab.code = kQNNotifyListSelect;
  tab.detail = 1;
  EXPECT_TRUE(panel_.Deliver(tab));
  EXPECT_EQ(frame_->tabEvents, (std::vector<std::pair<int, int>>{{kQNTabClick, 1}}));
  EXPECT_TRUE(state.IsEnabled(kAccept)) << "the command controls are refreshed after the event";

  QNDialogEvent form;
  form.kind = QNDialogEvent::Kind::Notify;
  form.control = 1001;
  form.code = kQNNotifyTreeSelect;
  EXPECT_TRUE(panel_.Deliver(form));
  ASSERT_EQ(content_.events.size(), 1u);
  EXPECT_EQ(content_.events[0].control, form.control);

  // 7777 is neither a command, the tab bar nor a control of the form, so it falls through to the
  // frame's OnControlEvent.
  QNDialogEvent other = press(7777);
  EXPECT_TRUE(panel_.Deliver(other));
  EXPECT_EQ(frame_->otherControls, std::vector<int>{7777});

  QNDialogEvent key;
  key.kind = QNDialogEvent::Kind::Notify;
  key.control = kSort;
  key.code = kQNPanelKeyNotify;
  key.detail = 'Q';
  EXPECT_FALSE(panel_.Deliver(key)) << "a key without an accelerator is not handled";
  // With the focus on the tab bar a key is still a key, not a tab event.
  key.control = kQNPanelTabControlId;
  key.detail = kQNKeyEscape;
  // Escape runs Cancel through the accelerator. That marks the state as ended with 2 but closes
  // nothing; closing is left to the caller.
  EXPECT_TRUE(panel_.Deliver(key));
  EXPECT_EQ(frame_->tabEvents.size(), 1u);
  EXPECT_TRUE(state.IsEnded());
  EXPECT_EQ(state.EndCode(), 2);
  EXPECT_TRUE(panel_.IsWindowOpen()) << "an ended window stays open until closed";

  panel_.CloseWindow();
  EXPECT_FALSE(panel_.IsWindowOpen());
  EXPECT_EQ(frame_->State(), nullptr);
  EXPECT_FALSE(panel_.Deliver(press(kSort)));
  EXPECT_EQ(frame_->sorts, 1) << "nothing reaches a closed window";
  panel_.CloseWindow();  // a second close does nothing
}

TEST_F(PanelRun, OpenWindowRefusesASecondWindowAndAFailedOpenLeavesNothingAttached) {
  QNDialogState first;
  ASSERT_TRUE(panel_.OpenWindow(first, &content_));
  QNDialogState second;
  EXPECT_FALSE(panel_.OpenWindow(second, &content_));
  // A refused second window must leave the first one attached, so the frame still points at its
  // state.
  EXPECT_EQ(frame_->State(), &first);
  EXPECT_EQ(panel_.RunModal(&content_, 2), 0) << "no modal run over an open window";
  panel_.CloseWindow();

  // The content refuses only after the opening has begun, so what was attached by then has to be
  // undone: the frame's state is null again and events are turned away.
  content_.initOk = false;
  QNDialogState refused;
  EXPECT_FALSE(panel_.OpenWindow(refused, &content_));
  EXPECT_FALSE(panel_.IsWindowOpen());
  EXPECT_EQ(frame_->State(), nullptr);
  EXPECT_FALSE(panel_.Deliver(QNDialogEvent{}));

  QNPanelBase empty("QN", "title");
  QNDialogState state;
  EXPECT_FALSE(empty.OpenWindow(state, nullptr)) << "no frame";
}

// Null content means no view and none of the form's controls. The same 1001 that went to the
// content in the earlier test is therefore routed to the frame.
TEST_F(PanelRun, WindowWithoutContentHasNoForm) {
  QNDialogState state;
  ASSERT_TRUE(panel_.OpenWindow(state, nullptr));
  EXPECT_EQ(frame_->View(), nullptr);
  EXPECT_FALSE(state.Has(1001));
  QNDialogEvent e;
  e.control = 1001;
  e.code = kQNNotifyPress;
  EXPECT_TRUE(panel_.Deliver(e));
  EXPECT_EQ(frame_->otherControls, std::vector<int>{1001}) << "no form: the frame gets it";
  panel_.CloseWindow();
}

TEST_F(PanelRun, WindowLoadsSettingsWhenOpenedAndSavesThemWhenClosed) {
  QNRegisterySection section = panel_.SettingsSection();
  ASSERT_TRUE(section.SetNumber("Pane 1", 0).IsSuccess());
  QNDialogState state;
  ASSERT_TRUE(panel_.OpenWindow(state, &content_));
  EXPECT_FALSE(frame_->IsPaneShown(1));
  ASSERT_TRUE(frame_->SetPaneExtent(2, 140));
  int32_t size = -1;
  // The failed read shows that the new extent lives only in the frame for now. CloseWindow writes
  // it, and the same key then gives 140.
  EXPECT_FALSE(section.GetNumber("Pane 2 Size", size).IsSuccess()) << "not saved while open";
  panel_.CloseWindow();
  ASSERT_TRUE(section.GetNumber("Pane 2 Size", size).IsSuccess());
  EXPECT_EQ(size, 140);
}

TEST(PanelFont, MeasureThroughThePainterSource) {
  QNPanelBase panel("QN", "title");
  // Fixed metrics without a source.
  EXPECT_EQ(panel.MeasureFont(), QNRecordingPainter::kMeasure);
  // Counts the painters it hands out, so the test can tell when a measurement really asked for
  // one.
  struct Source : QNPainterSource {
    std::unique_ptr<QNPainter> MakePainter() override {
      ++made;
      return std::make_unique<QNRecordingPainter>();
    }
    int made = 0;
  } source;
  QNPaneContainer container;
  // Made active before SetFont, so the font given to the panel reaches the container and, through
  // it, the panes.
  panel.SetActivePaneSet(&container);
  panel.SetPainterSource(&source);
  QNPanelFont font;
  font.bold = true;
  panel.SetFont(font);
  EXPECT_EQ(container.Font(), font);
  EXPECT_EQ(panel.MeasureFont().RowHeight(), 28);
  // One painter in all so far: setting the source and the font made none, and the measurement made
  // this one.
  EXPECT_EQ(source.made, 1);
  QNPane* pane = container.AddPane(std::make_unique<QNPane>(101, "Result Objects", 1));
  // The pane gets a fresh painter from the panel's source by way of its container, with the
  // panel's font already selected, so the caller can measure at once.
  std::unique_ptr<QNPainter> measuring = pane->BeginMeasure();
  EXPECT_EQ(source.made, 2);
  EXPECT_EQ(static_cast<QNRecordingPainter&>(*measuring).Font(), font);
}

}  // namespace
