// The conditions pane on the sample retail universe, without a window
// system: what its items say (operand texts in the regional settings,
// placeholders, formats, dates), where the parts of a condition lie, where
// the layout puts items and brackets, what a removal takes with it, the
// context menu and the in-place edits (scripted).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "panelbase/recording_painter.h"
#include "qpan/condition_pane.h"
#include "qpan/condition_pane_texts.h"
#include "qpan/query_panes.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/condition_tree.h"
#include "query/request.h"
#include "query_panel_fixture.h"
#include "universe/universe_item.h"
#include "utilkit/regional_settings.h"
#include "utilkit/restext.h"
#include "viewkit/popup_menu.h"
#include "viewkit/ui.h"
#include "viewkit/ui_backend.h"

namespace qpan_condition_pane {
namespace {

using qpan_panel::QueryPanelFixture;
using Labels = std::vector<std::string>;
using Key = QNInPlaceStep;
using KeyAction = QNInPlaceStep::Action;

// Large enough for the layout to place items, with the lower right corner left free: the tests use
// the point two pixels inside it as a place where no item lies.
constexpr QNSize kClient{800, 600};
// The recording painter's metrics: every character 7 pixels, a line 14.
constexpr int kChar = QNRecordingPainter::kCharWidth;
// The connector width: the wider of "AND" and "OR", plus 6.
constexpr int kConnectorWidth = 3 * kChar + 6;
// Two lines of 14, so 28 pixels a row; half of it, 14, is the offset by which the connectors are
// shifted in the layout test.
const int kRowHeight = 2 * QNRecordingPainter::kMeasure.LineHeight();
constexpr int kMargin = QNConditionLayout::kMargin;

// A one-request query with the given conditions (JSON objects).
std::string Query(const std::string& conditions) {
  // Several conditions are passed as one string with commas between the objects, since the text
  // goes into the JSON array as it is.
  return R"({"name": "Conditions", "requests": [{"results": [{"class": "Geography", "object": "Country"}],
             "conditions": [)" +
         conditions + "]}]}";
}

// Conditions a, b and c in the shapes the layout and removal cases need.
constexpr char kCountryFrance[] = R"({"class": "Geography", "object": "Country", "values": ["France"]})";
constexpr char kRegionNorth[] = R"({"class": "Geography", "object": "Region", "values": ["North"]})";
constexpr char kCityLille[] = R"({"class": "Geography", "object": "City", "values": ["Lille"]})";
constexpr char kChannelWeb[] = R"({"class": "Orders", "object": "Channel", "values": ["Web"]})";

// Cuts the closing brace, adds the link and the level, and closes the object again, so the
// condition must end in its "}" with nothing after it. At level 1 the link binds tighter than the
// plain AND: a, b, Or(c) reads as a AND (b OR c). Level 0 joins at the root.
std::string Or(const char* condition, int level = 1) {
  std::string text(condition);
  text.pop_back();
  return text + R"(, "link": "or", "level": )" + std::to_string(level) + "}";
}

class ConditionPane : public QueryPanelFixture {
 protected:
  // Scripts are locals of the test bodies and are gone by the time this runs, so the pointer to
  // them is dropped before the base class does its own teardown.
  void TearDown() override {
    QNUI::SetScript(nullptr);
    QNLocale::Reset();
    QueryPanelFixture::TearDown();
  }

  // Opens the panel on the query with the conditions pane laid out.
  void Open(const std::string& conditions, bool withCallback = true) {
    // A failed assertion returns from this helper only, not from the test that called it. The
    // client size is set ahead of the refresh so that the refresh has a width to arrange the items
    // in.
    ASSERT_TRUE(SetQueryJson(Query(conditions)));
    ASSERT_TRUE(OpenPanel(kQNPanelModeDefault, withCallback));
    pane_ = panel_->GetConditionPane();
    ASSERT_NE(pane_, nullptr);
    pane_->SetClientSize(kClient);
    ASSERT_EQ(panel_->RefreshConditionPane(0), 1);
  }

  // The same, with every operator node that repeats its parent's operator
  // melted into the parent: a query's conditions read as a tree of pairs,
  // and "a AND b AND c" becomes one node of three.
  void OpenFlat(const std::string& conditions) {
    Open(conditions);
    // One node is melted per pass. Collapse changes the tree under the map being walked, so the
    // walk is broken off and begun anew until a pass finds nothing. With a AND b AND c held as two
    // AND nodes, the first pass melts one and the second ends the loop.
    for (bool melted = true; melted;) {
      melted = false;
      for (const auto& [id, element] : *Part().GetElementMap()) {
        const _QNReqConditionElement* parent = element->Parent();
        // Leaves and the node without a parent cannot be melted, and a node whose parent id is 0
        // is left as it is even when the operators match.
        if (!element->IsLeaf() && parent && element->GetParentId() != 0 &&
            parent->GetOperator() == element->GetOperator()) {
          ASSERT_TRUE(element->Collapse());
          melted = true;
          break;
        }
      }
    }
    // Depths and items still describe the tree from before the melting; the depths are set first
    // because the indentation of the items follows them.
    Root()->PropagateDepth();
    ASSERT_EQ(panel_->RefreshConditionPane(0), 1);
  }

  // These accessors dereference without a check, so they are for use after Open has succeeded.
  // Item may give null, and the searches below test for that.
  [[nodiscard]] QNConditionLayout& Layout() const { return *pane_->ConditionLayout(); }
  [[nodiscard]] QNConditionPaneItem* Item(int index) const { return Layout().ConditionItem(index); }
  [[nodiscard]] _QNReqConditionPart& Part() const { return *panel_->GetConditionPart(); }
  [[nodiscard]] _QNReqConditionElement* Root() const { return Part().RootElement(); }

  // Labels come in the layout's item order, which is not the order on the screen: a connector is
  // listed after the two conditions it is drawn between.
  [[nodiscard]] Labels ItemLabels() const {
    Labels out;
    for (int i = 0; i < Layout().Count(); ++i) out.push_back(Layout().Item(i)->Label().str());
    return out;
  }
  // The first condition item on the object named `name`.
  [[nodiscard]] QNConditionPaneItem* ItemOn(std::string_view name) const {
    // The name must equal the item's object text exactly, and the first match wins. Null means no
    // such condition, which the removal tests also use as proof that an item is gone.
    for (int i = 0; i < Layout().Count(); ++i)
      if (QNConditionPaneItem* item = Item(i); item && item->IsConditionItem() && item->GetObjectText() == name)
        return item;
    return nullptr;
  }
  // The countdown sits last in the condition, so k drops for connector items alone. Connector(1)
  // passes one connector and returns the next in item order, which need not be the order in the
  // tree.
  [[nodiscard]] QNConditionPaneItem* Connector(int k = 0) const {
    for (int i = 0; i < Layout().Count(); ++i)
      if (QNConditionPaneItem* item = Item(i); item && item->IsConnectorItem() && k-- == 0) return item;
    return nullptr;
  }
  // Items carry their rectangles in the pane's coordinates, so the result can be given to the
  // pane's event methods as it is.
  [[nodiscard]] QNPoint Centre(const QNPanelItem* item) const {
    return {item->Rect().left + item->Rect().Width() / 2, item->Rect().top + item->Rect().Height() / 2};
  }
  // Every item shows an element the tree still holds, and every operator
  // node has one connector item per gap between its children.
  void ExpectItemsMatchTree() const {
    std::map<QNNodeId, int> connectors;
    for (int i = 0; i < Layout().Count(); ++i) {
      const QNConditionPaneItem* item = Item(i);
      ASSERT_NE(item, nullptr);
      ASSERT_NE(item->GetElement(), nullptr);
      // Looking the id up again must lead to the very same element. An item that shows an element
      // no longer in the tree fails here, even if its label still looks right.
      ASSERT_EQ(Part().ElementAt(item->GetElement()->GetId()), item->GetElement()) << "item " << i;
      if (item->IsConnectorItem()) ++connectors[item->GetElement()->GetId()];
    }
    for (const auto& [id, element] : *Part().GetElementMap())
      if (!element->IsLeaf()) {
        // A node of three children has two gaps. The maximum covers the empty root, where the
        // plain difference would be -1, and a node without connector items reads as 0 from the
        // map.
        const int expected = std::max(0, element->GetChildCount() - 1);
        EXPECT_EQ(connectors[id], expected) << "node " << id;
      }
  }

