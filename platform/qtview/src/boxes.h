// Message boxes and file choosers as Qt windows, for the backend.
#pragma once

#include <QStringList>
#include <string_view>

#include "viewkit/ui.h"

class QWidget;

// Shows the box modally over parent (null: none) and answers
// the code of the button pressed (2 << index). Escape and the close box
// answer the box's default answer, as the UI service's other answerers do.
int QNQtMessageBox(const QNMessageBox& box, QWidget* parent);

// A non-native chooser, so it looks and behaves the same on every desktop and
// offscreen. The filter "description|pattern;pattern|...||" becomes Qt's
// "description (pattern pattern)" list.
QNFileAnswer QNQtChooseFile(const QNFileRequest& request, QWidget* parent);  // parent as above

// Qt's filter list of a "description|pattern|...||" filter.
QStringList QNQtFileFilters(std::string_view filter);
