// QNConditionPaneItem: what a condition or connector item shows (its label,
// the texts of its parts and their widths), its place in the tree as pane
// items, its edit mark, the hit test of its parts and its drawing.
#include <algorithm>
#include <memory>

#include "condition_edit_rules.h"
#include "condition_pane_measure.h"
#include "qpan/condition_pane.h"
#include "qpan/condition_pane_texts.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/condition_tree.h"
#include "querymodel/codes.h"
#include "universe/universe_item.h"
#include "utilkit/regional_settings.h"
#include "utilkit/restext.h"

namespace {

// Data types of universe objects the pane tells apart.
constexpr int32_t kNumberType = 1;
constexpr int32_t kCharacterType = 2;
constexpr int32_t kDateType = 3;
constexpr int32_t kLongTextType = 5;

// Qualifications and the palette entries that fill their conditions.
constexpr int kQualificationFills[] = {kQNPaletteSecond, kQNPaletteThird, kQNPaletteFourth};

// The range test needs the aggregate codes to stay contiguous. For the types accepted here
// DisplayValue reads the stored value as an object id.
bool NamesAnObject(int32_t type) {
  return type == kQNOperandObject || (type >= kQNOperandAggregateSum && type <= kQNOperandAggregateNone);
}

// The placeholder of an operand without value.
int32_t PlaceholderText(int32_t type) {
  if (type == kQNOperandHostValue) return kQNTextEmptyHostValue;
  if (type == kQNOperandHostList) return kQNTextEmptyHostList;
  return kQNTextEmptyOperand;
}

// The format a value text of the type takes; 0 when it is shown as it is.
int32_t FormatText(int32_t type, int32_t dataType) {
  // The result 0 doubles as "no format", so GetOperandText then returns the joined values
  // unchanged. Only constants depend on the data type.
  switch (type) {
    case kQNOperandConstant:
      return dataType == kCharacterType || dataType == kLongTextType ? kQNTextCharacterConstant : 0;
    case kQNOperandPrompt: return kQNTextPromptFormat;
    case kQNOperandSubQuery: return kQNTextSubQueryFormat;
    case kQNOperandSubQueryAny: return kQNTextAnySubQueryFormat;
    case kQNOperandSubQueryAll: return kQNTextAllSubQueryFormat;
    case kQNOperandHostValue: return kQNTextHostValueFormat;
    case kQNOperandHostList: return kQNTextHostListFormat;
    default: break;
  }
  return type >= kQNOperandAggregateSum && type <= kQNOperandAggregateNone ? kQNTextAggregateFormat : 0;
}

// `text` with its first "." as the locale's decimal separator.
QNString WithLocaleDecimal(const QNString& text) {
  // With "," as the separator "3.14" becomes "3,14"; a text without a point comes back as it is,
  // and later points stay.
  const size_t point = text.Find('.');
  if (point == QNString::npos) return text;
  return text.Left(point) + QNLocale::DecimalSeparator() + text.Mid(point + 1);
}

}  // namespace

QNConditionPaneItem::QNConditionPaneItem(QNConditionLayout* layout, _QNReqConditionElement* element, int width,
                                         int height)
    : element_(element) {
  // UpdateLabel comes last because it reads element_ and measures this item. The size passed in
  // lasts for a connector, while a condition item with a label is fitted to its text again.
  SetLayout(layout);
  SetSize({width, height});
  UpdateLabel();
}

QNConditionLayout* QNConditionPaneItem::ConditionLayout() const {
  return dynamic_cast<QNConditionLayout*>(Layout());
}

// ---- what the item shows

_QNReqCondition* QNConditionPaneItem::GetCondition() const {
  // Null for a connector or a missing element. The getters below build on this and answer null, 0
  // or an empty text in that case, so they can be called on either sort of item.
  return element_ && element_->IsLeaf() ? element_->Condition() : nullptr;
}

QNUniverseItem* QNConditionPaneItem::GetObject() const {
  const _QNReqCondition* condition = GetCondition();
  return condition ? condition->GetObject() : nullptr;
}

