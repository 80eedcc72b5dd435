// QNQtWizardWindow: an open wizard run (viewkit/wizard.h) as a Qt window.
// The sheet's text sits above a stack of the pages, each laid out from its
// own template on the grid (grid_layout.h) with one view per control; the
// buttons Back, Next, Finish and Cancel sit below. What the user does on a
// page, or a press on a button, reaches the run as an event; after each
// event the window shows the page the run is on, that page's state and the
// buttons the run allows. Escape and the close box are Cancel.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "control_view.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QNWizardRun;

class QNQtWizardWindow : public QDialog {
  Q_OBJECT

 public:
  explicit QNQtWizardWindow(QNWizardRun& run, QWidget* parent = nullptr);
  ~QNQtWizardWindow() override;

  // Runs the window modally until the wizard ends; answers its end code.
  int RunModal();
  // Shows the page the run is on, its state and the buttons.
  void SyncAll();

  // For tests: the page widget shown, the stack's index, a control's view
  // on a page, a sheet button by its id (kQNWizardBack...).
  [[nodiscard]] QWidget* PageWidget(int page) const;
  [[nodiscard]] int ShownPage() const;
  [[nodiscard]] QNQtControlView* View(int page, int id) const;
  [[nodiscard]] QPushButton* Button(int id) const;
  [[nodiscard]] QNString SheetText() const;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class Page;
  // Hands an event to the run, then follows it (the end, or a sync).
  void Deliver(const QNDialogEvent& event);
  void Press(int buttonId);

  QNWizardRun& run_;
  QLabel* text_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<std::pair<int, QPushButton*>> buttons_;
  bool finished_ = false;
  int delivering_ = 0;
};
