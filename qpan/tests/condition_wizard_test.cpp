// The complex-condition wizard under scripts and a driving backend: which
// pages a connection and a request give, what each tree offers, the functions
// an object allows, the messages of a page that cannot be left, what Finish
// writes into the operand (and that Cancel writes nothing), and that a second
// run pre-selects every choice of the first.
#include "qpan/condition_wizard.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "condition_wizard_fixture.h"
#include "groundlib/bytestream.h"
#include "query/condition_part.h"
#include "query/query.h"
#include "query/condition.h"
#include "query/request.h"
#include "utilkit/restext.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui_backend.h"

using namespace qpan_wizard_test;

namespace {

constexpr char kTitle[] = "Complex Condition Wizard";
// The trees, one node a line, indented two blanks per level.
constexpr char kObjectOutline[] =
    "Orders\n  Customer\n    Note\n  City\n  Revenue\n  Quantity\n  Order date\nProducts\n  Product\n"
    "  Average price\n";
// Note, Revenue and Average price are missing here, so the same name can have another node number
// than in the object tree: City is node 3 there and node 2 here.
constexpr char kDimensionOutline[] = "Orders\n  Customer\n  City\n  Quantity\n  Order date\nProducts\n  Product\n";
// City and Revenue are among the fixture's candidates, yet this page does not list them.
constexpr char kCompareOutline[] = "Orders\n  Customer\n  Quantity\n";

// Writes the nodes in index order, so line n of the result describes node n. NodeIn relies on that
// when it turns a line position back into a node. The depth is the number of parents passed until
// Parent gives a negative value, which marks a top node.
std::string Outline(const QNTreeControl& tree) {
  std::string out;
  for (int node = 0; node < tree.Count(); ++node) {
    int depth = 0;
    for (int up = tree.Parent(node); up >= 0; up = tree.Parent(up)) ++depth;
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + tree.Text(node).str() + "\n";
  }
  return out;
}

// The node a name has in an outline above.
int NodeIn(const std::string& outline, const std::string& name) {
  int node = 0;
  size_t at = 0;
  while (at < outline.size()) {
    // Each outline line must end with a newline. Without one, end would be npos, and end + 1 would
    // wrap to 0 and start the search again from the top.
    const size_t end = outline.find('\n', at);
    std::string line = outline.substr(at, end - at);
    // The whole name is compared once the indentation is stripped. A prefix match would not do,
    // because "Products" stands before "Product" in both outlines that hold them.
    if (line.substr(line.find_first_not_of(' ')) == name) return node;
    ++node;
    at = end + 1;
  }
  // This failure does not stop the test. The caller goes on with node -1, so later expectations
  // may fail as well.
  ADD_FAILURE() << name << " is not in the outline";
  return -1;
}
// Use the helper that belongs to the page being shown. Customer is node 1 in all three trees, so a
// mix-up there goes unnoticed, while City or Quantity would land on another node.
int ObjectNode(const std::string& name) { return NodeIn(kObjectOutline, name); }
int DimensionNode(const std::string& name) { return NodeIn(kDimensionOutline, name); }
int CompareNode(const std::string& name) { return NodeIn(kCompareOutline, name); }

// With extend the node joins the current selection; without it the node replaces the selection.
// The node is an index in the tree of whichever page is shown when the step is played.
QNDialogStep Pick(int node, bool extend = false) { return QNDialogStep::Select(kQPWizardTree, node, extend); }

// Hands the open run to the test, as a window would be handed to a user.
class DrivingBackend : public QNClosingUIBackend {
 public:
  // The callback plays the whole modal session, and its return value becomes the result of
  // RunWizard. That is why the drives in this file end the run themselves and then return its
  // EndCode.
  explicit DrivingBackend(std::function<int(QNWizardRun&)> drive) : drive_(std::move(drive)) {}
  // Records the text and answers OK at once, so a page that refuses to be left does not block the
  // test.
  int MessageBox(const QNMessageBox& box) override {
    messages.push_back(box.text.str());
    return kQNAnswerOK;
  }
  int RunWizard(QNWizardRun& run, int) override { return drive_(run); }

