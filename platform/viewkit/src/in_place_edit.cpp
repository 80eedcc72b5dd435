// The headless in-place editor: a text and a selection changed key by key,
// each key and the commit judged by the caller's logic.
#include "viewkit/in_place_edit.h"

#include <algorithm>

#include "groundlib/utf8.h"
#include "viewkit/ui.h"

namespace {

// Runs one editing session on a UTF-8 text without a window. Type shows the logic the text and
// selection as they stand before a key and applies the key only if it is accepted; TypeText cuts a
// string into characters and feeds them through Type. Enter, Escape and CommitElsewhere end the
// session by setting done_ and committed_, which Result reads. Selection ends are byte offsets
// into text_, so the moves step over whole UTF-8 sequences.
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kFirstPrintable = 0x20;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte length of the UTF-8 sequence starting at text[at] (1 for a stray
// or broken byte, so every byte is passed once).
size_t SequenceLength(std::string_view text, size_t at) {
  // Leads 0xC0 and 0xC1 could only begin overlong forms, so they count as single broken bytes, as
  // do those from 0xF8 up.
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8) length = 4;
  else if (lead >= 0xE0) length = lead < 0xF0 ? 3 : 1;
  else if (lead >= 0xC2) length = 2;
  // A sequence cut off by the end of the text, such as E2 82 with nothing after it, is passed byte
  // by byte.
  if (at + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i)
    if (!IsContinuation(text[at + i])) return 1;
  return length;
}

char32_t Decode(std::string_view text, size_t at, size_t length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (length == 1) return lead < 0x80 ? lead : kReplacementCharacter;
  // The mask keeps the payload bits of the lead. For E2 82 AC the length is 3, the lead gives 2,
  // and the two shifts make 0x82 and then 0x20AC.
  char32_t cp = lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return cp;
}

}  // namespace

QNInPlaceEditor::QNInPlaceEditor(QNInPlaceEditLogic& logic, std::string_view initialText)
    : logic_(logic), text_(initialText), selStart_(initialText.size()), selEnd_(initialText.size()) {}

bool QNInPlaceEditor::Type(char32_t key) {
  if (done_) return false;
  const std::string_view text = text_.view();
  const QNEditText before{text, selStart_, selEnd_};
  if (!logic_.AcceptKey(before, key)) {
    QNUI::Beep();
    return false;
  }
  // The edit is made on a copy, because text and before are views into text_, which stays
  // untouched until the end.
  std::string edited(text);
  if (key == kQNKeyCopy || key == kQNKeyPaste) return true;  // no clipboard headless
  if (key == kQNKeyBackspace || key == kQNKeyDelete || key == kQNKeyCut) {
    size_t from = selStart_;
    size_t to = selEnd_;
    // With nothing selected, Backspace widens the range back to the previous lead byte; at offset
    // 0 the range stays empty and the erase does nothing.
    if (from == to && key == kQNKeyBackspace && from > 0) {
      do --from;
      while (from > 0 && IsContinuation(edited[from]));
    } else if (from == to && key == kQNKeyDelete && to < edited.size()) {
      to += SequenceLength(edited, to);
    }
    edited.erase(from, to - from);
    selStart_ = selEnd_ = from;
  } else if (key >= kFirstPrintable) {
    const QNString inserted(QNEncodeUtf8(key));
    edited.replace(selStart_, selEnd_ - selStart_, inserted.view());
    selStart_ = selEnd_ = selStart_ + inserted.view().size();
  } else {
    return true;  // other control keys change nothing
  }
  text_ = QNString(std::string_view(edited));
  return true;
}

// Returns how many characters were refused. Once the session is done Type refuses without a beep,
// so the whole string counts.
int QNInPlaceEditor::TypeText(std::string_view utf8) {
  int refused = 0;
  for (size_t at = 0; at < utf8.size();) {
    const size_t length = SequenceLength(utf8, at);
    if (!Type(Decode(utf8, at, length))) ++refused;
    at += length;
  }
  return refused;
}

void QNInPlaceEditor::Home() { selStart_ = selEnd_ = 0; }
void QNInPlaceEditor::End() { selStart_ = selEnd_ = text_.view().size(); }

void QNInPlaceEditor::Left() {
  const std::string_view text = text_.view();
  // A selection collapses to its start without a further step; only a bare caret moves by a
  // character.
  size_t at = std::min(selStart_, selEnd_);
  if (selStart_ == selEnd_ && at > 0) {
    do --at;
    while (at > 0 && IsContinuation(text[at]));
  }
  selStart_ = selEnd_ = at;
}

void QNInPlaceEditor::Right() {
  const std::string_view text = text_.view();
  size_t at = std::max(selStart_, selEnd_);
  if (selStart_ == selEnd_ && at < text.size()) at += SequenceLength(text, at);
  selStart_ = selEnd_ = at;
}

void QNInPlaceEditor::SelectAll() {
  selStart_ = 0;
  selEnd_ = text_.view().size();
}

bool QNInPlaceEditor::Enter() {
  // A repeated Enter reports how the session ended and does not ask the logic again.
  if (done_) return committed_;
  if (!logic_.AcceptCommit(text_.view(), QNInPlaceTrigger::Enter)) {
    QNUI::Beep();
    return false;
  }
  done_ = committed_ = true;
  return true;
}

void QNInPlaceEditor::Escape() {
  if (done_) return;
  done_ = true;
  committed_ = false;
}

void QNInPlaceEditor::CommitElsewhere() {
  if (done_) return;
  // Unlike a refused Enter, a refusal here still ends the session, with the edit dropped and no
  // beep.
  done_ = true;
  committed_ = logic_.AcceptCommit(text_.view(), QNInPlaceTrigger::Elsewhere);
}

QNInPlaceEditResult QNInPlaceEditor::Result() const {
  QNInPlaceEditResult result;
  result.committed = done_ && committed_;
  // The text is filled in only for a commit, so a cancelled edit cannot be mistaken for a new
  // value.
  if (result.committed) result.text = text_;
  return result;
}
