// Message boxes with the given labels and non-native file choosers.
#include "boxes.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "qt_text.h"

namespace {

// Maps the box's default answer back to a button position. With codes of 2 << index, a default
// answer of 4 picks index 1. An answer that matches no button falls back to 0, so the caller can
// index its buttons without a check.
int DefaultButtonIndex(const QNMessageBox& box, int count) {
  for (int i = 0; i < count; ++i)
    if (QNAnswerOfButton(i) == box.defaultAnswer) return i;
  return 0;
}

}  // namespace

int QNQtMessageBox(const QNMessageBox& box, QWidget* parent) {
  const QNStringList labels = box.buttons.IsEmpty() ? QNButtonsOK() : box.buttons;
  QMessageBox window(parent);
  window.setObjectName("qn_message_box");
  window.setIcon(box.kind == QNBoxKind::Question ? QMessageBox::Question : QMessageBox::Information);
  window.setWindowTitle(ToQt(box.title.view()));
  window.setText(ToQt(box.text.view()));
  std::vector<QPushButton*> buttons;
  for (const QNString& label : labels) {
    // The roles only order the buttons; the answer comes from the index.
    QPushButton* button = window.addButton(ToQt(label.view()), QMessageBox::AcceptRole);
    button->setObjectName(QString("qn_button_%1").arg(buttons.size()));
    buttons.push_back(button);
  }
  const int defaultIndex = DefaultButtonIndex(box, labels.Count());
  window.setDefaultButton(buttons[static_cast<size_t>(defaultIndex)]);
  // Every button has the accept role, so with several of them Qt could not tell which one Escape
  // means and would ignore both Escape and the close box.
  window.setEscapeButton(buttons[static_cast<size_t>(defaultIndex)]);
  window.exec();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (window.clickedButton() == buttons[i]) return QNAnswerOfButton(static_cast<int>(i));
  // Reached when no listed button counts as clicked.
  return QNAnswerOfButton(defaultIndex);
}

QStringList QNQtFileFilters(std::string_view filter) {
  // Pairs of description and pattern; an empty piece ends the list.
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // A start equal to the size is still valid for substr and gives an empty piece, so a filter
  // ending in a single bar stops here too.
  while (start <= filter.size()) {
    const size_t bar = filter.find('|', start);
    const std::string_view piece = filter.substr(start, bar == std::string_view::npos ? filter.npos : bar - start);
    if (piece.empty()) break;
    pieces.push_back(piece);
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  QStringList result;
  // Takes whole pairs only: a last description without a pattern is dropped. "Text|*.txt;*.log||"
  // gives the one entry "Text (*.txt *.log)".
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
    QString patterns = ToQt(pieces[i + 1]);
    patterns.replace(';', ' ');
    result.append(QString("%1 (%2)").arg(ToQt(pieces[i]), patterns.simplified()));
  }
  return result;
}

QNFileAnswer QNQtChooseFile(const QNFileRequest& request, QWidget* parent) {
  QFileDialog window(parent, ToQt(request.title.view()));
  window.setObjectName("qn_file_dialog");
  window.setOption(QFileDialog::DontUseNativeDialog);
  window.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  window.setFileMode(request.open && request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!request.open && !request.confirmOverwrite) window.setOption(QFileDialog::DontConfirmOverwrite);
  if (!request.defaultExtension.IsEmpty()) {
    QString suffix = ToQt(request.defaultExtension.view());
    if (suffix.startsWith('.')) suffix.remove(0, 1);
    window.setDefaultSuffix(suffix);
  }
  const QStringList filters = QNQtFileFilters(request.filter.view());
  if (!filters.isEmpty()) {
    window.setNameFilters(filters);
    // The request counts filters from 1. With three filters, 3 selects the last, while 0 or 4
    // falls back to the first.
    const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
    window.selectNameFilter(filters.at(index - 1));
  }
  if (!request.initialPath.IsEmpty()) {
    const QString initial = ToQt(request.initialPath.view());
    const QFileInfo info(initial);
    // A directory is just opened; any other path, existing or not, opens its parent with the file
    // name filled in.
    if (info.isDir()) {
      window.setDirectory(initial);
    } else {
      window.setDirectory(info.absolutePath());
      window.selectFile(info.fileName());
    }
  }
  QNFileAnswer answer;
  if (window.exec() != QDialog::Accepted || window.selectedFiles().isEmpty()) return answer;
  answer.confirmed = true;
  answer.path = FromQt(window.selectedFiles().constFirst());
  // A filter that is not found gives -1 + 1 = 0, which the next line turns into 1, or leaves at 0
  // when the request had no filters.
  answer.filterIndex = static_cast<int>(filters.indexOf(window.selectedNameFilter())) + 1;
  if (answer.filterIndex == 0) answer.filterIndex = filters.isEmpty() ? 0 : 1;
  return answer;
}
