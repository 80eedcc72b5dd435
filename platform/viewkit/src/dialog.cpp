// The state of a dialog's controls.
#include "viewkit/dialog.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "viewkit/control_makers.h"

// Keeps a dialog's controls by id and applies the rules for reading and changing them. Reading an
// unknown id answers a neutral default instead of making a control. Once a control has a number
// range, its number is the truth: each change clamps the value and then rewrites the text from it.
// The special members are defined here, where QNControlMaker is a complete type, because
// destroying the owned makers needs that.
QNDialogState::QNDialogState() = default;
QNDialogState::~QNDialogState() = default;
QNDialogState::QNDialogState(QNDialogState&&) noexcept = default;
QNDialogState& QNDialogState::operator=(QNDialogState&&) noexcept = default;

QNControlState& QNDialogState::AddControl(int id, QNControlKind kind) {
  // A control that already exists keeps its text, items and other values; only its kind is
  // replaced.
  QNControlState& c = controls_[id];
  c.kind = kind;
  return c;
}

QNControlKind QNDialogState::Kind(int id) const {
  const QNControlState* c = Find(id);
  return c ? c->kind : QNControlKind::Unknown;
}

std::vector<int> QNDialogState::ControlIds() const {
  std::vector<int> ids;
  ids.reserve(controls_.size());
  for (const auto& [id, control] : controls_) ids.push_back(id);
  return ids;
}

bool QNDialogState::Bind(std::initializer_list<int> ids) {
  bool all = true;
  for (int id : ids) {
    if (Has(id)) continue;
    // Without a template the missing control is made. With one, it makes the answer false, but the
    // remaining ids are still checked.
    if (templateId_ == 0) Control(id);
    else all = false;
  }
  return all;
}

void QNDialogState::AdoptMaker(int id, std::unique_ptr<QNControlMaker> maker) {
  // A new maker replaces and destroys the one held for the id; null just removes it.
  if (maker) makers_[id] = std::move(maker);
  else makers_.erase(id);
}

QNControlMaker* QNDialogState::Maker(int id) const {
  auto it = makers_.find(id);
  return it == makers_.end() ? nullptr : it->second.get();
}

void QNDispatchDialogEvent(QNDialogLogic& logic, QNDialogState& state, const QNDialogEvent& event) {
  // The logic sees the event first, and answering true suppresses the default. Only an unhandled
  // click on OK or Cancel ends the dialog here.
  if (logic.OnEvent(state, event) || event.kind != QNDialogEvent::Kind::Click) return;
  if (event.control == kQNControlOK) state.End(kQNControlOK);
  else if (event.control == kQNControlCancel) state.End(kQNControlCancel);
}

bool QNDialogLogic::RunPaneStep(QNDialogState& /*state*/, const QNDialogStep& /*step*/, QNString& error) {
  error = QNString("the window has no panes");
  return false;
}

const QNControlState* QNDialogState::Find(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

QNString QNDialogState::Text(int id) const {
  const QNControlState* c = Find(id);
  return c ? c->text : QNString();
}

int QNDialogState::Check(int id) const {
  const QNControlState* c = Find(id);
  return c ? c->check : 0;
}

bool QNDialogState::IsEnabled(int id) const {
  const QNControlState* c = Find(id);
  return c && c->enabled;
}

bool QNDialogState::IsVisible(int id) const {
  const QNControlState* c = Find(id);
  return c && c->visible;
}

void QNDialogState::SetItems(int id, QNStringList items) {
  QNControlState& c = Control(id);
  c.items = std::move(items);
  // The selection is kept by index, not by item text. Index 4 with only 3 new items becomes -1.
  if (c.selection >= c.items.Count()) c.selection = -1;
}

QNStringList QNDialogState::Items(int id) const {
  const QNControlState* c = Find(id);
  return c ? c->items : QNStringList();
}

int QNDialogState::Selection(int id) const {
  const QNControlState* c = Find(id);
  return c ? c->selection : -1;
}

namespace {

// Takes 64 bits so that callers can pass sums and parsed numbers before they are narrowed.
int32_t Clamp(int64_t value, const QNNumberField& field) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, field.minimum, field.maximum));
}

void ShowValue(QNControlState& control) { control.text = QNString::FromLong(control.number->value); }

// A whole decimal number with an optional sign and surrounding blanks. One
// beyond 64 bits answers the largest value of its sign, which the range
// clamps anyway.
std::optional<int64_t> ParseWholeNumber(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  // Only one sign is taken. Parsing into an unsigned type accepts no further sign, so "+-5" is
  // refused.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Refuses trailing characters such as "12a". A number too large passes, since from_chars still
  // moves past all its digits, and is handled below.
  if (end != text.data() + text.size()) return std::nullopt;
  constexpr uint64_t kLargest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (error == std::errc::result_out_of_range || magnitude > kLargest)
    return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  const auto value = static_cast<int64_t>(magnitude);
  // The magnitude is at most the largest int64_t here, so negating it cannot overflow.
  return negative ? -value : value;
}

}  // namespace

void QNDialogState::SetText(int id, std::string_view text) {
  QNControlState& control = Control(id);
  if (!control.number) {
    control.text = QNString(text);
    return;
  }
  // Text that is no number leaves the value alone, and the text is then restored from it. With
  // range 1..10 and value 5, "99" gives 10 and "abc" shows 5 again.
  if (const std::optional<int64_t> typed = ParseWholeNumber(text)) control.number->value = Clamp(*typed, *control.number);
  ShowValue(control);
}

void QNDialogState::SetNumberRange(int id, int32_t minimum, int32_t maximum) {
  QNControlState& control = Control(id);
  // This turns a control into a number field; SetNumber, SetNumberStep and Spin do nothing before
  // that. Setting a range again keeps the step and clamps the value.
  if (!control.number) control.number = QNNumberField{};
  QNNumberField& field = *control.number;
  field.minimum = std::min(minimum, maximum);
  field.maximum = std::max(minimum, maximum);
  field.value = Clamp(field.value, field);
  ShowValue(control);
}

void QNDialogState::SetNumber(int id, int32_t value) {
  auto it = controls_.find(id);
  if (it == controls_.end() || !it->second.number) return;
  it->second.number->value = Clamp(value, *it->second.number);
  ShowValue(it->second);
}

void QNDialogState::SetNumberStep(int id, int32_t step) {
  auto it = controls_.find(id);
  if (it == controls_.end() || !it->second.number) return;
  // A step of at least 1 keeps the direction of Spin equal to the sign of its clicks.
  it->second.number->step = std::max<int32_t>(step, 1);
}

void QNDialogState::Spin(int id, int32_t clicks) {
  auto it = controls_.find(id);
  if (it == controls_.end() || !it->second.number) return;
  QNNumberField& field = *it->second.number;
  // With value 95, step 10 and maximum 100, two clicks give 115, which is clamped to 100. The
  // 64-bit arithmetic keeps large clicks from overflowing first.
  field.value = Clamp(static_cast<int64_t>(field.value) + static_cast<int64_t>(clicks) * field.step, field);
  ShowValue(it->second);
}

const QNNumberField* QNDialogState::Number(int id) const {
  const QNControlState* c = Find(id);
  return c && c->number ? &*c->number : nullptr;
}

int32_t QNDialogState::NumberValue(int id) const {
  // 0 may also be a real value; Number answers null when the control has no number.
  const QNNumberField* field = Number(id);
  return field ? field->value : 0;
}
