// The query panel controller without a window system, on the sample retail
// universe: what makes a query complete, the permissions per panel mode,
// the panels that cannot open, how a panel ends (cancel leaves the
// provider's query as stored, accept and run commit the edited one), the
// factory the provider's loop builds its panel through, and the wait state
// left after every command.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "query/condition.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query_panel_fixture.h"
#include "qpan/panel.h"
#include "qpan/query_frame.h"
#include "stmtforge/sql_generator.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "universe_json/file_universe.h"
#include "viewkit/ui.h"

namespace qpan_panel {
namespace {

// A query whose first request shows the customer and one condition.
std::string OneCondition(const std::string& condition) {
  // The condition is spliced in as raw JSON between the brackets, with no escaping or check here.
  // It has to be a complete object, such as {"class": "Customers", "object": "Customer", "values":
  // ["Ann"]}; callers assert that SetQueryJson takes the result.
  return R"({"requests": [{"results": [{"class": "Customers", "object": "Customer"}], "conditions": [)" + condition +
         "]}]}";
}

// The tests address these objects by position. Index 0 is the dimension and index 1 the measure in
// both requests, so DeleteObject(1) on the second request takes away Margin and DeleteObject(0)
// takes away Store. Changing the order or the number of objects changes what those cases prove.
constexpr char kTwoRequests[] = R"({"requests": [
  {"results": [{"class": "Customers", "object": "Customer"}, {"class": "Sales Measures", "object": "Revenue"}]},
  {"combine": "union",
   "results": [{"class": "Stores", "object": "Store"}, {"class": "Sales Measures", "object": "Margin"}]}]})";

// Reaches into the panel's working query, so an edit through the returned pointer changes what
// IsQueryComplete judges and not the query stored in the provider. The pointer belongs to that
// working query and must not be used once the query is gone.
_QNReqCondition* FirstCondition(QNQueryPanel& panel) {
  _QNRequest* request = panel.GetWorkingQuery()->RequestAt(0);
  // The cast is unchecked: element 0 has to be a plain condition, which holds for the queries
  // built by OneCondition and kSubQuery. A null element stays null through the cast, so a caller
  // can still test for it.
  return static_cast<_QNReqCondition*>(request->ConditionPart()->GetCondition(0, kQNConditionsSaved));
}

// ---- completeness ---------------------------------------------------------------

class Completeness : public QueryPanelFixture {};

TEST_F(Completeness, ResultObjectsOfOneAndOfSeveralRequests) {
  struct Case {
    const char* name;
    std::string query;
    std::function<void(_QNQuery&)> edit;
    int complete;
  };
  // The loop calls edit for each case without asking whether there is one. An empty std::function
  // would throw std::bad_function_call there, so cases without an edit need this function that
  // does nothing.
  const auto none = [](_QNQuery&) {};
  const Case cases[] = {
      {"one request with a result object", ResultsQuery({"Customers\\Customer"}), none, 1},
      {"one request without result objects", ResultsQuery({"Customers\\Customer"}),
       [](_QNQuery& q) { q.RequestAt(0)->ResultPart()->RemoveAll(); }, 0},
      {"two requests of the same types", kTwoRequests, none, 1},
      {"two requests, the second one object short", kTwoRequests,
       [](_QNQuery& q) { q.RequestAt(1)->ResultPart()->DeleteObject(1); }, 0},
      {"two requests, a date where the first shows a character", kTwoRequests,
       [this](_QNQuery& q) {
         // Deleting Store and inserting Order Date keeps the second request at two objects, the
         // same number as the first. The count therefore matches, and the expected 0 can come only
         // from the differing type, unlike the case above, which leaves two objects against one.
         _QNReqResultPart* results = q.RequestAt(1)->ResultPart();
         results->DeleteObject(0);
         results->InsertObject(ObjectId("Orders\\Order Date"), 0, 0);
       },
       0},
  };
  // A failed EXPECT is reported under the case's name and the loop goes on, while a failed ASSERT
  // returns from the whole test and skips the cases after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetQueryJson(c.query));
    QNQueryPanel& panel = MakePanel();
    // The edit has to come after MakePanel. The panel judges its own copy of the query, so a
    // change made to the provider's query at this point would not reach it.
    c.edit(*panel.GetWorkingQuery());
    EXPECT_EQ(panel.IsQueryComplete(), c.complete);
  }
}