  // A condition's first operand made a host value or list without values.
  void MakeHostOperand(QNConditionPaneItem& item, int32_t type) {
    // Only operand 0 is changed. The condition is edited behind the item's back, so the item has
    // to be refreshed before its texts are read again.
    _QNReqCondition* condition = item.GetCondition();
    ASSERT_NE(condition, nullptr);
    condition->SetOperandType(type, 0);
    condition->OperandAt(0)->RemoveAllValues();
    item.Refresh();
  }

  // The short date has two year digits and the long one four. The tests expect dates shown as
  // 05.03.2024, so they tell which of the two forms was used.
  static void SetCommaLocale() {
    QNLocaleInfo info;
    info.decimalSeparator = ",";
    info.listSeparator = ";";
    info.shortDateFormat = "dd.MM.yy";
    info.longDateFormat = "dd.MM.yyyy";
    QNLocale::SetForTest(info);
  }
  // A default-constructed locale supplies the contrast: decimal point, "," between values and the
  // month first, as in 03/05/2024.
  static void SetDotLocale() { QNLocale::SetForTest(QNLocaleInfo{}); }

  QNConditionPane* pane_ = nullptr;
};

// ---- labels, separators, placeholders and formats --------------------------------

TEST_F(ConditionPane, ConditionsReadAsSentencesInTheRegionalSettings) {
  struct Case {
    const char* condition;
    bool comma;  // decimal comma and ";" between values
    const char* label;
  };
  // Character values are quoted and numbers are not, and a list of texts gets one pair of quotes
  // around the whole of it: 'France;Italy'. An object operand reads as the object's name, and a
  // predefined condition as its own name without operator or operand.
  const Case cases[] = {
      {kCountryFrance, false, "Country equal to 'France'"},
      {R"({"class": "Sales Measures", "object": "Revenue", "operator": "STRICT_SUP", "values": ["1.5"]})", false,
       "Revenue greater than 1.5"},
      {R"({"class": "Sales Measures", "object": "Revenue", "operator": "STRICT_SUP", "values": ["1.5"]})", true,
       "Revenue greater than 1,5"},
      {R"({"class": "Orders", "object": "Order Id", "operator": "IN_LIST", "values": ["1", "2", "3"]})", false,
       "Order Id in list 1,2,3"},
      {R"({"class": "Orders", "object": "Order Id", "operator": "IN_LIST", "values": ["1", "2", "3"]})", true,
       "Order Id in list 1;2;3"},
      {R"({"class": "Geography", "object": "Country", "operator": "IN_LIST", "values": ["France", "Italy"]})", true,
       "Country in list 'France;Italy'"},
      {R"({"class": "Sales Measures", "object": "Revenue", "operator": "BETWEEN",
           "operands": [{"values": ["10.25"]}, {"values": ["20"]}]})",
       true, "Revenue between 10,25 and 20"},
      {R"({"class": "Orders", "object": "Order Date", "values": ["2024-03-05"]})", false,
       "Order Date equal to 03/05/2024"},
      {R"({"class": "Orders", "object": "Order Date", "values": ["2024-03-05"]})", true,
       "Order Date equal to 05.03.2024"},
      {R"({"class": "Geography", "object": "Country", "operator": "NULL"})", false, "Country is null"},
      {R"({"class": "Geography", "object": "Country", "operand": "prompt", "values": ["Which country?"]})", false,
       "Country equal to prompt \"Which country?\""},
      {R"({"class": "Geography", "object": "Region", "operand": "object",
           "value": {"class": "Geography", "object": "City"}})",
       false, "Region equal to City"},
      {R"({"condition": {"class": "Orders", "name": "Web Orders"}})", false, "Web Orders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The locale goes in before the panel opens, so that the item texts are built under it.
    if (c.comma) SetCommaLocale(); else SetDotLocale();
    Open(c.condition);
    ASSERT_EQ(Layout().Count(), 1);
    EXPECT_EQ(Item(0)->Label(), QNString(c.label));
    ClosePanel();
  }
}

TEST_F(ConditionPane, ConnectorsSayAndOrOr) {
  // Level 0 keeps the OR on the root's own level instead of opening an inner node, so a single
  // connector results.
  Open(std::string(kCountryFrance) + ", " + Or(kRegionNorth, 0));
  // a OR b at one level: the root is an OR node.
  EXPECT_EQ(ItemLabels(), (Labels{"Country equal to 'France'", "Region equal to 'North'", "OR"}));
  ClosePanel();
  Open(std::string(kCountryFrance) + ", " + kRegionNorth);
  EXPECT_EQ(ItemLabels(), (Labels{"Country equal to 'France'", "Region equal to 'North'", "AND"}));
}

TEST_F(ConditionPane, AnOperandWithoutValueShowsTheTypesPlaceholder) {
  Open(kCountryFrance);
  QNConditionPaneItem& item = *Item(0);
  struct Case {
    int32_t type;
    int32_t placeholder;
  };
  // The helper serves for the constant too, since it merely sets the type and empties the operand.
  // The type changes from pass to pass on one and the same item.
  for (const Case c : {Case{kQNOperandConstant, kQNTextEmptyOperand}, Case{kQNOperandHostValue, kQNTextEmptyHostValue},
                       Case{kQNOperandHostList, kQNTextEmptyHostList}}) {
    SCOPED_TRACE(c.type);
    MakeHostOperand(item, c.type);
    EXPECT_EQ(item.GetOperandText(0, true), QNResourceString(c.placeholder));
    // With false the bare text is asked for, and it stays empty; the placeholder belongs to the
    // decorated form that the label is made of.
    EXPECT_EQ(item.GetOperandText(0, false), QNString());
    EXPECT_EQ(item.Label(), "Country equal to " + QNResourceString(c.placeholder));
  }
  // Host values are shown as stored, in their own format.
  item.GetCondition()->SetOperandValues(QNStringList{"a.b"}, 0);
  item.Refresh();
  EXPECT_EQ(item.GetOperandText(0, true), QNResourceFormat(kQNTextHostListFormat, "a.b"));
}

TEST_F(ConditionPane, EachOperandTypeHasItsFormat) {
  SetCommaLocale();
  Open(std::string(kCountryFrance) + R"(, {"class": "Sales Measures", "object": "Revenue", "operator": "STRICT_SUP",
                                          "values": ["1.5"]})");
  // One object holds text and the other numbers, because the same operand type is shown
  // differently for them: a text constant gets quotes, a number gets the regional separator.
  QNConditionPaneItem& country = *ItemOn("Country");
  QNConditionPaneItem& revenue = *ItemOn("Revenue");
  // An operand that names an object stores the id as text, and the shown name is looked up from
  // it.
  const QNString cityId = QNString::FromLong(ObjectId("Geography\\City"));
  struct Case {
    QNConditionPaneItem* item;
    int32_t type;
    QNString value;
    int32_t format;  // 0: shown as it is
    const char* shown;
  };
  // The comma locale separates the values that are converted from those that are not: the constant
  // 2.5 becomes "2,5", while the host value 4.5 keeps its point. Every row sets both type and
  // value, so the rows do not depend on each other although they share two items.
  const Case cases[] = {
      {&country, kQNOperandConstant, "Lille", kQNTextCharacterConstant, "Lille"},
      {&revenue, kQNOperandConstant, "2.5", 0, "2,5"},
      {&country, kQNOperandPrompt, "Which?", kQNTextPromptFormat, "Which?"},
      {&country, kQNOperandObject, cityId, 0, "City"},
      {&revenue, kQNOperandObject2, "3.5", 0, "3,5"},
      {&country, kQNOperandSubQueryAll, "r", kQNTextAllSubQueryFormat, "r"},
      {&country, kQNOperandSubQueryAny, "r", kQNTextAnySubQueryFormat, "r"},
      {&country, kQNOperandSubQuery, "r", kQNTextSubQueryFormat, "r"},
      {&revenue, kQNOperandAggregateSum, cityId, kQNTextAggregateFormat, "City"},
      {&revenue, kQNOperandAggregateNone, cityId, kQNTextAggregateFormat, "City"},
      {&revenue, kQNOperandHostValue, "4.5", kQNTextHostValueFormat, "4.5"},
      {&revenue, kQNOperandHostList, "4.5", kQNTextHostListFormat, "4.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    _QNReqCondition* condition = c.item->GetCondition();
    condition->SetOperandType(c.type, 0);
    condition->SetOperandValues(QNStringList{c.value}, 0);
    c.item->Refresh();
    EXPECT_EQ(c.item->GetOperandText(0, false), QNString(c.shown));
    // The decorated text is the bare one put through the type's resource format. A row with format
    // 0 expects both to be the same.
    EXPECT_EQ(c.item->GetOperandText(0, true), c.format ? QNResourceFormat(c.format, c.shown) : QNString(c.shown));
  }
}

