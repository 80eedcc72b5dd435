// The query panel frame without a window system: the commands' enabling per
// panel mode and permission, the endings and their exit codes, the depth
// box, the two window settings, the tabs (bar, ninth tab, operator cycling,
// menu, refusals with their messages), the mode-1 message filter, help, and
// the wait state after every command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lov/provider.h"
#include "qpan/query_frame.h"
#include "qpan/query_frame_texts.h"
#include "qpan/query_panel_texts.h"
#include "qpan/query_panes.h"
#include "qpan/scope_dialog_texts.h"
#include "qpan/sort_dialog_texts.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/condition_tree.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "query_panel_fixture.h"
#include "settingslib/settings.h"
#include "switchboard/issuing_service.h"
#include "switchboard/switchboard.h"
#include "universe/universe_repository.h"
#include "universe_json/file_universe.h"
#include "utilkit/restext.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/popup_menu.h"
#include "viewkit/tab_control.h"
#include "viewkit/ui.h"

namespace qpan_panel {
namespace {

// The doubled backslash is one backslash in the text, so the string reads class, separator,
// object. SelectInTree, ObjectId and ResultsQuery take these paths. The tests rely on the two
// being different in kind: Country is offered a list of values, Revenue, a measure, is not.
constexpr char kCountry[] = "Geography\\Country";
constexpr char kRevenue[] = "Sales Measures\\Revenue";

// A query of two combined requests; the second has no result objects when
// `secondEmpty`.
std::string TwoRequests(bool secondEmpty) {
  // The fragment is spliced between raw string pieces and so has to be a complete JSON array. The
  // tail "}]}" then closes the second request, the array of requests and the query.
  const std::string second = secondEmpty ? "[]" : R"([{"class": "Geography", "object": "Country"}])";
  return R"({"name": "Two", "requests": [{"results": [{"class": "Geography", "object": "Country"}]},
            {"combine": "union", "results": )" +
         second + "}]}";
}

// A request whose condition's operand is a sub-query (tab 1, "1.1"), with
// `subResults` in the sub-query.
std::string WithSubQuery(bool subEmpty) {
  // As in TwoRequests, this must be a whole array. The longer tail "}}]}]}" closes, from the
  // inside out, the sub-query, its condition, the conditions, the request, the requests and the
  // query.
  const std::string sub = subEmpty ? "[]" : R"([{"class": "Geography", "object": "Country"}])";
  return R"({"name": "Sub", "requests": [{"results": [{"class": "Geography", "object": "Country"}],
            "conditions": [{"class": "Geography", "object": "Country", "operator": "IN_LIST",
                            "operand": "subquery", "subquery": {"results": )" +
         sub + "}}]}]}";
}

// Shared ground for the frame tests. The accessors go through panel_ at each call instead of
// keeping pointers, so they follow the panel when a test closes one and opens another. They
// dereference unchecked and are therefore meant for use after Open, or OpenPanel, has succeeded.
class QueryFrame : public QueryPanelFixture {
 protected:
  CQPFrameWnd& Frame() const { return *panel_->GetFrame(); }
  QNCommandStatus Status(int command) const { return Frame().Commands().Status(command); }
  QNTabControl& Tabs() const { return *Frame().TabControl(); }
  QNComboControl& DepthBox() const { return *Frame().DepthBox(); }
  // The panel edits this working query, which is separate from the provider's query. Tests compare
  // the two to see whether a change stayed in the panel or was handed over.
  _QNQuery& Working() const { return *panel_->GetWorkingQuery(); }

  ::testing::AssertionResult Open(const std::string& json, int32_t mode = kQNPanelModeDefault,
                                  bool withCallback = true) {
    // The query is read in before the panel opens, because the frame builds its tabs and depth box
    // from it at opening. The first step that fails returns its own result, so an ASSERT_TRUE
    // around Open prints the reason of that step.
    if (auto read = SetQueryJson(json); !read) return read;
    if (auto opened = OpenPanel(mode, withCallback); !opened) return opened;
    // The accessors above dereference these three pointers. Checking them here turns a null into a
    // test failure with a message instead of a crash in a later line.
    if (panel_->GetFrame() == nullptr || Frame().TabControl() == nullptr || Frame().DepthBox() == nullptr)
      return ::testing::AssertionFailure() << "the frame, its tabs or its depth box are missing";
    return ::testing::AssertionSuccess();
  }

  // Builds the notification a control would send and hands it straight to the panel. Nothing here
  // looks at whether the control is enabled, which lets a test check how the frame itself reacts
  // to an event from a disabled one.
  bool Deliver(int control, int code, int detail) {
    QNDialogEvent event;
    event.kind = QNDialogEvent::Kind::Notify;
    event.control = control;
    event.code = code;
    event.detail = detail;
    return panel_->Deliver(event);
  }
  bool DoubleClickTab(int tab) { return Deliver(kQNPanelTabControlId, kQNNotifyListActivate, tab); }
  bool TabMenu(int tab) { return Deliver(kQNPanelTabControlId, kQNTabMenu, tab); }
  // The depth box carries the id of the depth command, so the event is addressed to kQNCmdDepth.
  // `entry` is the position in the list, with 4 being the custom entry when there is one.
  bool ChooseDepth(int entry) { return Deliver(kQNCmdDepth, kQNNotifyListSelect, entry); }
  // A key belongs to no control, hence the id 0. The key code travels in the event's detail.
  bool Key(int key) { return Deliver(0, kQNPanelKeyNotify, key); }

  // Selects item `index` of the result-objects pane.
  bool SelectResult(int index) {
    // The pane is looked up by its id at each call. No pane set or no such pane gives false, so
    // the caller's ASSERT_TRUE stops the test there.
    QNQueryPaneSet* panes = panel_->GetPaneSet();
    QNPane* pane = panes ? panes->PaneById(kQNResultPaneId) : nullptr;
    return pane != nullptr && panes->SelectItem(*pane, index);
  }

  // The texts of the messages a script recorded.
  static std::vector<std::string> MessageTexts(const QNUIScript& script) {
    // Only messages and questions are kept, in the order they were shown and with repeats.
    // Comparing the whole vector with a single text therefore also proves that the user was told
    // once, while a dialog that ran does not disturb the comparison.
    std::vector<std::string> texts;
    for (const QNUIRecord& record : script.Shown())
      if (record.kind == QNBoxKind::Message || record.kind == QNBoxKind::Question) texts.push_back(record.text.str());
    return texts;
  }
  static std::string Text(int32_t number) { return QNResourceString(number).str(); }
};

// ---- enabling ------------------------------------------------------------------

TEST_F(QueryFrame, EnablersFollowThePanelMode) {
  // One row for each panel mode, with the commands whose enabling differs between modes. Options,
  // sorting, SQL, help, run and cancel do not vary and are checked with fixed expectations in the
  // loop.
  struct Case {
    int32_t mode;
    bool accept, scope, depth, refresh;
    int32_t acceptText;
  };
  const Case cases[] = {
      {.mode = kQNPanelModeCallback, .accept = false, .scope = false, .depth = false, .refresh = true,
       .acceptText = kQNTextButtonAccept},
      {.mode = kQNPanelModeDefault, .accept = true, .scope = true, .depth = true, .refresh = true,
       .acceptText = kQNTextButtonAccept},
      // Every right without asking, but the universe is never refreshed.
      {.mode = kQNPanelModeAllPermissions, .accept = true, .scope = true, .depth = true, .refresh = false,
       .acceptText = kQNTextButtonAccept},
      {.mode = kQNPanelModeListOfValues, .accept = true, .scope = false, .depth = false, .refresh = true,
       .acceptText = kQNTextButtonAcceptValues},
  };
  // The mode is given at opening, so each row needs a panel of its own. The trace adds the mode to
  // a failure, which would otherwise not show the row it came from.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_TRUE(Open(ResultsQuery({kCountry}), c.mode));
    EXPECT_EQ(Status(kQNCmdAccept).enabled, c.accept);
    EXPECT_TRUE(Status(kQNCmdRun).enabled);
    EXPECT_TRUE(Status(kQNCmdCancel).enabled);
    EXPECT_EQ(Status(kQNCmdScope).enabled, c.scope);
    EXPECT_EQ(Status(kQNCmdDepth).enabled, c.depth);
    // The command's status and the control's enabled flag are held in different places, the
    // frame's command table and the dialog state. Both are checked, since an update of one without
    // the other would leave a box that looks usable but does nothing.
    EXPECT_EQ(state_->IsEnabled(kQNCmdDepth), c.depth) << "the box itself follows its command";
    EXPECT_EQ(Status(kQNCmdRefreshUniverse).enabled, c.refresh);
    EXPECT_EQ(state_->Text(kQNCmdAccept).str(), Text(c.acceptText));
    for (const int edit : {kQNCmdOptions, kQNCmdSortDialog, kQNCmdShowSql, kQNCmdHelp}) EXPECT_TRUE(Status(edit).enabled) << edit;
    for (const int never : {kQNCmdUnused, kQNCmdSecondSort}) EXPECT_FALSE(Status(never).enabled) << never;
    ClosePanel();
  }
}

TEST_F(QueryFrame, WithoutTheEditRightEveryEditingCommandIsOff) {
  // The right is taken away before the panel opens, and every other right stays, so what is found
  // disabled below follows from this one.
  owner_.rights.erase(kQNRightEditQuery);
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  // List of values and sorting also need a selected result object. With the selection made, their
  // being off can only come from the lost edit right.
  ASSERT_TRUE(SelectResult(0));
  for (const int command : {kQNCmdOptions, kQNCmdListOfValues, kQNCmdSortSelected, kQNCmdSortDialog, kQNCmdScope,
                            kQNCmdNewRequest, kQNCmdRefreshUniverse})
    EXPECT_FALSE(Status(command).enabled) << command;
  // Ending, help and the window's own switches stay.
  for (const int command : {kQNCmdAccept, kQNCmdRun, kQNCmdCancel, kQNCmdShowTree, kQNCmdHelp})
    EXPECT_TRUE(Status(command).enabled) << command;
}

TEST_F(QueryFrame, AcceptRunAndSqlWaitForACompleteQuery) {
  ASSERT_TRUE(Open(R"({"requests": [{"results": []}]})"));
  for (const int command : {kQNCmdAccept, kQNCmdRun, kQNCmdShowSql}) EXPECT_FALSE(Status(command).enabled) << command;
  // A press on the disabled button does nothing.
  (void)Press(kQNCmdAccept);
  // Exit code 0 stands for a panel that has not ended. Both it and the frame's ended flag are
  // checked, because an ending sets the two of them.
  EXPECT_EQ(panel_->GetExitCode(), 0);
  EXPECT_FALSE(Frame().IsEnded());

  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  for (const int command : {kQNCmdAccept, kQNCmdRun, kQNCmdShowSql}) EXPECT_TRUE(Status(command).enabled) << command;
  // A condition on an object without its operator yet: the query is not complete.
  ASSERT_TRUE(SelectInTree(kCountry));
  // AddCondition works on the object selected in the tree, so the selection above has to come
  // first. The query was complete a moment ago, which shows that the three commands are evaluated
  // again after an edit and not just at opening.
  ASSERT_EQ(panel_->AddCondition(), 1);
  for (const int command : {kQNCmdAccept, kQNCmdRun, kQNCmdShowSql}) EXPECT_FALSE(Status(command).enabled) << command;
}

TEST_F(QueryFrame, AcceptAndRunWaitForTheConditionsOperand) {
  // The operator is there, its value is blank.
  ASSERT_TRUE(Open(R"({"requests": [{"results": [{"class": "Geography", "object": "Country"}],
      "conditions": [{"class": "Geography", "object": "Country", "operator": "EQUAL", "values": [""]}]}]})"));
  for (const int command : {kQNCmdAccept, kQNCmdRun, kQNCmdShowSql}) EXPECT_FALSE(Status(command).enabled) << command;
  (void)Press(kQNCmdRun);
  EXPECT_FALSE(Frame().IsEnded());
  EXPECT_EQ(panel_->GetExitCode(), 0);
}

TEST_F(QueryFrame, SqlNeedsItsRightAndANewRequestACombiningUniverse) {
  owner_.rights.erase(kQNRightViewSQL);
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  EXPECT_FALSE(Status(kQNCmdShowSql).enabled);
  EXPECT_TRUE(Status(kQNCmdAccept).enabled) << "only the viewer needs the right";
  EXPECT_TRUE(Status(kQNCmdNewRequest).enabled);
  ClosePanel();

  // The same universe, read again with combined requests forbidden.
  std::ifstream file(QN_RETAIL_UNIVERSE);
  // The extra parentheses around the first iterator matter: without them the line would be read as
  // the declaration of a function called `json`.
  std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string allowed = R"("combined_requests_allowed": true)";
  // The search is for the exact spelling, the blank after the colon included. The assertion below
  // stops the test if the universe's text changes, before `replace` would throw on npos.
  const size_t at = json.find(allowed);
  ASSERT_NE(at, std::string::npos);
  json.replace(at, allowed.size(), R"("combined_requests_allowed": false)");
  QNString error;
  // Only the text in memory was changed, the file stays as it is. The reload acts on the universe
  // object the fixture already holds, so it is done while no panel is open and the next panel sees
  // the new setting.
  ASSERT_TRUE(universe_->Reload(json, {}, error).IsSuccess()) << error.str();
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  EXPECT_FALSE(Status(kQNCmdNewRequest).enabled);
  (void)Press(kQNCmdNewRequest);
  // Tabs and requests are counted separately, since a new request touches both the tab control and
  // the query. One of each is what the query opened with.
  EXPECT_EQ(Tabs().Count(), 1);
  EXPECT_EQ(Working().GetRequestCount(), 1);
}

TEST_F(QueryFrame, SelectedResultObjectGatesListOfValuesAndSort) {
  // The order given here fixes the indexes used below: item 0 is Country, item 1 is Revenue.
  ASSERT_TRUE(Open(ResultsQuery({kCountry, kRevenue})));
  EXPECT_FALSE(Status(kQNCmdListOfValues).enabled) << "nothing selected";
  EXPECT_FALSE(Status(kQNCmdSortSelected).enabled);
  ASSERT_TRUE(SelectResult(0));
  EXPECT_TRUE(Status(kQNCmdListOfValues).enabled);
  EXPECT_TRUE(Status(kQNCmdSortSelected).enabled);
  // The sort command sorts the selected object ascending.
  ASSERT_TRUE(Press(kQNCmdSortSelected));
  _QNReqSortPart* sorts = panel_->GetSortPart();
  ASSERT_NE(sorts, nullptr);
  ASSERT_EQ(sorts->GetSortCount(), 1);
  EXPECT_EQ(sorts->SortAt(0)->GetObjectId(), ObjectId(kCountry));
  EXPECT_EQ(sorts->SortAt(0)->GetOrder(), 1);
  // A measure gets no list of values in a condition.
  ASSERT_TRUE(SelectResult(1));
  EXPECT_FALSE(Status(kQNCmdListOfValues).enabled);
  // The sort command works on the first tab only.
  ASSERT_TRUE(SetQueryJson(TwoRequests(false)));
  ASSERT_TRUE(OpenPanel());
  // After each change of tab a result object is selected again. Otherwise the sort command could
  // be off simply because nothing is selected, and the check would say nothing about the tab.
  ASSERT_TRUE(ClickTab(1));
  ASSERT_TRUE(SelectResult(0));
  EXPECT_FALSE(Status(kQNCmdSortSelected).enabled);
  ASSERT_TRUE(ClickTab(0));
  ASSERT_TRUE(SelectResult(0));
  EXPECT_TRUE(Status(kQNCmdSortSelected).enabled);
  owner_.rights.erase(kQNRightListsOfValues);
  ASSERT_TRUE(Open(ResultsQuery({kCountry, kRevenue})));
  ASSERT_TRUE(SelectResult(0));
  EXPECT_FALSE(Status(kQNCmdListOfValues).enabled) << "no list-of-values right";
  // The object whose list of values the provider defines is not offered one.
  ClosePanel();
  // The third argument is the id of the object whose list of values is being defined. It equals
  // the object selected below, which is the one condition this last part tests.
  MakePanel(kQNPanelModeListOfValues, true, ObjectId(kCountry));
  state_ = std::make_unique<QNDialogState>();
  // The right to lists of values was erased a few lines above. It is given back so that the
  // command's being off is due to the object and not to the right.
  owner_.rights = AllRights();
  // The window is opened directly on the panel made above, with the fresh dialog state, so that
  // the panel knowing the object id is the one under test.
  ASSERT_TRUE(panel_->OpenWindow(*state_, panel_->GetEditorPane()));
  ASSERT_TRUE(SelectResult(0));
  EXPECT_FALSE(Status(kQNCmdListOfValues).enabled);
}

// ---- endings -------------------------------------------------------------------

TEST_F(QueryFrame, EndingsGiveTheirExitCodes) {
  // One row for each way to end the panel. Accept and run both commit the working query, but only
  // accept ends without the call to the host. The close box has the same outcome as cancel.
  struct Case {
    const char* name;
    int control;
    int32_t exitCode;
    int endCallbacks;  // code 2 calls: the panel tells the host it ends
    bool committed;
  };
  const Case cases[] = {
      {"accept", kQNCmdAccept, kQNPanelExitAccept, 0, true},
      {"run", kQNCmdRun, kQNPanelExitRun, 1, true},
      {"cancel", kQNCmdCancel, kQNPanelExitCancel, 1, false},
      {"close box", kQNPanelCloseControl, kQNPanelExitCancel, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Open(ResultsQuery({kCountry})));
    // Taken before the edit, so that the cancel rows can compare the provider's query byte for
    // byte with its state at opening.
    const std::vector<uint8_t> before = ProviderQueryBytes();
    // An edit of the working copy that only a commit hands over.
    ASSERT_TRUE(SelectInTree(kRevenue));
    ASSERT_EQ(panel_->AddSelectedObject(), 1);
    // Calls made while the panel opened and the object was added are dropped. Only those caused by
    // the ending itself are counted below.
    callback_.calls.clear();
    ASSERT_TRUE(Press(c.control));
    EXPECT_EQ(panel_->GetExitCode(), c.exitCode);
    EXPECT_TRUE(Frame().IsEnded());
    // The panel and the frame each hold a code for the ending, and they have to agree.
    EXPECT_EQ(Frame().EndCode(), c.exitCode);
    EXPECT_EQ(callback_.CountOf(kQNPanelCallbackHostChooser), c.endCallbacks);
    EXPECT_EQ(panel_->IsCommitted(), c.committed);
    if (c.committed) {
      // Two objects: Country from the opened query and Revenue from the edit. One would mean that
      // the commit did not hand over the working copy.
      EXPECT_EQ(provider_->GetQpanQuery()->GetRequest(0)->GetResultPart()->GetObjectCount(), 2);
    } else {
      EXPECT_EQ(ProviderQueryBytes(), before) << "a cancelled panel leaves the provider's query byte for byte";
    }
    ClosePanel();
  }
}

TEST_F(QueryFrame, EscapePressesNothing) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  // False means that nobody took the key. Escape is therefore no shortcut for cancel here, and the
  // two checks below confirm that the panel stays open.
  EXPECT_FALSE(Key(kQNKeyEscape));
  EXPECT_FALSE(Frame().IsEnded());
  EXPECT_EQ(panel_->GetExitCode(), 0);
}