int32_t QNConditionPaneItem::GetOperator() const {
  const _QNReqCondition* condition = GetCondition();
  return condition ? condition->GetOperator() : 0;
}

int32_t QNConditionPaneItem::GetOperandType(int index) const {
  const _QNReqCondition* condition = GetCondition();
  return condition ? condition->GetOperandType(index) : 0;
}

bool QNConditionPaneItem::IsConditionItem() const { return element_ && element_->GetKind() == kQNNodeLeaf; }
bool QNConditionPaneItem::IsConnectorItem() const { return element_ && element_->GetKind() == kQNNodeOperator; }

bool QNConditionPaneItem::IsPredefinedCondition() const {
  const _QNReqCondition* condition = GetCondition();
  return condition && condition->IsPredefinedCondition();
}

QNString QNConditionPaneItem::GetObjectText() const {
  QNString name;
  if (const _QNReqCondition* condition = GetCondition()) (void)condition->GetObjectName(name);
  return name;
}

QNString QNConditionPaneItem::GetOperatorText() const {
  const int32_t op = GetOperator();
  // The operator texts must lie in the resources in code order after kQNTextOperatorBase. A code
  // outside the range gets the base text itself, so the index never runs past the operator texts.
  if (op < kQNOpEqual || op >= kQNOpNoOperator) return QNResourceString(kQNTextOperatorBase);
  return QNResourceString(kQNTextOperatorBase + op);
}

QNString QNConditionPaneItem::DisplayValue(int32_t type, const QNString& value) const {
  const _QNReqCondition* condition = GetCondition();
  // The order of the tests matters: ids are turned into names first, and host values leave
  // unchanged before the object's data type is looked at, so a host value compared with a date or
  // number object is not reformatted.
  if (NamesAnObject(type)) {
    int32_t id = 0;
    QNString name;
    // An id the universe does not know shows as stored rather than vanish.
    if (value.ToInt(id) && condition && condition->GetObjectName(name, id, 1) && !name.IsEmpty()) return name;
    return value;
  }
  if (type == kQNOperandHostValue || type == kQNOperandHostList) return value;
  const QNUniverseItem* object = GetObject();
  const int32_t dataType = object ? object->GetDataType() : 0;
  if (dataType == kDateType) {
    // FormatDate works on a copy, so a value it cannot format is shown as stored.
    QNString shown = value;
    return FormatDate(shown, object) ? shown : value;
  }
  if (dataType == kNumberType) return WithLocaleDecimal(value);
  return value;
}

// Each value is converted on its own before joining, so a separator is never mistaken for part of
// a number. With decimal "," and list separator ";" the number constants 1.5 and 2 give "1,5;2".
// Without `format` the caller gets just this list; with it, an empty list becomes a placeholder
// and other text may be wrapped.
QNString QNConditionPaneItem::GetOperandText(int index, bool format) const {
  const _QNReqCondition* condition = GetCondition();
  const _QNReqConditionOperand* operand = condition ? condition->OperandAt(index) : nullptr;
  if (!operand) return {};
  const int32_t type = operand->GetType();
  // Only the first code point of the locale's separator is used, with "," for an empty one, the
  // same choice CQPConditionEdit makes when it splits an entered list.
  const QNString separator(QNEncodeUtf8(QNFirstCodePoint(QNLocale::ListSeparator().view(), U',')));
  QNStringList values;
  operand->GetValues(values);
  QNString text;
  for (int i = 0; i < values.Count(); ++i) {
    if (i > 0) text += separator.view();
    text += DisplayValue(type, values.At(i)).view();
  }
  if (!format) return text;
  if (text.IsEmpty()) return QNResourceString(PlaceholderText(type));
  const QNUniverseItem* object = GetObject();
  const int32_t formatText = FormatText(type, object ? object->GetDataType() : 0);
  return formatText != 0 ? QNResourceFormat(formatText, text) : text;
}