TEST_F(ConditionPane, AnOperandNamingAnUnknownObjectShowsItsStoredId) {
  Open(R"({"class": "Geography", "object": "Region", "operand": "object",
           "value": {"class": "Geography", "object": "City"}})");
  // This id must be one that the sample universe does not have. The lookup then fails and the
  // stored text has to be shown instead of an empty operand.
  Item(0)->GetCondition()->SetOperandValues(QNStringList{"99999"}, 0);
  Item(0)->Refresh();
  EXPECT_EQ(Item(0)->GetOperandText(0, false), QNString("99999"));
}

// ---- dates ------------------------------------------------------------------------

TEST_F(ConditionPane, DatesGoBetweenTheStoredAndTheShownFormWithTheirCentury) {
  SetDotLocale();
  Open(R"({"class": "Orders", "object": "Order Date", "values": ["1925-06-01"]})");
  QNConditionPaneItem& item = *Item(0);
  QNUniverseItem* object = item.GetObject();
  ASSERT_NE(object, nullptr);
  struct Case {
    const char* stored;
    const char* shown;  // null: not convertible, shown as stored
  };
  // February 30 has the right shape but is no day, and a date with a time is not converted either.
  // Both stay as stored.
  for (const Case c : {Case{"1925-06-01", "06/01/1925"}, Case{"2024-12-31", "12/31/2024"},
                       Case{"2024-02-30", nullptr}, Case{"soon", nullptr}, Case{"2024-03-05 10:00:00", nullptr}}) {
    SCOPED_TRACE(c.stored);
    QNString text(c.stored);
    // The conversion works in place and tells by its result whether it happened; on false the text
    // must come back unchanged.
    EXPECT_EQ(item.FormatDate(text, object), c.shown != nullptr);
    EXPECT_EQ(text, QNString(c.shown ? c.shown : c.stored));
    item.GetCondition()->SetOperandValues(QNStringList{c.stored}, 0);
    item.Refresh();
    EXPECT_EQ(item.GetOperandText(0, false), QNString(c.shown ? c.shown : c.stored));
    // Only a converted date is read back. 1925 shows why the shown form needs four year digits:
    // from "06/01/25" the century could not be recovered.
    if (c.shown) {
      QNString back = text;
      ASSERT_TRUE(item.ParseDate(back, object));
      EXPECT_EQ(back, QNString(c.stored));
    }
  }
  QNString empty;
  EXPECT_FALSE(item.FormatDate(empty, object));
  // Typed in the short regional form, or in the stored form itself.
  struct Typed {
    const char* typed;
    const char* stored;
  };
  // The two-digit year in "3/5/24" is read as 2024, and missing leading zeros do no harm. Month 13
  // and the empty text are refused, and the text stays as typed.
  for (const Typed t : {Typed{"3/5/24", "2024-03-05"}, Typed{"03/05/2024", "2024-03-05"},
                        Typed{"2024-03-05", "2024-03-05"}, Typed{"13/45/2024", nullptr}, Typed{"", nullptr}}) {
    SCOPED_TRACE(t.typed);
    QNString text(t.typed);
    EXPECT_EQ(item.ParseDate(text, object), t.stored != nullptr);
    EXPECT_EQ(text, QNString(t.stored ? t.stored : t.typed));
  }
}

TEST_F(ConditionPane, ADateOfAnObjectWithoutFormatFallsBackToTheUniverseText) {
  Open(R"({"class": "Orders", "object": "Order Date", "values": ["2024-03-05"]})");
  // Without an object the universe's text decides; the sample's is no
  // date format, so the value stays as it is.
  QNString text("2024-03-05");
  EXPECT_FALSE(Item(0)->FormatDate(text, nullptr));
  EXPECT_EQ(text, QNString("2024-03-05"));
  // The same text is accepted when the object is given, as the typed dates of the previous test
  // show. What is missing here is a usable format, not a readable date.
  EXPECT_FALSE(Item(0)->ParseDate(text, nullptr));
}

// ---- parts and marks ------------------------------------------------------------

TEST_F(ConditionPane, HitPartsFollowTheMeasuredWords) {
  Open(R"({"class": "Sales Measures", "object": "Revenue", "operator": "BETWEEN",
           "operands": [{"values": ["10"]}, {"values": ["20"]}]})");
  QNConditionPaneItem& item = *Item(0);
  ASSERT_EQ(item.Label(), QNString("Revenue between 10 and 20"));
  // Object, operator and the two operands in this order: 49, 49, 14 and 14 pixels. The spaces and
  // the join are not part of any width, so the offsets below add them.
  const std::array<int, 4> widths{7 * kChar, 7 * kChar, 2 * kChar, 2 * kChar};
  EXPECT_EQ(item.PartWidths(), widths);
  const int x0 = item.Rect().left + QNPanelItem::kPadding;
  const int y = item.Rect().top + item.Rect().Height() / 2;
  // Measured from the resource, so the offsets follow if the joining word changes. From the label
  // it is " and " with its spaces, 5 characters or 35 pixels.
  const int join = static_cast<int>(QNResourceString(kQNTextOperandJoin).size()) * kChar;
  // Two words of seven characters and a space after each: the first operand begins 16 characters,
  // 112 pixels, from the start of the text.
  const int firstOperand = x0 + 14 * kChar + 2 * kChar;
  struct Case {
    const char* what;
    int x;
    int part;
    int operand;
  };
  // A part ends before its right edge. The object covers offsets 0 to 48, so 48 still hits it and
  // 49 is already the space, which belongs to no part.
  const Case cases[] = {
      {"object", x0, 1, -1},
      {"object's last pixel", x0 + 7 * kChar - 1, 1, -1},
      {"space after the object", x0 + 7 * kChar, 0, -1},
      {"operator", x0 + 8 * kChar + 3, 2, -1},
      {"first operand", firstOperand + 1, 3, 0},
      {"inside the join", firstOperand + 2 * kChar + 1, 0, -1},
      {"second operand", firstOperand + 2 * kChar + join + 1, 3, 1},
      {"past the text", firstOperand + 4 * kChar + join + 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A value no case expects, so the check shows that HitTest sets the operand to -1 itself when
    // no operand is hit.
    int operand = 99;
    EXPECT_EQ(item.HitTest({c.x, y}, operand), c.part);
    EXPECT_EQ(operand, c.operand);
  }
  // The rectangle's bottom is exclusive: a point on it is already below the item, even though its
  // x lies on the object.
  int operand = 0;
  EXPECT_EQ(item.HitTest({x0, item.Rect().bottom}, operand), 0) << "below the item";
  // A script's click on each part lands on that part.
  for (const auto& [part, index] : {std::pair{1, -1}, {2, -1}, {3, 0}, {3, 1}}) {
    QNPoint at;
    ASSERT_TRUE(item.PartPoint(part, index, at));
    EXPECT_EQ(item.HitTest(at, operand), part);
    EXPECT_EQ(operand, index);
  }
  QNPoint at;
  // A part that does not exist gives false, while part 0 stands for the item as a whole and gives
  // its centre.
  EXPECT_FALSE(item.PartPoint(3, 2, at));
  EXPECT_TRUE(item.PartPoint(0, -1, at));
  EXPECT_EQ(at, Centre(&item));
}

TEST_F(ConditionPane, AConditionWithoutOperandsHasNoOperandPart) {
  Open(R"({"class": "Geography", "object": "Country", "operator": "NULL"})");
  QNPoint at;
  // The operator is still a part that can be hit; a condition such as "is null" lacks only what
  // follows it.
  EXPECT_TRUE(Item(0)->PartPoint(2, -1, at));
  EXPECT_FALSE(Item(0)->PartPoint(3, 0, at));
  Open(R"({"condition": {"class": "Orders", "name": "Web Orders"}})");
  int operand = 0;
  // A predefined condition is a single name without parts, so even its centre, in the middle of
  // the item, counts as part 0.
  EXPECT_EQ(Item(0)->HitTest(Centre(Item(0)), operand), 0);
  EXPECT_FALSE(Item(0)->PartPoint(1, -1, at));
}