// ---- the depth box -------------------------------------------------------------

TEST_F(QueryFrame, DepthBoxShowsTheQuerysDrillDepth) {
  // What the provider's query holds and what the box must show for it. Depths 0 to 3 are the
  // entries 0 to 3, with consecutive texts from kQNTextDepthFirst. A custom scope adds a fifth
  // entry, index 4, which wins over the depth: the last row has depth 1 and shows entry 4.
  struct Case {
    int depth;
    bool custom;
    int entry;
    int32_t text;
  };
  const Case cases[] = {
      {.depth = 0, .custom = false, .entry = 0, .text = kQNTextDepthFirst},
      {.depth = 2, .custom = false, .entry = 2, .text = kQNTextDepthFirst + 2},
      {.depth = 3, .custom = false, .entry = 3, .text = kQNTextDepthFirst + 3},
      // Depths 4 to 8 have no entry of their own: the first one shows.
      {.depth = 5, .custom = false, .entry = 0, .text = kQNTextDepthFirst},
      {.depth = 8, .custom = false, .entry = 0, .text = kQNTextDepthFirst},
      {.depth = 1, .custom = true, .entry = 4, .text = kQNTextCustomScope},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    ASSERT_TRUE(SetQueryJson(ResultsQuery({kCountry})));
    // Depth first, then the custom flag. Setting a drill depth also ends a custom scope, so in the
    // opposite order the last row would open with a plain depth 1 and four entries.
    provider_->GetQpanQuery()->SetDrillDepth(static_cast<uint16_t>(c.depth));
    provider_->GetQpanQuery()->SetCustomScope(c.custom ? 1 : 0);
    ASSERT_TRUE(OpenPanel());
    ASSERT_NE(Frame().DepthBox(), nullptr);
    EXPECT_EQ(DepthBox().Count(), c.custom ? 5 : 4);
    EXPECT_EQ(DepthBox().CurSel(), c.entry);
    EXPECT_EQ(DepthBox().Text().str(), Text(c.text));
    ClosePanel();
  }
}