// Needs an item with a condition, as the pointer is used unchecked; UpdateLabel sees to that.
// Besides returning the label it stores the part widths and count that HitTest, PartPoint and
// PartLefts use later, so text and widths must be produced together.
QNString QNConditionPaneItem::ComposeSentence(const QNPainter& painter) {
  const _QNReqCondition* condition = GetCondition();
  partWidths_ = {};
  operatorText_ = GetOperatorText();
  const QNString object = GetObjectText();
  QNString sentence = object + " " + operatorText_;
  partWidths_[kObjectPart] = painter.TextExtent(object.view()).width;
  partWidths_[kOperatorPart] = painter.TextExtent(operatorText_.view()).width;
  partCount_ = 2;
  const int operands = condition->GetOperandCount();
  operandText_.Empty();
  const QNString join = QNResourceString(kQNTextOperandJoin);
  for (int i = 0; i < operands; ++i) {
    const QNString text = GetOperandText(i, true);
    if (i > 0) operandText_ += join.view();
    operandText_ += text.view();
    // An operand beyond the part array still appears in the sentence, but gets no width and so
    // cannot be hit.
    if (partCount_ < kPartCount) partWidths_[static_cast<size_t>(partCount_++)] = painter.TextExtent(text.view()).width;
  }
  if (operands > 0) sentence += " " + operandText_;
  return sentence;
}

void QNConditionPaneItem::UpdateLabel() {
  std::unique_ptr<QNPainter> painter = QNConditionPaneMeasuringPainter(*this);
  QNString label;
  // A count of 0 is what makes HitTest find no parts in connectors and predefined conditions; only
  // ComposeSentence raises it.
  partCount_ = 0;
  if (const _QNReqCondition* condition = GetCondition()) {
    if (condition->IsPredefinedCondition()) {
      partWidths_ = {};
      (void)condition->GetObjectName(label);
    } else {
      label = ComposeSentence(*painter);
    }
  } else if (IsConnectorItem()) {
    const int32_t op = element_->GetOperator();
    if (op == kQNLinkAnd) label = QNResourceString(kQNTextConnectorAnd);
    if (op == kQNLinkOr) label = QNResourceString(kQNTextConnectorOr);
  }
  // With nothing to show, the earlier label and size stay in place.
  if (label.IsEmpty()) return;
  SetLabel(label.view());
  if (IsConditionItem()) FitToLabel(*painter);
}

// ---- the tree as pane items

QNConditionPaneItem* QNConditionPaneItem::GetParentItem() const {
  const QNConditionLayout* layout = ConditionLayout();
  // Parent id 0 marks the root, which has no parent item.
  if (!element_ || !layout || element_->GetParentId() == 0) return nullptr;
  return layout->ItemOfElement(element_->GetParentId());
}

QNConditionPaneItem* QNConditionPaneItem::GetChildItem(int index) const {
  const QNConditionLayout* layout = ConditionLayout();
  if (!element_ || !layout || index < 0 || index >= element_->GetChildCount()) return nullptr;
  return layout->ItemOfElement(element_->GetChildId(index));
}

QNConditionPaneItem* QNConditionPaneItem::GetFirstChildItem() const { return GetChildItem(0); }

QNConditionPaneItem* QNConditionPaneItem::GetLastChildItem() const {
  // Without children the index is -1, which GetChildItem answers with null.
  return element_ ? GetChildItem(element_->GetChildCount() - 1) : nullptr;
}

namespace {
// Down through first (or last) children to a leaf; null without children.
// The walk is bounded by the depth a stored tree may have.
const _QNReqConditionElement* OuterLeaf(const _QNReqConditionElement* element, bool first) {
  // A leaf passed in gives null rather than itself, so a condition item has no first or last leaf
  // item.
  if (!element || element->GetChildCount() == 0) return nullptr;
  for (int depth = 0; element && element->GetChildCount() > 0 && depth <= kQNMaxConditionDepth; ++depth)
    element = element->Child(first ? 0 : element->GetChildCount() - 1);
  // If the walk stopped at the depth bound, the element still has children and is not passed off
  // as a leaf.
  return element && element->GetChildCount() == 0 ? element : nullptr;
}
}  // namespace