TEST_F(ConditionPane, MarksMapPartsToBitsAndBack) {
  Open(kCountryFrance);
  QNConditionPaneItem& item = *Item(0);
  struct Case {
    int part;
    int operand;
    int bits;
    int readPart;
    int readOperand;
  };
  // Object, operator, first and second operand have the bits 1, 2, 4 and 8. An operand index above
  // 1 falls on the last bit, so index 5 gives 8 and is read back as 1. An unknown part such as 7
  // clears the mark.
  for (const Case c : {Case{0, -1, 0, 0, -1}, Case{1, -1, 1, 1, -1}, Case{2, -1, 2, 2, -1}, Case{3, 0, 4, 3, 0},
                       Case{3, 1, 8, 3, 1}, Case{3, 5, 8, 3, 1}, Case{7, 0, 0, 0, -1}}) {
    SCOPED_TRACE(c.part * 10 + c.operand);
    item.SetMark(c.part, c.operand);
    EXPECT_EQ(item.MarkBits(), c.bits);
    int operand = 42;
    EXPECT_EQ(item.GetMark(operand), c.readPart);
    EXPECT_EQ(operand, c.readOperand);
  }
  // Only a change redraws.
  item.SetMark(2, -1);
  const int redraws = Layout().RedrawCount();
  // Setting the mark that is already there must not count as a change, so the redraw counter stays
  // where it was.
  item.SetMark(2, -1);
  EXPECT_EQ(Layout().RedrawCount(), redraws);
  item.SetMark(0, -1);
  EXPECT_GT(Layout().RedrawCount(), redraws);
}

// ---- drawing ----------------------------------------------------------------------

TEST_F(ConditionPane, ConditionsAreFilledByQualificationAndConnectorsNot) {
  Open(std::string(kCountryFrance) +
       R"(, {"class": "Customers", "object": "Customer Id", "values": ["7"]},
            {"class": "Sales Measures", "object": "Revenue", "operator": "STRICT_SUP", "values": ["1"]},
            {"condition": {"class": "Orders", "name": "Web Orders"}})");
  // The recorder keeps the drawing calls as texts, so what was painted can be compared without a
  // window.
  QNRecordingPainter painter;
  Layout().Draw(painter);
  std::vector<std::string> fills;
  for (const QNString& op : painter.Operations("fill")) fills.push_back(op.str());
  // Rebuilds the recorder's own text for a fill: the four edges of the item's rectangle, then the
  // colour entry.
  const auto fillOf = [](const QNPanelItem* item, int entry) {
    const QNRect& r = item->Rect();
    return "fill " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + " " + std::to_string(entry);
  };
  const QNConditionPaneItem* predefined = nullptr;
  // ItemOn searches by object name and does not serve for a predefined condition, which is
  // therefore found by its flag.
  for (int i = 0; i < Layout().Count(); ++i)
    if (Item(i)->IsPredefinedCondition()) predefined = Item(i);
  ASSERT_NE(predefined, nullptr);
  // The whole list is compared, so a fill for one of the connectors would show up as an entry too
  // many.
  EXPECT_EQ(fills, (std::vector<std::string>{fillOf(ItemOn("Country"), 2), fillOf(ItemOn("Customer Id"), 3),
                                             fillOf(ItemOn("Revenue"), 4), fillOf(predefined, 1)}));
}

TEST_F(ConditionPane, AMarkedConditionIsDrawnPartByPart) {
  Open(R"({"class": "Sales Measures", "object": "Revenue", "operator": "BETWEEN",
           "operands": [{"values": ["10"]}, {"values": ["20"]}]})");
  QNConditionPaneItem& item = *Item(0);
  // The second operand is the interesting one to mark, because the text before it, including the
  // join, must then be drawn separately and in the ordinary colours.
  item.SetMark(3, 1);
  QNRecordingPainter painter;
  item.Draw(painter);
  const QNPoint o = item.TextOrigin(painter);
  const int join = static_cast<int>(QNResourceString(kQNTextOperandJoin).size()) * kChar;
  // The marked part is drawn with the entries 4/3 and the others with 2/0, so the expected list
  // also says which part stands out.
  const auto text = [&](int x, const char* t, int entries) {
    return QNString::Format("text %d,%d \"%s\" %s", x, o.y, t, entries == 4 ? "4/3" : "2/0");
  };
  // The pieces must land where the whole label would have put them: 0, 56, 112, 126 and 161 pixels
  // from the origin. The spaces are skipped and not drawn, except those inside the join.
  const std::vector<QNString> expected{text(o.x, "Revenue", 2), text(o.x + 8 * kChar, "between", 2),
                                       text(o.x + 16 * kChar, "10", 2),
                                       QNString::Format("text %d,%d \"%b\" 2/0", o.x + 18 * kChar, o.y,
                                                        QNResourceString(kQNTextOperandJoin)),
                                       text(o.x + 18 * kChar + join, "20", 4)};
  EXPECT_EQ(painter.Operations("text"), expected);
  // Without a mark the label is drawn whole.
  item.SetMark(0, -1);
  // The recorder goes on collecting, so the calls of the marked drawing have to be dropped before
  // the next comparison.
  painter.Clear();
  item.Draw(painter);
  EXPECT_EQ(painter.Operations("text"),
            (std::vector<QNString>{QNString::Format("text %d,%d \"Revenue between 10 and 20\" 2/0", o.x, o.y)}));
}

// ---- layout -----------------------------------------------------------------------

TEST_F(ConditionPane, ArrangeIndentsByDepthAndBracketsInnerNodes) {
  // a AND (b OR c)
  Open(std::string(kCountryFrance) + ", " + kRegionNorth + ", " + Or(kCityLille));
  // The positions below are all computed from these two measures. If they are off there is no
  // point in comparing further, hence the assertions.
  ASSERT_EQ(Layout().ConnectorWidth(), kConnectorWidth);
  ASSERT_EQ(Layout().RowHeight(), kRowHeight);
  const QNConditionPaneItem* a = ItemOn("Country");
  const QNConditionPaneItem* b = ItemOn("Region");
  const QNConditionPaneItem* c = ItemOn("City");
  ASSERT_TRUE(a && b && c);
  // Both indents follow one rule, depth times (connector width + 11) less 8, measured from the
  // margin: 38 - 8 = 30 for depth 1 and 76 - 8 = 68 for depth 2.
  const int depth1 = kMargin + kConnectorWidth + 3;
  const int depth2 = kMargin + 2 * (kConnectorWidth + 11) - 8;
  EXPECT_EQ(QNRectTopLeft(a->Rect()), (QNPoint{depth1, kMargin}));
  EXPECT_EQ(QNRectTopLeft(b->Rect()), (QNPoint{depth2, kMargin + kRowHeight}));
  EXPECT_EQ(QNRectTopLeft(c->Rect()), (QNPoint{depth2, kMargin + 2 * kRowHeight}));
  EXPECT_EQ((std::vector<int>{a->GetRow(), b->GetRow(), c->GetRow()}), (std::vector<int>{0, 1, 2}));
  // The root's connector between a and b, the inner node's between b and c.
  const QNConditionPaneItem* rootAnd = Connector(0)->GetElement() == Root() ? Connector(0) : Connector(1);
  const QNConditionPaneItem* innerOr = rootAnd == Connector(0) ? Connector(1) : Connector(0);
  // Shifted up by half a row, the connector straddles the line between its two neighbours: it
  // covers 14 to 42 below the margin, and row 1 begins at 28. Its row number is that of the
  // condition above.
  EXPECT_EQ(QNRectTopLeft(rootAnd->Rect()), (QNPoint{kMargin, kMargin + kRowHeight - kRowHeight / 2}));
  EXPECT_EQ(rootAnd->GetRow(), 0);
  const int innerX = kMargin + kConnectorWidth + 11;
  // The same shift one row further down, at 56 - 14 = 42 below the margin, and one level further
  // in.
  EXPECT_EQ(QNRectTopLeft(innerOr->Rect()), (QNPoint{innerX, kMargin + 2 * kRowHeight - kRowHeight / 2}));
  EXPECT_EQ(innerOr->GetRow(), 1);
  EXPECT_EQ(QNRectSize(innerOr->Rect()), (QNSize{kConnectorWidth, kRowHeight}));
  // One bracket, for the inner node, spanning its leaves.
  const QNConditionBracket bracket{{innerX - 3, b->Rect().top + 3}, {innerX - 3, c->Rect().bottom - 3}};
  EXPECT_EQ(Layout().Brackets(), (std::vector<QNConditionBracket>{bracket}));
  QNRecordingPainter painter;
  Layout().Draw(painter);
  const auto line = [](QNPoint p, QNPoint q) { return QNString::Format("line %d,%d %d,%d", p.x, p.y, q.x, q.y); };
  // A bracket is three lines in this order: upper arm, upright, lower arm. Both arms reach 8
  // pixels to the right of the upright.
  EXPECT_EQ(painter.Operations("line"),
            (std::vector<QNString>{line({bracket.top.x + 8, bracket.top.y}, bracket.top),
                                   line(bracket.top, {bracket.top.x, bracket.bottom.y}),
                                   line({bracket.bottom.x + 8, bracket.bottom.y}, bracket.bottom)}));
  // The scroll extent holds every item with a margin of 4.
  QNRect all;
  for (int i = 0; i < Layout().Count(); ++i) all = QNRectUnion(all, Layout().Item(i)->Rect());
  EXPECT_EQ(Layout().ScrollExtent(), QNRectInflated(all, 4));
}