TEST_F(QueryFrame, ChoosingADepthSetsItAndDropsTheCustomEntry) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({kCountry})));
  provider_->GetQpanQuery()->SetCustomScope(1);
  ASSERT_TRUE(OpenPanel());
  // The flag is raised only to see it fall. It must survive until a choice really changes the
  // scope.
  panel_->SetKeepSQL(1);
  ASSERT_EQ(DepthBox().Count(), 5);
  // The custom entry again keeps the scope the user edited.
  ASSERT_TRUE(ChooseDepth(4));
  EXPECT_EQ(Working().IsCustomScope(), 1);
  EXPECT_EQ(DepthBox().Count(), 5);

  // Choosing a plain depth does several things at once: it sets the depth, ends the custom scope,
  // takes the fifth entry out of the box and drops the kept SQL. The checks below take them one by
  // one.
  ASSERT_TRUE(ChooseDepth(2));
  EXPECT_EQ(Working().GetDrillDepth(), 2);
  EXPECT_EQ(Working().IsCustomScope(), 0);
  EXPECT_EQ(DepthBox().Count(), 4);
  EXPECT_EQ(DepthBox().CurSel(), 2);
  EXPECT_EQ(panel_->GetKeepSQL(), 0) << "kept SQL was written for the old scope";
  EXPECT_EQ(ProviderQueryBytes(), QueryBytes(*provider_->GetQpanQuery())) << "only the working copy changes";
  // The provider's query is still custom although the working copy no longer is. The change would
  // reach it with a commit, and this panel has made none.
  EXPECT_EQ(provider_->GetQpanQuery()->IsCustomScope(), 1);
}

TEST_F(QueryFrame, AScopeNoLongerCustomTakesItsEntryAway) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({kCountry})));
  provider_->GetQpanQuery()->SetCustomScope(1);
  ASSERT_TRUE(OpenPanel());
  ASSERT_EQ(DepthBox().Count(), 5);
  // The scope dialog's OK leaves a plain depth behind.
  Working().SetDrillDepth(3);
  // Setting the depth also cleared the custom flag. The depth is set directly on the working query
  // because the script below only clicks OK in the dialog and picks nothing itself.
  ASSERT_EQ(Working().IsCustomScope(), 0);
  {
    QNUIScript script;
    QNUIScriptScope scope(script);
    script.RunDialog({QNDialogStep::Click(kQNControlOK)});
    // The end of the scope dialog is what makes the frame rebuild its depth box. The box had five
    // entries for the custom scope and has to come back with four, showing entry 3 for depth 3.
    ASSERT_TRUE(Press(kQNCmdScope));
    EXPECT_TRUE(script.Errors().empty());
  }
  EXPECT_EQ(DepthBox().Count(), 4);
  EXPECT_EQ(DepthBox().CurSel(), 3);
  EXPECT_EQ(DepthBox().Text().str(), Text(kQNTextDepthFirst + 3));
  // Every entry left is a depth to choose.
  ASSERT_TRUE(ChooseDepth(1));
  EXPECT_EQ(Working().GetDrillDepth(), 1);
}

TEST_F(QueryFrame, ADepthBeyondTheBoxChangesNothing) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  // The box is first moved away from entry 0. If the depth set below fell back to the first entry,
  // as depths 5 and 8 do in the test above, the selection would change from 2 to 0 and be noticed.
  ASSERT_TRUE(ChooseDepth(2));
  // A depth the box has no entry for, and past the depths it maps to the first.
  Working().SetDrillDepth(CQPFrameWnd::kDeepestShownDepth + 1);
  // No command has run since the depth was changed, so the box is asked to update itself by hand.
  // It finds no entry to show and keeps the one it had, 2, which then differs from the query's
  // depth.
  Frame().ShowDepth();
  EXPECT_EQ(DepthBox().Count(), 4);
  EXPECT_EQ(DepthBox().CurSel(), 2);
  EXPECT_EQ(Working().GetDrillDepth(), CQPFrameWnd::kDeepestShownDepth + 1) << "the query keeps its depth";
}

TEST_F(QueryFrame, DepthBoxIsDeafInModesOneAndFive) {
  for (const int32_t mode : {kQNPanelModeCallback, kQNPanelModeListOfValues}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(Open(ResultsQuery({kCountry}), mode));
    // The event is sent although the box is disabled in these modes. It counts as handled, so the
    // assertion holds, yet the depth stays at the 0 the query was opened with.
    ASSERT_TRUE(ChooseDepth(3));
    EXPECT_EQ(Working().GetDrillDepth(), 0);
    ClosePanel();
  }
}

TEST_F(QueryFrame, ScopeDialogOkShowsTheNewScopeCancelKeepsAll) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  // The flag tells the two endings of the dialog apart: it has to survive the cancel and fall with
  // the OK.
  panel_->SetKeepSQL(1);
  {
    QNUIScript script;
    QNUIScriptScope scope(script);
    script.RunDialog({QNDialogStep::Click(kQNControlCancel)});
    ASSERT_TRUE(Press(kQNCmdScope));
    EXPECT_TRUE(script.Errors().empty());
    // No step left in the script proves that the dialog was really opened. Without this check a
    // command that did nothing would pass as a cancel.
    EXPECT_EQ(script.Remaining(), 0);
  }
  EXPECT_EQ(panel_->GetKeepSQL(), 1);
  {
    // The user's scope: the working query turns custom behind the dialog's OK.
    Working().SetCustomScope(1);
    QNUIScript script;
    QNUIScriptScope scope(script);
    script.RunDialog({QNDialogStep::Click(kQNControlOK)});
    ASSERT_TRUE(Press(kQNCmdScope));
    EXPECT_TRUE(script.Errors().empty());
  }
  EXPECT_EQ(panel_->GetKeepSQL(), 0);
  ASSERT_EQ(Working().IsCustomScope(), 1);
  EXPECT_EQ(DepthBox().Count(), 5) << "the box shows the scope the dialog left";
  // Index 4 is the custom entry, the fifth in the box. It was not there at opening and had to be
  // added after the OK.
  EXPECT_EQ(DepthBox().CurSel(), 4);
  EXPECT_EQ(DepthBox().Text().str(), Text(kQNTextCustomScope));
}

