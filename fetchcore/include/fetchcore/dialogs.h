// The two dialogs of the fetch engine, as toolkit-free dialog logic run
// through viewkit's UI service (answered by a script in tests, silent in
// batch mode).
//
// QNDAInterruptDlg asks how to stop a fetch the user cancelled; its end code
// is the choice: 0 go on, 1 stop and keep the rows (the initial choice), 2
// stop and discard, 3 stop and restore the previous result (disabled unless
// the run replaces an existing result set). OK ends with the choice, the
// cancel command with 0.
//
//   control      | id    | text
//   -------------|-------|------------------------------
//   OK           | 1     | 24428
//   help         | 57670 | 24429
//   explanation  | 1004  | 24423
//   choice 0..3  | 1000+ | 24424..24427 (radio buttons)
//   picture      | 1005  | picture resource 24033
//
// QNDAFetchProgressDlg is a progress box with a stop button (id 2) and a
// progress control (id 1004) ranging from 0 to the given end.
#pragma once

#include <cstdint>

#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"

// The end codes of the interrupt dialog.
enum QNDAInterruptChoice : int {
  kQNDAChoiceGoOn = 0,
  kQNDAChoiceKeep = 1,     // stop and keep the rows fetched so far
  kQNDAChoiceDiscard = 2,  // stop and drop the result sets of this run
  kQNDAChoiceRestore = 3,  // stop and put back the result sets this run replaced
};
inline constexpr int kQNDAChoiceCount = 4;

class QNDAInterruptDlg : public QNDialogLogic {
 public:
  static constexpr int kTemplate = 24104;
  static constexpr int kControlHelp = 57670;
  static constexpr int kControlExplanation = 1004;
  static constexpr int kControlFirstChoice = 1000;
  static constexpr int kControlPicture = 1005;
  static constexpr int kPicture = 24033;
  static constexpr int kHelpContext = 1793;

  QNDAInterruptDlg(bool restoreChoiceDisabled, std::string_view daName)
      : name_(daName), restoreDisabled_(restoreChoiceDisabled) {}

  [[nodiscard]] QNString Title() const override;
  [[nodiscard]] int TemplateId() const override { return kTemplate; }
  [[nodiscard]] int HelpContext() const override { return kHelpContext; }
  // Fails when one of the eight controls is missing.
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

  [[nodiscard]] int Choice() const { return choice_; }
  [[nodiscard]] const QNString& DAName() const { return name_; }

 private:
  void Select(QNDialogState& state, int choice);

  QNString name_;
  bool restoreDisabled_;
  int choice_ = kQNDAChoiceKeep;
};

class QNDAFetchProgressDlg : public QNDialogLogic {
 public:
  static constexpr int kTemplate = 24102;
  static constexpr int kControlStop = 2;
  static constexpr int kControlProgress = 1004;

  // `second` is kept for callers that pass it; nothing reads it.
  QNDAFetchProgressDlg(int32_t rangeEnd, int32_t second) : second_(second), rangeEnd_(rangeEnd) {}

  [[nodiscard]] QNString Title() const override { return "Fetching Progress "; }
  [[nodiscard]] int TemplateId() const override { return kTemplate; }
  // Fails when the stop button or the progress control is missing.
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

  [[nodiscard]] bool StopRequested() const { return stopRequested_; }
  [[nodiscard]] int32_t RangeEnd() const { return rangeEnd_; }
  [[nodiscard]] int32_t Second() const { return second_; }

 private:
  bool stopRequested_ = false;
  int32_t second_;
  int32_t rangeEnd_;
};
