// Dialog templates: each library's templates.tsv (docs/templates-format.md),
// compiled at build time into one table that this header looks up by
// template number. A template places its controls on a grid (row, column,
// spans), never at pixel positions, so a renderer lays it out with its own
// grid layout and the window resizes and follows the desktop's style.
//
// The build refuses a template number used twice, a control id used twice
// in one template, a template without its dialog line and any malformed
// line, so a lookup never has to choose between two definitions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"

// The kind names of templates.tsv: "button", "radio", "check", "static",
// "picture", "edit", "list", "combo", "tree", "progress", "number", "tab",
// "custom:<ClassName>", and "dialog" for the dialog line (kind Unknown).
[[nodiscard]] std::string_view QNControlKindName(QNControlKind kind);
// "custom:<ClassName>" answers Custom; nullopt for a name not listed.
[[nodiscard]] std::optional<QNControlKind> QNControlKindFromName(std::string_view name);

// Flags of a template line (names in templates.tsv in brackets).
enum QNTemplateFlag : std::uint32_t {
  kQNTemplateDefault = 0x001,    // [default] the button Enter presses
  kQNTemplateDisabled = 0x002,   // [disabled] starts disabled
  kQNTemplateHidden = 0x004,     // [hidden] starts hidden
  kQNTemplateGroup = 0x008,      // [group] starts a new group of radio buttons
  kQNTemplateMultiple = 0x010,   // [multiple] list or tree: multiple selection
  kQNTemplateReadOnly = 0x020,   // [readonly] edit
  kQNTemplateMultiLine = 0x040,  // [multiline] edit or static
  kQNTemplatePassword = 0x080,   // [password] edit: the text is masked
  kQNTemplateEditable = 0x100,   // [editable] combo: an edit field, not a drop-down list
  kQNTemplateGrow = 0x200,       // [grow] the control's row and column take the extra space
};

// One line of a template: the dialog itself (id 0) or one control.
struct QNTemplateControl {
  int32_t id = 0;  // 0: the dialog itself
  QNControlKind kind = QNControlKind::Unknown;  // Unknown: the dialog line
  std::string_view className;  // custom controls: the control maker's class name
  int32_t row = 0;             // grid cell, from 0
  int32_t column = 0;
  int32_t rowSpan = 1;
  int32_t columnSpan = 1;
  int32_t minimumWidth = 0;    // in average characters; 0: none
  int32_t textNumber = 0;      // a resource text; 0: the literal (maybe empty)
  std::string_view literal;
  std::uint32_t flags = 0;

  [[nodiscard]] bool Has(std::uint32_t flag) const { return (flags & flag) != 0; }
  // The resource text when one is named, else the literal.
  [[nodiscard]] QNString Text() const;
};

struct QNTemplate {
  int32_t number = 0;
  // The dialog line first, then the controls in file order.
  std::span<const QNTemplateControl> lines;

  [[nodiscard]] const QNTemplateControl& Dialog() const { return lines.front(); }
  [[nodiscard]] std::span<const QNTemplateControl> Controls() const { return lines.subspan(1); }
  // Null for an id the template does not place (0 answers the dialog line).
  [[nodiscard]] const QNTemplateControl* Find(int32_t id) const;
  // The grid's extent: one past the last row and column any control covers.
  [[nodiscard]] int32_t RowCount() const;
  [[nodiscard]] int32_t ColumnCount() const;
};

// Null for a number no built library's templates.tsv defines.
[[nodiscard]] const QNTemplate* QNFindTemplate(int32_t number);
// Every template, ascending by number.
[[nodiscard]] std::span<const QNTemplate> QNAllTemplates();

// Gives the state every control of the template before the dialog's logic
// initialises: texts, enabled and visible from the flags, number fields made
// number fields, and the models (tree, list, combo, edit, progress,
// picture) with their options. Controls the state already has keep their
// values and only get what they lack.
void QNCreateTemplateControls(const QNTemplate& dialogTemplate, QNDialogState& state);