TEST_F(Completeness, EveryConditionNeedsItsOperands) {
  // Turns literals into the list type that SetOperandValues takes. An empty literal is appended
  // like the others, so {"a", "", "c"} keeps its place for the empty value instead of shrinking to
  // two. The edits capture this function by reference, so it has to live until the loop below has
  // ended.
  const auto values = [](std::initializer_list<const char*> list) {
    QNStringList out;
    for (const char* v : list) out.Append(QNString(v));
    return out;
  };
  struct Case {
    const char* name;
    std::string condition;
    std::function<void(_QNReqCondition&)> edit;
    int complete;
  };
  const auto none = [](_QNReqCondition&) {};
  // The two bounds are two operands, index 0 and index 1. An edit at index 1 therefore touches the
  // upper bound alone, and DeleteOperandsFrom(1) leaves the lower bound in place, while
  // DeleteOperandsFrom(0) in the equal case leaves no operand.
  const std::string between =
      R"({"class": "Customers", "object": "Number of Orders", "operator": "BETWEEN",
          "operands": [{"values": [1]}, {"values": [5]}]})";
  // Here both values sit in a single operand, unlike BETWEEN. The cases below pin the count to
  // exactly two: one value gives 0, two give 1, three give 0. The pair "a" and "" has the right
  // count and still gives 0 because one value is empty.
  const std::string eachValue =
      R"({"class": "Customers", "object": "Customer", "operator": "EACH_VALUE", "values": ["a", "b"]})";
  // The cases that expect 0 start from a condition that is complete before its edit, which the
  // unedited cases with the same operators confirm, so the edit is what breaks it. Removing the
  // operator makes an ordinary condition incomplete but leaves a predefined one complete, since
  // its content comes from the universe and not from operator and operands.
  const Case cases[] = {
      {"equal with a value", R"({"class": "Customers", "object": "Customer", "values": ["Ann"]})", none, 1},
      {"equal with an empty value", R"({"class": "Customers", "object": "Customer", "values": ["Ann"]})",
       [&](_QNReqCondition& c) { c.SetOperandValues(values({""}), 0); }, 0},
      {"equal without operand", R"({"class": "Customers", "object": "Customer", "values": ["Ann"]})",
       [](_QNReqCondition& c) { c.DeleteOperandsFrom(0); }, 0},
      {"equal with an operand of no type", R"({"class": "Customers", "object": "Customer", "values": ["Ann"]})",
       [](_QNReqCondition& c) { c.OperandAt(0)->SetType(0); }, 0},
      {"no operator", R"({"class": "Customers", "object": "Customer", "values": ["Ann"]})",
       [](_QNReqCondition& c) { c.SetOperatorRaw(kQNOpNoOperator); }, 0},
      {"null takes no operand", R"({"class": "Customers", "object": "Customer", "operator": "NULL"})", none, 1},
      {"null with an operand", R"({"class": "Customers", "object": "Customer", "operator": "NULL"})",
       [](_QNReqCondition& c) { c.AddOperand(kQNOperandConstant); }, 0},
      {"in list with values", R"({"class": "Customers", "object": "Customer", "operator": "IN_LIST",
                                  "values": ["a", "b", "c"]})", none, 1},
      {"in list with one empty value among others", R"({"class": "Customers", "object": "Customer",
                                  "operator": "IN_LIST", "values": ["a", "b", "c"]})",
       [&](_QNReqCondition& c) { c.SetOperandValues(values({"a", "", "c"}), 0); }, 0},
      {"between with both bounds", between, none, 1},
      {"between with an empty bound", between, [&](_QNReqCondition& c) { c.SetOperandValues(values({""}), 1); }, 0},
      {"between with one bound", between, [](_QNReqCondition& c) { c.DeleteOperandsFrom(1); }, 0},
      {"each value with one value", eachValue, [&](_QNReqCondition& c) { c.SetOperandValues(values({"a"}), 0); },
       0},
      {"each value with two values", eachValue, none, 1},
      {"each value with three values", eachValue,
       [&](_QNReqCondition& c) { c.SetOperandValues(values({"a", "b", "c"}), 0); }, 0},
      {"each value with two values, one empty", eachValue,
       [&](_QNReqCondition& c) { c.SetOperandValues(values({"a", ""}), 0); }, 0},
      {"a predefined condition", R"({"condition": {"class": "Orders", "name": "Web Orders"}})",
       [](_QNReqCondition& c) { c.SetOperatorRaw(kQNOpNoOperator); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetQueryJson(OneCondition(c.condition)));
    QNQueryPanel& panel = MakePanel();
    // Fetched again for each case because each panel has a working query of its own. The check for
    // null comes before the edit, which dereferences the pointer.
    _QNReqCondition* condition = FirstCondition(panel);
    ASSERT_NE(condition, nullptr);
    c.edit(*condition);
    EXPECT_EQ(panel.IsQueryComplete(), c.complete);
  }
}

TEST_F(Completeness, ARequestWithoutConditionsAndAnEmptiedTreePass) {
  ASSERT_TRUE(SetQueryJson(OneCondition(R"({"class": "Customers", "object": "Customer", "values": ["Ann"]})")));
  QNQueryPanel& panel = MakePanel();
  _QNReqConditionPart* part = panel.GetWorkingQuery()->RequestAt(0)->ConditionPart();
  _QNReqConditionElement* root = part->RootElement();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetChildCount(), 1);
  // The condition is broken first and the panel is seen to answer 0. Without this step the 1 after
  // the deletion would prove nothing, because the untouched condition was complete anyway.
  FirstCondition(panel)->SetOperatorRaw(kQNOpNoOperator);
  EXPECT_EQ(panel.IsQueryComplete(), 0);
  QNNodeIdList deleted;
  ASSERT_TRUE(root->DeleteChildren(&deleted));
  EXPECT_EQ(panel.IsQueryComplete(), 1) << "a tree without leaves has nothing incomplete";
}

// The customers of a sub-query, as the operand of IN_LIST on the customer.
constexpr char kSubQuery[] = R"({"requests": [{"results": [{"class": "Customers", "object": "Customer"}],
  "conditions": [{"class": "Customers", "object": "Customer", "operator": "IN_LIST", "operand": "subquery",
                  "subquery": {"results": [{"class": "Customers", "object": "Customer"}]}}]}]})";

