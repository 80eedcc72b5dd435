// QNDPOptionsDialog: the data-provider options dialog of the query panel, as
// toolkit-free dialog logic run by QNUI::RunModal. It edits three options of
// a data provider: whether duplicate rows stay, the row limit, and whether a
// run fetches rows at all. It reads them when it opens and writes them back
// on OK; Cancel changes nothing.
//
//   control                | id    | text
//   -----------------------|-------|------
//   caption                |       | 25520
//   OK, Cancel, help       | 1, 2, 57670 | 25521, 25522, 25523
//   groups                 | 1067, 1007, 1008 | 25524, 25525, 25528
//   keep / remove dupl.    | 1000, 1001 | 25526, 25527 (radio buttons)
//   all, 10, 20, other     | 1002, 1004, 1005, 1006 | 25530..25533 (radio buttons)
//   custom count           | 1040  | number field, shown for "other" only
//   do not retrieve        | 1041  | 25534 (check box)
//
// The count field spans 0 to the universe's row limit when that lies in
// 1..32000, else 0..32000, and spins by 100. On OK the count is lowered to
// the universe's limit when one is set.
#pragma once

#include <cstdint>

#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"

class QNDataProvider;

// The dialog's choices, as the dialog keeps them.
enum class QNDPDuplicateChoice : int { NotRead = 0, Keep = 1, Remove = 2 };
enum class QNDPRowLimitChoice : int { AllRows = 1, TenRows = 2, TwentyRows = 3, Custom = 4 };

class QNDPOptionsDialog : public QNDialogLogic {
 public:
  static constexpr int kTemplate = 25013;
  static constexpr int kHelpContext = 6453;
  static constexpr int kControlHelp = 57670;
  static constexpr int kControlKeepDuplicates = 1000;
  static constexpr int kControlRemoveDuplicates = 1001;
  static constexpr int kControlAllRows = 1002;
  static constexpr int kControlTenRows = 1004;
  static constexpr int kControlTwentyRows = 1005;
  static constexpr int kControlCustomRows = 1006;
  static constexpr int kControlRowCount = 1040;
  static constexpr int kControlNoRetrieve = 1041;
  static constexpr int kControlDuplicatesGroup = 1007;
  static constexpr int kControlRowsGroup = 1008;
  static constexpr int kControlOptionsGroup = 1067;

  static constexpr int32_t kAllRows = 2147483647;
  static constexpr int32_t kTenRows = 10;
  static constexpr int32_t kTwentyRows = 20;
  // The count field's upper end when the universe sets no usable limit.
  static constexpr int32_t kCountFieldMaximum = 32000;
  static constexpr int32_t kCountFieldStep = 100;

  // The parent window is the caller's concern (no toolkit here); the data
  // provider is not owned and must outlive the dialog.
  QNDPOptionsDialog(void* parentWindow, QNDataProvider& provider)
      : parent_(parentWindow), provider_(provider) {}

  // Runs the dialog modally: 1 (OK, options applied), 2 (Cancel) or -1
  // when a control of its template is missing (nothing changes).
  int Run();

  [[nodiscard]] QNString Title() const override;
  [[nodiscard]] int TemplateId() const override { return kTemplate; }
  [[nodiscard]] int HelpContext() const override { return kHelpContext; }
  // Fails when one of the dialog's controls is missing.
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

  [[nodiscard]] QNDPDuplicateChoice DuplicateChoice() const { return duplicates_; }
  [[nodiscard]] QNDPRowLimitChoice RowLimitChoice() const { return rowChoice_; }
  [[nodiscard]] int32_t RowLimit() const { return rowLimit_; }
  [[nodiscard]] int32_t UniverseRowLimit() const { return universeLimit_; }
  [[nodiscard]] bool NoRetrieve() const { return noRetrieve_; }
  [[nodiscard]] void* ParentWindow() const { return parent_; }

 private:
  void ShowChoices(QNDialogState& state) const;
  void Apply();

  void* parent_;
  QNDataProvider& provider_;
  QNDPDuplicateChoice duplicates_ = QNDPDuplicateChoice::NotRead;
  QNDPRowLimitChoice rowChoice_ = QNDPRowLimitChoice::AllRows;
  int32_t rowLimit_ = 0;
  int32_t universeLimit_ = 0;
  bool noRetrieve_ = false;
};
