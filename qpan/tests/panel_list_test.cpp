// The condition editor's operator, operand and host-value lists on a tree
// control: what each fill shows, its placeholders and images, and the choice
// read back (codes 17 and 12 when nothing valid is chosen).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qpan/panel_list_host.h"
#include "qpan/panel_list_operators.h"
#include "universe_json/builder.h"
#include "utilkit/restext.h"
#include "viewkit/controls.h"
#include "viewkit/dialog.h"
#include "viewkit/image_list.h"
#include "viewkit/tree_control.h"

namespace {

// One control id serves nearly every test because each test or case makes its own QNDialogState,
// so no two trees meet in one window. Where a window is shared, kTreeId + 1 is used for the second
// control.
constexpr int32_t kTreeId = 1200;
// Resource ids of the single placeholder node: this one for an operator that takes no operand, the
// next for a host that gave no values.
constexpr int32_t kTextNoOperand = 25052;
constexpr int32_t kTextNothingToShow = 25053;

using Codes = std::vector<int32_t>;

// A minimal universe with the full operator set. The lists receive only the raw pointer, so a test
// must keep the returned owner alive for as long as its list.
std::unique_ptr<QNFileUniverse> StandardUniverse() {
  QNUniverseBuilder b("lists");
  b.StandardOperators().Table(1, "T").Class(1, "C").Object({.id = 10, .name = "O", .classId = 1, .select = "@T(T).A"});
  return b.Build();
}

// Declares a parameter for each known operator key except one, since the operator list takes its
// offer from these parameters. With "BETWEEN" left out, code 6 is not offered. A key that matches
// nothing would leave the full set.
std::unique_ptr<QNFileUniverse> UniverseWithout(std::string_view missingKey) {
  QNUniverseBuilder b("lists");
  for (const QNOperatorKey& op : QNOperatorKeys())
    if (op.key != missingKey) b.Parameter(op.key, std::string(op.key) + "_SQL");
  b.Table(1, "T").Class(1, "C").Object({.id = 10, .name = "O", .classId = 1, .select = "@T(T).A"});
  return b.Build();
}

// The codes the nodes carry, in node order.
Codes NodeCodes(const CQPBaseTreeList& list) {
  Codes codes;
  for (int node = 0; node < list.GetCount(); ++node) codes.push_back(static_cast<int32_t>(list.GetNodeData(node)));
  return codes;
}

// Reads through the tree itself, so CreateControl must have succeeded first: Tree() is null after
// a failed creation.
std::vector<std::string> NodeTexts(const CQPBaseTreeList& list) {
  std::vector<std::string> texts;
  for (int node = 0; node < list.GetCount(); ++node) texts.push_back(list.Tree()->Text(node).str());
  return texts;
}

// Two things shorten the list here: the universe lacks BETWEEN, which removes code 6, and Fill(0)
// asks for no patterns, which removes 12 and 13. Codes are not renumbered to close the gaps, so
// node 6 carries code 7.
TEST(PanelOperatorList, ShowsTheOperatorsOfTheConnection) {
  auto universe = UniverseWithout("BETWEEN");
  ASSERT_TRUE(universe);
  QNDialogState window;
  CQPOperatorTreeList list(&window, universe.get(), 0);
  EXPECT_EQ(list.IsEmpty(), 1);
  ASSERT_EQ(list.CreateControl(kTreeId, 0), 1);
  // The tree belongs to the window's models; the list must point at that same object, not at one
  // of its own.
  ASSERT_EQ(list.Tree(), window.Models().FindTree(kTreeId));
  ASSERT_NE(list.ImageList(), nullptr);
  EXPECT_EQ(list.Tree()->ImageList(), list.ImageList());
  EXPECT_EQ(list.ImageList()->BitmapId(), kQNPanelListBitmap);
  EXPECT_EQ(list.ImageList()->ImageWidth(), 16);

  ASSERT_EQ(list.Fill(0), 1);
  EXPECT_EQ(list.IsEmpty(), 0);
  // No BETWEEN; the others keep their codes; no pattern operators.
  const Codes expected{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 14, 15};
  EXPECT_EQ(NodeCodes(list), expected);
  std::vector<std::string> labels;
  // Label texts lie in code order from 25025, so code 0 reads text 25025, code 7 reads 25032 and
  // code 15 reads 25040. A new operator code needs its text at the matching id.
  for (int32_t code : expected) labels.push_back(QNResourceString(25025 + code).str());
  EXPECT_EQ(NodeTexts(list), labels);
  // A text missing from the resources could come back empty on both sides of the comparison above
  // and still match, so emptiness is checked separately.
  for (const std::string& label : labels) EXPECT_FALSE(label.empty());
  for (int node = 0; node < list.GetCount(); ++node) {
    EXPECT_EQ(list.Tree()->Parent(node), kQNTreeNoNode);
    // Operators carry the same picture for each of the image kinds 1 to 3, while operands set only
    // the normal one.
    for (int kind = 1; kind <= 3; ++kind) EXPECT_EQ(list.Tree()->Image(node, kind), kQNPanelImageEntry);
  }
}

// Fill's argument switches the pattern codes 12 and 13 on. Codes 14 and 15 depend on neither that
// argument nor the universe's operator parameters, as the second half shows with a universe that
// has none.
TEST(PanelOperatorList, PatternsOnlyWhenAskedAndLastTwoAlways) {
  auto universe = StandardUniverse();
  ASSERT_TRUE(universe);
  {
    // The window is declared before the list, so it is destroyed after it and the list never
    // outlives its owner window.
    QNDialogState window;
    CQPOperatorTreeList list(&window, universe.get(), 0);
    ASSERT_EQ(list.CreateControl(kTreeId, 0), 1);
    ASSERT_EQ(list.Fill(1), 1);
    EXPECT_EQ(NodeCodes(list), (Codes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  }
  // Parameters without any operator: the two final ones stay.
  QNUniverseBuilder b("bare");
  // NO_DISTINCT is a parameter but no operator, so the universe has parameters and still offers
  // nothing of its own.
  b.Parameter("NO_DISTINCT", 1).Table(1, "T").Class(1, "C").Object({.id = 10, .name = "O", .classId = 1, .select = "@T(T).A"});
  auto bare = b.Build();
  ASSERT_TRUE(bare);
  QNDialogState window;
  CQPOperatorTreeList list(&window, bare.get(), 0);
  ASSERT_EQ(list.CreateControl(kTreeId, 0), 1);
  ASSERT_EQ(list.Fill(1), 1);
  EXPECT_EQ(NodeCodes(list), (Codes{14, 15}));
  // These are the ids of codes 14 and 15 by the same rule as the other labels: 25025 + 14 = 25039
  // and 25025 + 15 = 25040.
  EXPECT_EQ(NodeTexts(list), (std::vector<std::string>{QNResourceString(25039).str(), QNResourceString(25040).str()}));
}

// Joins the two halves of the decision: QNOffersPatternOperators turns an object's data type into
// the flag, and Fill acts on it. The expected lists differ only in 12 and 13.
TEST(PanelOperatorList, PatternsForCharacterAndLongTextObjectsOfTheSample) {
  std::unique_ptr<QNFileUniverse> retail;
  QNString error;
  ASSERT_TRUE(QNFileUniverse::FromFile(QN_RETAIL_UNIVERSE, {}, retail, error).IsSuccess()) << error.str();
  const QNUniverseDictionary* dictionary = retail->GetDictionary();
  const Codes withPatterns{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const Codes withoutPatterns{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};
  struct Case {
    const char* className;
    const char* objectName;
    // A reference to one of the two vectors above, which therefore have to be declared before the
    // table and outlive it.
    const Codes& expected;
  };
  const Case cases[] = {
      {"Customers", "Customer", withPatterns},     // character
      {"Time", "Year", withoutPatterns},           // number
      {"Orders", "Order Date", withoutPatterns},   // date
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectName);
    const QNUniverseItem* object = dictionary->GetObject(dictionary->FindObjectId(c.className, c.objectName));
    ASSERT_NE(object, nullptr);
    QNDialogState window;
    CQPOperatorTreeList list(&window, retail.get(), 0);
    ASSERT_EQ(list.CreateControl(kTreeId, 0), 1);
    ASSERT_EQ(list.Fill(QNOffersPatternOperators(object->GetDataType()) ? 1 : 0), 1);
    EXPECT_EQ(NodeCodes(list), c.expected);
  }
}

// Separates the two things Fill needs. Building the codes takes a universe and showing them takes
// a control; if either is missing, Fill answers 0.
TEST(PanelOperatorList, FailsWithoutUniverseOrControl) {
  QNDialogState window;
  CQPOperatorTreeList noUniverse(&window, nullptr, 0);
  ASSERT_EQ(noUniverse.CreateControl(kTreeId, 0), 1);
  // The control exists here, so the failure comes from the missing universe alone, and Fill leaves
  // the tree without even a placeholder.
  EXPECT_EQ(noUniverse.BuildOperators(1), 0);
  EXPECT_EQ(noUniverse.Fill(1), 0);
  EXPECT_EQ(noUniverse.GetCount(), 0);

  auto universe = StandardUniverse();
  ASSERT_TRUE(universe);
  // Shares the window with the list above but never calls CreateControl, so it has no tree
  // although the window already holds one under kTreeId.
  CQPOperatorTreeList noControl(&window, universe.get(), 0);
  EXPECT_EQ(noControl.BuildOperators(0), 1);  // the build needs no control
  EXPECT_EQ(noControl.Codes().Count(), 14);  // twelve without the patterns, then 14 and 15
  EXPECT_EQ(noControl.Fill(0), 0);
  EXPECT_EQ(noControl.GetSelectedOperator(), kQNListOperatorNone);
  EXPECT_EQ(noControl.SelectOperator(0), 0);
  EXPECT_EQ(noControl.ExpandAll(), 0);

  // An id that already holds another kind of control cannot become a tree.
  ASSERT_NE(window.Models().List(kTreeId + 1), nullptr);
  CQPOperatorTreeList taken(&window, universe.get(), 0);
  EXPECT_EQ(taken.CreateControl(kTreeId + 1, 0), 0);
  EXPECT_EQ(taken.Tree(), nullptr);
  EXPECT_EQ(taken.Fill(0), 0);

  CQPOperatorTreeList noOwner(nullptr, universe.get(), 0);
  EXPECT_EQ(noOwner.CreateControl(kTreeId, 0), 0);
}

// SelectOperator has three outcomes. An offered code is selected and answers 1; a code within
// 0..17 that is not offered answers 0 and clears the selection; a code outside that range answers
// 0 and changes nothing.
TEST(PanelOperatorList, SelectsAndAnswersTheChosenCode) {
  auto universe = UniverseWithout("BETWEEN");
  ASSERT_TRUE(universe);
  QNDialogState window;
  CQPOperatorTreeList list(&window, universe.get(), 0);
  ASSERT_EQ(list.CreateControl(kTreeId, 0), 1);
  EXPECT_EQ(list.SelectOperator(kQNListOperatorEqual), 0);  // no node yet
  ASSERT_EQ(list.Fill(1), 1);

  EXPECT_EQ(list.GetSelectedOperator(), kQNListOperatorNone);  // nothing selected
  struct Case {
    int32_t code;
    int answer;
    int32_t selected;
  };
  const Case cases[] = {
      {kQNListOperatorInList, 1, kQNListOperatorInList},
      {kQNListOperatorExcept, 1, kQNListOperatorExcept},
      {kQNListOperatorEqual, 1, kQNListOperatorEqual},
      // Not offered: nothing stays selected.
      {kQNListOperatorBetween, 0, kQNListOperatorNone},
      {16, 0, kQNListOperatorNone},
      {kQNListOperatorNone, 0, kQNListOperatorNone},
  };
  // The order of the rows matters: the refused codes come after a successful selection, so reading
  // back "none" proves that the earlier choice was cleared and not merely that nothing was ever
  // chosen.
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    EXPECT_EQ(list.SelectOperator(c.code), c.answer);
    EXPECT_EQ(list.GetSelectedOperator(), c.selected);
  }
  // Codes outside 0..17 are refused and leave the selection alone.
  ASSERT_EQ(list.SelectOperator(kQNListOperatorMatch), 1);
  EXPECT_EQ(list.SelectOperator(18), 0);
  EXPECT_EQ(list.SelectOperator(-1), 0);
  EXPECT_EQ(list.GetSelectedOperator(), kQNListOperatorMatch);
  list.ClearSelection();
  EXPECT_EQ(list.GetSelectedOperator(), kQNListOperatorNone);
}

// An entry appears only if the operator takes it and, for some entries, the matching flag or host
// mode allows it. BETWEEN with every flag set still gets neither 7 nor 8, because a flag permits
// an entry but does not force it.
TEST(PanelOperandList, FillsTheEntriesOfTheOperator) {
  struct Case {
    int32_t op;
    // Passed to Fill in this order. For the equal operator, all three at 1 give 0, 1, 2, 3, 4, 7,
    // 8, while all at 0 give 0, 2, 3, 4, so together they account for 1, 7 and 8.
    int lov, sq, wz;
    int32_t hostMode;
    // Order counts as well as content: the callback host mode appends its entries as 9, 11, 10,
    // not in ascending order.
    Codes expected;
  };
  const Case cases[] = {
      {kQNListOperatorEqual, 1, 1, 1, 0, {0, 1, 2, 3, 4, 7, 8}},
      {kQNListOperatorGreater, 0, 1, 0, 0, {0, 2, 3, 4, 6, 7}},
      // Only 1 allows: any other value does not.
      {kQNListOperatorGreater, 2, 2, 2, 0, {0, 2, 3, 4}},
      {kQNListOperatorBetween, 1, 1, 1, 0, {0, 1, 2, 3, 4}},
      {kQNListOperatorInList, 0, 1, 1, 0, {0, 2, 3, 4, 5, 8}},
      {kQNListOperatorMatch, 1, 1, 1, 0, {0, 1, 2, 3}},
      {kQNListOperatorEqual, 0, 0, 0, kQNHostModeCallback, {0, 2, 3, 4, 9, 11, 10}},
      {kQNListOperatorNotInList, 1, 1, 1, kQNHostModeCallback, {0, 1, 2, 3, 4, 5, 8, 9, 11, 10}},
      {kQNListOperatorExcept, 0, 0, 0, kQNHostModeCallback, {0, 2, 3, 9, 11, 10}},
      // Another host mode than 6 adds nothing.
      {kQNListOperatorEqual, 0, 0, 0, 5, {0, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("operator " + std::to_string(c.op) + " host mode " + std::to_string(c.hostMode));
    QNDialogState window;
    CQPOperandTreeList list(&window, c.hostMode);
    ASSERT_EQ(list.CreateControl(kTreeId, 0), 1);
    ASSERT_EQ(list.Fill(c.op, c.lov, c.sq, c.wz), 1);
    EXPECT_EQ(list.IsEmpty(), 0);
    EXPECT_EQ(NodeCodes(list), c.expected);
    for (int node = 0; node < list.GetCount(); ++node) {
      EXPECT_EQ(list.Tree()->Text(node), QNResourceString(QNOperandLabelText(c.expected[node])));
      EXPECT_EQ(list.Tree()->Image(node, kQNTreeImageNormal), kQNPanelImageOperand);
      // -1 stands for an image that was not set.
      EXPECT_EQ(list.Tree()->Image(node, kQNTreeImageSelected), -1);
      EXPECT_EQ(list.Tree()->Image(node, kQNTreeImageExpanded), -1);
    }
  }
}

// Covers the two null tests, an unused code and the "none" code. All permissions and the host mode
// are switched on, so the operator alone is what empties the list.
TEST(PanelOperandList, OperatorWithoutOperandsShowsThePlaceholder) {
  const int32_t operators[] = {kQNListOperatorIsNull, kQNListOperatorIsNotNull, 16, kQNListOperatorNone};
  for (int32_t op : operators) {
    SCOPED_TRACE("operator " + std::to_string(op));
    QNDialogState window;
    // Not even the host entries are offered for an operator without operands.
    CQPOperandTreeList list(&window, kQNHostModeCallback);
    ASSERT_EQ(list.CreateControl(kTreeId, 0), 1);
    // No entries is a valid result, not a failure: the build answers 1 with no labels, and Fill
    // then adds the placeholder and answers 1 too.
    EXPECT_EQ(list.BuildOperands(op, 1, 1, 1), 1);
    EXPECT_TRUE(list.Labels().IsEmpty());
    ASSERT_EQ(list.Fill(op, 1, 1, 1), 1);
    // IsEmpty is about entries that carry data, not about nodes, which is why it answers 1 while
    // GetCount answers 1 for the placeholder.
    EXPECT_EQ(list.IsEmpty(), 1);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Tree()->Text(0), QNResourceString(kTextNoOperand));
    EXPECT_FALSE(list.Tree()->Text(0).IsEmpty());
    EXPECT_EQ(list.Tree()->Image(0, kQNTreeImageNormal), kQNPanelImagePlaceholder);
    EXPECT_EQ(list.GetNodeData(0), kQNNoNodeData);
    EXPECT_EQ(list.IsDataNode(0), 0);

    // The placeholder selected is no choice; it cannot be selected by code.
    ASSERT_TRUE(list.Tree()->Select(0));
    EXPECT_EQ(list.GetSelectedOperand(), kQNListOperandNone);
    EXPECT_EQ(list.AllSelectedAreData(), 0);
    EXPECT_EQ(list.SelectOperand(kQNListOperandConstant), 0);
  }
}

TEST(PanelOperandList, SelectsAndAnswersTheChosenCode) {
  QNDialogState window;
  CQPOperandTreeList list(&window, kQNHostModeCallback);
  EXPECT_EQ(list.Fill(kQNListOperatorEqual, 1, 1, 1), 0);  // no control
  ASSERT_EQ(list.CreateControl(kTreeId, 0), 1);
  ASSERT_EQ(list.Fill(kQNListOperatorEqual, 1, 1, 1), 1);
  EXPECT_EQ(list.GetSelectedOperand(), kQNListOperandNone);
  // The second value is the expected answer. The subquery list entry is a valid code that the
  // equal operator does not offer, so it fails like "none" does.
  const std::pair<int32_t, int> cases[] = {{kQNListOperandHostList, 1},   {kQNListOperandConstant, 1},
                                           {kQNListOperandWizard, 1},      {kQNListOperandHostEdited, 1},
                                           {kQNListOperandSubQueryList, 0}, {kQNListOperandNone, 0}};
  for (const auto& [code, answer] : cases) {
    SCOPED_TRACE("operand " + std::to_string(code));
    EXPECT_EQ(list.SelectOperand(code), answer);
    EXPECT_EQ(list.GetSelectedOperand(), answer == 1 ? code : kQNListOperandNone);
  }
  ASSERT_EQ(list.SelectOperand(kQNListOperandObject), 1);
  // Operand codes end at 12, the "none" code, so 13 is the first one refused outright. Like -1, it
  // must leave the object entry selected, whereas 12 in the table above clears the selection.
  EXPECT_EQ(list.SelectOperand(13), 0);
  EXPECT_EQ(list.SelectOperand(-1), 0);
  EXPECT_EQ(list.GetSelectedOperand(), kQNListOperandObject);
}

TEST(PanelBaseList, GathersTheSelectionOfAMultipleSelectionControl) {
  QNDialogState window;
  CQPOperandTreeList list(&window, 0);
  ASSERT_EQ(list.CreateControl(kTreeId, 1), 1);
  EXPECT_TRUE(list.Tree()->IsMultipleSelection());
  ASSERT_EQ(list.Fill(kQNListOperatorEqual, 0, 0, 0), 1);  // 0, 2, 3, 4
  // Both the output and the cursor of the walk: GetFirstSelected writes the first selected node
  // here and GetNextSelected moves on from it.
  int32_t node = -1;
  EXPECT_EQ(list.GetFirstSelected(node), 0);
  EXPECT_EQ(list.AllSelectedAreData(), 0);  // nothing selected
  EXPECT_EQ(list.GetFirstSelectedNode(), -1);

  // Node 3 is selected before node 1 on purpose, so that the result 1, 3 can only come from node
  // order and not from the order of selecting.
  ASSERT_TRUE(list.Tree()->Select(3, true, true));
  ASSERT_TRUE(list.Tree()->Select(1, true, true));
  std::vector<int32_t> seen;
  for (int more = list.GetFirstSelected(node); more != 0; more = list.GetNextSelected(node)) seen.push_back(node);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 3}));  // in node order
  EXPECT_EQ(list.GetSelectionCount(), 2);
  EXPECT_EQ(list.GetNextSelected(node), 0);
  EXPECT_EQ(list.GetFirstSelectedNode(), 1);
  EXPECT_EQ(list.AllSelectedAreData(), 1);
  // The first selected node decides the answer.
  EXPECT_EQ(list.GetSelectedOperand(), kQNListOperandNewPrompt);
}