TEST_F(QueryFrame, DialogCommandsOpenTheirDialogs) {
  struct Case {
    int command;
    int32_t caption;
  };
  const Case cases[] = {{kQNCmdOptions, 25520}, {kQNCmdSortDialog, kQNTextSortCaption}, {kQNCmdScope, kQNTextScopeCaption}};
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  // One panel serves all three commands. That works because each dialog is cancelled and so leaves
  // the query as it was for the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    QNUIScript script;
    QNUIScriptScope scope(script);
    script.RunDialog({QNDialogStep::Click(kQNControlCancel)});
    ASSERT_TRUE(Press(c.command));
    EXPECT_TRUE(script.Errors().empty());
    // Exactly one record means that the dialog came up and that no message was shown before or
    // after it.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].kind, QNBoxKind::Dialog);
    EXPECT_EQ(script.Shown()[0].title.str(), Text(c.caption));
    EXPECT_EQ(script.Shown()[0].answer, kQNControlCancel);
  }
}

TEST_F(QueryFrame, SortDialogOkClearsTheKeptSqlCancelDoesNot) {
  struct Case {
    int button;
    int32_t keepAfter;
  };
  for (const Case c : {Case{kQNControlCancel, 1}, Case{kQNControlOK, 0}}) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(Open(ResultsQuery({kCountry})));
    // Raised again for each button, on a panel opened afresh, so that both cases start from 1 and
    // the clearing by OK cannot come from the case before.
    panel_->SetKeepSQL(1);
    QNUIScript script;
    QNUIScriptScope scope(script);
    script.RunDialog({QNDialogStep::Click(c.button)});
    ASSERT_TRUE(Press(kQNCmdSortDialog));
    EXPECT_TRUE(script.Errors().empty());
    EXPECT_EQ(script.Remaining(), 0) << "the sort dialog ran";
    EXPECT_EQ(panel_->GetKeepSQL(), c.keepAfter);
    ClosePanel();
  }
}

TEST_F(QueryFrame, ShowTreeTogglesPaneZeroWithItsTick) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  ASSERT_TRUE(Frame().IsPaneShown(0));
  EXPECT_TRUE(Status(kQNCmdShowTree).checked);
  // The same command hides and shows. The tick in its status and the pane's state are checked
  // after each press, since they must change together.
  ASSERT_TRUE(Press(kQNCmdShowTree));
  EXPECT_FALSE(Frame().IsPaneShown(0));
  EXPECT_FALSE(Status(kQNCmdShowTree).checked);
  EXPECT_TRUE(Frame().IsPaneShown(1)) << "the other panes stay";
  ASSERT_TRUE(Press(kQNCmdShowTree));
  EXPECT_TRUE(Frame().IsPaneShown(0));
  EXPECT_TRUE(Status(kQNCmdShowTree).checked);
}

// ---- settings ------------------------------------------------------------------

class QueryFrameSettings : public QueryFrame {
 protected:
  // The section comes from the panel, so the settings are looked up where the panel itself keeps
  // them. It needs an open panel.
  QNRegisterySection Section() const { return panel_->SettingsSection(); }
  static QNString Value(const QNRegisterySection& section, std::string_view key) {
    QNString value;
    // An absent key comes back as a visible marker. A failed comparison then shows that nothing
    // was written, instead of an empty text that could pass for a stored value.
    return section.GetString(key, value).IsSuccess() ? value : QNString("<missing>");
  }
};

TEST_F(QueryFrameSettings, WrapAndHelpBarRoundTrip) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  EXPECT_TRUE(Frame().IsBarShown(CQPHelpBar::kBarId)) << "shown until told otherwise";
  EXPECT_EQ(panel_->GetWrap(), 0);
  // Both switches are moved off their starting values, wrapping from 0 to 1 and the help bar from
  // 1 to 0. What is stored and read back later can then not be mistaken for the defaults.
  ASSERT_TRUE(Press(kQNCmdWrapResults));
  ASSERT_TRUE(Press(kQNCmdShowHelpBar));
  EXPECT_TRUE(Status(kQNCmdWrapResults).checked);
  EXPECT_FALSE(Status(kQNCmdShowHelpBar).checked);
  EXPECT_FALSE(state_->IsVisible(CQPHelpBar::kControlText));
  // Fetched while the panel is open, because Section() goes through panel_. The object is kept and
  // read after the closing, by which time both values have to be stored.
  const QNRegisterySection section = Section();
  EXPECT_EQ(section.Path(), "Panels\\QN");
  ClosePanel();
  EXPECT_EQ(Value(section, "Wrap Result Objects").str(), "1");
  EXPECT_EQ(Value(section, "Help Bar").str(), "0");

  // The next opening takes both back.
  ASSERT_TRUE(OpenPanel());
  EXPECT_EQ(panel_->GetWrap(), 1);
  EXPECT_FALSE(Frame().IsBarShown(CQPHelpBar::kBarId));
  EXPECT_FALSE(state_->IsVisible(CQPHelpBar::kControlText));
  EXPECT_FALSE(Status(kQNCmdShowHelpBar).checked);
  // Both switches are now turned the other way, so the second closing has to write the opposite
  // values, "1" and "0". This shows that stored values are overwritten and not just written the
  // first time.
  ASSERT_TRUE(Press(kQNCmdShowHelpBar));
  EXPECT_TRUE(state_->IsVisible(CQPHelpBar::kControlText));
  ASSERT_TRUE(Press(kQNCmdWrapResults));
  ClosePanel();
  EXPECT_EQ(Value(section, "Wrap Result Objects").str(), "0");
  EXPECT_EQ(Value(section, "Help Bar").str(), "1");
}

TEST_F(QueryFrameSettings, AMissingOrBadValueStopsTheLoading) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  QNRegisterySection section = Section();
  // Nothing written yet: the help bar's value is missing, nothing changes.
  QNSuccess loaded = Frame().LoadSettings(section);
  EXPECT_EQ(loaded.Code(), kQNSettingsMissing);
  EXPECT_EQ(Frame().HelpBarShown(), 1);

  // "Help Bar" there, "Wrap Result Objects" missing: the help bar is taken,
  // wrapping stays off.
  ASSERT_TRUE(section.SetString("Help Bar", "0").IsSuccess());
  loaded = Frame().LoadSettings(section);
  EXPECT_EQ(loaded.Code(), kQNSettingsMissing);
  EXPECT_EQ(Frame().HelpBarShown(), 0);
  EXPECT_FALSE(Frame().IsBarShown(CQPHelpBar::kBarId));
  EXPECT_EQ(panel_->GetWrap(), 0);

  // A value that is no number stops the loading before anything of its own.
  ASSERT_TRUE(section.SetString("Help Bar", "yes").IsSuccess());
  // A valid value is placed behind the bad one on purpose. Wrapping staying at 0 then proves that
  // loading stopped at "Help Bar" and did not go on to the next key.
  ASSERT_TRUE(section.SetString("Wrap Result Objects", "1").IsSuccess());
  loaded = Frame().LoadSettings(section);
  EXPECT_EQ(loaded.Code(), kQNSettingsNotANumber);
  // Still the 0 taken by the previous load. A value that is no number neither changes the bar nor
  // puts it back to its default.
  EXPECT_EQ(Frame().HelpBarShown(), 0);
  EXPECT_EQ(panel_->GetWrap(), 0);

  ASSERT_TRUE(section.SetString("Help Bar", "1").IsSuccess());
  EXPECT_TRUE(Frame().LoadSettings(section).IsSuccess());
  EXPECT_EQ(panel_->GetWrap(), 1);
  EXPECT_TRUE(Frame().IsBarShown(CQPHelpBar::kBarId));
}

TEST_F(QueryFrameSettings, AFailedWriteIsAFailedSave) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  QNRegisterySection section = Section();
  // A save that works comes first, so that the failure below can be blamed on the folder alone.
  ASSERT_TRUE(Frame().SaveSettings(section).IsSuccess());
  // The settings folder is a file now: nothing can be written.
  const std::filesystem::path blocked = dir_ / "blocked";
  { std::ofstream(blocked) << "not a folder"; }
  ASSERT_TRUE(environment_.Set("QN_CONFIG_DIR", blocked.string()));
  // A new section is fetched after the environment variable has changed, so that it points below
  // the plain file, where no folder can be made.
  QNRegisterySection unwritable = Section();
  EXPECT_FALSE(Frame().SaveSettings(unwritable).IsSuccess());
  EXPECT_EQ(panel_->GetWrap(), 0) << "a failed save changes nothing";
  EXPECT_EQ(Frame().HelpBarShown(), 1);
  // The folder is put back before the test ends, so that what comes after, such as the panel's
  // closing, finds a place to write again.
  ASSERT_TRUE(environment_.Set("QN_CONFIG_DIR", dir_.string()));
}

// ---- creation ------------------------------------------------------------------

TEST_F(QueryFrame, CreationTitlesTheWindowAndGivesThePanesTheirHelp) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  EXPECT_EQ(Frame().Title().str(), QNResourceFormat(kQNTextFrameTitle, "Retail").str());
  EXPECT_EQ(Frame().HelpContext(), kQNHelpQueryPanel);
  // The array of help contexts is indexed by pane, so its order has to match the order of the
  // three panes in the frame.
  for (int pane = 0; pane < 3; ++pane) EXPECT_EQ(Frame().PaneHelpContext(pane), kQNHelpQueryPanes[pane]);
  EXPECT_EQ(CQPHelpBar::OnHelpHitTest(), kQNHelpQueryHelpBar);
  for (const int button : {kQNCmdOptions, kQNCmdRun, kQNCmdCancel})
    EXPECT_EQ(state_->Kind(button), QNControlKind::Button) << "a button of the bar, not a command's own";
  // The frame passes the text on to the help bar's text control, which is where the next line
  // reads it.
  Frame().SetHelpText("Country of the customer");
  EXPECT_EQ(state_->Text(CQPHelpBar::kControlText).str(), "Country of the customer");
}