QNConditionPaneItem* QNConditionPaneItem::GetFirstLeafItem() const {
  const QNConditionLayout* layout = ConditionLayout();
  const _QNReqConditionElement* leaf = OuterLeaf(element_, true);
  return leaf && layout ? layout->ItemOfElement(leaf->GetId()) : nullptr;
}

QNConditionPaneItem* QNConditionPaneItem::GetLastLeafItem() const {
  const QNConditionLayout* layout = ConditionLayout();
  const _QNReqConditionElement* leaf = OuterLeaf(element_, false);
  return leaf && layout ? layout->ItemOfElement(leaf->GetId()) : nullptr;
}

// Several connector items can share one element, one for each gap between its children. The index
// is the number of items with the same element that come earlier in the layout, so it depends on
// the layout keeping them in child order.
int QNConditionPaneItem::GetConnectorIndex() const {
  const QNConditionLayout* layout = ConditionLayout();
  if (!IsConnectorItem() || !layout) return -1;
  int k = 0;
  for (int i = 0; i < layout->Count(); ++i) {
    const QNConditionPaneItem* item = layout->ConditionItem(i);
    if (item == this) return k;
    if (item && item->GetElement() == element_) ++k;
  }
  return -1;
}

QNConditionPaneItem* QNConditionPaneItem::GetItemAfterConnector() const {
  const int k = GetConnectorIndex();
  // Connector k stands between children k and k + 1: for three children, connector 1 leads to
  // child 2. The check on k matters, since -1 would otherwise select child 0.
  return k < 0 ? nullptr : GetChildItem(k + 1);
}

// ---- parts, marks and hits

std::array<int, QNConditionPaneItem::kPartCount> QNConditionPaneItem::PartLefts(const QNPainter& painter) const {
  // The gaps must match the sentence ComposeSentence builds: a space between parts, but the join
  // text between two operands. With origin 5, widths 40, 10, 20 and 30, a space of 4 and a join of
  // 12, the lefts are 5, 49, 63 and 95.
  std::array<int, kPartCount> lefts{};
  const int space = painter.TextExtent(" ").width;
  const int join = painter.TextExtent(QNResourceString(kQNTextOperandJoin).view()).width;
  int x = TextOrigin(painter).x;
  for (int part = 0; part < kPartCount; ++part) {
    lefts[static_cast<size_t>(part)] = x;
    const int gap = part == kFirstOperandPart && partCount_ == kPartCount ? join : space;
    x += partWidths_[static_cast<size_t>(part)] + gap;
  }
  return lefts;
}

// Answers 1 for the object, 2 for the operator, 3 for an operand with its index in `operand`, and
// 0 for none. SetMark and PartPoint take the same numbers.
int QNConditionPaneItem::HitTest(QNPoint point, int& operand) const {
  operand = -1;
  if (partCount_ == 0 || !QNRectContains(Rect(), point)) return 0;
  std::unique_ptr<QNPainter> painter = QNConditionPaneMeasuringPainter(*this);
  const std::array<int, kPartCount> lefts = PartLefts(*painter);
  for (int part = 0; part < partCount_; ++part) {
    const int left = lefts[static_cast<size_t>(part)];
    // The right edge is excluded, and a point in the gap between two parts belongs to neither.
    if (point.x < left || point.x >= left + partWidths_[static_cast<size_t>(part)]) continue;
    if (part == kObjectPart) return 1;
    if (part == kOperatorPart) return 2;
    operand = part - kFirstOperandPart;
    return 3;
  }
  return 0;
}