TEST_F(Completeness, ASubRequestAnswersOneValueOfItsConditionsType) {
  struct Case {
    const char* name;
    std::function<void(_QNRequest&, _QNReqCondition&)> edit;
    int complete;
  };
  const Case cases[] = {
      {"one result object of the condition's type", [](_QNRequest&, _QNReqCondition&) {}, 1},
      {"two result objects",
       [this](_QNRequest& sub, _QNReqCondition&) {
         // The first object still has the matching type, so the answer turns to 0 through the
         // count alone: one object becomes two, and an operand can take just one column.
         sub.ResultPart()->AddObject(ObjectId("Customers\\Gender"), 0);
       },
       0},
      {"no result object", [](_QNRequest& sub, _QNReqCondition&) { sub.ResultPart()->RemoveAll(); },
       0},
      {"a result object of another type",
       [this](_QNRequest& sub, _QNReqCondition&) {
         // Emptying the part before adding Order Date keeps the count at one. What fails is then
         // the type, a date compared with the character object Customer.
         sub.ResultPart()->RemoveAll();
         sub.ResultPart()->AddObject(ObjectId("Orders\\Order Date"), 0);
       },
       0},
      {"a sub-request no condition keys (an orphan)",
       [](_QNRequest& sub, _QNReqCondition&) { sub.SetSubRequestId(999); }, 0},
      {"an incomplete condition inside the sub-request",
       [](_QNRequest& sub, _QNReqCondition&) {
         // The new condition is added below the level of the element tree, so the tree has to be
         // rebuilt before the panel can meet it. The order of the two builds matters: items come
         // from the links, and elements then come from those items. The sub-request's result
         // object stays valid, which leaves the missing operator as the cause of the 0.
         QNReqCondition* inner = sub.ConditionPart()->AddCondition();
         inner->SetObjectId(201, 0);
         inner->SetOperator(kQNOpNoOperator);
         sub.ConditionPart()->BuildItemsFromLinks();
         sub.ConditionPart()->BuildElementsFromItems();
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetQueryJson(kSubQuery));
    QNQueryPanel& panel = MakePanel();
    _QNRequest* top = panel.GetWorkingQuery()->RequestAt(0);
    // The sub-request is taken by index below, so its presence is established first.
    ASSERT_EQ(top->GetSubRequestCount(), 1);
    _QNReqCondition* condition = FirstCondition(panel);
    // A query read from its description names the sub-request's tab in the
    // operand, as the panel does: it opens complete.
    QNString named;
    condition->OperandAt(0)->GetValue(named, 0);
    // Nearly all cases expect 0, and an operand naming the wrong tab could give that answer for a
    // reason of its own. Checking the starting state, together with the unedited first case that
    // expects 1, ties each 0 to its edit.
    ASSERT_EQ(named.view(), panel.GetTabLabelPath(top->SubRequestAt(0)).view());
    c.edit(*top->SubRequestAt(0), *condition);
    EXPECT_EQ(panel.IsQueryComplete(), c.complete);
  }
}

// ---- permissions ------------------------------------------------------------------

TEST_F(QueryPanelFixture, PermissionsAreTheOwnersAnswersButInModeFour) {
  struct Case {
    const char* name;
    int32_t mode;
    // What the owner answers for each right code. A code left out of the map counts as not
    // granted: with an empty map, mode 2 expects five zeros.
    std::map<int32_t, int> rights;
    std::array<int, 5> expected;  // view SQL, edit SQL, edit query, lists of values, refresh universe
    bool ownerAsked;
  };
  // The expected values follow the order of the getters read in the loop. In the mode 5 case,
  // granting view SQL and lists of values sets positions 0 and 3, giving {1, 0, 0, 1, 0}. The two
  // mode 4 cases use opposite rights and expect the same result, which shows that the owner's
  // answers play no part there.
  const Case cases[] = {
      {"mode 2, all granted", kQNPanelModeDefault, AllRights(), {1, 1, 1, 1, 1}, true},
      {"mode 2, none granted", kQNPanelModeDefault, {}, {0, 0, 0, 0, 0}, true},
      {"mode 1, only editing", kQNPanelModeCallback, {{kQNRightEditQuery, 1}}, {0, 0, 1, 0, 0}, true},
      {"mode 5, view SQL and lists of values", kQNPanelModeListOfValues,
       {{kQNRightViewSQL, 1}, {kQNRightListsOfValues, 1}}, {1, 0, 0, 1, 0}, true},
      {"mode 2, an answer other than 1 grants nothing", kQNPanelModeDefault, {{kQNRightEditQuery, 2}},
       {0, 0, 0, 0, 0}, true},
      {"mode 4, all but refresh without asking", kQNPanelModeAllPermissions, {}, {1, 1, 1, 1, 0}, false},
      {"mode 4, refresh off even when granted", kQNPanelModeAllPermissions, AllRights(), {1, 1, 1, 1, 0}, false},
  };
  // One stored query serves all the cases: none of these panels commits, so each starts from the
  // same content and differs only in mode and rights.
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner_.rights = c.rights;
    // Has to be cleared before the panel is made, so that questions asked while it is built are
    // recorded for this case and those of the case before are not.
    owner_.asked.clear();
    QNQueryPanel& panel = MakePanel(c.mode);
    const std::array<int, 5> got{panel.CanViewSQL(), panel.CanEditSQL(), panel.CanEditQuery(),
                                 panel.CanUseListsOfValues(), panel.CanRefreshUniverse()};
    EXPECT_EQ(got, c.expected);
    if (c.ownerAsked) {
      // Comparing the whole vector also catches a repeated or an extra question. Reading the five
      // getters above must not lead to a second round of asking.
      EXPECT_EQ(owner_.asked, (std::vector<int32_t>{18, 20, 19, 35, 23})) << "each code once, in this order";
    } else {
      EXPECT_TRUE(owner_.asked.empty());
    }
  }
}