// ---- tabs ----------------------------------------------------------------------

TEST_F(QueryFrame, TabsAtCreationCarryLabelsImagesAndRequests) {
  ASSERT_TRUE(Open(WithSubQuery(false)));
  // A sub-query gets a tab of its own although it is part of the first request. One request with
  // one sub-query therefore makes two tabs, labelled 1 and 1.1.
  ASSERT_EQ(Tabs().Count(), 2);
  EXPECT_TRUE(Frame().IsTabBarShown());
  EXPECT_EQ(Tabs().CurSel(), 0);
  EXPECT_EQ(Tabs().ItemText(0).str(), Text(kQNTextTabRequest) + " 1");
  EXPECT_EQ(Tabs().ItemText(1).str(), Text(kQNTextTabSubRequest) + " 1.1");
  EXPECT_EQ(Tabs().ItemImage(1), CQPFrameWnd::kImageSubRequest);
  // Each tab keeps the address of its request as its item data. This link has to hold after every
  // insertion or deletion, which is why the same loop returns in later tests that shift tabs.
  for (int tab = 0; tab < 2; ++tab)
    EXPECT_EQ(Tabs().ItemData(tab), reinterpret_cast<std::intptr_t>(panel_->GetRequestOfTab(tab))) << tab;

  ASSERT_TRUE(Open(TwoRequests(false)));
  EXPECT_EQ(Tabs().ItemImage(1), CQPFrameWnd::kImageUnion);
  // The pairs give the numbers of the combine operators: 1 union, 2 minus, 3 intersection, 6 for a
  // sub-request. The later tests use the bare numbers.
  const int32_t images[][2] = {{1, CQPFrameWnd::kImageUnion}, {2, CQPFrameWnd::kImageMinus},
                               {3, CQPFrameWnd::kImageIntersection}, {6, CQPFrameWnd::kImageSubRequest}};
  for (const auto& [op, image] : images) EXPECT_EQ(CQPFrameWnd::CombineImage(op), image) << op;
}

TEST_F(QueryFrame, TabBarShowsFromTwoRequestsAndHidesBelow) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  EXPECT_EQ(Tabs().Count(), 1);
  EXPECT_FALSE(Frame().IsTabBarShown());
  ASSERT_TRUE(Status(kQNCmdNewRequest).enabled);
  // The new request is added as a union and becomes the current tab at once. With the second tab
  // the bar appears.
  ASSERT_TRUE(Press(kQNCmdNewRequest));
  ASSERT_EQ(Tabs().Count(), 2);
  EXPECT_TRUE(Frame().IsTabBarShown());
  EXPECT_TRUE(state_->IsVisible(kQNPanelTabControlId));
  EXPECT_EQ(Tabs().CurSel(), 1);
  EXPECT_EQ(panel_->GetCurrentTab(), 1);
  EXPECT_EQ(Tabs().ItemImage(1), CQPFrameWnd::kImageUnion);
  // A new request is numbered by the query's request counter.
  EXPECT_EQ(Tabs().ItemText(1).str(), Text(kQNTextTabRequest) + " " + std::to_string(Working().GetRequestCounter()));
  // The same label again, worked out from the request this time. The number from the counter and
  // the path the panel gives have to agree.
  EXPECT_EQ(Tabs().ItemText(1).str(), Text(kQNTextTabRequest) + " " + panel_->GetTabLabelPath(panel_->GetRequestOfTab(1)).str());
  EXPECT_EQ(Working().GetRequestCount(), 2);

  QNUIScript script;
  QNUIScriptScope scope(script);
  // The answer is queued before the menu opens. TabMenu brings the menu up and the script then
  // picks the entry, so the queueing has to come first.
  script.Expect(QNExpectMenuChoice(CQPFrameWnd::kMenuDelete));
  ASSERT_TRUE(TabMenu(1));
  EXPECT_TRUE(script.Errors().empty());
  // The deletion has to remove the tab and the request together. Back at one request, the bar
  // hides again and the remaining tab is selected.
  EXPECT_EQ(Tabs().Count(), 1);
  EXPECT_EQ(Working().GetRequestCount(), 1);
  EXPECT_FALSE(Frame().IsTabBarShown());
  EXPECT_EQ(Tabs().CurSel(), 0);
}

TEST_F(QueryFrame, TheNinthTabIsRefusedSilently) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  QNUIScript script;
  QNUIScriptScope scope(script);
  // The query starts with one tab, so the loop runs from 1 and presses one time fewer than the
  // limit. Each press starts from the request the press before it created, as that one is now
  // current.
  for (int tab = 1; tab < kQNMaxRequestTabs; ++tab) ASSERT_TRUE(Press(kQNCmdNewRequest)) << tab;
  ASSERT_EQ(Tabs().Count(), kQNMaxRequestTabs);
  // The press still returns true: the command is taken and simply adds nothing. The empty script
  // below would show an error if a message came up.
  EXPECT_TRUE(Press(kQNCmdNewRequest));
  EXPECT_EQ(Tabs().Count(), kQNMaxRequestTabs);
  EXPECT_EQ(Working().GetRequestCount(), kQNMaxRequestTabs);
  EXPECT_TRUE(script.Shown().empty()) << "no message";
  EXPECT_TRUE(script.Errors().empty());
}

TEST_F(QueryFrame, ANewRequestGoesAfterTheCurrentRequestsGroup) {
  ASSERT_TRUE(Open(TwoRequests(false)));
  ASSERT_TRUE(ClickTab(0));
  ASSERT_EQ(panel_->GetCurrentTab(), 0);
  ASSERT_TRUE(Press(kQNCmdNewRequest));
  ASSERT_EQ(Tabs().Count(), 3);
  // The tabs go from first, second to first, new, second. The item data are checked afterwards
  // because the second request has moved from tab 1 to tab 2.
  EXPECT_EQ(Tabs().CurSel(), 1) << "inserted after tab 0, before the second request";
  EXPECT_EQ(panel_->GetCurrentTab(), 1);
  for (int tab = 0; tab < 3; ++tab)
    EXPECT_EQ(Tabs().ItemData(tab), reinterpret_cast<std::intptr_t>(panel_->GetRequestOfTab(tab))) << tab;
}

TEST_F(QueryFrame, OperatorCyclesOnDoubleClickWithItsImage) {
  ASSERT_TRUE(Open(TwoRequests(false)));
  panel_->SetKeepSQL(1);
  // The pointer is kept through all the double clicks: the operator changes inside the request,
  // and the request itself is not replaced.
  _QNRequest* second = panel_->GetRequestOfTab(1);
  ASSERT_EQ(second->GetCombineOperator(), 1);
  // Starting from union, 1, the operator goes to 3, then 2, then back to 1. Three double clicks
  // make a full round, which also shows that the cycle has no further step.
  const std::pair<int32_t, int> cycle[] = {
      {3, CQPFrameWnd::kImageIntersection}, {2, CQPFrameWnd::kImageMinus}, {1, CQPFrameWnd::kImageUnion}};
  for (const auto& [op, image] : cycle) {
    ASSERT_TRUE(DoubleClickTab(1));
    EXPECT_EQ(second->GetCombineOperator(), op);
    EXPECT_EQ(Tabs().ItemImage(1), image);
  }
  EXPECT_EQ(panel_->GetKeepSQL(), 0);
  // The first request combines with nothing.
  const int32_t first = panel_->GetRequestOfTab(0)->GetCombineOperator();
  // The double click is taken but changes nothing. The operator is compared with the value read
  // just before, so the test does not depend on which number a first request carries.
  ASSERT_TRUE(DoubleClickTab(0));
  EXPECT_EQ(panel_->GetRequestOfTab(0)->GetCombineOperator(), first);
}

TEST_F(QueryFrame, TabMenuSetsTheOperatorAndRefusesWhatItDisables) {
  ASSERT_TRUE(Open(TwoRequests(false)));
  QNUIScript script;
  QNUIScriptScope scope(script);
  // The answers are used up in the order they are queued, one for each opening of the menu: minus
  // and intersection on tab 1, then union on tab 0.
  script.Expect(QNExpectMenuChoice(CQPFrameWnd::kMenuMinus));
  script.Expect(QNExpectMenuChoice(CQPFrameWnd::kMenuIntersection));
  // On tab 0 the operators are disabled: the script's choice is refused.
  script.Expect(QNExpectMenuChoice(CQPFrameWnd::kMenuUnion));
  ASSERT_TRUE(TabMenu(1));
  EXPECT_EQ(panel_->GetRequestOfTab(1)->GetCombineOperator(), 2);
  EXPECT_EQ(Tabs().ItemImage(1), CQPFrameWnd::kImageMinus);
  ASSERT_TRUE(TabMenu(1));
  EXPECT_EQ(panel_->GetRequestOfTab(1)->GetCombineOperator(), 3);
  EXPECT_EQ(Tabs().ItemImage(1), CQPFrameWnd::kImageIntersection);
  // Checked before the menu of tab 0 opens. The single error counted below can then only come from
  // the disabled entry.
  EXPECT_TRUE(script.Errors().empty());
  const int32_t first = panel_->GetRequestOfTab(0)->GetCombineOperator();
  ASSERT_TRUE(TabMenu(0));
  EXPECT_EQ(script.Errors().size(), 1u);
  EXPECT_EQ(panel_->GetRequestOfTab(0)->GetCombineOperator(), first);
}

