// QNConditionPaneItem: changing operand values, the in-place edit of
// constants and host values, and the conversion of dates between their
// stored form (the object's or the universe's date format) and the form the
// user reads and types (the regional settings' date format with the full
// year, so that no century is lost on the way back).
#include <algorithm>
#include <memory>

#include "condition_pane_measure.h"
#include "qpan/condition_edit.h"
#include "qpan/condition_pane.h"
#include "qpan/query_panel.h"
#include "query/condition.h"
#include "query/condition_tree.h"
#include "querymodel/codes.h"
#include "panelbase/recording_painter.h"
#include "universe/universe_item.h"
#include "utilkit/dateformat.h"
#include "utilkit/regional_settings.h"

namespace {

constexpr int32_t kNumberType = 1;
constexpr int32_t kDateType = 3;
// A typed date is read from at most this many bytes.
constexpr size_t kMaxDateText = 1024;
// The editor is at least this many average characters wide, so that a
// short or empty operand still leaves room to type.
constexpr int kMinEditChars = 10;

// Operators whose operand holds a list of values.
bool TakesList(int32_t op) { return op == kQNOpInList || op == kQNOpNotInList || op == kQNOpEachValue; }

// What the host is told of an operator: 0 for one value per operand.
int32_t HostSeveralValues(int32_t op) {
  const bool single = (op >= kQNOpEqual && op <= kQNOpNotBetween) || (op >= kQNOpNull && op <= kQNOpNotMatch) ||
                      op == kQNOpExcept;
  return single ? 0 : 1;
}

int32_t HostDataType(const QNUniverseItem* object) {
  const int32_t type = object ? object->GetDataType() : 0;
  if (type == kNumberType) return kQNPanelDataTypeNumber;
  if (type == kDateType) return kQNPanelDataTypeDate;
  return kQNPanelDataTypeOther;
}

// A prompt's text is one line without surrounding blanks.
QNString NormalisedPrompt(std::string_view text) {
  QNString out(text);
  for (char& c : out.str())
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  out.Trim();
  return out;
}

// A date format names at least one date field; any other text (a universe
// without a date format answers some other text) reads and writes no date.
bool HasDateField(std::string_view pattern) {
  return std::any_of(pattern.begin(), pattern.end(), [](char c) {
    return c == 'd' || c == 'D' || c == 'm' || c == 'M' || c == 'y' || c == 'Y';
  });
}

}  // namespace

std::unique_ptr<QNPainter> QNConditionPaneMeasuringPainter(const QNConditionPaneItem& item) {
  if (const QNPanelLayout* layout = item.Layout(); layout && layout->Pane()) return layout->Pane()->BeginMeasure();
  auto painter = std::make_unique<QNRecordingPainter>();
  painter->SelectFont(QNPanelFont());
  return painter;
}

// ---- values

bool QNConditionPaneItem::SetOperandValue(int index, std::string_view text) {
  _QNReqCondition* condition = GetCondition();
  if (!condition || !condition->OperandAt(index)) return false;
  const bool prompt = condition->GetOperandType(index) == kQNOperandPrompt;
  QNStringList values;
  values.Append(prompt ? NormalisedPrompt(text) : QNString(text));
  (void)condition->SetOperandValues(values, index);
  Refresh();
  return true;
}

bool QNConditionPaneItem::SetOperandValues(int index, const QNStringList& values) {
  _QNReqCondition* condition = GetCondition();
  if (!condition || !condition->OperandAt(index)) return false;
  (void)condition->SetOperandValues(values, index);
  Refresh();
  return true;
}

void QNConditionPaneItem::Refresh() {
  UpdateLabel();
  if (const QNPanelLayout* layout = Layout(); layout && layout->Pane()) layout->Pane()->Arrange();
  Invalidate();
}

// ---- in-place edits