TEST_F(QueryPanelFixture, AProviderWithoutOwnerGrantsNothing) {
  // The provider is replaced before the query is set, because the query is held by the provider
  // and one set earlier would go away with the old one.
  provider_ = std::make_unique<QNQpanDataProvider>(nullptr);
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
  QNQueryPanel& panel = MakePanel();
  // One sum stands for five checks: with answers of 0 or 1 it is 0 only if all five rights are
  // refused.
  EXPECT_EQ(panel.CanViewSQL() + panel.CanEditSQL() + panel.CanEditQuery() + panel.CanUseListsOfValues() +
                panel.CanRefreshUniverse(),
            0);
}

// ---- construction and the panels that do not open ----------------------------------

TEST_F(QueryPanelFixture, AQueryWithoutRequestsOpensOnANewEmptyOne) {
  // The query has a universe but no request, so the lack of a universe cannot keep this panel from
  // opening. The provider takes ownership; the panel then adds the request to its copy, leaving 1
  // in the working query and 0 in the stored one.
  auto empty = std::make_unique<_QNQuery>(QNString("empty"), universe_.get());
  provider_->SetQuery(std::move(empty));
  QNQueryPanel& panel = MakePanel();
  ASSERT_NE(panel.GetWorkingQuery(), nullptr);
  EXPECT_EQ(panel.GetWorkingQuery()->GetRequestCount(), 1);
  EXPECT_EQ(provider_->GetQpanQuery()->GetRequestCount(), 0) << "only the working copy gained it";
  EXPECT_EQ(panel.GetCurrentRequest(), panel.GetWorkingQuery()->RequestAt(0));
  EXPECT_NE(panel.GetResultPart(), nullptr);
  EXPECT_NE(panel.GetConditionPart(), nullptr);
  EXPECT_EQ(panel.GetTabCount(), 1);
  EXPECT_EQ(panel.GetExitCode(), 0);
  EXPECT_EQ(panel.GetKeepSQL(), 0);
}

TEST_F(QueryPanelFixture, AUniverseAskingForPreparationIsPreparedBeforeTheEdit) {
  // The universe's preparation brings every object back to its default, as
  // a detail's dimension: one set elsewhere shows whether it ran.
  constexpr int32_t kMonthName = 104;  // a detail of Month (103)
  constexpr int32_t kMonth = 103;
  constexpr int32_t kDay = 105;
  QNUniverseItem* detail = universe_->GetDictionary()->GetObject(kMonthName);
  ASSERT_NE(detail, nullptr);
  // Establishes the default before it is disturbed. If the detail did not start at 103, finding
  // 103 after the preparation would not show a return to the default.
  ASSERT_EQ(detail->GetDimensionId(), kMonth);
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
  struct Case {
    int32_t state;
    int32_t dimensionAfter;
  };
  for (const Case c : {Case{0, kDay}, Case{2, kDay}, Case{1, kMonth}}) {
    SCOPED_TRACE(c.state);
    // Set wrong again in each round, so the rounds do not depend on each other. With state 1 the
    // preparation runs and 105 goes back to 103; with states 0 and 2 it does not run and 105
    // stays.
    detail->SetDimensionId(kDay);
    universe_->SetStateValue(c.state, 0);
    (void)MakePanel();
    EXPECT_EQ(detail->GetDimensionId(), c.dimensionAfter);
  }
  // State 1 is the last case, so the detail is already back at its own dimension 103 and only the
  // state is left to reset.
  universe_->SetStateValue(0, 0);
}

TEST_F(QueryPanelFixture, TheWorkingQueryIsACopy) {
  ASSERT_TRUE(SetQueryJson(kTwoRequests));
  QNQueryPanel& panel = MakePanel();
  _QNQuery* working = panel.GetWorkingQuery();
  _QNQuery* stored = provider_->GetQpanQuery();
  ASSERT_NE(working, nullptr);
  EXPECT_NE(working, stored);
  // The copy is deep for requests and parts but shares the universe, so the universe has to
  // outlive both queries.
  EXPECT_EQ(working->GetUniverse(), stored->GetUniverse());
  ASSERT_EQ(working->GetRequestCount(), 2);
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    _QNReqResultPart* copy = working->RequestAt(r)->ResultPart();
    _QNReqResultPart* original = stored->RequestAt(r)->ResultPart();
    EXPECT_NE(copy, original);
    // The loop below reads both parts with one index, so unequal counts have to stop the test
    // before it.
    ASSERT_EQ(copy->GetObjectCount(), original->GetObjectCount());
    for (int i = 0; i < copy->GetObjectCount(); ++i) EXPECT_EQ(copy->GetObjectId(i), original->GetObjectId(i));
    EXPECT_EQ(working->RequestAt(r)->GetCombineOperator(), stored->RequestAt(r)->GetCombineOperator());
  }
}