TEST_F(QueryFrame, DeletingTheFirstRequestMakesTheNextOneFirst) {
  ASSERT_TRUE(Open(TwoRequests(false)));
  // Noted before the deletion, while the request is still on tab 1. Afterwards the same object has
  // to be found on tab 0, which shows that it moved up and was not rebuilt.
  _QNRequest* second = panel_->GetRequestOfTab(1);
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.Expect(QNExpectMenuChoice(CQPFrameWnd::kMenuDelete));
  ASSERT_TRUE(TabMenu(0));
  EXPECT_TRUE(script.Errors().empty());
  ASSERT_EQ(Tabs().Count(), 1);
  EXPECT_EQ(panel_->GetRequestOfTab(0), second);
  // As the first request it no longer combines with another one, so its union, 1, has become 6.
  // The tab's image has to follow, as the next line checks.
  EXPECT_EQ(second->GetCombineOperator(), 6);
  EXPECT_EQ(Tabs().ItemImage(0), CQPFrameWnd::kImageSubRequest);
  EXPECT_EQ(Tabs().ItemData(0), reinterpret_cast<std::intptr_t>(second));
  EXPECT_FALSE(Frame().IsTabBarShown());
}

// ---- refusals and their messages ----------------------------------------------

TEST_F(QueryFrame, LeavingARequestWithoutResultObjectsIsRefused) {
  ASSERT_TRUE(Open(TwoRequests(true)));
  QNUIScript script;
  QNUIScriptScope scope(script);
  // One answer is queued for two chances to complain, the notice that the selection is about to
  // change and the click itself. A second message would find no answer left and be recorded as an
  // error.
  script.AnswerMessage(kQNAnswerOK, Text(kQNTextLeaveEmptyRequest));
  ASSERT_TRUE(ClickTab(1));
  EXPECT_EQ(panel_->GetCurrentTab(), 1) << "tab 0 has its result objects: leaving it is fine";
  // The selection is about to leave tab 1, which has none.
  ASSERT_TRUE(Deliver(kQNPanelTabControlId, kQNTabChanging, 0));
  // The notice before this click already gave the message, so the click is refused in silence. The
  // panel's current tab and the tab control's selection both have to stay at 1.
  ASSERT_TRUE(ClickTab(0));
  EXPECT_EQ(panel_->GetCurrentTab(), 1);
  EXPECT_EQ(Tabs().CurSel(), 1);
  EXPECT_EQ(MessageTexts(script), std::vector<std::string>{Text(kQNTextLeaveEmptyRequest)}) << "told once";
  EXPECT_TRUE(script.Errors().empty());
  // A click alone is checked the same way.
  script.AnswerMessage(kQNAnswerOK, Text(kQNTextLeaveEmptyRequest));
  ASSERT_TRUE(ClickTab(0));
  EXPECT_EQ(panel_->GetCurrentTab(), 1);
  EXPECT_EQ(script.Remaining(), 0);
  EXPECT_TRUE(script.Errors().empty());
}

TEST_F(QueryFrame, LeavingAnEmptySubQueryOnlyWarns) {
  ASSERT_TRUE(Open(WithSubQuery(true)));
  ASSERT_TRUE(ClickTab(1));
  ASSERT_EQ(panel_->GetCurrentTab(), 1);
  QNUIScript script;
  QNUIScriptScope scope(script);
  // "No" changes nothing: the tab changes all the same.
  script.AnswerQuestion(kQNAnswerNo, Text(kQNTextConfirmAbort));
  // An empty sub-query is treated more mildly than an empty combined request: the user is asked,
  // but the change of tab goes ahead even after a "No".
  ASSERT_TRUE(ClickTab(0));
  EXPECT_EQ(panel_->GetCurrentTab(), 0);
  EXPECT_EQ(Tabs().CurSel(), 0);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].title.str(), "Confirm Abort");
  EXPECT_TRUE(script.Errors().empty());
}

TEST_F(QueryFrame, RefusedTabOperationsSayWhy) {
  {
    // A new request from a request without result objects.
    ASSERT_TRUE(Open(TwoRequests(true)));
    ASSERT_TRUE(ClickTab(1));
    QNUIScript script;
    QNUIScriptScope scope(script);
    script.AnswerMessage(kQNAnswerOK, Text(kQNTextRequestWithoutResults));
    // The command's enabling does not look at the current tab's result objects. The refusal is
    // made when the command runs, which is why there is a message for it.
    ASSERT_TRUE(Status(kQNCmdNewRequest).enabled) << "tab 0 has result objects";
    ASSERT_TRUE(Press(kQNCmdNewRequest));
    EXPECT_EQ(Tabs().Count(), 2);
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_TRUE(script.Errors().empty());
  }
  {
    // A new request and a deletion from a sub-query's tab.
    ASSERT_TRUE(Open(WithSubQuery(false)));
    ASSERT_TRUE(ClickTab(1));
    // The command is disabled here, so a press would never reach the refusal. The two frame
    // methods are called directly below to get at their messages.
    EXPECT_FALSE(Status(kQNCmdNewRequest).enabled);
    QNUIScript script;
    QNUIScriptScope scope(script);
    script.AnswerMessage(kQNAnswerOK, Text(kQNTextNewFromSubRequest));
    script.AnswerMessage(kQNAnswerOK, Text(kQNTextDeleteSubRequest));
    // The answers above are queued in the order of these two calls. Both return false, and the
    // count of tabs confirms that nothing was added or removed.
    EXPECT_FALSE(Frame().NewRequest());
    EXPECT_FALSE(Frame().DeleteRequest(1));
    EXPECT_EQ(Tabs().Count(), 2);
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_TRUE(script.Errors().empty());
    // Its menu offers nothing.
    script.Expect(QNExpectMenuChoice(CQPFrameWnd::kMenuDelete));
    ASSERT_TRUE(TabMenu(1));
    EXPECT_EQ(script.Errors().size(), 1u);
    EXPECT_EQ(Tabs().Count(), 2);
  }
}

TEST_F(QueryFrame, SubQueryTabNeedsResultObjectsInItsRequest) {
  ASSERT_TRUE(Open(TwoRequests(true)));
  ASSERT_TRUE(ClickTab(1));
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.AnswerMessage(kQNAnswerOK, Text(kQNTextRequestWithoutResults));
  // A result of -1 means that no tab was opened. The current request has no result objects, and
  // the message queued above is the one shown for that.
  EXPECT_EQ(Frame().OpenSubQueryTab(1), -1);
  EXPECT_EQ(Tabs().Count(), 2);
  EXPECT_EQ(script.Remaining(), 0);
  EXPECT_TRUE(script.Errors().empty());
}

TEST_F(QueryFrame, ASubQueryTabFollowsItsRequestsOtherSubQueries) {
  ASSERT_TRUE(Open(R"({"name": "Subs", "requests": [
      {"results": [{"class": "Geography", "object": "Country"}],
       "conditions": [{"class": "Geography", "object": "Country", "operator": "IN_LIST", "operand": "subquery",
                       "subquery": {"results": [{"class": "Geography", "object": "Country"}]}},
                      {"class": "Geography", "object": "Region", "values": ["North"]}]},
      {"combine": "union", "results": [{"class": "Geography", "object": "Country"}]}]})"));
  ASSERT_EQ(Tabs().Count(), 3);
  // The sub-query already has tab 1, so the second request starts at tab 2. Its address is kept to
  // find it again after the insertion.
  _QNRequest* second = panel_->GetRequestOfTab(2);
  _QNReqConditionElement* root = panel_->GetConditionPart()->RootElement();
  ASSERT_EQ(root->GetChildCount(), 2);
  // The first child is the condition with the sub-query, the second is Region with a plain value.
  // The second one's id is what the new sub-query will be tied to.
  const QNNodeId region = root->Child(1)->GetId();

  const int tab = Frame().OpenSubQueryTab(region);
  ASSERT_EQ(tab, 2) << "after the sub-query 1.1, before the second request";
  ASSERT_EQ(Tabs().Count(), 4);
  EXPECT_EQ(Tabs().ItemText(2).str(),
            Text(kQNTextTabSubRequest) + " " + panel_->GetTabLabelPath(panel_->GetRequestOfTab(2)).str());
  EXPECT_TRUE(panel_->GetRequestOfTab(2)->IsSubRequest());
  EXPECT_EQ(Tabs().ItemImage(2), CQPFrameWnd::kImageSubRequest);
  EXPECT_EQ(Tabs().CurSel(), 2);
  EXPECT_EQ(panel_->GetCurrentTab(), 2);
  // The new tab pushed the second request from 2 to 3. The loop below checks that each tab's item
  // data moved along with its request.
  EXPECT_EQ(panel_->GetRequestOfTab(3), second);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Tabs().ItemData(i), reinterpret_cast<std::intptr_t>(panel_->GetRequestOfTab(i))) << i;
  // One element keys one sub-request.
  ASSERT_TRUE(ClickTab(0));
  EXPECT_EQ(Frame().OpenSubQueryTab(region), -1);
  EXPECT_EQ(Tabs().Count(), 4);
}

