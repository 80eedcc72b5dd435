// The in-place editor session: the line edit, its key filter, the
// application filter that sees presses elsewhere, and the local event loop
// the caller waits in.
#include "in_place_editor.h"

#include <QApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <string>

#include "qt_text.h"
#include "viewkit/ui.h"

namespace {

// Keys that move the caret or the selection and change no text.
bool IsCaretMove(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    default:
      return key.matches(QKeySequence::SelectAll);
  }
}

// True when every character is one the logic judges as typed text.
bool IsTypedText(const QString& text) {
  if (text.isEmpty()) return false;
  for (char32_t c : text.toUcs4()) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// The owner comes through toolkit-free code as an opaque pointer: it is
// used only when it names a widget that lives, never taken on trust.
QWidget* LiveWidget(const void* owner) {
  if (owner == nullptr) return nullptr;
  const QWidgetList widgets = QApplication::allWidgets();
  for (QWidget* widget : widgets) {
    if (static_cast<const void*>(widget) == owner) return widget;
  }
  return nullptr;
}

class Session : public QObject {
 public:
  Session(const QNInPlaceEditRequest& request, QNInPlaceEditLogic& logic) : logic_(logic) {
    QWidget* owner = LiveWidget(request.owner);
    if (owner == nullptr) owner = QApplication::activeWindow();
    previousFocus_ = QApplication::focusWidget();

    editor_ = new QLineEdit(owner);
    editorId_ = editor_;
    editor_->setObjectName(QString::fromLatin1(kQNInPlaceEditorName));
    if (owner == nullptr) editor_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // What the logic cannot judge stays off: the context menu's paste and
    // undo, dropped text.
    editor_->setContextMenuPolicy(Qt::NoContextMenu);
    editor_->setAcceptDrops(false);
    editor_->setDragEnabled(false);

    QFont font = owner != nullptr ? owner->font() : QApplication::font();
    if (!request.font.family.IsEmpty()) {
      font.setFamily(ToQt(std::string_view(request.font.family.data(), request.font.family.size())));
    }
    if (request.font.pointSize > 0) font.setPointSize(request.font.pointSize);
    if (request.font.bold) font.setBold(true);
    if (request.font.italic) font.setItalic(true);
    editor_->setFont(font);

    editor_->setText(ToQt(std::string_view(request.text.data(), request.text.size())));
    editor_->end(false);
    QRect place(request.rect.left, request.rect.top, request.rect.Width(), request.rect.Height());
    if (place.width() <= 0 || place.height() <= 0) place.setSize(editor_->sizeHint());
    editor_->setGeometry(place);

    // One application filter sees the editor's own events and the presses
    // elsewhere (a filter on the editor as well would judge each key twice).
    qApp->installEventFilter(this);
    // The owner (and the editor with it) may go while the edit runs.
    connect(editor_, &QObject::destroyed, this, [this] { Finish(false); });
  }

  ~Session() override {
    qApp->removeEventFilter(this);
    delete editor_;  // null when it went with its owner
    if (previousFocus_) previousFocus_->setFocus(Qt::OtherFocusReason);
  }

  QNInPlaceEditResult Run() {
    editor_->show();
    editor_->raise();
    if (editor_->isWindow()) editor_->activateWindow();
    editor_->setFocus(Qt::OtherFocusReason);
    if (!done_) loop_.exec();
    QNInPlaceEditResult result;
    result.committed = committed_;
    if (committed_) result.text = taken_;
    return result;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (done_) return false;
    // Compared by address only: while the editor is destroyed with its owner
    // its focus still moves out, and it is no longer a QLineEdit to look at.
    if (watched == editorId_) return FilterEditor(event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A press inside the editor is the editor's own business.
        if (widget != nullptr && editor_ && !editor_->isAncestorOf(widget)) CommitElsewhere();
        return false;  // the press goes on to the widget it was meant for
      }
      case QEvent::WindowDeactivate:
        if (editor_ && watched == editor_->window()) CommitElsewhere();
        return false;
      default:
        return false;
    }
  }

 private:
  bool FilterEditor(QEvent* event) {
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // Every key comes to the editor as a key press, so the window's
        // shortcuts (a default button, a menu key) cannot act past the logic.
        event->accept();
        return true;
      case QEvent::KeyPress:
        return FilterKey(*static_cast<QKeyEvent*>(event));
      case QEvent::InputMethod: {
        auto* input = static_cast<QInputMethodEvent*>(event);
        for (char32_t c : input->commitString().toUcs4()) {
          if (!Judge(c)) return true;
        }
        return false;
      }
      case QEvent::FocusOut: {
        // Judged on the next turn of the loop: the focus also leaves a
        // widget that is being destroyed, and its text is no longer there
        // to read; then the edit ends cancelled through destroyed().
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason) {
          QTimer::singleShot(0, this, [this] {
            if (editor_ && !editor_->hasFocus()) CommitElsewhere();
          });
        }
        return false;
      }
      default:
        return false;
    }
  }

  // Answers whether the key was dealt with here (and is not to reach the
  // line edit).
  bool FilterKey(QKeyEvent& key) {
    Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
      CommitOnEnter();
      return true;
    }
    if (key.key() == Qt::Key_Escape) {
      Finish(false);
      return true;
    }
    if (key.matches(QKeySequence::Copy)) return !Judge(kQNKeyCopy);
    if (key.matches(QKeySequence::Cut)) return !Judge(kQNKeyCut);
    if (key.matches(QKeySequence::Paste)) return !Judge(kQNKeyPaste);
    if (IsCaretMove(key)) return false;
    if (modifiers == Qt::NoModifier && key.key() == Qt::Key_Backspace) return !Judge(kQNKeyBackspace);
    if (modifiers == Qt::NoModifier && key.key() == Qt::Key_Delete) return !Judge(kQNKeyDelete);
    if (modifiers == Qt::NoModifier && IsTypedText(key.text())) {
      // Inserted here, one character at a time, each judged against the
      // text it would join.
      for (char32_t c : key.text().toUcs4()) {
        if (!Judge(c)) break;
        editor_->insert(QString::fromUcs4(&c, 1));
      }
      return true;
    }
    // Undo, redo, word deletion and the other editing keys of the line
    // edit would change the text unjudged; keys without text (Shift, F1)
    // change nothing either way.
    return modifiers != Qt::NoModifier || key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab ||
           !key.text().isEmpty();
  }

  // Asks the logic about one key against the text as it is; a refusal beeps.
  bool Judge(char32_t key) {
    QString text = editor_->text();
    std::string utf8 = text.toStdString();
    int start = editor_->hasSelectedText() ? editor_->selectionStart() : editor_->cursorPosition();
    int end = editor_->hasSelectedText() ? editor_->selectionEnd() : start;
    QNEditText before;
    before.text = utf8;
    before.selectionStart = static_cast<size_t>(text.left(start).toUtf8().size());
    before.selectionEnd = static_cast<size_t>(text.left(end).toUtf8().size());
    if (logic_.AcceptKey(before, key)) return true;
    QNUI::Beep();
    return false;
  }

  void CommitOnEnter() {
    QNString text = FromQt(editor_->text());
    if (!logic_.AcceptCommit(std::string_view(text.data(), text.size()), QNInPlaceTrigger::Enter)) {
      QNUI::Beep();  // stays open: the user mends the text or presses Escape
      return;
    }
    taken_ = text;
    Finish(true);
  }

  void CommitElsewhere() {
    if (done_) return;
    QNString text = FromQt(editor_->text());
    bool accepted = logic_.AcceptCommit(std::string_view(text.data(), text.size()), QNInPlaceTrigger::Elsewhere);
    // A bad text forced out by a press elsewhere is dropped, never stored.
    if (accepted) taken_ = text;
    Finish(accepted);
  }

  void Finish(bool committed) {
    if (done_) return;
    done_ = true;
    committed_ = committed;
    if (!committed) taken_ = QNString();
    loop_.quit();
  }

  QNInPlaceEditLogic& logic_;
  QPointer<QLineEdit> editor_;
  const QObject* editorId_ = nullptr;  // the editor's address, never dereferenced
  QPointer<QWidget> previousFocus_;
  QEventLoop loop_;
  bool done_ = false;
  bool committed_ = false;
  QNString taken_;
};

// One editor at a time, as the editors of the owner windows expect.
bool editorOpen = false;

}  // namespace

QNInPlaceEditResult QNQtEditInPlace(const QNInPlaceEditRequest& request, QNInPlaceEditLogic& logic) {
  // Widgets need a QApplication; under a plain QGuiApplication the edit
  // cannot be shown and answers cancelled.
  if (editorOpen || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return {};
  editorOpen = true;
  QNInPlaceEditResult result;
  {
    Session session(request, logic);
    result = session.Run();
  }
  editorOpen = false;
  return result;
}