TEST_F(ConditionPane, ArrangeWaitsForAWidthAndAnAttachedPane) {
  Open(std::string(kCountryFrance) + ", " + kRegionNorth);
  const QNRect placed = ItemOn("Region")->Rect();
  // Moved by hand to a place the layout would not choose, so that any new arrangement shows itself
  // by putting the item back.
  ItemOn("Region")->MoveTo({300, 300});
  // One pixel below the least width is the boundary case: the layout must leave the items alone,
  // and the usual size afterwards brings back the very same place.
  pane_->SetClientSize({QNConditionLayout::kMinClientWidth - 1, 100});
  EXPECT_EQ(QNRectTopLeft(ItemOn("Region")->Rect()), (QNPoint{300, 300}));
  pane_->SetClientSize(kClient);
  EXPECT_EQ(ItemOn("Region")->Rect(), placed);
  // A layout on no controller places nothing.
  QNConditionLayout loose(nullptr, nullptr);
  // Without a controller there is no tree to arrange, and each call has to come back with nothing
  // done instead of reaching through the null pointer.
  loose.Arrange({0, 0});
  EXPECT_TRUE(loose.Brackets().empty());
  EXPECT_EQ(loose.CreateItem(Root()), nullptr);
  EXPECT_FALSE(loose.RemoveItem(0, Item(0)));
}

TEST_F(ConditionPane, NeighboursAreFoundThroughTheTree) {
  // a AND (b OR c OR d)
  OpenFlat(std::string(kCountryFrance) + ", " + kRegionNorth + ", " + Or(kCityLille) + ", " + Or(kChannelWeb));
  QNConditionPaneItem* a = ItemOn("Country");
  QNConditionPaneItem* b = ItemOn("Region");
  QNConditionPaneItem* d = ItemOn("Channel");
  // A node has several connectors, and its first one stands for it wherever a parent or child item
  // is asked for.
  QNConditionPaneItem* orFirst = b->GetParentItem();
  ASSERT_NE(orFirst, nullptr);
  EXPECT_TRUE(orFirst->IsConnectorItem());
  EXPECT_EQ(orFirst->GetConnectorIndex(), 0);
  // Connector k lies between child k and child k + 1, so the first one, between b and c, is
  // followed by c.
  EXPECT_EQ(orFirst->GetItemAfterConnector(), ItemOn("City"));
  QNConditionPaneItem* rootConnector = a->GetParentItem();
  ASSERT_NE(rootConnector, nullptr);
  EXPECT_EQ(rootConnector->GetElement(), Root());
  // The root has no node above it, so asking for its parent ends in null, and a walk upwards can
  // stop there.
  EXPECT_EQ(rootConnector->GetParentItem(), nullptr);
  EXPECT_EQ(rootConnector->GetItemAfterConnector(), orFirst) << "a node's item is its first connector";
  EXPECT_EQ(rootConnector->GetFirstChildItem(), a);
  EXPECT_EQ(rootConnector->GetLastChildItem(), orFirst);
  EXPECT_EQ(rootConnector->GetChildItem(2), nullptr);
  EXPECT_EQ(rootConnector->GetFirstLeafItem(), a);
  // The search goes down through the last child at each level: from the root to the inner node and
  // there to d, while the last direct child is still the node's connector.
  EXPECT_EQ(rootConnector->GetLastLeafItem(), d);
  EXPECT_EQ(orFirst->GetParentItem(), rootConnector);
  QNConditionPaneItem* orSecond = nullptr;
  // Three children make two connectors that share one element, so the second is found as the other
  // item on the same element.
  for (int i = 0; i < Layout().Count(); ++i)
    if (Item(i) != orFirst && Item(i)->GetElement() == orFirst->GetElement()) orSecond = Item(i);
  ASSERT_NE(orSecond, nullptr);
  EXPECT_EQ(orSecond->GetConnectorIndex(), 1);
  EXPECT_EQ(orSecond->GetItemAfterConnector(), d);
  // On a condition the connector questions have no answer: the index is -1 and there is no leaf
  // below it.
  EXPECT_EQ(a->GetConnectorIndex(), -1);
  EXPECT_EQ(a->GetFirstLeafItem(), nullptr);
}

// ---- making and removing items --------------------------------------------------

TEST_F(ConditionPane, ConditionItemsComeWithTheirConnectorOrNotAtAll) {
  Open(kCountryFrance);
  const int before = Layout().Count();
  _QNReqConditionElement* leaf = Item(0)->GetElement();
  // The first argument has to be an inner node and the second a leaf. Any wrong or missing one
  // makes the call refuse before the first item is created, as the unchanged count below confirms.
  EXPECT_EQ(pane_->CreateConditionItems(leaf, leaf), nullptr) << "a leaf is no connector";
  EXPECT_EQ(pane_->CreateConditionItems(Root(), Root()), nullptr) << "the root is no leaf";
  EXPECT_EQ(pane_->CreateConditionItems(Root(), nullptr), nullptr);
  EXPECT_EQ(Layout().Count(), before);
  QNConditionPaneItem* made = pane_->CreateConditionItems(Root(), leaf);
  // The result is the condition's item, not the connector's. The two are added at the end of the
  // layout, condition first.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Layout().Count(), before + 2);
  EXPECT_EQ(Layout().Item(before), made);
  EXPECT_TRUE(Item(before + 1)->IsConnectorItem());
  EXPECT_FALSE(Item(before + 1)->IsSelected());
  const QNConditionLayoutMetrics& m = panel_->GetLayoutMetrics();
  EXPECT_EQ(QNRectSize(Item(before + 1)->Rect()), (QNSize{m.connectorWidth, m.rowHeight}));
  // Conditions take their height from a different metric than connectors, which are a full row
  // high.
  EXPECT_EQ(made->Rect().Height(), m.secondRowHeight);
  // Conditions and connectors are dragged onto each other and the tree,
  // whoever makes them.
  EXPECT_TRUE(made->HasFeature(kQNItemDraggable));
  EXPECT_TRUE(Item(before + 1)->HasFeature(kQNItemDraggable));
  // Dragging must not depend on the way an item was made, so the single creation is checked
  // besides the paired one.
  QNConditionPaneItem* single = pane_->CreateItem(Root());
  ASSERT_NE(single, nullptr);
  EXPECT_TRUE(single->HasFeature(kQNItemDraggable));
}

struct RemoveCase {
  const char* what;
  std::string conditions;
  // Which item to remove: a condition on this object, or connector k of
  // the node of the object's parent (object null: the root's connector k).
  const char* object;
  // Tells which of the two readings of `object` applies; k is used for connectors alone and counts
  // within one node.
  bool connector;
  int k;
  // The labels that remain, in any order, since both sides are sorted before they are compared.
  Labels after;
};