  std::vector<std::string> messages;

 private:
  std::function<int(QNWizardRun&)> drive_;
};

// The template of the page shown.
int Shown(const QNWizardRun& run) { return run.CurrentState()->TemplateId(); }
// The pages share one control id for their tree, so the result depends on the page shown. Call it
// again after Next or Back instead of keeping the reference. The lookup is dereferenced unchecked,
// so the page must have a tree.
QNTreeControl& ShownTree(const QNWizardRun& run) { return *run.CurrentState()->Models().FindTree(kQPWizardTree); }
void Select(QNWizardRun& run, int node, bool extend = false) {
  QNTreeControl& tree = ShownTree(run);
  // The tree changes first and the notification follows, so that whatever handles the event finds
  // the new selection already in place. Radio keeps the same order with its check mark.
  tree.Select(node, true, extend);
  run.Dispatch({QNDialogEvent::Kind::Select, kQPWizardTree, kQNNotifyTreeSelect, node});
}
void Radio(QNWizardRun& run, int id) {
  run.CurrentState()->SetCheck(id, 1);
  run.Dispatch({QNDialogEvent::Kind::Click, id, kQNNotifyRadio, 0});
}

class ConditionWizard : public ::testing::Test {
 protected:
  void Make(bool groupByPosition = false, bool noDistinct = false) {
    // The condition is built on the request and the request on the universe. Both are dropped
    // before the universe is replaced, so neither is left pointing at a destroyed one.
    condition_.reset();
    request_.reset();
    universe_ = WizardUniverse(groupByPosition, noDistinct);
    ASSERT_TRUE(universe_);
    request_ = std::make_unique<_QNRequest>("R", universe_.get());
    condition_ = std::make_unique<_QNReqCondition>(request_.get());
    // The starting operand is a constant with the value 5. It names no object for the wizard to
    // pre-select, which the "no object" case relies on, and the cancel tests look for the same 5
    // afterwards.
    condition_->SetObjectId(kQuantity, 0);
    condition_->AddOperand(kQNOperandConstant);
    condition_->OperandAt(0)->AddValue("5");
  }
  void SetUp() override { Make(); }

  int Run(const QNIntArray* candidates, int32_t valueIndex = 0) {
    // Each call builds a new wizard, so a second run can know the choices of the first only
    // through the operand.
    CQPComplexConditionWizard wizard(universe_.get(), condition_.get(), valueIndex, candidates, kTitle);
    return wizard.Run();
  }
  // Runs under the script and expects it used up without errors.
  int RunScript(QNUIScript& script, const QNIntArray* candidates) {
    // The script answers only while the scope lives, which covers the run and the checks on it.
    QNUIScriptScope scope(script);
    const int result = Run(candidates);
    for (const QNString& error : script.Errors()) ADD_FAILURE() << error.str();
    // Anything left over means the wizard ended early or never opened, which the result alone
    // might not show.
    EXPECT_EQ(script.Remaining(), 0);
    return result;
  }
  int Drive(const QNIntArray* candidates, std::function<int(QNWizardRun&)> drive) {
    DrivingBackend backend(std::move(drive));
    QNUIBackendScope scope(backend);
    const int result = Run(candidates);
    // The messages are replaced, not appended, so a loop over cases sees just those of its latest
    // run.
    messages_ = backend.messages;
    return result;
  }
  _QNReqConditionOperand& Operand() { return *condition_->OperandAt(0); }