// ---- the mode-1 filter ---------------------------------------------------------

TEST_F(QueryFrame, ModeOneHandsKeysAndCommandsToTheHost) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry}), kQNPanelModeCallback));
  // Set after the opening, so that the panel opens with the host's usual answers. The answer 1
  // tells the frame that the host has dealt with the message.
  callback_.answers[kQNPanelCallbackFilterMessage] = 1;
  ASSERT_TRUE(Press(kQNCmdCancel));
  EXPECT_FALSE(Frame().IsEnded()) << "the host handled the command";
  ASSERT_TRUE(Key(kQNKeyF1));
  // One call for the command and one for the key. The host is asked once for each message, before
  // the frame acts on it.
  ASSERT_EQ(callback_.CountOf(kQNPanelCallbackFilterMessage), 2);
  for (const CallbackCall& call : callback_.calls)
    if (call.code == kQNPanelCallbackFilterMessage) {
      EXPECT_TRUE(call.extraGiven);
    }
  // The host lets a command through: the frame handles it.
  callback_.answers[kQNPanelCallbackFilterMessage] = 0;
  ASSERT_TRUE(Press(kQNCmdCancel));
  EXPECT_TRUE(Frame().IsEnded());
  EXPECT_EQ(panel_->GetExitCode(), kQNPanelExitCancel);
}

// What the host saw of each filtered message, and what it answers.
struct FilterHost {
  static inline std::vector<std::pair<QNPanelMessage::Kind, int>> seen;
  static inline int answer = 0;
  static int Callback(int32_t code, QNPanelCallbackRecord*, void* extra) {
    // The host is called for other reasons as well, for example when the panel ends. Those calls
    // get 0 and are not recorded. The null check after this comes before the cast, since the
    // message is only reachable through `extra`.
    if (code != kQNPanelCallbackFilterMessage) return 0;
    if (extra == nullptr) return 0;
    const auto* message = static_cast<const QNPanelMessage*>(extra);
    seen.emplace_back(message->kind, message->value);
    return answer;
  }
};

TEST_F(QueryFrame, ModeOneGivesTheHostTheKindAndTheKeyOrCommand) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({kCountry})));
  // The panel is made here by hand, because this test needs FilterHost as its callback in place of
  // the fixture's recorder.
  panel_ = std::make_unique<QNQueryPanel>(provider_.get(), kQNPanelPrefix, kQNPanelTitle, kQNPanelModeCallback,
                                          &FilterHost::Callback, std::nullopt);
  state_ = std::make_unique<QNDialogState>();
  ASSERT_TRUE(panel_->OpenWindow(*state_, panel_->GetEditorPane()));
  // Whatever was recorded while the window opened is dropped, so that the list compared below
  // holds just the two messages sent by the test.
  FilterHost::seen.clear();
  FilterHost::answer = 1;
  QNUIScript script;
  QNUIScriptScope scope(script);
  ASSERT_TRUE(Key(kQNKeyF1));
  ASSERT_TRUE(Press(kQNCmdWrapResults));
  const std::vector<std::pair<QNPanelMessage::Kind, int>> expected{{QNPanelMessage::Kind::Key, kQNKeyF1},
                                                                   {QNPanelMessage::Kind::Command, kQNCmdWrapResults}};
  EXPECT_EQ(FilterHost::seen, expected);
  EXPECT_TRUE(script.HelpTopics().empty()) << "the host took F1";
  EXPECT_EQ(panel_->GetWrap(), 0) << "the host took the command";
  // The same command is sent again with the host letting it through. Wrapping turning to 1 shows
  // that the command works and that the host's answer alone had held it back.
  FilterHost::answer = 0;
  ASSERT_TRUE(Press(kQNCmdWrapResults));
  EXPECT_EQ(panel_->GetWrap(), 1);
}

TEST_F(QueryFrame, OtherModesFilterNothing) {
  for (const int32_t mode : {kQNPanelModeDefault, kQNPanelModeAllPermissions, kQNPanelModeListOfValues}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(Open(ResultsQuery({kCountry}), mode));
    // The host would claim each message if it were asked. A count of zero and a command that still
    // works together prove that it was not asked.
    callback_.answers[kQNPanelCallbackFilterMessage] = 1;
    callback_.calls.clear();
    // Read anew for each mode, since the setting is stored at closing and taken back at the next
    // opening. Over the three rounds wrapping goes from 0 to 1, to 0, to 1, so a fixed expectation
    // would fail.
    const int wrapped = panel_->GetWrap();
    ASSERT_TRUE(Press(kQNCmdWrapResults));
    EXPECT_EQ(callback_.CountOf(kQNPanelCallbackFilterMessage), 0);
    EXPECT_EQ(panel_->GetWrap(), 1 - wrapped) << "the frame handled the command";
    ClosePanel();
  }
  // Mode 1 without a callback: nothing to ask.
  ASSERT_TRUE(Open(ResultsQuery({kCountry}), kQNPanelModeCallback, false));
  // Filtering needs both the mode and a callback. Without one the cancel goes straight to the
  // frame, which ends.
  ASSERT_TRUE(Press(kQNCmdCancel));
  EXPECT_TRUE(Frame().IsEnded());
}

// ---- help ----------------------------------------------------------------------

TEST_F(QueryFrame, HelpAndF1ShowThePanelsTopic) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  QNUIScript script;
  QNUIScriptScope scope(script);
  ASSERT_TRUE(Press(kQNCmdHelp));
  ASSERT_TRUE(Key(kQNKeyF1));
  EXPECT_EQ(script.HelpTopics(), (std::vector<int>{kQNHelpQueryPanel, kQNHelpQueryPanel}));
}

// ---- refreshing the universe --------------------------------------------------

// The repository at the top of the owner chain: records what it refreshes.
class RecordingRepository : public QNUniverseRepository {
 public:
  QNBool IsInitialised() const override { return QNTrue; }
  QNSuccess Initialise(QNObject*) override { return QNSuccess::Ok(); }
  int32_t CheckAccess(std::string_view) override { return kQNUniverseAccessGranted; }
  QNSuccess Describe(std::string_view, QNUniverseDescriptor&) override { return QNSuccess::Fail(); }
  QNUniverse* Open(std::string_view, QNObject*) override { return nullptr; }
  QNSuccess Release(QNUniverse*) override { return QNSuccess::Ok(); }
  QNSuccess Refresh(QNUniverse* universe) override {
    // Recorded before the answer is given, so a refresh that is told to fail appears in the list
    // like one that succeeds.
    refreshed.push_back(universe);
    return answer;
  }
  QNSuccess answer = QNSuccess::Ok();
  std::vector<QNUniverse*> refreshed;
};

TEST_F(QueryFrame, RefreshUniverseAsksTheOwnersRepository) {
  // Declared before `installed`, and so destroyed after it. The switchboard has its earlier
  // repository back before this one goes away and never holds a dangling pointer.
  RecordingRepository repository;
  // Put back on every way out of the test, a failed assertion included.
  struct Installed {
    // The earlier repository is read in the initialiser, before the body replaces it. Swapping the
    // two would save the new one and make the destructor put back the wrong pointer.
    explicit Installed(QNUniverseRepository* r) : previous(QNSwitchboard::Instance().GetUniverseRepository()) {
      QNSwitchboard::Instance().SetUniverseRepository(r);
    }
    ~Installed() { QNSwitchboard::Instance().SetUniverseRepository(previous); }
    QNUniverseRepository* previous;
  } installed(&repository);
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  ASSERT_TRUE(Status(kQNCmdRefreshUniverse).enabled);
  ASSERT_TRUE(Press(kQNCmdRefreshUniverse));
  repository.answer = QNSuccess::Fail();
  ASSERT_TRUE(Press(kQNCmdRefreshUniverse));
  // Both presses reached the repository, the second although it was answered with a failure, and
  // both named the universe of the working query.
  EXPECT_EQ(repository.refreshed, (std::vector<QNUniverse*>{Working().GetUniverse(), Working().GetUniverse()}));
  EXPECT_EQ(panel_->GetEditorMode(), kQNEditorModeObjects);
  // A provider with every right, and one whose owner refuses the refresh, do not offer it.
  ClosePanel();
  provider_->SetKind(3);
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  EXPECT_FALSE(Status(kQNCmdRefreshUniverse).enabled);
  ClosePanel();
  // The kind is set back before the right is taken, so that the last opening tests the lost right
  // alone.
  provider_->SetKind(1);
  owner_.rights.erase(kQNRightRefreshUniverse);
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  EXPECT_FALSE(Status(kQNCmdRefreshUniverse).enabled);
  ClosePanel();
}

// ---- the list of values --------------------------------------------------------