// A universe of one class and object without RDBMS parameters: it has no
// text for key 9.
std::unique_ptr<QNFileUniverse> UniverseWithoutParameters() {
  // Table, class and object are all present, so the missing parameters are the one thing that sets
  // this universe apart from a usable one.
  const char* json = R"({"format": "qn-universe", "version": 1, "name": "bare",
    "tables": [{"id": 1, "name": "T"}], "classes": [{"id": 1, "name": "C"}],
    "objects": [{"id": 10, "name": "O", "class": 1, "select": "@T(T).A"}]})";
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  // EXPECT is needed because a gtest ASSERT returns without a value and does not compile in a
  // function that returns one. After a failure the caller's own check for null ends the test.
  EXPECT_TRUE(QNFileUniverse::FromText(json, {}, universe, error).IsSuccess()) << error.str();
  return universe;
}

TEST_F(QueryPanelFixture, PanelsThatCannotOpenAnswerZeroAtOnce) {
  std::unique_ptr<QNFileUniverse> bare = UniverseWithoutParameters();
  ASSERT_NE(bare, nullptr);
  struct Case {
    const char* name;
    int32_t mode;
    std::function<void()> prepare;
  };
  // Each case has a single obstacle. Mode -1 comes with a query that would open in another mode,
  // and the other three use the default mode with something missing from the query or its
  // universe.
  const Case cases[] = {
      {"mode -1", kQNPanelModeNotOpened,
       [this] { ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"}))); }},
      {"a provider without query", kQNPanelModeDefault, [this] { provider_->SetQuery(nullptr); }},
      {"a query without universe", kQNPanelModeDefault,
       [this] { provider_->SetQuery(std::make_unique<_QNQuery>()); }},
      {"a universe without a text for key 9", kQNPanelModeDefault,
       [this, &bare] { provider_->SetQuery(std::make_unique<_QNQuery>(QNString("bare"), bare.get())); }},
  };
  // A script that would answer the panel's dialog: it must stay unused.
  QNUIScript script;
  script.RunDialog({QNDialogStep::Click(kQNCmdCancel)});
  QNUIScriptScope scope(script);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new provider for each case keeps a query set by the case before from standing in for one
    // that the current case leaves out.
    provider_ = std::make_unique<QNQpanDataProvider>(&owner_);
    // A failed ASSERT inside prepare returns from that function only; the loop then still opens
    // the panel for this case.
    c.prepare();
    QNQueryPanel& panel = MakePanel(c.mode);
    EXPECT_EQ(panel.RunModal(), 0);
    EXPECT_EQ(panel.GetExitCode(), 0);
    // The early way out has to end any wait state it began, just as a full run does.
    EXPECT_EQ(QNUI::WaitDepth(), waitDepthAtStart_);
    ClosePanel();
  }
  EXPECT_EQ(script.Remaining(), 1) << "no window opened";
}

// ---- endings ---------------------------------------------------------------------------

TEST_F(QueryPanelFixture, ExitCodesAreTheThreeEndsOrNothing) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
  QNQueryPanel& panel = MakePanel();
  for (int32_t code : {kQNPanelExitCancel, kQNPanelExitAccept, kQNPanelExitRun}) {
    EXPECT_EQ(panel.SetExitCode(code), 1);
    EXPECT_EQ(panel.GetExitCode(), code);
  }
  for (int32_t code : {0, 1, 3, 41784, -2}) {
    // A valid code is set first, so the 0 read afterwards shows that a refused code clears the
    // earlier one. Without this line, 0 could simply be the value left by the round before.
    panel.SetExitCode(kQNPanelExitRun);
    EXPECT_EQ(panel.SetExitCode(code), 0) << code;
    EXPECT_EQ(panel.GetExitCode(), 0) << code;
  }
}

// The lists show in the window's own control: they go with the window, so
// nothing after the run reaches a control that is gone.
TEST_F(QueryPanelFixture, TheListsGoWithTheWindow) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
  QNQueryPanel& panel = MakePanel();
  QNUIScript script;
  // The one scripted dialog is the panel's own window. That nothing remains afterwards proves the
  // window did open, so the null pointers below are the result of its closing and not of a panel
  // that never had controls.
  script.RunDialog({QNDialogStep::Click(kQNCmdCancel)});
  QNUIScriptScope scope(script);
  EXPECT_EQ(panel.RunModal(), kQNPanelExitCancel);
  EXPECT_EQ(script.Remaining(), 0);
  EXPECT_EQ(panel.GetTree(), nullptr);
  EXPECT_EQ(panel.GetOperatorList(), nullptr);
  EXPECT_EQ(panel.GetListControl(), nullptr);
}

