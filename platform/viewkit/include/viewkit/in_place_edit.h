// In-place editing: a one-line edit box opened over a place of an owner
// window (an item of a list, an operand of a condition), run until the user
// commits or cancels. QNUI::EditInPlace (ui.h) runs it: under a test's
// script the script types, otherwise the window backend shows a real
// editor; headless and in batch mode the edit is cancelled at once.
//
// The caller's logic judges the edit, so the same rules hold on a script and
// in a window:
//   - every character typed is judged against the text so far and the
//     selection; a refused one is not inserted and the editor beeps;
//   - Enter asks the logic to commit: a refused commit beeps and the editor
//     stays open; Escape cancels;
//   - a press or activation anywhere else commits too, but there a refused
//     commit ends the edit as cancelled (nothing of the bad text is taken).
// Backspace, Delete, moving the caret and the clipboard keys (Ctrl+C, Ctrl+V,
// Ctrl+X) are judged as keys as well (their control codes below), so a logic
// can refuse a paste.
#pragma once

#include <cstddef>
#include <string_view>

#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"

// Control codes of the keys a logic is asked about besides characters.
inline constexpr char32_t kQNKeyBackspace = 0x08;
inline constexpr char32_t kQNKeyCopy = 0x03;   // Ctrl+C
inline constexpr char32_t kQNKeyPaste = 0x16;  // Ctrl+V
inline constexpr char32_t kQNKeyCut = 0x18;    // Ctrl+X
inline constexpr char32_t kQNKeyDelete = 0x7F;

// The font of the editor; an empty family means the owner's font.
struct QNFontSpec {
  QNString family;
  int pointSize = 0;  // 0: the family's default size
  bool bold = false;
  bool italic = false;
};

// The edit box's text and selection, in bytes of the UTF-8 text. With an
// empty selection (start == end) it is the caret.
struct QNEditText {
  std::string_view text;
  size_t selectionStart = 0;
  size_t selectionEnd = 0;
};

// What made the editor commit.
enum class QNInPlaceTrigger {
  Enter,      // the user pressed Enter: a refused commit keeps the editor open
  Elsewhere,  // a press or activation outside it: a refused commit cancels
};

class QNInPlaceEditLogic {
 public:
  virtual ~QNInPlaceEditLogic() = default;
  // True lets the key in (a character as a code point, or one of the
  // kQNKey... codes); false refuses it and the editor beeps.
  [[nodiscard]] virtual bool AcceptKey(const QNEditText& before, char32_t key) = 0;
  // True when the text may be committed; the editor then ends committed
  // with it.
  [[nodiscard]] virtual bool AcceptCommit(std::string_view text, QNInPlaceTrigger trigger) = 0;
};

// A logic that accepts every key and every commit (plain text entry).
class QNAcceptAllEditLogic : public QNInPlaceEditLogic {
 public:
  bool AcceptKey(const QNEditText&, char32_t) override { return true; }
  bool AcceptCommit(std::string_view, QNInPlaceTrigger) override { return true; }
};

struct QNInPlaceEditRequest {
  const void* owner = nullptr;  // the owner window of the backend; null: the active one
  QNRect rect;                  // the place in the owner, in its pixels
  QNFontSpec font;
  QNString text;  // the initial text; the caret starts at its end
};

struct QNInPlaceEditResult {
  bool committed = false;
  QNString text;  // committed: the text taken; cancelled: empty
};

// The headless editor: a text and a selection, driven key by key through a
// logic. Scripts type through it, and a window backend may use it as the
// model of its editor.
class QNInPlaceEditor {
 public:
  QNInPlaceEditor(QNInPlaceEditLogic& logic, std::string_view initialText);

  // Types one key (see the codes above): inserted, or refused with a beep.
  // Answers whether the logic let it in.
  bool Type(char32_t key);
  // Types each code point of the UTF-8 text in turn; answers how many were
  // refused. Invalid UTF-8 bytes are typed as U+FFFD.
  int TypeText(std::string_view utf8);
  // Caret moves (not judged: they change no text).
  void Home();
  void End();
  void Left();
  void Right();
  void SelectAll();

  // Enter: true when the commit was accepted (the editor is then done);
  // false beeps and the editor stays open.
  bool Enter();
  // Escape: done, cancelled.
  void Escape();
  // A press elsewhere: done, committed when the logic accepts the text, else
  // cancelled.
  void CommitElsewhere();

  [[nodiscard]] bool IsDone() const { return done_; }
  [[nodiscard]] bool IsCommitted() const { return committed_; }
  [[nodiscard]] const QNString& Text() const { return text_; }
  [[nodiscard]] size_t SelectionStart() const { return selStart_; }
  [[nodiscard]] size_t SelectionEnd() const { return selEnd_; }
  [[nodiscard]] QNInPlaceEditResult Result() const;

 private:
  QNInPlaceEditLogic& logic_;
  QNString text_;
  size_t selStart_ = 0;
  size_t selEnd_ = 0;
  bool done_ = false;
  bool committed_ = false;
};
