// CQPConditionEdit: the editor's run through QNUI::EditInPlace and the
// conversions between the locale's decimal separator and ".".
#include "qpan/condition_edit.h"

#include <atomic>
#include <string>

#include "condition_edit_rules.h"
#include "utilkit/regional_settings.h"
#include "viewkit/ui.h"

namespace {

constexpr char32_t kDecimalPoint = U'.';

// The editor now running, so that a second one cannot start inside it.
std::atomic<const CQPConditionEdit*> g_running{nullptr};

class RunningEditor {
 public:
  explicit RunningEditor(const CQPConditionEdit* editor) {
    const CQPConditionEdit* none = nullptr;
    owns_ = g_running.compare_exchange_strong(none, editor);
  }
  ~RunningEditor() {
    if (owns_) g_running.store(nullptr);
  }
  RunningEditor(const RunningEditor&) = delete;
  RunningEditor& operator=(const RunningEditor&) = delete;
  [[nodiscard]] bool Owns() const { return owns_; }

 private:
  bool owns_ = false;
};

// `text` with `from` replaced by `to`, every one or only the first.
QNString ReplaceCodePoint(std::string_view text, char32_t from, char32_t to, bool all) {
  const std::u32string decoded = QNDecodeUtf8(text);
  const std::string replacement = QNEncodeUtf8(to);
  std::string out;
  bool replaced = false;
  for (char32_t c : decoded) {
    if (c == from && (all || !replaced)) {
      out += replacement;
      replaced = true;
    } else {
      out += QNEncodeUtf8(c);
    }
  }
  return QNString(std::move(out));
}

bool IsEditingKey(char32_t key) {
  return key == kQNKeyBackspace || key == kQNKeyDelete || key == kQNKeyCopy || key == kQNKeyPaste ||
         key == kQNKeyCut;
}

}  // namespace

CQPConditionEdit::CQPConditionEdit(uint16_t options) : options_(options) {
  // Read when the editor is made, so that one edit sees one set of
  // characters; a locale that leaves a character empty gets the usual one.
  const QNLocaleInfo locale = QNLocale::Current();
  const QNNumberChars usual;
  decimalSeparator_ = QNFirstCodePoint(locale.decimalSeparator.view(), usual.decimalSeparator);
  listSeparator_ = QNFirstCodePoint(locale.listSeparator.view(), usual.listSeparator);
  negativeSign_ = QNFirstCodePoint(locale.negativeSign.view(), usual.negativeSign);
}

QNString CQPConditionEdit::DisplayText(std::string_view value) const {
  return NumberEntry() ? ReplaceCodePoint(value, kDecimalPoint, decimalSeparator_, true) : QNString(value);
}

int CQPConditionEdit::Edit(const void* owner, const QNRect& rect, const QNFontSpec* font,
                           std::string_view initialText) {
  RunningEditor running(this);
  if (!running.Owns()) return 0;
  QNInPlaceEditRequest request;
  request.owner = owner;
  request.rect = rect;
  if (font != nullptr) request.font = *font;
  request.text = DisplayText(initialText);
  const QNInPlaceEditResult result = QNUI::EditInPlace(request, *this);
  // The editor asked AcceptCommit before it committed; the text is checked
  // again so that nothing unchecked is ever stored, whatever the backend.
  const QNNumberChars chars{decimalSeparator_, listSeparator_, negativeSign_};
  if (!result.committed || !QNAcceptConditionText(chars, NumberEntry(), SeveralValues(), result.text.view()))
    return 0;
  entered_ = result.text;
  return 1;
}

bool CQPConditionEdit::AcceptKey(const QNEditText& before, char32_t key) {
  if (!NumberEntry() || IsEditingKey(key)) return true;
  const QNNumberChars chars{decimalSeparator_, listSeparator_, negativeSign_};
  return QNAcceptNumberKey(chars, SeveralValues(), before.text, before.selectionStart, before.selectionEnd, key);
}

bool CQPConditionEdit::AcceptCommit(std::string_view text, QNInPlaceTrigger trigger) {
  const QNNumberChars chars{decimalSeparator_, listSeparator_, negativeSign_};
  const bool accepted = QNAcceptConditionText(chars, NumberEntry(), SeveralValues(), text);
  // On Enter the editor beeps and stays open; a commit forced from
  // elsewhere ends the edit, and the beep tells the user the text was not
  // taken.
  if (!accepted && trigger == QNInPlaceTrigger::Elsewhere) QNUI::Beep();
  return accepted;
}

QNString CQPConditionEdit::WithDecimalPoints(bool all) const {
  return NumberEntry() ? ReplaceCodePoint(entered_.view(), decimalSeparator_, kDecimalPoint, all) : entered_;
}

void CQPConditionEdit::GetValue(QNString& out) const { out = WithDecimalPoints(false); }

void CQPConditionEdit::GetValues(QNStringList& out) const {
  out.Clear();
  const std::u32string value = QNDecodeUtf8(WithDecimalPoints(true).view());
  std::string piece;
  for (char32_t c : value) {
    if (c == listSeparator_) {
      out.Append(QNString(std::move(piece)));
      piece.clear();
    } else {
      piece += QNEncodeUtf8(c);
    }
  }
  if (!piece.empty()) out.Append(QNString(std::move(piece)));
}