TEST_F(QueryPanelFixture, CancelLeavesTheProvidersQueryAsStored) {
  ASSERT_TRUE(SetQueryJson(kTwoRequests));
  const std::vector<uint8_t> stored = ProviderQueryBytes();
  // Address and bytes are both kept because each catches what the other misses: an edit made in
  // place leaves the address the same, and a replacement by an equal copy leaves the bytes the
  // same.
  _QNQuery* held = provider_->GetQpanQuery();
  ASSERT_TRUE(OpenPanel());
  // Edits of every kind on the working copy.
  _QNQuery* working = panel_->GetWorkingQuery();
  // With the next line this leaves three objects in the first request against one in the second,
  // so the working query is also incomplete. Cancel has to end the panel all the same, since
  // completeness is a condition only for accept and run.
  working->RequestAt(0)->ResultPart()->AddObject(ObjectId("Geography\\City"), 0);
  working->RequestAt(1)->ResultPart()->DeleteObject(0);
  ASSERT_NE(panel_->AddCombinedRequest(), nullptr);
  working->SetDrillDepth(3);

  ASSERT_TRUE(Press(kQNCmdCancel));
  EXPECT_EQ(panel_->GetExitCode(), kQNPanelExitCancel);
  EXPECT_FALSE(panel_->IsCommitted());
  EXPECT_EQ(callback_.CountOf(kQNPanelCallbackHostChooser), 1) << "the host's chooser is told the panel ends";
  ClosePanel();  // the working copy goes with the panel (the sanitizer run checks it is freed)
  EXPECT_EQ(provider_->GetQpanQuery(), held);
  EXPECT_EQ(ProviderQueryBytes(), stored);
}

// Only a commit hands the working copy over: a panel that ends with any
// exit code but without the commit frees it (the sanitizer run checks it).
TEST_F(QueryPanelFixture, AnExitCodeWithoutCommitLeavesTheCopyToThePanel) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
  const std::vector<uint8_t> stored = ProviderQueryBytes();
  _QNQuery* held = provider_->GetQpanQuery();
  // No round commits, so the stored query and its address stay valid as the reference for all
  // three codes.
  for (int32_t code : {kQNPanelExitAccept, kQNPanelExitRun, kQNPanelExitCancel}) {
    SCOPED_TRACE(code);
    QNQueryPanel& panel = MakePanel();
    panel.GetWorkingQuery()->RequestAt(0)->ResultPart()->RemoveAll();
    // SetExitCode only records how the panel ends. The handover to the provider happens in Finish,
    // which is why even the accept and run codes leave the panel uncommitted here.
    ASSERT_EQ(panel.SetExitCode(code), 1);
    EXPECT_FALSE(panel.IsCommitted());
    ClosePanel();
    EXPECT_EQ(provider_->GetQpanQuery(), held);
    EXPECT_EQ(ProviderQueryBytes(), stored);
  }
}

TEST_F(QueryPanelFixture, AcceptAndRunCommitTheEditedQuery) {
  struct Case {
    int32_t exitCode;
    int chooserCalls;  // run tells the host's chooser; accept does not
  };
  for (const Case& c : {Case{kQNPanelExitAccept, 0}, Case{kQNPanelExitRun, 1}}) {
    SCOPED_TRACE(c.exitCode);
    // Set anew in each round because the round before has replaced the provider's query with its
    // edited one. The recorded calls are cleared for the same reason: the chooser count has to
    // belong to one exit code.
    ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
    callback_.calls.clear();
    ASSERT_TRUE(OpenPanel());
    _QNQuery* working = panel_->GetWorkingQuery();
    working->RequestAt(0)->ResultPart()->AddObject(ObjectId("Sales Measures\\Revenue"), 0);
    // Taken before Finish, so the comparison after closing shows that neither the commit nor the
    // panel's end changes what was edited.
    const std::vector<uint8_t> edited = QueryBytes(*working);

    // Ownership of the working query passes to the provider here. That is what keeps the raw
    // pointer valid past ClosePanel, when the panel that made the copy is gone.
    EXPECT_EQ(panel_->Finish(c.exitCode), 1);
    EXPECT_EQ(panel_->GetExitCode(), c.exitCode);
    EXPECT_TRUE(panel_->IsCommitted());
    EXPECT_EQ(provider_->GetQpanQuery(), working) << "the provider holds the working query itself";
    EXPECT_EQ(panel_->GetWorkingQuery(), working) << "the windows still see it";
    EXPECT_EQ(callback_.CountOf(kQNPanelCallbackHostChooser), c.chooserCalls);
    ClosePanel();
    EXPECT_EQ(provider_->GetQpanQuery(), working) << "the panel leaves a committed query to the provider";
    EXPECT_EQ(ProviderQueryBytes(), edited);
  }
}

TEST_F(QueryPanelFixture, AnIncompleteQueryIsNeitherAcceptedNorRun) {
  ASSERT_TRUE(SetQueryJson(OneCondition(R"({"class": "Customers", "object": "Customer", "values": ["Ann"]})")));
  const std::vector<uint8_t> stored = ProviderQueryBytes();
  ASSERT_TRUE(OpenPanel());
  // The damage is done in the working copy, so the stored query stays complete and its bytes can
  // serve as the reference at the end.
  FirstCondition(*panel_)->SetOperatorRaw(kQNOpNoOperator);
  for (int32_t code : {kQNPanelExitAccept, kQNPanelExitRun}) {
    EXPECT_EQ(panel_->Finish(code), 0);
    EXPECT_EQ(panel_->GetExitCode(), 0);
    EXPECT_FALSE(panel_->IsCommitted());
  }
  EXPECT_EQ(panel_->Finish(kQNPanelExitCancel), 0) << "a cancel is no finish";
  ClosePanel();
  EXPECT_EQ(ProviderQueryBytes(), stored);
}

// ---- the SQL viewer -------------------------------------------------------------------