bool QNConditionPaneItem::PartPoint(int part, int operand, QNPoint& out) const {
  if (part == 0) return QNPanelItem::PartPoint(part, operand, out);
  int index = -1;
  if (part == 1) index = kObjectPart;
  if (part == 2) index = kOperatorPart;
  if (part == 3 && (operand == 0 || operand == 1)) index = kFirstOperandPart + operand;
  // A part without width is refused because HitTest could never find a point in it. For any other
  // part the middle computed below lies inside its half-open range.
  if (index < 0 || index >= partCount_ || partWidths_[static_cast<size_t>(index)] <= 0) return false;
  std::unique_ptr<QNPainter> painter = QNConditionPaneMeasuringPainter(*this);
  const int left = PartLefts(*painter)[static_cast<size_t>(index)];
  out = {left + partWidths_[static_cast<size_t>(index)] / 2, Rect().top + Rect().Height() / 2};
  return true;
}

// The marks are the bits 1, 2, 4 and 8, which Draw tests one by one. A new mark replaces the old
// one, so at most one part is marked, and part 0 clears it. An unchanged mark causes no redraw.
void QNConditionPaneItem::SetMark(int part, int operand) {
  int mark = 0;
  if (part == 1) mark = 1;
  if (part == 2) mark = 2;
  if (part == 3) mark = operand == 0 ? 4 : 8;
  if (mark == mark_) return;
  mark_ = mark;
  Invalidate();
}

int QNConditionPaneItem::GetMark(int& operand) const {
  operand = -1;
  switch (mark_) {
    case 1: return 1;
    case 2: return 2;
    case 4: operand = 0; return 3;
    case 8: operand = 1; return 3;
    default: return 0;
  }
}

// ---- drawing

void QNConditionPaneItem::Draw(QNPainter& painter) {
  // The pane's font has to be selected before TextOrigin and the text extents below, which measure
  // with this painter.
  if (const QNConditionLayout* layout = ConditionLayout(); layout && layout->Pane())
    painter.SelectFont(layout->Pane()->Font());
  const _QNReqCondition* condition = GetCondition();
  if (IsSelected()) {
    DrawBase(painter);
  } else if (condition) {
    int fill = 0;
    if (condition->IsPredefinedCondition()) {
      fill = kQNPaletteFirst;
    } else if (const QNUniverseItem* object = GetObject()) {
      const int32_t qualification = object->GetQualification();
      // The bounds check protects the table lookup: qualifications 0 to 2 pick a fill, and any
      // other leaves 0, which means no fill.
      if (qualification >= 0 && qualification < static_cast<int32_t>(std::size(kQualificationFills)))
        fill = kQualificationFills[qualification];
    }
    if (fill != 0) painter.FillRect(Rect(), fill);
  }
  const QNPoint origin = TextOrigin(painter);
  // Without a mark the stored label is drawn in one go. Connectors and predefined conditions take
  // this way too, as they have no separate parts.
  if (!condition || condition->IsPredefinedCondition() || (mark_ & 0xF) == 0) {
    painter.DrawText(origin, Label().view(), TextEntry(), BackgroundEntry());
    return;
  }
  // Part by part, each marked part in the selection's colours.
  const auto draw = [&](QNPoint at, const QNString& text, int bit) {
    const bool marked = (mark_ & bit) != 0;
    painter.DrawText(at, text.view(), marked ? kQNColourSelectionText : kQNColourText,
                     marked ? kQNColourSelection : kQNColourWindow);
    // Returning the right edge lets the next part start there. The spaces and the join text added
    // between the calls must agree with PartLefts, or clicks would miss the parts as drawn.
    return at.x + painter.TextExtent(text.view()).width;
  };
  const int space = painter.TextExtent(" ").width;
  int x = draw(origin, GetObjectText(), 1) + space;
  x = draw({x, origin.y}, operatorText_, 2);
  if (condition->GetOperandCount() >= 1) x = draw({x + space, origin.y}, GetOperandText(0, true), 4);
  if (condition->GetOperandCount() >= 2) {
    const QNString join = QNResourceString(kQNTextOperandJoin);
    painter.DrawText({x, origin.y}, join.view(), kQNColourText, kQNColourWindow);
    x += painter.TextExtent(join.view()).width;
    (void)draw({x, origin.y}, GetOperandText(1, true), 8);
  }
}