// The base class supplies the control and the selection handling but no content: its Fill
// succeeds, adds no node and no placeholder, and it brings no image list. The derived lists add
// these.
TEST(PanelBaseList, TheBaseFillShowsNothing) {
  QNDialogState window;
  CQPBaseTreeList list(&window, 0);
  EXPECT_EQ(list.ImageList(), nullptr);
  EXPECT_EQ(list.IsDataNode(0), 0);  // no control
  // 0 is also a valid operator and operand code, so this answer alone does not tell a missing
  // control from an entry; IsDataNode does.
  EXPECT_EQ(list.GetNodeData(0), 0);
  ASSERT_EQ(list.CreateControl(kTreeId, 0), 1);
  EXPECT_EQ(list.Tree()->ImageList(), nullptr);
  EXPECT_EQ(list.Fill(), 1);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.IsEmpty(), 1);
  EXPECT_EQ(list.GatherSelection(), 0);
}

// A host that offers the values it was set up with and records its calls.
struct FakeHost {
  // Static because the callback is a plain function without an object to hold state. The values
  // therefore survive from one test to the next until the fixture resets them.
  static inline std::vector<std::string> values;
  static inline int calls = 0;
  static inline int32_t lastCode = 0;
  static inline QNDataProvider* lastProvider = nullptr;