TEST_F(ConditionPane, RemovingAnItemTakesItsPartOfTheTreeAndEveryItemOfIt) {
  const std::string a(kCountryFrance), b(kRegionNorth), c(kCityLille), d(kChannelWeb);
  const std::string A = "Country equal to 'France'", B = "Region equal to 'North'", C = "City equal to 'Lille'",
                    D = "Channel equal to 'Web'";
  // A node left with one child dissolves: from a AND (b OR c) without b comes a AND c. If that
  // node is the root, the remaining inner node takes its place and its operator shows. A connector
  // in a node of two stands for the whole node, so both sides go. In a node of three only the
  // child after the connector goes: connector 1 of b OR c OR d takes d.
  const RemoveCase cases[] = {
      {"the only condition", a, "Country", false, 0, {}},
      {"a leaf of the root's two", a + ", " + b, "Region", false, 0, {A}},
      {"a leaf of the root's three", a + ", " + b + ", " + c, "Region", false, 0, {A, C, "AND"}},
      {"a leaf of an inner pair", a + ", " + b + ", " + Or(c.c_str()), "Region", false, 0, {A, C, "AND"}},
      {"a leaf whose sibling node becomes the root", b + ", " + Or(c.c_str()) + ", " + a, "Country", false, 0,
       {B, C, "OR"}},
      {"the root's connector of two", a + ", " + b, nullptr, true, 0, {}},
      {"the root's connector of three", a + ", " + b + ", " + c, nullptr, true, 0, {A, C, "AND"}},
      {"an inner node's connector of two", a + ", " + b + ", " + Or(c.c_str()), "Region", true, 0, {A}},
      {"an inner node's connector whose sibling node becomes the root",
       b + ", " + Or(c.c_str()) + ", " + d + ", " + Or(a.c_str()), "Region", true, 0, {D, A, "OR"}},
      {"an inner node's connector of three", a + ", " + b + ", " + Or(c.c_str()) + ", " + Or(d.c_str()), "Region",
       true, 1, {A, B, C, "AND", "OR"}},
  };
  for (const RemoveCase& rc : cases) {
    SCOPED_TRACE(rc.what);
    // The flat form is needed, because as pairs no node would have three children.
    OpenFlat(rc.conditions);
    QNConditionPaneItem* target = nullptr;
    if (!rc.connector) {
      target = ItemOn(rc.object);
    } else {
      // For a connector the object merely names a leaf beside it; the node meant is that leaf's
      // parent.
      const _QNReqConditionElement* node = rc.object ? ItemOn(rc.object)->GetElement()->Parent() : Root();
      int k = rc.k;
      // The countdown runs for items on the wanted node alone, so k = 1 gives its second
      // connector.
      for (int i = 0; i < Layout().Count() && !target; ++i)
        if (Item(i)->GetElement() == node && k-- == 0) target = Item(i);
    }
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(pane_->RemoveItem(Layout().IndexOf(target), target));
    Labels sorted = ItemLabels();
    std::sort(sorted.begin(), sorted.end());
    Labels expected = rc.after;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    // Labels alone would miss an item left on a removed element that happens to read the same, so
    // the items are also checked against the tree.
    ExpectItemsMatchTree();
    if (rc.after.empty()) {
      // The root element outlives its last condition; it is left without children and ready for
      // new ones.
      EXPECT_EQ(Root()->GetChildCount(), 0);
      EXPECT_EQ(Layout().ConnectorWidth(), 0) << "the connector width is cleared with the tree";
    } else {
      EXPECT_EQ(Layout().ConnectorWidth(), kConnectorWidth);
    }
    ClosePanel();
  }
}

TEST_F(ConditionPane, RemovingRefusesWhatItCannotPlace) {
  Open(kCountryFrance);
  EXPECT_FALSE(pane_->RemoveItem(0, nullptr));
  // Built by hand with no element and never added to the layout, so the pane has nothing in the
  // tree to remove for it.
  QNConditionPaneItem stray(&Layout(), nullptr, 10, 10);
  EXPECT_FALSE(pane_->RemoveItem(0, &stray)) << "an item without element";
  EXPECT_EQ(Layout().Count(), 1);
  // The index is only a hint: the item itself decides.
  QNConditionPaneItem* item = Item(0);
  // Index 5 does not exist in a layout of one item, yet the removal succeeds because the pane goes
  // by the item.
  EXPECT_TRUE(pane_->RemoveItem(5, item));
  EXPECT_EQ(Layout().Count(), 0);
}

TEST_F(ConditionPane, RemovingANodeTakesTheSubQueriesOfItsConditionsWithTheirTabs) {
  // a AND (b OR c), c's operand a sub-query.
  const std::string sub = R"({"class": "Geography", "object": "City", "operator": "IN_LIST", "operand": "subquery",
      "link": "or", "level": 1,
      "subquery": {"results": [{"class": "Stores", "object": "Store City"}]}})";
  Open(std::string(kCountryFrance) + ", " + kRegionNorth + ", " + sub);
  // One tab for the query and one for the sub-query; the check makes sure there is something to
  // lose.
  ASSERT_EQ(panel_->GetTabCount(), 2);
  // The connector of a node of two stands for the node, so its removal takes b and c together, and
  // with c its sub-query.
  QNConditionPaneItem* inner = ItemOn("Region")->GetParentItem();
  ASSERT_NE(inner, nullptr);
  ASSERT_TRUE(pane_->RemoveItem(Layout().IndexOf(inner), inner));
  EXPECT_EQ(panel_->GetTabCount(), 1) << "no sub-request outlives its condition";
  EXPECT_EQ(ItemLabels(), (Labels{"Country equal to 'France'"}));
}

TEST_F(ConditionPane, RemovingTheCurrentItemEndsTheEditFirst) {
  Open(std::string(kCountryFrance) + ", " + kRegionNorth);
  QNConditionPaneItem* b = ItemOn("Region");
  panel_->SetCurrentItem(b);
  // The mark puts the item into the middle of an edit, the state in which the panel still refers
  // to it.
  b->SetMark(2, -1);
  ASSERT_EQ(panel_->GetCurrentItem(), b);
  ASSERT_TRUE(pane_->RemoveItem(Layout().IndexOf(b), b));
  // The panel must let go of the item before it is removed, or its current item would point to one
  // that no longer exists.
  EXPECT_EQ(panel_->GetCurrentItem(), nullptr);
  // The selection of an item that stays follows it to its new index.
  Open(std::string(kCountryFrance) + ", " + kRegionNorth + ", " + kCityLille);
  QNConditionPaneItem* c = ItemOn("City");
  ASSERT_TRUE(panel_->GetPaneSet()->SelectItem(*pane_, Layout().IndexOf(c)));
  // Taking the first condition out moves the later items up. The comparison is by item, so a
  // selection kept as a plain index would now name another one or none.
  ASSERT_TRUE(pane_->RemoveItem(Layout().IndexOf(ItemOn("Country")), ItemOn("Country")));
  EXPECT_EQ(panel_->GetPaneSet()->SelectedItem(), c);
}

// ---- the pane's events ------------------------------------------------------------