TEST_F(QueryPanelFixture, TheSqlViewerNeedsTheViewRight) {
  // Editing is granted and viewing is not, which shows that one right does not bring the other
  // with it.
  owner_.rights = {{kQNRightEditQuery, 1}};
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
  QNQueryPanel& panel = MakePanel();
  QNUIScript script;
  // The dialog is offered although none may open: a step still waiting at the end is the proof
  // that ShowSql stopped before it.
  script.RunDialog({QNDialogStep::Click(2)});
  QNUIScriptScope scope(script);
  EXPECT_EQ(panel.ShowSql(), 0);
  EXPECT_EQ(script.Remaining(), 1) << "no dialog";
  EXPECT_EQ(panel.GetGenerator(), nullptr);
}

TEST_F(QueryPanelFixture, TheSqlViewerGeneratesUnlessTheKeptSqlIsHeld) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer", "Sales Measures\\Revenue"})));
  QNQueryPanel& panel = MakePanel();
  QNUIScript script;
  // ShowSql returns the control that closed its dialog, and the steps are used up in order: three
  // cancels return 2 and the last dialog, closed by OK, returns 1. Another ShowSql call in this
  // test needs its own step at the matching place.
  for (int i = 0; i < 3; ++i) script.RunDialog({QNDialogStep::Click(2)});
  script.RunDialog({QNDialogStep::Click(1)});
  QNUIScriptScope scope(script);

  EXPECT_EQ(panel.ShowSql(), 2);
  _QNSqlGenerator* generated = panel.GetGenerator();
  ASSERT_NE(generated, nullptr) << "the panel keeps the dialog's generator";
  EXPECT_EQ(panel.GetKeepSQL(), 0);

  // The SQL the user keeps lives in the held generator: it is shown as it is.
  panel.SetKeepSQL(1);
  EXPECT_EQ(panel.ShowSql(), 2);
  EXPECT_EQ(panel.GetGenerator(), generated);
  EXPECT_EQ(panel.GetKeepSQL(), 1) << "a cancelled dialog changes nothing";

  // Without the flag a held generator is replaced by a new generation.
  panel.SetKeepSQL(0);
  // Only presence is checked after this call. The address of the earlier generator says nothing
  // here, because a new one may be placed in the memory the old one gave back.
  EXPECT_EQ(panel.ShowSql(), 2);
  ASSERT_NE(panel.GetGenerator(), nullptr);

  // The dialog's box starts as the panel's flag, and OK keeps what it shows.
  panel.SetKeepSQL(1);
  EXPECT_EQ(panel.ShowSql(), 1);
  EXPECT_EQ(panel.GetKeepSQL(), 1) << "OK with the box left as the panel set it";
  EXPECT_NE(panel.GetGenerator(), nullptr);
  EXPECT_EQ(script.Remaining(), 0);
  EXPECT_TRUE(script.Errors().empty());
}

TEST_F(QueryPanelFixture, AFailedGenerationOpensNoSqlViewer) {
  auto empty = std::make_unique<_QNQuery>(QNString("empty"), universe_.get());
  provider_->SetQuery(std::move(empty));
  QNQueryPanel& panel = MakePanel();  // one request without result objects: nothing to generate
  QNUIScript script;
  // Two answers are queued, one for the message and one for the viewer. The failed generation uses
  // up the first, so the single one remaining at the end is the viewer that did not open.
  script.AnswerMessage(kQNAnswerOK);
  script.RunDialog({QNDialogStep::Click(2)});
  QNUIScriptScope scope(script);
  EXPECT_EQ(panel.ShowSql(), 0);
  EXPECT_EQ(panel.GetGenerator(), nullptr);
  ASSERT_FALSE(script.Shown().empty()) << "the generation's message";
  EXPECT_EQ(script.Remaining(), 1) << "no dialog";
}

// ---- the factory and the provider's loop --------------------------------------------

class PanelFactory : public QueryPanelFixture {
 protected:
  void SetUp() override {
    QueryPanelFixture::SetUp();
    // Registration hands back the factory that was in place before. It is kept so that TearDown
    // can put it back; otherwise tests that run later in the same process would build their panels
    // through this one.
    previous_ = QNRegisterQueryPanel();
  }
  void TearDown() override {
    (void)QNRegisterQpanPanelFactory(std::move(previous_));
    QueryPanelFixture::TearDown();
  }
  QNQpanPanelFactory previous_;
};

TEST_F(PanelFactory, TheProvidersLoopBuildsTheQueryPanel) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
  QNQpanPanelArguments arguments;
  arguments.provider = provider_.get();
  arguments.prefix = QNString(kQNPanelPrefix);
  arguments.title = QNString(kQNPanelTitle);
  arguments.mode = kQNPanelModeDefault;
  std::unique_ptr<QNQpanPanelSession> session = QNMakeQpanPanel(arguments);
  ASSERT_NE(session, nullptr);
  // The flag alone makes no generator: nothing has been generated yet, so TakeGenerator still
  // answers null after it is set.
  session->SetKeepSQL(1);
  EXPECT_EQ(session->GetKeepSQL(), 1);
  EXPECT_EQ(session->TakeGenerator(), nullptr);
  EXPECT_EQ(session->GetExitCode(), 0);

  // The other arguments stay as they were in the successful call, so the null answer is due to the
  // missing provider alone.
  arguments.provider = nullptr;
  EXPECT_EQ(QNMakeQpanPanel(arguments), nullptr) << "no panel without a provider";
}