  // The host's side of the contract: append the values to the string list passed in extra and
  // answer 1. Calls are counted before the code is checked, so a request with another code would
  // show up as well. The record must not be null.
  static int Callback(int32_t code, QNPanelCallbackRecord* record, void* extra) {
    ++calls;
    lastCode = code;
    lastProvider = record->provider;
    if (code != kQNPanelCallbackFillHostList || extra == nullptr) return 0;
    auto* list = static_cast<QNStringList*>(extra);
    for (const std::string& v : values) list->Append(QNString(v));
    return 1;
  }
};

// Supplies the two things the host list asks of its panel. Constructed with nullptr, it stands for
// a host that gave no callback.
class FakePanel : public QNHostListPanel {
 public:
  explicit FakePanel(QNPanelCallback callback) : callback_(callback) {}
  [[nodiscard]] QNPanelCallback GetPanelCallback() const override { return callback_; }
  [[nodiscard]] QNDataProvider* GetDataProvider() const override { return provider_; }
  // Never dereferenced: the list only hands it on to the host.
  QNDataProvider* provider_ = reinterpret_cast<QNDataProvider*>(static_cast<uintptr_t>(0x1000));

 private:
  QNPanelCallback callback_;
};

class PanelHostList : public ::testing::Test {
 protected:
  // Without this reset, the call counts and values of an earlier test would leak into the exact
  // counts checked here.
  void SetUp() override {
    FakeHost::values.clear();
    FakeHost::calls = 0;
    FakeHost::lastCode = 0;
    FakeHost::lastProvider = nullptr;
  }
};