// A list-of-values provider whose user takes the given values (none: cancels).
class ChoosingList : public QNLOVProvider {
 public:
  static inline std::vector<std::string> choice;
  static inline int32_t answer = kQNLOVChosen;
  static inline int32_t object = 0;
  static inline std::string error;  // the reason a failed list gives
  QNSuccess SetUniverseRef(const QNUniverseRef&) override { return QNSuccess::Ok(); }
  QNSuccess SetObject(int32_t id) override {
    object = id;
    return QNSuccess::Ok();
  }
  QNSuccess SetSelectedValues(const QNStringList&) override { return QNSuccess::Ok(); }
  int32_t Show(int32_t) override {
    // The depth is read at the moment the list is shown. Afterwards it would be back to its old
    // value and tell nothing about the time in between.
    waitDepth = QNUI::WaitDepth();
    return answer;
  }
  static inline int waitDepth = -1;  // the wait depth the list was shown at
  // Values exist only for a list that ended with a choice. A cancelled or failed one reports none,
  // even if `choice` is still filled from an earlier case.
  int32_t GetValueCount() const override { return answer == kQNLOVChosen ? static_cast<int32_t>(choice.size()) : 0; }
  QNString GetValue(int32_t i) const override {
    return i >= 0 && i < GetValueCount() ? QNString(choice[static_cast<size_t>(i)]) : QNString();
  }
  QNSuccess Refresh() override { return QNSuccess::Ok(); }
  QNString GetLastError() const override { return answer == kQNLOVFailed ? QNString(error) : QNString(); }
};

class QueryFrameListOfValues : public QueryFrame {
 protected:
  void SetUp() override {
    QueryFrame::SetUp();
    // Each request for the service gets a new list object, which has to be handed back when the
    // frame is done with it. TearDown checks this through the count of objects still out.
    service_ = std::make_unique<QNIssuingService>([](QNMessage&) -> QNObject* { return new ChoosingList(); },
                                                  QNSuccess::Fail());
    ASSERT_TRUE(QNSwitchboard::Instance()
                    .RegisterService(kQNServiceListOfValues,
                                     [this](QNSuccess& result, QNMessage& message) { service_->Handle(result, message); })
                    .IsSuccess());
  }
  void TearDown() override {
    // The order matters. The base class is torn down first, then the service is unregistered,
    // because the registered function reaches service_ through `this`, and only then is the count
    // checked and the service released.
    QueryFrame::TearDown();
    QNSwitchboard::Instance().UnregisterService(kQNServiceListOfValues);
    EXPECT_EQ(service_->HandedOut(), 0) << "every list given back";
    service_.reset();
  }
  std::unique_ptr<QNIssuingService> service_;
};

TEST_F(QueryFrameListOfValues, ChosenValuesMakeACondition) {
  // One row for each outcome of the list. The number of values decides the operator: one value
  // gives 1, two give 9.
  struct Case {
    std::vector<std::string> values;
    int32_t answer;
    int conditions;
    int32_t op;           // the condition's operator (0: none made)
    std::string error;    // the reason a failed list gives
    std::string message;  // the message shown ("": none)
  };
  const Case cases[] = {
      {{"France"}, kQNLOVChosen, 1, 1, "", ""},           // EQUAL
      {{"France", "Spain"}, kQNLOVChosen, 1, 9, "", ""},  // IN_LIST
      {{}, kQNLOVCancelled, 0, 0, "", ""},
      {{}, kQNLOVFailed, 0, 0, "no values", "no values"},
      // A list that fails without a reason is still reported.
      {{}, kQNLOVFailed, 0, 0, "", Text(kQNTextListOfValuesFailed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values.size());
    ASSERT_TRUE(Open(ResultsQuery({kCountry})));
    // All three statics are set for each row, the empty ones too, as they would otherwise keep the
    // values of the row before.
    ChoosingList::choice = c.values;
    ChoosingList::answer = c.answer;
    ChoosingList::error = c.error;
    ASSERT_TRUE(SelectResult(0));
    ASSERT_TRUE(Status(kQNCmdListOfValues).enabled);
    QNUIScript script;
    QNUIScriptScope scope(script);
    if (!c.message.empty()) script.AnswerMessage(kQNAnswerOK, c.message);
    // The predefined conditions are up: a cancelled list goes back to the objects.
    ASSERT_EQ(panel_->SetEditorMode(kQNEditorModeConditions, 0), 1);
    const int depth = QNUI::WaitDepth();
    // The marker for "not shown". Left at the value of the previous row, the check below could
    // pass without the list having appeared.
    ChoosingList::waitDepth = -1;
    ASSERT_TRUE(Press(kQNCmdListOfValues));
    EXPECT_GT(ChoosingList::waitDepth, depth) << "the list is shown under the wait state";
    EXPECT_EQ(QNUI::WaitDepth(), depth);
    EXPECT_EQ(ChoosingList::object, ObjectId(kCountry));
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_TRUE(script.Errors().empty());
    EXPECT_EQ(MessageTexts(script), c.message.empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.message});
    _QNReqConditionPart* part = panel_->GetConditionPart();
    ASSERT_NE(part, nullptr);
    _QNReqConditionElement* root = part->RootElement();
    ASSERT_NE(root, nullptr);
    // The query is opened anew for each row without conditions, so the count is exactly what this
    // list produced. Even two values make one condition, not two.
    ASSERT_EQ(root->GetChildCount(), c.conditions);
    if (c.conditions == 1) {
      _QNReqCondition* condition = root->Child(0)->Condition();
      ASSERT_NE(condition, nullptr);
      EXPECT_EQ(condition->GetObjectId(), ObjectId(kCountry));
      EXPECT_EQ(condition->GetOperator(), c.op);
      // France and Spain share a single operand: one constant holding two values, in the order
      // they were chosen.
      ASSERT_EQ(condition->GetOperandCount(), 1);
      EXPECT_EQ(condition->GetOperandType(0), kQNOperandConstant);
      QNStringList values;
      (void)condition->GetOperandValues(values, 0);
      ASSERT_EQ(values.Count(), static_cast<int>(c.values.size()));
      for (int i = 0; i < values.Count(); ++i) EXPECT_EQ(values.At(i).str(), c.values[static_cast<size_t>(i)]);
    }
    // Checked for the cancelled rows only. The mode was set to the predefined conditions above, so
    // finding the objects again is the effect of the cancel.
    if (c.answer == kQNLOVCancelled) {
      EXPECT_EQ(panel_->GetEditorMode(), kQNEditorModeObjects);
    }
    ClosePanel();
  }
}

// Built on the plain fixture, which does not register the list service, unlike
// QueryFrameListOfValues. The command stays enabled without it, and the user learns of the lack
// only on pressing.
TEST_F(QueryFrame, ListOfValuesWithoutItsServiceSaysSo) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  ASSERT_TRUE(SelectResult(0));
  ASSERT_TRUE(Status(kQNCmdListOfValues).enabled);
  const int depth = QNUI::WaitDepth();
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.AnswerMessage(kQNAnswerOK, Text(kQNTextNoListOfValuesService));
  ASSERT_TRUE(Press(kQNCmdListOfValues));
  EXPECT_EQ(script.Remaining(), 0);
  EXPECT_TRUE(script.Errors().empty());
  EXPECT_EQ(MessageTexts(script), std::vector<std::string>{Text(kQNTextNoListOfValuesService)}) << "told once";
  ASSERT_NE(panel_->GetConditionPart(), nullptr);
  EXPECT_EQ(panel_->GetConditionPart()->RootElement()->GetChildCount(), 0) << "no condition made";
  // The refusal leaves the command early, and the wait state has to be undone on that way out too.
  EXPECT_EQ(QNUI::WaitDepth(), depth);
}

// ---- the wait state ------------------------------------------------------------

TEST_F(QueryFrameListOfValues, EveryCommandLeavesTheWaitStateAsItFoundIt) {
  ASSERT_TRUE(Open(ResultsQuery({kCountry})));
  // A cancelled list adds no condition, so the query stays complete and the commands later in the
  // list, such as the SQL one, remain enabled.
  ChoosingList::answer = kQNLOVCancelled;
  const int depth = QNUI::WaitDepth();
  // No script: every dialog gets the headless default and ends at once.
  for (const int command : {kQNCmdOptions, kQNCmdListOfValues, kQNCmdSortSelected, kQNCmdSortDialog, kQNCmdScope,
                            kQNCmdShowSql, kQNCmdRefreshUniverse, kQNCmdNewRequest, kQNCmdShowTree,
                            kQNCmdShowHelpBar, kQNCmdWrapResults, kQNCmdHelp}) {
    // The first tab is made current again before each command: the new request moves the selection
    // to its own tab, and sorting works on the first one only. The result object is selected again
    // for the same reason.
    ASSERT_TRUE(ClickTab(0));
    ASSERT_TRUE(SelectResult(0));
    // A press on a disabled command would leave the wait depth alone as well. Requiring the
    // command to be enabled makes sure that it really runs.
    ASSERT_TRUE(Status(command).enabled) << command;
    ASSERT_TRUE(Press(command)) << command;
    EXPECT_EQ(QNUI::WaitDepth(), depth) << command;
  }
  for (const int command : {kQNCmdAccept, kQNCmdRun, kQNCmdCancel}) {
    // Each of these commands ends its window, so each needs a new one. The depth is still compared
    // with the one read at the start of the test, so the openings in between must not change it
    // either.
    ASSERT_TRUE(Open(ResultsQuery({kCountry})));
    ASSERT_TRUE(Press(command));
    EXPECT_EQ(QNUI::WaitDepth(), depth) << command;
  }
}

}  // namespace
}  // namespace qpan_panel