bool QNConditionPaneItem::RunEditor(int index, QNStringList& values, QNString& entered) {
  values.Clear();
  entered.Empty();
  const _QNReqCondition* condition = GetCondition();
  if (!condition || condition->IsPredefinedCondition() || !condition->OperandAt(index) || index > 1) return false;
  struct EditingFlag {
    bool& flag;
    explicit EditingFlag(bool& f) : flag(f) { flag = true; }
    ~EditingFlag() { flag = false; }
  } editing(editing_);

  const int32_t type = condition->GetOperandType(index);
  const QNUniverseItem* object = GetObject();
  const int32_t dataType = object ? object->GetDataType() : 0;
  const bool list = type != kQNOperandPrompt && TakesList(condition->GetOperator());
  uint16_t options = 0;
  if (type != kQNOperandPrompt) {
    if (dataType == kNumberType && type != kQNOperandHostValue) options |= CQPConditionEdit::kNumberEntry;
    if (list) options |= CQPConditionEdit::kSeveralValues;
  }

  // On the text line, over the operand's part.
  std::unique_ptr<QNPainter> painter = QNConditionPaneMeasuringPainter(*this);
  const QNFontMeasure font = painter->MeasureFont();
  const int left = PartLefts(*painter)[static_cast<size_t>(kFirstOperandPart + index)];
  const int width = std::max(partWidths_[static_cast<size_t>(kFirstOperandPart + index)],
                             kMinEditChars * font.averageWidth);
  const int top = Rect().top + (Rect().Height() - font.LineHeight()) / 2;
  const QNRect rect{left, top, left + width, top + font.LineHeight()};

  CQPConditionEdit editor(options);
  // The rectangle is in the pane's coordinates: the editor's owner is the pane's window.
  const QNPane* pane = Layout() ? Layout()->Pane() : nullptr;
  if (editor.Edit(pane ? pane->WindowHandle() : nullptr, rect, nullptr, GetOperandText(index, false).view()) == 0)
    return false;
  entered = editor.EnteredValue();

  const bool dates = dataType == kDateType && type != kQNOperandPrompt;
  if (list) {
    QNStringList typed;
    editor.GetValues(typed);
    for (const QNString& value : typed) {
      QNString stored = value;
      // A date that cannot be read is dropped, the others are kept.
      if (dates && !ParseDate(stored, object)) continue;
      values.Append(stored);
    }
    return !values.IsEmpty();
  }
  QNString value;
  editor.GetValue(value);
  if (dates && !ParseDate(value, object)) return false;
  values.Append(value);
  return true;
}

bool QNConditionPaneItem::EditOperand(int index) {
  QNStringList values;
  QNString entered;
  if (!RunEditor(index, values, entered)) return false;
  if (TakesList(GetOperator()) && GetOperandType(index) != kQNOperandPrompt) return SetOperandValues(index, values);
  return SetOperandValue(index, values.At(0).view());
}

bool QNConditionPaneItem::EditHostValue(int index) {
  const QNConditionLayout* layout = ConditionLayout();
  QNQueryPanel* panel = layout ? layout->Panel() : nullptr;
  // Without a host nobody can accept the value: nothing is edited or stored.
  if (!panel || !panel->GetPanelCallback()) return false;
  // Typed into a scratch list: the host sees the value before the operand
  // does, and a refused value never reaches the condition.
  QNStringList values;
  QNString entered;
  if (!RunEditor(index, values, entered)) return false;
  const QNString separator = QNLocale::ListSeparator();
  QNString text;
  for (int i = 0; i < values.Count(); ++i) text += (i > 0 ? separator + values.At(i) : values.At(i)).view();

  QNPanelCallbackRecord check;
  check.value = text;
  check.origin = kQNPanelValueEntered;
  // Any nonzero answer accepts, a negative one too; only 0 refuses.
  if (panel->CallPanelCallback(kQNPanelCallbackCheckHostValue, check) == 0) return false;

  const bool stored = values.Count() > 1 || TakesList(GetOperator()) ? SetOperandValues(index, values)
                                                                      : SetOperandValue(index, text.view());
  if (!stored) return false;
  QNPanelCallbackRecord told;
  told.value = text;
  told.origin = kQNPanelValueEntered;
  told.severalValues = HostSeveralValues(GetOperator());
  told.dataType = HostDataType(GetObject());
  (void)panel->CallPanelCallback(kQNPanelCallbackHostValueStored, told);
  return true;
}

// ---- dates

namespace {
// The object's date format, else the universe's.
QNString StoredDateFormat(const QNConditionPaneItem& item, const QNUniverseItem* object) {
  QNString pattern = object ? object->GetDateFormat() : QNString();
  if (pattern.IsEmpty()) {
    const QNConditionLayout* layout = item.ConditionLayout();
    if (const QNQueryPanel* panel = layout ? layout->Panel() : nullptr) pattern = panel->GetUniverseText();
  }
  return HasDateField(pattern.view()) ? pattern : QNString();
}
}  // namespace

bool QNConditionPaneItem::FormatDate(QNString& text, const QNUniverseItem* object) const {
  if (text.IsEmpty()) return false;
  const QNString pattern = StoredDateFormat(*this, object);
  QNDate date;
  if (pattern.IsEmpty() || !QNParseDate(text.view(), pattern.view(), date)) return false;
  QNString shown = QNFormatDate(date, QNLocale::LongDateFormat().view());
  if (shown.IsEmpty()) return false;
  text = shown;
  return true;
}

bool QNConditionPaneItem::ParseDate(QNString& text, const QNUniverseItem* object) const {
  const QNString pattern = StoredDateFormat(*this, object);
  if (pattern.IsEmpty()) return false;
  const QNString typed = text.CutUtf8(kMaxDateText);
  // The form the pane shows, the short regional form, and the stored form
  // itself (a value shown as stored because it could not be converted).
  QNDate date;
  if (!QNParseDate(typed.view(), QNLocale::LongDateFormat().view(), date) && !QNParseLocaleDate(typed.view(), date) &&
      !QNParseDate(typed.view(), pattern.view(), date))
    return false;
  QNString stored = QNFormatDate(date, pattern.view());
  if (stored.IsEmpty()) return false;
  text = stored;
  return true;
}