TEST_F(PanelHostList, ShowsTheHostsValuesByPosition) {
  FakeHost::values = {"Paris", "", "Lyon"};
  FakePanel panel(&FakeHost::Callback);
  QNDialogState window;
  CQPHostTreeList list(&window, &panel);
  ASSERT_EQ(list.CreateControl(kTreeId, 0), 1);
  ASSERT_EQ(list.Fill(), 1);
  EXPECT_EQ(FakeHost::calls, 1);
  EXPECT_EQ(FakeHost::lastCode, kQNPanelCallbackFillHostList);
  EXPECT_EQ(FakeHost::lastProvider, panel.provider_);
  EXPECT_EQ(list.IsEmpty(), 0);
  // The empty value gets no node; the others keep their positions as data.
  EXPECT_EQ(NodeTexts(list), (std::vector<std::string>{"Paris", "Lyon"}));
  EXPECT_EQ(NodeCodes(list), (Codes{0, 2}));
  EXPECT_EQ(list.Tree()->Image(0, kQNTreeImageNormal), kQNPanelImageEntry);

  EXPECT_EQ(list.GetSelectedHostValue(), nullptr);
  // Node 1 carries data 2, and that position is looked up in the values: values[2] is "Lyon".
  // Using the node number itself would give values[1], the empty one.
  ASSERT_TRUE(list.Tree()->Select(1));
  const QNString* value = list.GetSelectedHostValue();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, "Lyon");

  // A new fill asks again and replaces the values.
  FakeHost::values = {"Nice"};
  // Empties the tree first, so the nodes checked below can come only from the second fill.
  list.Tree()->DeleteAll();
  ASSERT_EQ(list.Fill(), 1);
  EXPECT_EQ(FakeHost::calls, 2);
  EXPECT_EQ(NodeTexts(list), (std::vector<std::string>{"Nice"}));
  // One value, not four: the second answer replaces the first three instead of being appended to
  // them.
  EXPECT_EQ(list.Values().Count(), 1);
}

