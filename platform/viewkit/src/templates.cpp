// Template lookup, the kind names of templates.tsv, and the making of a
// dialog's controls from its template.
#include "viewkit/templates.h"

#include <algorithm>
#include <array>
#include <utility>

#include "template_table.h"
#include "utilkit/restext.h"
#include "viewkit/controls.h"
#include "viewkit/tree_control.h"

namespace {

// Looks up dialog templates by number and turns a template's lines into live controls.
// QNCreateTemplateControls adds a control state per line, and MakeModel then applies the options
// of those kinds that have a model of their own. The kind table serves both directions between
// kinds and names, with custom kinds written as this prefix followed by more text.
constexpr std::string_view kCustomPrefix = "custom:";

// The size must equal the number of entries: a larger one would leave trailing entries whose empty
// name matches an empty search.
constexpr std::array<std::pair<QNControlKind, std::string_view>, 14> kKindNames{{
    {QNControlKind::Unknown, "dialog"},
    {QNControlKind::Button, "button"},
    {QNControlKind::Radio, "radio"},
    {QNControlKind::CheckBox, "check"},
    {QNControlKind::Static, "static"},
    {QNControlKind::Picture, "picture"},
    {QNControlKind::Edit, "edit"},
    {QNControlKind::ListBox, "list"},
    {QNControlKind::Combo, "combo"},
    {QNControlKind::Tree, "tree"},
    {QNControlKind::Progress, "progress"},
    {QNControlKind::NumberField, "number"},
    {QNControlKind::Tab, "tab"},
    {QNControlKind::Custom, "custom"},
}};

// The models a template's options apply to; the other kinds live in
// QNControlState alone.
void MakeModel(const QNTemplateControl& line, QNDialogState& state) {
  QNControlSet& models = state.Models();
  switch (line.kind) {
    case QNControlKind::Tree:
      // An option the line lacks is set to false, so the model ends up as the template says
      // whatever its defaults are.
      if (QNTreeControl* tree = models.Tree(line.id)) tree->SetMultipleSelection(line.Has(kQNTemplateMultiple));
      break;
    case QNControlKind::ListBox:
      if (QNListControl* list = models.List(line.id)) list->SetMultipleSelection(line.Has(kQNTemplateMultiple));
      break;
    case QNControlKind::Combo:
      if (QNComboControl* combo = models.Combo(line.id)) combo->SetEditable(line.Has(kQNTemplateEditable));
      break;
    case QNControlKind::Edit:
      if (QNEditControl* edit = models.Edit(line.id)) {
        edit->SetReadOnly(line.Has(kQNTemplateReadOnly));
        edit->SetMultiLine(line.Has(kQNTemplateMultiLine));
        edit->SetPassword(line.Has(kQNTemplatePassword));
      }
      break;
    case QNControlKind::Progress:
      // There is no option to apply here; the call is made for its effect on the control set.
      models.Progress(line.id);
      break;
    case QNControlKind::Picture:
      models.Picture(line.id);
      break;
    default:
      break;
  }
}

}  // namespace

std::string_view QNControlKindName(QNControlKind kind) {
  for (const auto& [k, name] : kKindNames)
    if (k == kind) return name;
  return {};
}

std::optional<QNControlKind> QNControlKindFromName(std::string_view name) {
  // Custom is reached through the prefix alone: "custom:x" gives Custom, while a bare "custom" is
  // skipped by the loop and gives nullopt.
  if (name.substr(0, kCustomPrefix.size()) == kCustomPrefix) return QNControlKind::Custom;
  for (const auto& [k, known] : kKindNames)
    if (known == name && k != QNControlKind::Custom) return k;
  return std::nullopt;
}

QNString QNTemplateControl::Text() const {
  // A nonzero text number wins over the literal.
  return textNumber != 0 ? QNResourceString(textNumber) : QNString(literal);
}

const QNTemplateControl* QNTemplate::Find(int32_t id) const {
  for (const QNTemplateControl& line : lines)
    if (line.id == id) return &line;
  return nullptr;
}

int32_t QNTemplate::RowCount() const {
  int32_t rows = 0;
  // The count is the furthest edge reached: a control at row 2 spanning 3 rows gives 5. A template
  // without controls gives 0.
  for (const QNTemplateControl& c : Controls()) rows = std::max(rows, c.row + c.rowSpan);
  return rows;
}

int32_t QNTemplate::ColumnCount() const {
  int32_t columns = 0;
  for (const QNTemplateControl& c : Controls()) columns = std::max(columns, c.column + c.columnSpan);
  return columns;
}

const QNTemplate* qn_viewkit::FindTemplateIn(std::span<const QNTemplate> table, int32_t number) {
  // The binary search needs the table ascending by number. It stops at the first number not below
  // the wanted one, so in a table of 10 and 30 a search for 20 lands on 30 and the equality test
  // turns that into null.
  auto it = std::lower_bound(table.begin(), table.end(), number,
                             [](const QNTemplate& t, int32_t n) { return t.number < n; });
  return it != table.end() && it->number == number ? &*it : nullptr;
}

std::span<const QNTemplate> QNAllTemplates() {
  return {qn_viewkit::kTemplates, static_cast<size_t>(qn_viewkit::kTemplateCount)};
}

const QNTemplate* QNFindTemplate(int32_t number) { return qn_viewkit::FindTemplateIn(QNAllTemplates(), number); }

void QNCreateTemplateControls(const QNTemplate& dialogTemplate, QNDialogState& state) {
  state.SetTemplate(dialogTemplate.number);
  for (const QNTemplateControl& line : dialogTemplate.Controls()) {
    // Must be read before AddControl, after which the id is present either way.
    const bool existed = state.Has(line.id);
    QNControlState& control = state.AddControl(line.id, line.kind);
    // A control that was there already keeps its text, enabled and visible values; the template
    // fills in new ones only.
    if (!existed) {
      control.text = line.Text();
      control.enabled = !line.Has(kQNTemplateDisabled);
      control.visible = !line.Has(kQNTemplateHidden);
      if (line.kind == QNControlKind::Custom) control.className = QNString(line.className);
    }
    // An existing model is left alone, so options set on it earlier are not overwritten by the
    // template.
    if (!state.Models().Find(line.id)) MakeModel(line, state);
  }
}