TEST_F(ConditionPane, TheContextMenuOffersWhatThePointAllows) {
  // a AND (b OR c) AND d: the root has three children, the inner node two.
  OpenFlat(std::string(kCountryFrance) + ", " + kRegionNorth + ", " + Or(kCityLille) + ", " + kChannelWeb);
  QNConditionPaneItem* inner = ItemOn("Region")->GetParentItem();
  QNConditionPaneItem* root = ItemOn("Country")->GetParentItem();
  ASSERT_TRUE(inner && root);
  struct Case {
    const char* what;
    QNPoint at;
    bool remove, group, ungroup;
  };
  // Grouping takes two children out of a larger node, so it is offered for the root of three but
  // not for a node of two. Ungrouping melts a node into its parent, which the root does not have.
  const Case cases[] = {
      {"a condition", Centre(ItemOn("Country")), true, false, false},
      {"a two-child node under the root", Centre(inner), true, false, true},
      {"the root of three", Centre(root), true, true, false},
      {"nothing", {kClient.width - 2, kClient.height - 2}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QNPopupMenu menu = pane_->BuildContextMenu(c.at);
    // The menu has the same four entries at every point, one of them a separator. Just their
    // availability changes, and beside the items nothing can be chosen.
    ASSERT_EQ(menu.items.size(), 4u);
    EXPECT_TRUE(menu.items[1].IsSeparator());
    EXPECT_EQ(menu.CanChoose(QNConditionPane::kDeleteCommand), c.remove);
    EXPECT_EQ(menu.CanChoose(QNConditionPane::kGroupCommand), c.group);
    EXPECT_EQ(menu.CanChoose(QNConditionPane::kCollapseCommand), c.ungroup);
  }
}

TEST_F(ConditionPane, TheChosenCommandEditsTheTree) {
  const std::string abc = std::string(kCountryFrance) + ", " + kRegionNorth + ", " + kCityLille;
  // Delete a condition.
  OpenFlat(abc);
  QNUIScript script;
  QNUI::SetScript(&script);
  // The choice is queued before the call, because OnContextMenu shows the menu and carries the
  // command out before it returns.
  script.Expect(QNExpectMenuChoice(QNConditionPane::kDeleteCommand));
  EXPECT_TRUE(pane_->OnContextMenu(Centre(ItemOn("Region"))));
  EXPECT_EQ(Root()->GetChildCount(), 2);
  EXPECT_EQ(ItemOn("Region"), nullptr);
  // Removing a condition also takes the panel back to the list of objects.
  EXPECT_EQ(panel_->GetEditorMode(), kQNEditorModeObjects);
  // Group the two children beside the root's first connector.
  OpenFlat(abc);
  script.Expect(QNExpectMenuChoice(QNConditionPane::kGroupCommand));
  // This is the root's first connector, the one between Country and Region, so these two go into a
  // new node and City stays beside it.
  EXPECT_TRUE(pane_->OnContextMenu(Centre(ItemOn("Country")->GetParentItem())));
  ASSERT_EQ(Root()->GetChildCount(), 2);
  EXPECT_FALSE(Root()->Child(0)->IsLeaf());
  EXPECT_EQ(Root()->Child(0)->GetChildCount(), 2);
  ExpectItemsMatchTree();
  // Ungroup it again.
  script.Expect(QNExpectMenuChoice(QNConditionPane::kCollapseCommand));
  // The same expression now finds another item: after the grouping Country's parent is the new
  // inner node, which is the one to dissolve.
  EXPECT_TRUE(pane_->OnContextMenu(Centre(ItemOn("Country")->GetParentItem())));
  EXPECT_EQ(Root()->GetChildCount(), 3);
  ExpectItemsMatchTree();
  // Dismissed: nothing changes.
  script.Expect(QNExpectMenuChoice(0));
  // A dismissed menu still counts as handled, so the result is true although the tree stays as it
  // was.
  EXPECT_TRUE(pane_->OnContextMenu(Centre(ItemOn("Country"))));
  EXPECT_EQ(Root()->GetChildCount(), 3);
  EXPECT_EQ(script.Remaining(), 0);
  EXPECT_TRUE(script.Errors().empty());
}

TEST_F(ConditionPane, WithoutTheEditRightNoMenuIsShown) {
  // The right is taken away before the panel opens, so the panel starts without it.
  owner_.rights.erase(kQNRightEditQuery);
  Open(kCountryFrance);
  ASSERT_EQ(panel_->CanEditQuery(), 0);
  QNUIScript script;
  QNUI::SetScript(&script);
  // False, in contrast to a dismissed menu: here none was shown at all, which the empty record of
  // the script confirms.
  EXPECT_FALSE(pane_->OnContextMenu(Centre(Item(0))));
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_EQ(Root()->GetChildCount(), 1);
}

TEST_F(ConditionPane, AClickBesideTheItemsLetsTheSelectionGo) {
  Open(std::string(kCountryFrance) + ", " + kRegionNorth);
  QNPaneContainer& set = *panel_->GetPaneSet();
  const QNPoint nowhere{kClient.width - 2, kClient.height - 2};
  // A connector is deselected.
  ASSERT_TRUE(set.SelectItem(*pane_, Layout().IndexOf(Connector())));
  // The click is reported as not handled even though it clears the selection, since it hit no
  // item.
  EXPECT_FALSE(pane_->OnClick(nowhere));
  EXPECT_EQ(set.SelectedItem(), nullptr);
  EXPECT_EQ(panel_->GetEditorMode(), kQNEditorModeObjects);
  // A condition on an object ends its edit.
  QNConditionPaneItem* a = ItemOn("Country");
  ASSERT_TRUE(set.SelectItem(*pane_, Layout().IndexOf(a)));
  // Selecting alone does not begin an edit; the current item and the mark do, and the click has to
  // clear both.
  panel_->SetCurrentItem(a);
  a->SetMark(2, -1);
  EXPECT_FALSE(pane_->OnClick(nowhere));
  EXPECT_EQ(panel_->GetCurrentItem(), nullptr);
  EXPECT_EQ(a->MarkBits(), 0);
}

// ---- in-place edits ---------------------------------------------------------------

TEST_F(ConditionPane, AnOperandIsEditedInPlaceInTheRegionalSettings) {
  struct Case {
    const char* what;
    const char* condition;
    bool comma;
    std::vector<Key> keys;
    bool stored;
    QNStringList values;  // the operand's values afterwards
  };
  // SelectAll makes the text replace the shown value. Without it the new characters would be added
  // to the old operand.
  const auto typed = [](const char* text) {
    return std::vector<Key>{Key::Key(KeyAction::SelectAll), Key::Type(text), Key::Key(KeyAction::Enter)};
  };
  const char* revenue = R"({"class": "Sales Measures", "object": "Revenue", "operator": "STRICT_SUP",
                            "values": ["10"]})";
  const char* orderDate = R"({"class": "Orders", "object": "Order Date", "values": ["2024-03-05"]})";
  const char* orderDates = R"({"class": "Orders", "object": "Order Date", "operator": "IN_LIST",
                               "values": ["2024-03-05"]})";
  const char* orderIds = R"({"class": "Orders", "object": "Order Id", "operator": "IN_LIST", "values": ["1"]})";
  // Each date of a list is read on its own: from three typed dates 30.02.2024 is dropped and the
  // others are stored with the year first. If none can be read, the edit counts as failed and the
  // old value stays. In the list of numbers "2,5" is one value, because ";" divides.
  const Case cases[] = {
      {"a decimal comma", revenue, true, typed("1,5"), true, {"1.5"}},
      {"a decimal point", revenue, false, typed("2.25"), true, {"2.25"}},
      {"cancelled", revenue, false, {Key::Type("9"), Key::Key(KeyAction::Escape)}, false, {"10"}},
      {"a date", orderDate, false, typed("12/31/2023"), true, {"2023-12-31"}},
      {"an impossible date", orderDate, false, typed("02/30/2023"), false, {"2024-03-05"}},
      {"dates, the unreadable one dropped", orderDates, true, typed("02.01.2024;30.02.2024;04.03.2024"), true,
       {"2024-01-02", "2024-03-04"}},
      {"no readable date at all", orderDates, false, typed("99/99/2024"), false, {"2024-03-05"}},
      {"numbers in a list", orderIds, true, typed("1;2,5;3"), true, {"1", "2.5", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The locale has to be in place before both the display and the reading of the typed text, so
    // it is set ahead of Open.
    if (c.comma) SetCommaLocale(); else SetDotLocale();
    Open(c.condition);
    QNUIScript script;
    QNUI::SetScript(&script);
    script.EditInPlace(c.keys);
    EXPECT_EQ(Item(0)->EditOperand(0), c.stored);
    // The editing state must end whatever the outcome, also after a cancel or a date that was
    // turned down.
    EXPECT_FALSE(Item(0)->IsEditing());
    QNStringList values;
    Item(0)->GetCondition()->OperandAt(0)->GetValues(values);
    EXPECT_EQ(values, c.values);
    // Nothing left in the script means that the editor did open, so a false result comes from the
    // entry and not from an edit that never began.
    EXPECT_EQ(script.Remaining(), 0);
    // The script ends with this pass of the loop, so the pointer to it is withdrawn first.
    QNUI::SetScript(nullptr);
    ClosePanel();
  }
}

TEST_F(ConditionPane, TheEditorOpensOverTheOperandWithItsShownText) {
  SetCommaLocale();
  Open(R"({"class": "Sales Measures", "object": "Revenue", "operator": "BETWEEN",
           "operands": [{"values": ["1.5"]}, {"values": ["20"]}]})");
  QNUIScript script;
  QNUI::SetScript(&script);
  // Expectations are used up in order: the first belongs to operand 0 and the second to operand 1.
  // Enter alone commits the shown text.
  script.EditInPlace({Key::Key(KeyAction::Enter)}, "1,5");
  script.EditInPlace({Key::Key(KeyAction::Enter)}, "20");
  EXPECT_TRUE(Item(0)->EditOperand(0));
  EXPECT_TRUE(Item(0)->EditOperand(1));
  EXPECT_TRUE(script.Errors().empty()) << script.Errors().front().str();
  // Guards the index below, and shows that each of the two calls opened one editor.
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_EQ(script.Shown()[0].kind, QNBoxKind::InPlaceEdit);
  QNStringList values;
  Item(0)->GetCondition()->OperandAt(0)->GetValues(values);
  // Shown as "1,5" and committed untouched, the value must return as "1.5": opening and closing
  // the editor may not alter what is stored.
  EXPECT_EQ(values, (QNStringList{"1.5"}));
  // No third operand.
  EXPECT_FALSE(Item(0)->EditOperand(2));
}

