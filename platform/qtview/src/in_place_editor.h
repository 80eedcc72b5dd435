// The in-place editor on Qt: a QLineEdit laid over a place of its owner
// window and run until the user commits or cancels, every key judged by the
// caller's QNInPlaceEditLogic (viewkit/in_place_edit.h holds the rules):
//   - a character, Backspace, Delete, cut, copy and paste go to the logic
//     first; a refused one changes nothing and beeps (QNUI::Beep);
//   - caret moves and selecting all are not judged (they change no text);
//     other editing keys that the logic could not judge (undo, redo, the
//     context menu, dropping text) are switched off;
//   - Enter asks the logic to commit: accepted ends the edit committed, a
//     refusal beeps and the editor stays open; Escape cancels;
//   - a mouse press on any other widget, the editor's window losing
//     activation or the editor losing the focus commits, and there a refused
//     commit ends the edit as cancelled. An application event filter watches
//     for these, in place of a message hook; the press itself goes on to its
//     widget.
// One editor runs at a time: a second request while one is open is
// cancelled at once. When the owner window goes away, the edit is cancelled.
#pragma once

#include "viewkit/in_place_edit.h"

class QWidget;

// The object name of the editor's QLineEdit, for tests and the offscreen kit.
inline constexpr char kQNInPlaceEditorName[] = "qn_in_place_editor";

// Runs the editor. The request's owner is the QWidget to lay the editor on
// (its rectangle is in the owner's pixels); null, or anything that is not a
// living widget, means the active window, and without one the editor is a
// window of its own at that rectangle.
[[nodiscard]] QNInPlaceEditResult QNQtEditInPlace(const QNInPlaceEditRequest& request, QNInPlaceEditLogic& logic);

// The owner value that names a widget in a request.
[[nodiscard]] inline const void* QNInPlaceOwner(const QWidget* widget) { return widget; }
