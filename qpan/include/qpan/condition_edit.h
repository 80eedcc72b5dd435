// CQPConditionEdit: the small edit box in which the user types the value of
// a condition operand in place, over the operand in the conditions pane. The
// condition item runs Edit and reads the typed text back as one value or as
// a list of values.
//
// With number entry the editor lets in only the keys a number can hold in
// the user's locale (its decimal separator, list separator and negative
// sign, from QNLocale when the editor is made) and shows and hands back
// numbers with "." as the decimal point. A commit is checked whole (see
// condition_edit_rules.h for both rule sets):
//   - Enter with a text that fails the check beeps and the editor stays
//     open; Escape cancels;
//   - a press or activation anywhere else commits, but a text that fails the
//     check then beeps and ends the edit as cancelled;
// so a failed commit never stores a value and the operand keeps its own.
//
// One editor runs at a time in the process (UI thread only): Edit answers 0
// at once while another runs.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "viewkit/in_place_edit.h"

class CQPConditionEdit : public QNInPlaceEditLogic {
 public:
  // Option bits.
  static constexpr uint16_t kNumberEntry = 0x1;
  static constexpr uint16_t kSeveralValues = 0x10;

  explicit CQPConditionEdit(uint16_t options);
  ~CQPConditionEdit() override = default;
  CQPConditionEdit(const CQPConditionEdit&) = delete;
  CQPConditionEdit& operator=(const CQPConditionEdit&) = delete;

  // Runs the editor at `rect` of `owner` (a window of the backend; null: the
  // active one) with `font` (the owner's when null) over `initialText`, in
  // which a number's "." shows as the locale's decimal separator. Answers 1
  // when the user committed a text that passed the check (it becomes the
  // entered value), 0 otherwise (the entered value is left as it was).
  int Edit(const void* owner, const QNRect& rect, const QNFontSpec* font, std::string_view initialText);

  // The entered value; with number entry its first decimal separator is
  // given as ".".
  void GetValue(QNString& out) const;
  // The entered value cut at each list separator, every decimal separator
  // given as "." with number entry. Empty pieces between two separators are
  // kept; the piece after the last separator only when it is not empty.
  void GetValues(QNStringList& out) const;

  // The in-place logic: with number entry, every typed character is judged
  // by the number rules; deleting, moving and the clipboard keys always pass.
  bool AcceptKey(const QNEditText& before, char32_t key) override;
  bool AcceptCommit(std::string_view text, QNInPlaceTrigger trigger) override;

  [[nodiscard]] uint16_t Options() const { return options_; }
  [[nodiscard]] const QNString& EnteredValue() const { return entered_; }
  // The text the editor opens with for a given value.
  [[nodiscard]] QNString DisplayText(std::string_view value) const;

 private:
  [[nodiscard]] bool NumberEntry() const { return (options_ & kNumberEntry) != 0; }
  [[nodiscard]] bool SeveralValues() const { return (options_ & kSeveralValues) != 0; }
  // The entered value with its decimal separators (all, or the first) as ".".
  [[nodiscard]] QNString WithDecimalPoints(bool all) const;

  uint16_t options_;
  QNString entered_;
  char32_t decimalSeparator_;
  char32_t listSeparator_;
  char32_t negativeSign_;
};