  // Members are destroyed in reverse order: condition, then request, then universe. Keep this
  // order, as each is built on the one before it.
  std::unique_ptr<QNFileUniverse> universe_;
  std::unique_ptr<_QNRequest> request_;
  std::unique_ptr<_QNReqCondition> condition_;
  std::vector<std::string> messages_;
  // These are object ids, not tree nodes. A test that passes nullptr or an empty array instead
  // gets a wizard without the compare page.
  QNIntArray candidates_{kCustomer, kCity, kQuantity, kRevenue};
};

TEST_F(ConditionWizard, EachTreeOffersWhatItsPageTakes) {
  std::vector<std::string> outlines;
  Drive(&candidates_, [&](QNWizardRun& run) {
    Select(run, ObjectNode("Quantity"));
    // The first Next opens the function page and the second leaves it. No function is picked in
    // between, which works because the page arrives with one already selected.
    run.Next();
    run.Next();
    outlines.push_back(Outline(ShownTree(run)));
    run.Next();
    outlines.push_back(Outline(ShownTree(run)));
    run.Back();
    run.Back();
    run.Back();
    outlines.push_back(Outline(ShownTree(run)));
    run.Cancel();
    return run.EndCode();
  });
  // The order is that of the visits: the per-objects tree, the compare tree, and the object tree
  // last, after three steps back. The last entry also shows that going back leaves the object tree
  // complete.
  EXPECT_EQ(outlines, (std::vector<std::string>{kDimensionOutline, kCompareOutline, kObjectOutline}));
}

TEST_F(ConditionWizard, PagesFollowTheConnectionAndTheRequest) {
  // The numbers are page templates: 25021 takes the object, 25022 the function, 25023 the objects
  // to group by, 25024 the objects to compare, and 25025 the quantifier.
  struct Case {
    const char* what;
    bool groupByPosition;
    const QNIntArray* candidates;
    std::vector<int> templates;
    int afterAggregate;  // the page an aggregate object leads to
  };
  const QNIntArray none;
  const Case cases[] = {
      {"every page", false, &candidates_, {25021, 25022, 25023, 25024, 25025}, 25023},
      {"grouped by position: no per-objects page", true, &candidates_, {25021, 25022, 25024, 25025}, 25024},
      {"no result objects: no compare page", false, &none, {25021, 25022, 25023, 25025}, 25023},
      {"no candidate list at all", false, nullptr, {25021, 25022, 25023, 25025}, 25023},
      {"neither", true, &none, {25021, 25022, 25025}, 25025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture's universe does not group by position, so each case builds its own before the
    // run.
    Make(c.groupByPosition);
    std::vector<int> templates;
    int afterAggregate = 0;
    Drive(c.candidates, [&](QNWizardRun& run) {
      // The list of pages is read before anything is chosen. It holds the function page in every
      // case, although an aggregate object then steps over it. In the "neither" case, Next goes
      // from 25021 straight to 25025.
      for (int i = 0; i < run.PageCount(); ++i) templates.push_back(run.PageState(i)->TemplateId());
      Select(run, ObjectNode("Revenue"));
      run.Next();
      afterAggregate = Shown(run);
      run.Cancel();
      return run.EndCode();
    });
    EXPECT_EQ(templates, c.templates);
    EXPECT_EQ(afterAggregate, c.afterAggregate);
  }
}

TEST_F(ConditionWizard, AnAggregateObjectSkipsTheFunctionAndGivesType14) {
  QNUIScript script;
  // Three Nexts lead from 25021 through 25023 and 25024 to 25025, because 25022 is skipped for
  // Revenue. With a plain object such as Quantity a fourth would be needed.
  script.RunDialog({Pick(ObjectNode("Revenue")), QNWizardStep::Next(), QNWizardStep::Next(), QNWizardStep::Next(),
                    QNWizardStep::Finish()},
                   kTitle);
  EXPECT_EQ(RunScript(script, &candidates_), kQNWizardFinished);
  EXPECT_EQ(Operand().GetType(), kQNOperandAggregateNone);
  EXPECT_EQ(Operand().GetValueCount(), 1);
  EXPECT_EQ(Operand().GetValueObjectId(0), kRevenue);
  // The per-objects and compare pages were passed without touching their radio buttons, which
  // leaves both uses switched off.
  EXPECT_EQ(Operand().IsGroupByUsed(), 0);
  EXPECT_EQ(Operand().IsCorrelationUsed(), 0);
  EXPECT_EQ(Operand().GetQuantifier(), 1);  // ALL
}

TEST_F(ConditionWizard, EveryChoiceIsWrittenAndASecondRunPreSelectsIt) {
  QNUIScript script;
  // The script makes a choice on each of the five pages. The Pick of Product extends the
  // selection, so City stays selected beside it; a plain Pick would leave Product alone.
  script.RunDialog({Pick(ObjectNode("Quantity")), QNWizardStep::Next(),
                    Pick(3),  // maximum
                    QNWizardStep::Next(), QNDialogStep::Click(kQPWizardRadioSecond), Pick(DimensionNode("City")),
                    Pick(DimensionNode("Product"), true), QNWizardStep::Next(),
                    QNDialogStep::Click(kQPWizardRadioSecond), Pick(CompareNode("Customer")), QNWizardStep::Next(),
                    QNDialogStep::Click(kQPWizardRadioFirst), QNWizardStep::Finish()},
                   kTitle);
  ASSERT_EQ(RunScript(script, &candidates_), kQNWizardFinished);
  EXPECT_EQ(Operand().GetType(), 10);
  EXPECT_EQ(Operand().GetValueObjectId(0), kQuantity);
  EXPECT_EQ(Operand().IsGroupByUsed(), 1);
  // The operand holds object ids, while the script and the second run deal in tree nodes. City is
  // node 2 of the dimension tree but is stored as kCity.
  EXPECT_EQ(Operand().GetGroupByObjects()->values(), (std::vector<int32_t>{kCity, kProduct}));
  EXPECT_EQ(Operand().IsCorrelationUsed(), 1);
  EXPECT_EQ(Operand().GetCorrelationObjects()->values(), (std::vector<int32_t>{kCustomer}));
  EXPECT_EQ(Operand().GetQuantifier(), 2);  // ANY

  // The second run shows every choice and, cancelled, changes nothing.
  struct Seen {
    // The fields start at -1 because 0 is a valid node and also an unchecked radio button. A page
    // that was never reached therefore cannot look like a real answer.
    int objectNode = -1;
    int function = -1;
    int perObjectsRadio = -1;
    std::vector<int32_t> perObjects;
    bool perObjectsTreeEnabled = false;
    std::vector<int32_t> compared;
    int quantifierRadio = -1;
  } seen;
  // Make is not called in between, so the operand written by the first run is the one being read
  // here.
  const int result = Drive(&candidates_, [&](QNWizardRun& run) {
    seen.objectNode = ShownTree(run).SelectedNode();
    run.Next();
    seen.function = ShownTree(run).SelectedNode();
    run.Next();
    seen.perObjectsRadio = run.CurrentState()->Check(kQPWizardRadioSecond);
    seen.perObjectsTreeEnabled = run.CurrentState()->IsEnabled(kQPWizardTree);
    for (int32_t node : ShownTree(run).SelectedNodes()) seen.perObjects.push_back(node);
    run.Next();
    for (int32_t node : ShownTree(run).SelectedNodes()) seen.compared.push_back(node);
    run.Next();
    // ANY belongs to the first radio button and was stored as quantifier 2, so the button's
    // position and the stored number differ.
    seen.quantifierRadio = run.CurrentState()->Check(kQPWizardRadioFirst);
    run.Cancel();
    return run.EndCode();
  });
  EXPECT_EQ(result, kQNControlCancel);
  EXPECT_EQ(seen.objectNode, ObjectNode("Quantity"));
  EXPECT_EQ(seen.function, 3);
  EXPECT_EQ(seen.perObjectsRadio, 1);
  EXPECT_TRUE(seen.perObjectsTreeEnabled);
  EXPECT_EQ(seen.perObjects, (std::vector<int32_t>{DimensionNode("City"), DimensionNode("Product")}));
  EXPECT_EQ(seen.compared, (std::vector<int32_t>{CompareNode("Customer")}));
  EXPECT_EQ(seen.quantifierRadio, 1);
  EXPECT_EQ(Operand().GetType(), 10);
  EXPECT_EQ(Operand().GetGroupByObjects()->values(), (std::vector<int32_t>{kCity, kProduct}));
  EXPECT_EQ(Operand().GetQuantifier(), 2);
}

TEST_F(ConditionWizard, TheFirstRadioOfThePerObjectsPageEmptiesTheGroupBy) {
  // Sets up by hand an operand with an object, a function and a grouping. The wizard opens with
  // these selected, which is why the script presses Next twice without a Pick.
  Operand().SetType(kQNOperandAggregateSum);
  Operand().AddValue("13");
  Operand().SetGroupByUsed(1);
  Operand().AddGroupByObject(kCustomer);
  QNUIScript script;
  // Without a candidate list there is no compare page, so a single Next leads from the per-objects
  // page to the last one.
  script.RunDialog({QNWizardStep::Next(), QNWizardStep::Next(), QNDialogStep::Click(kQPWizardRadioFirst),
                    QNWizardStep::Next(), QNWizardStep::Finish()},
                   kTitle);
  ASSERT_EQ(RunScript(script, nullptr), kQNWizardFinished);
  EXPECT_EQ(Operand().GetType(), kQNOperandAggregateSum);  // sum of a number, pre-selected
  EXPECT_EQ(Operand().IsGroupByUsed(), 0);
  // Finish must clear the list and not only the flag, or Customer would remain in the operand.
  EXPECT_TRUE(Operand().GetGroupByObjects()->IsEmpty());
}

TEST_F(ConditionWizard, FunctionsAnObjectOrTheConnectionCannotTakeAreUnavailable) {
  struct Case {
    const char* what;
    bool noDistinct;
    const char* object;
    uint32_t sumStyle;
    uint32_t distinctStyle;
  };
  const Case cases[] = {
      {"a number", false, "Quantity", 0, 0},
      {"a character object: no sum", false, "Customer", kQPWizardUnavailable, 0},
      {"a date: no sum", false, "Order date", kQPWizardUnavailable, 0},
      {"NO_DISTINCT: no count distinct", true, "Quantity", 0, kQPWizardUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(false, c.noDistinct);
    // The start value 99 is neither of the expected styles in the 0 cases, so a drive that never
    // reads the tree cannot pass for an available function.
    uint32_t sum = 99;
    uint32_t distinct = 99;
    Drive(nullptr, [&](QNWizardRun& run) {
      Select(run, ObjectNode(c.object));
      run.Next();
      sum = ShownTree(run).Style(kQPWizardSumPosition);
      distinct = ShownTree(run).Style(kQPWizardCountDistinctPosition);
      run.Cancel();
      return run.EndCode();
    });
    EXPECT_EQ(sum, c.sumStyle);
    EXPECT_EQ(distinct, c.distinctStyle);
  }
  // Going back for another object changes the sum's availability.
  Make();
  std::vector<uint32_t> sums;
  // Both objects are chosen within one run, so the function page cannot keep the marks of its
  // first visit: the sum is available for Quantity and unavailable for City.
  Drive(nullptr, [&](QNWizardRun& run) {
    Select(run, ObjectNode("Quantity"));
    run.Next();
    sums.push_back(ShownTree(run).Style(kQPWizardSumPosition));
    run.Back();
    Select(run, ObjectNode("City"));
    run.Next();
    sums.push_back(ShownTree(run).Style(kQPWizardSumPosition));
    run.Cancel();
    return run.EndCode();
  });
  EXPECT_EQ(sums, (std::vector<uint32_t>{0, kQPWizardUnavailable}));
}

TEST_F(ConditionWizard, APageWithAnIncompleteChoiceSaysWhyAndKeepsTheUser) {
  // The expected texts come from the resources, so the test holds whatever their wording is.
  const QNString nothing = QNResourceString(25569);
  const QNString noFunction = QNResourceString(25570);
  const QNString notObject = QNResourceString(25571);
  struct Case {
    const char* what;
    // The last step is the Next that must be refused. Any Next before it has to succeed without a
    // message, since the messages are compared as a complete list.
    std::function<void(QNWizardRun&)> steps;
    int page;  // where the user stays
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"no object", [](QNWizardRun& run) { run.Next(); }, 25021, {nothing.str()}},
      {"a class", [](QNWizardRun& run) {
         Select(run, ObjectNode("Products"));
         run.Next();
       }, 25021, {notObject.str()}},
      {"no function", [](QNWizardRun& run) {
         // The function page comes with a selection of its own, so this has to be cleared to reach
         // the state without a function.
         Select(run, ObjectNode("Quantity"));
         run.Next();
         ShownTree(run).ClearSelection();
         run.Next();
       }, 25022, {noFunction.str()}},
      {"an unavailable sum", [](QNWizardRun& run) {
         // Customer is a character object, so the sum is marked unavailable. The mark does not
         // stop it from being selected; it is Next that refuses.
         Select(run, ObjectNode("Customer"));
         run.Next();
         Select(run, kQPWizardSumPosition);
         run.Next();
       }, 25022, {noFunction.str()}},
      {"grouped, nothing selected", [](QNWizardRun& run) {
         // Revenue skips the function page, so one Next is enough to reach 25023. The case after
         // this one takes the same way.
         Select(run, ObjectNode("Revenue"));
         run.Next();
         Radio(run, kQPWizardRadioSecond);
         run.Next();
       }, 25023, {nothing.str()}},
      {"grouped by a class", [](QNWizardRun& run) {
         Select(run, ObjectNode("Revenue"));
         run.Next();
         Radio(run, kQPWizardRadioSecond);
         Select(run, DimensionNode("Products"));
         run.Next();
       }, 25023, {notObject.str()}},
      {"correlated, nothing selected", [](QNWizardRun& run) {
         // The second Next passes 25023 because no grouping was asked for there. The compare page
         // then complains only because its second radio button is chosen.
         Select(run, ObjectNode("Revenue"));
         run.Next();
         run.Next();
         Radio(run, kQPWizardRadioSecond);
         run.Next();
       }, 25024, {nothing.str()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int page = 0;
    Drive(&candidates_, [&](QNWizardRun& run) {
      c.steps(run);
      // The page is read before Cancel, while the run still shows where the user was held.
      page = Shown(run);
      run.Cancel();
      return run.EndCode();
    });
    EXPECT_EQ(page, c.page);
    EXPECT_EQ(messages_, c.messages);
  }
}

TEST_F(ConditionWizard, ObjectsIncompatibleWithTheChosenOneAreMarkedUnavailable) {
  std::vector<uint32_t> styles;
  Drive(&candidates_, [&](QNWizardRun& run) {
    Select(run, ObjectNode("Revenue"));
    run.Next();  // per-objects page
    styles.push_back(ShownTree(run).Style(DimensionNode("Product")));
    styles.push_back(ShownTree(run).Style(DimensionNode("Customer")));
    run.Back();
    Select(run, ObjectNode("Quantity"));  // the marks follow the new choice at once
    // Page 2 is the per-objects page, counting 25021 as 0 and 25022 as 1. It is read without being
    // shown, which proves that the selection itself updates the marks and not the later Next.
    const QNTreeControl& perObjects = *run.PageState(2)->Models().FindTree(kQPWizardTree);
    styles.push_back(perObjects.Style(DimensionNode("Product")));
    run.Cancel();
    return run.EndCode();
  });
  // In order: Product under Revenue, Customer under Revenue, and Product again under Quantity.
  // Only the first is unavailable.
  EXPECT_EQ(styles, (std::vector<uint32_t>{kQPWizardUnavailable, 0, 0}));
}

TEST_F(ConditionWizard, CancelAndRunsThatCannotHappenLeaveTheOperandAlone) {
  QNUIScript script;
  script.RunDialog({Pick(ObjectNode("Revenue")), QNWizardStep::Next(), QNWizardStep::Cancel()}, kTitle);
  EXPECT_EQ(RunScript(script, &candidates_), kQNControlCancel);
  EXPECT_EQ(Operand().GetType(), kQNOperandConstant);
  EXPECT_EQ(Operand().GetValueObjectId(0), 5);
  // Only value 0 can be edited: nothing runs for another.
  QNUIScript unused;
  unused.RunDialog({QNWizardStep::Cancel()});
  {
    QNUIScriptScope scope(unused);
    // The result 0 and the dialog still waiting in the script together show that no wizard was
    // opened at all.
    EXPECT_EQ(Run(&candidates_, 1), 0);
  }
  EXPECT_EQ(unused.Remaining(), 1);
  // The headless default opens the wizard and cancels it.
  EXPECT_EQ(Run(&candidates_), kQNControlCancel);
  EXPECT_EQ(Operand().GetType(), kQNOperandConstant);
}

// The wizard edits a condition of a stored query: Cancel, however far the
// user went, leaves the query's stream byte for byte, in a first run and in
// a run over an operand an earlier Finish wrote.
TEST_F(ConditionWizard, CancelLeavesTheQueryStreamAsItWas) {
  _QNQuery query(QNString("wizard"), universe_.get());
  QNRequest* request = query.AddRequest();
  ASSERT_NE(request, nullptr);
  auto* condition = dynamic_cast<_QNReqCondition*>(request->GetConditionPart()->AddCondition());
  ASSERT_NE(condition, nullptr);
  condition->SetObjectId(kQuantity, 0);
  condition->AddOperand(kQNOperandConstant);
  condition->OperandAt(0)->AddValue("5");
  // The stream writes the conditions of the saved condition tree.
  auto* part = dynamic_cast<_QNReqConditionPart*>(request->GetConditionPart());
  ASSERT_NE(part, nullptr);
  part->BuildItemsFromLinks();
  ASSERT_TRUE(part->BuildElementsFromItems());
  // Every call writes to a new stream, so two results can be compared from their first byte.
  const auto streamBytes = [&query] {
    QNMemoryStream stream;
    stream << query;
    return stream.Bytes();
  };
  // Works like RunScript but on the query's own condition instead of the fixture's. The steps are
  // taken by value, so the same choices can be played twice.
  const auto run = [&](std::vector<QNDialogStep> steps) {
    QNUIScript script;
    script.RunDialog(std::move(steps), kTitle);
    QNUIScriptScope scope(script);
    CQPComplexConditionWizard wizard(universe_.get(), condition, 0, &candidates_, kTitle);
    const int result = wizard.Run();
    for (const QNString& error : script.Errors()) ADD_FAILURE() << error.str();
    EXPECT_EQ(script.Remaining(), 0);
    return result;
  };
  // The steps stop on the last page without ending the run. The cancelled and the finished copy
  // then differ in their final step only.
  const std::vector<QNDialogStep> choices = {
      Pick(ObjectNode("Quantity")), QNWizardStep::Next(), Pick(3), QNWizardStep::Next(),
      QNDialogStep::Click(kQPWizardRadioSecond), Pick(DimensionNode("City")), QNWizardStep::Next(),
      QNDialogStep::Click(kQPWizardRadioSecond), Pick(CompareNode("Customer")), QNWizardStep::Next()};
  const std::vector<uint8_t> opening = streamBytes();
  ASSERT_FALSE(opening.empty());

  std::vector<QNDialogStep> cancelled = choices;
  cancelled.push_back(QNWizardStep::Cancel());
  EXPECT_EQ(run(cancelled), kQNControlCancel);
  EXPECT_EQ(streamBytes(), opening);

  // The same choices finished do reach the stream.
  std::vector<QNDialogStep> finished = choices;
  finished.push_back(QNWizardStep::Finish());
  ASSERT_EQ(run(finished), kQNWizardFinished);
  const std::vector<uint8_t> written = streamBytes();
  // This gives the cancel checks their meaning: the operand does reach the stream, so equal bytes
  // after Cancel are not equal merely because the stream leaves it out.
  EXPECT_NE(written, opening);

  EXPECT_EQ(run({Pick(ObjectNode("Customer")), QNWizardStep::Next(), Pick(1), QNWizardStep::Next(),
                 QNDialogStep::Click(kQPWizardRadioFirst), QNWizardStep::Cancel()}),
            kQNControlCancel);
  // The comparison is with the bytes of the finished run, not the opening ones, so Cancel must
  // neither apply the new choices nor undo the old.
  EXPECT_EQ(streamBytes(), written);
}

}  // namespace