TEST_F(ConditionPane, AHostValueReachesTheConditionOnlyWhenTheHostTakesIt) {
  Open(R"({"class": "Sales Measures", "object": "Revenue", "operator": "STRICT_SUP", "values": ["10"]})");
  QNConditionPaneItem& item = *Item(0);
  MakeHostOperand(item, kQNOperandHostValue);
  QNUIScript script;
  QNUI::SetScript(&script);
  // Refused: the condition keeps its empty operand and the host hears
  // nothing more.
  callback_.answers[kQNPanelCallbackCheckHostValue] = 0;
  script.EditInPlace({Key::Type("42"), Key::Key(KeyAction::Enter)});
  EXPECT_FALSE(item.EditHostValue(0));
  EXPECT_EQ(item.GetCondition()->OperandAt(0)->GetValueCount(), 0);
  // Asserted, because the next lines read the last recorded call.
  ASSERT_EQ(callback_.CountOf(kQNPanelCallbackCheckHostValue), 1);
  EXPECT_EQ(callback_.calls.back().record.value, QNString("42"));
  EXPECT_EQ(callback_.calls.back().record.origin, kQNPanelValueEntered);
  EXPECT_EQ(callback_.CountOf(kQNPanelCallbackHostValueStored), 0);
  // Taken: stored, then the host is told, with the operator's and the
  // object's kinds.
  callback_.answers[kQNPanelCallbackCheckHostValue] = 1;
  // The refused "42" was not kept, so the editor starts empty again and no SelectAll is needed.
  script.EditInPlace({Key::Type("43"), Key::Key(KeyAction::Enter)});
  EXPECT_TRUE(item.EditHostValue(0));
  QNStringList values;
  item.GetCondition()->OperandAt(0)->GetValues(values);
  EXPECT_EQ(values, (QNStringList{"43"}));
  ASSERT_EQ(callback_.CountOf(kQNPanelCallbackHostValueStored), 1);
  // Refers into the list of recorded calls, so it is read before the next edit adds to that list.
  const QNPanelCallbackRecord& told = callback_.calls.back().record;
  EXPECT_EQ(callback_.calls.back().code, kQNPanelCallbackHostValueStored);
  EXPECT_EQ(told.value, QNString("43"));
  EXPECT_EQ(told.severalValues, 0);
  EXPECT_EQ(told.dataType, kQNPanelDataTypeNumber);
  // Cancelled: the host is not asked.
  script.EditInPlace({Key::Key(KeyAction::Escape)});
  EXPECT_FALSE(item.EditHostValue(0));
  // Still two questions, the refused and the accepted one: Escape ends the edit before the host
  // comes into it.
  EXPECT_EQ(callback_.CountOf(kQNPanelCallbackCheckHostValue), 2);
  // A negative answer is nonzero: it accepts as well.
  callback_.answers[kQNPanelCallbackCheckHostValue] = -1;
  // By now the operand holds "43", so the old text has to be selected first for "44" to replace
  // it.
  script.EditInPlace({Key::Key(KeyAction::SelectAll), Key::Type("44"), Key::Key(KeyAction::Enter)});
  EXPECT_TRUE(item.EditHostValue(0));
  QNStringList accepted;
  item.GetCondition()->OperandAt(0)->GetValues(accepted);
  EXPECT_EQ(accepted, (QNStringList{"44"}));
  EXPECT_EQ(callback_.CountOf(kQNPanelCallbackHostValueStored), 2);
  EXPECT_TRUE(script.Errors().empty()) << script.Errors().front().str();
}

TEST_F(ConditionPane, WithoutAHostAHostValueIsNeitherEditedNorStored) {
  Open(R"({"class": "Sales Measures", "object": "Revenue", "operator": "STRICT_SUP", "values": ["10"]})",
       /*withCallback=*/false);
  QNConditionPaneItem& item = *Item(0);
  MakeHostOperand(item, kQNOperandHostValue);
  QNUIScript script;
  QNUI::SetScript(&script);
  // Queued although it should not be used: if the editor did open, the script would serve it and
  // the count of waiting expectations would drop to 0.
  script.EditInPlace({Key::Type("42"), Key::Key(KeyAction::Enter)});
  EXPECT_FALSE(item.EditHostValue(0));
  EXPECT_EQ(item.GetCondition()->OperandAt(0)->GetValueCount(), 0);
  // The editor never opened: its expectation is still waiting.
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_EQ(script.Remaining(), 1);
  QNUI::SetScript(nullptr);
}

TEST_F(ConditionPane, APromptsTextIsStoredOnOneLine) {
  Open(R"({"class": "Geography", "object": "Country", "operand": "prompt", "values": ["Which country?"]})");
  // The line break becomes a single space and the blanks at both ends go, which turns the text
  // into "Which country?".
  ASSERT_TRUE(Item(0)->SetOperandValue(0, "  Which\ncountry?\t"));
  QNStringList values;
  Item(0)->GetCondition()->OperandAt(0)->GetValues(values);
  EXPECT_EQ(values, (QNStringList{"Which country?"}));
  // The condition has no operand 3, and both setters say so by their result.
  EXPECT_FALSE(Item(0)->SetOperandValue(3, "x"));
  EXPECT_FALSE(Item(0)->SetOperandValues(3, QNStringList{"x"}));
}

// A window backend whose in-place editor runs `during` while it is open,
// then commits the text it was given.
class EditingBackend : public QNClosingUIBackend {
 public:
  // Set by the test to look at the pane from within the open edit, a moment that a script of keys
  // cannot observe.
  std::function<void()> during;
  QNRect rect;
  int MessageBox(const QNMessageBox&) override { return 0; }
  QNInPlaceEditResult EditInPlace(const QNInPlaceEditRequest& request, QNInPlaceEditLogic&) override {
    rect = request.rect;
    // Calling an empty std::function would throw, so the hook is optional.
    if (during) during();
    // Reports a commit with the text as it was handed in, so the edit succeeds without changing
    // the value.
    return {true, request.text};
  }
};

TEST_F(ConditionPane, ClicksWhileAValueIsEditedGoToTheStepMachine) {
  Open(std::string(kCountryFrance) + ", " + kRegionNorth);
  QNConditionPaneItem* a = ItemOn("Country");
  QNConditionPaneItem* b = ItemOn("Region");
  // Taken before the edit as the reference: the same point must give this index now and -1 while
  // the editor is open.
  const int indexOfB = Layout().IndexOf(b);
  EXPECT_EQ(pane_->DescribeAt(Centre(b)).index, indexOfB) << "no edit: the item is found";
  panel_->SetCurrentItem(a);
  a->SetMark(3, 0);
  EditingBackend backend;
  QNUIBackendScope scope(backend);
  bool editing = false;
  QNDragDescriptor seen;
  // Everything captured by reference lives in the test body and outlasts EditOperand, which runs
  // this before it returns.
  backend.during = [&] {
    editing = a->IsEditing();
    seen = pane_->DescribeAt(Centre(b));
  };
  EXPECT_TRUE(a->EditOperand(0));
  EXPECT_TRUE(editing);
  EXPECT_FALSE(a->IsEditing());
  // The owner is still the pane, so the click is known to lie in it; just the item is withheld
  // while an edit is running.
  EXPECT_EQ(seen.index, -1) << "the pane sees no item under a click beside the edit";
  EXPECT_EQ(seen.owner, QNConditionPane::kId);
  // The editor sits on the operand's part of the text line, a line high.
  QNRecordingPainter painter;
  // Widths of object and operator plus the two spaces after them: 49 + 56 + 14 = 119 pixels from
  // the text's origin for "Country equal to ".
  const int left = a->TextOrigin(painter).x + a->PartWidths()[0] + a->PartWidths()[1] + 2 * kChar;
  EXPECT_EQ(backend.rect.left, left);
  EXPECT_EQ(backend.rect.Height(), QNRecordingPainter::kMeasure.LineHeight());
  // The editor is lower than the item and is centred in it, so its text sits on the same line as
  // the label.
  EXPECT_EQ(backend.rect.top, a->Rect().top + (a->Rect().Height() - backend.rect.Height()) / 2);
  // The editor may be wider than the operand but not narrower, or the value being edited would be
  // cut off.
  EXPECT_GE(backend.rect.Width(), a->PartWidths()[2]);
}

}  // namespace
}  // namespace qpan_condition_pane