TEST_F(PanelFactory, APanelThatCannotOpenEndsTheLoop) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
  provider_->SetKind(0);  // a kind that opens no panel (mode -1)
  ASSERT_EQ(provider_->GetPanelMode(), kQNPanelModeNotOpened);
  const std::vector<uint8_t> stored = ProviderQueryBytes();
  // No script is installed, because the run has to fail before any window would need an answer.
  EXPECT_FALSE(provider_->RunPanel().IsSuccess());
  EXPECT_EQ(ProviderQueryBytes(), stored);
  EXPECT_EQ(QNUI::WaitDepth(), waitDepthAtStart_);
}

TEST_F(PanelFactory, AScriptedRunEndedWithoutAcceptOrRunRunsNothing) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
  const std::vector<uint8_t> stored = ProviderQueryBytes();
  struct Case {
    const char* name;
    std::vector<QNDialogStep> steps;
  };
  const Case cases[] = {
      {"the cancel button", {QNDialogStep::Click(kQNCmdCancel)}},
      {"the close box", {QNDialogStep::Click(kQNPanelCloseControl)}},
      // The window system ends the run without any command of the panel: a
      // cancel too, never an exit code the loop would take for an accept.
      {"no command at all", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNUIScript script;
    // Even an empty list of steps counts as one scripted dialog. Remaining at 0 therefore shows in
    // all three cases that the window opened and ended, and not that the run failed before it.
    script.RunDialog(c.steps);
    QNUIScriptScope scope(script);
    EXPECT_FALSE(provider_->RunPanel().IsSuccess());
    EXPECT_EQ(script.Remaining(), 0);
    EXPECT_EQ(ProviderQueryBytes(), stored);
    EXPECT_EQ(QNUI::WaitDepth(), waitDepthAtStart_);
  }
}

TEST_F(PanelFactory, AScriptedAcceptOrRunCommitsThroughTheLoop) {
  // The loop builds its panel itself, so the test cannot reach that panel to set a callback. It
  // has to be given to the provider before RunPanel.
  provider_->SetPanelCallback(&RecordingCallback);
  for (int32_t command : {kQNCmdAccept, kQNCmdRun}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer"})));
    // Kept as an address only. The commit replaces this query, so the pointer may be compared
    // afterwards but not followed.
    _QNQuery* stored = provider_->GetQpanQuery();
    callback_.calls.clear();
    QNUIScript script;
    script.RunDialog({QNDialogStep::Click(command)});
    QNUIScriptScope scope(script);
    EXPECT_TRUE(provider_->RunPanel().IsSuccess());
    EXPECT_EQ(script.Remaining(), 0);
    // The two addresses are sure to differ after a commit, because the working copy was made while
    // the stored query still existed.
    EXPECT_NE(provider_->GetQpanQuery(), stored) << "the working copy replaced the stored query";
    ASSERT_NE(provider_->GetQpanQuery(), nullptr);
    EXPECT_EQ(provider_->GetQpanQuery()->RequestAt(0)->ResultPart()->GetObjectId(0), ObjectId("Customers\\Customer"));
    EXPECT_EQ(callback_.CountOf(kQNPanelCallbackHostChooser), command == kQNCmdRun ? 1 : 0);
    EXPECT_EQ(QNUI::WaitDepth(), waitDepthAtStart_);
  }
}

// ---- the wait state -----------------------------------------------------------------------

TEST_F(QueryPanelFixture, EveryCommandLeavesTheWaitStateAsItFoundIt) {
  ASSERT_TRUE(SetQueryJson(ResultsQuery({"Customers\\Customer", "Sales Measures\\Revenue"})));
  ASSERT_TRUE(OpenPanel());
  EXPECT_EQ(QNUI::WaitDepth(), waitDepthAtStart_) << "construction and opening";
  // Every dialog a command opens is cancelled.
  QNUIScript script;
  // A supply and not an exact count: what remains is not checked, so a command that opens no
  // dialog does no harm. Commands that open more than eight in total would need a larger number.
  for (int i = 0; i < 8; ++i) script.RunDialog({QNDialogStep::Click(2)});
  QNUIScriptScope scope(script);
  // Cancel stands last because it ends the panel. The results of Press are dropped, since a
  // command may be refused in this state and only the wait depth matters here.
  for (int command : {kQNCmdOptions, kQNCmdShowTree, kQNCmdShowHelpBar, kQNCmdWrapResults, kQNCmdListOfValues,
                      kQNCmdSortSelected, kQNCmdSortDialog, kQNCmdScope, kQNCmdNewRequest, kQNCmdShowSql,
                      kQNCmdRefreshUniverse, kQNCmdHelp, kQNCmdCancel}) {
    SCOPED_TRACE(command);
    (void)Press(command);
    EXPECT_EQ(QNUI::WaitDepth(), waitDepthAtStart_);
  }
  // These clicks come after the cancel, so they also check that a tab click on an ended panel
  // leaves the wait depth alone.
  for (int tab : {1, 0}) {
    (void)ClickTab(tab);
    EXPECT_EQ(QNUI::WaitDepth(), waitDepthAtStart_);
  }
}

}  // namespace
}  // namespace qpan_panel