// The host answers 1 but appends nothing. That is a successful fill with a placeholder, unlike a
// missing callback, where Fill fails and adds no node.
TEST_F(PanelHostList, NoValuesShowsThePlaceholder) {
  FakePanel panel(&FakeHost::Callback);
  QNDialogState window;
  CQPHostTreeList list(&window, &panel);
  ASSERT_EQ(list.CreateControl(kTreeId, 0), 1);
  ASSERT_EQ(list.Fill(), 1);
  EXPECT_EQ(list.IsEmpty(), 1);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Tree()->Text(0), QNResourceString(kTextNothingToShow));
  EXPECT_FALSE(list.Tree()->Text(0).IsEmpty());
  EXPECT_EQ(list.Tree()->Image(0, kQNTreeImageNormal), kQNPanelImagePlaceholder);
  EXPECT_EQ(list.GetNodeData(0), kQNNoNodeData);
  ASSERT_TRUE(list.Tree()->Select(0));
  EXPECT_EQ(list.GetSelectedHostValue(), nullptr);
}

TEST_F(PanelHostList, FailsWithoutPanelCallbackOrControl) {
  FakeHost::values = {"Paris"};
  QNDialogState window;
  {
    CQPHostTreeList list(&window, nullptr);
    ASSERT_EQ(list.CreateControl(kTreeId, 0), 1);
    EXPECT_EQ(list.Fill(), 0);
  }
  {
    FakePanel panel(nullptr);
    CQPHostTreeList list(&window, &panel);
    // The window is shared with the block above, which already made its tree under kTreeId.
    ASSERT_EQ(list.CreateControl(kTreeId + 1, 0), 1);
    EXPECT_EQ(list.Fill(), 0);
    EXPECT_EQ(list.GetCount(), 0);
  }
  EXPECT_EQ(FakeHost::calls, 0);
  {
    // Without control the host is still asked, but nothing can be shown.
    FakePanel panel(&FakeHost::Callback);
    CQPHostTreeList list(&window, &panel);
    EXPECT_EQ(list.Fill(), 0);
    EXPECT_EQ(FakeHost::calls, 1);
    // The values are stored before the control is needed, so they remain readable even though Fill
    // failed.
    EXPECT_EQ(list.Values().Count(), 1);
    EXPECT_EQ(list.GetSelectedHostValue(), nullptr);
  }
}

TEST(PanelBaseList, ClassRecords) {
  struct Case {
    const char* name;
    const char* base;
  };
  const Case cases[] = {{"CQPBaseTreeList", "QNObject"},
                        {"CQPOperatorTreeList", "CQPBaseTreeList"},
                        {"CQPOperandTreeList", "CQPBaseTreeList"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QNClassRecord* record = QNClassRegistry::Find(c.name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->create, nullptr);  // made only with their owner window
    ASSERT_NE(record->base, nullptr);
    EXPECT_STREQ(record->base->name, c.base);
  }
  // The host list answers the base list's record.
  FakePanel panel(nullptr);
  CQPHostTreeList host(nullptr, &panel);
  // The host list has no record of its own, so a look at its class record cannot tell it from a
  // plain base list, and its name is not found in the registry.
  EXPECT_EQ(host.GetClassRecord(), &CQPBaseTreeList::classRecord());
  EXPECT_EQ(QNClassRegistry::Find("CQPHostTreeList"), nullptr);
}

}  // namespace
