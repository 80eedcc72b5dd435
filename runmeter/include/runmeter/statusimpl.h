// QNDAStatusImpl: the progress window of a data-access run, used on the
// user-interface thread only.
//
// It shows one of three indicators by phase: the state indicator (run
// started, executing) with the name and the phase text and a time bar, the
// rows-and-time indicator while fetching, and the summary with the final
// rows and time. Before the first Show no indicator exists: every setter
// only stores its values, which the indicators take when Show creates them.
// Setters change the indicators only when a value changes. The indicators
// are viewkit's modeless windows: a shown one follows every change, and its
// stop button is the user's request to cancel.
#pragma once

#include <memory>

#include "dataaccess/status.h"
#include "viewkit/indicators.h"

class QNDAStatusImpl : public QNDAStatus {
 public:
  QNDAStatusImpl() = default;
  ~QNDAStatusImpl() override = default;
  QNDAStatusImpl(const QNDAStatusImpl&) = delete;
  QNDAStatusImpl& operator=(const QNDAStatusImpl&) = delete;

  void SetMinMaxTime(int32_t minimum, int32_t maximum) override;
  void SetMinMaxRows(int32_t minimum, int32_t maximum) override;
  void SetCurrentState(tagQNDAState state) override;
  void SetCurrentTime(int32_t seconds) override;
  void SetCurrentRow(int32_t rows) override;
  void SetEndingRowTime(int32_t rows, int32_t seconds) override;
  // TRUE once after the user pressed an indicator's stop button (or
  // RequestStop was called).
  QNBool IsCancelled() override;
  void Delete() override;

  void Refresh() override {}
  void Show(QNBool show) override;
  void Cancel() override {}
  [[nodiscard]] QNBool InUse() override { return QNFalse; }

  virtual void SetDAName(std::string_view name) { name_ = QNString(name); }

  // The user-interface side: the user pressed the stop control.
  void RequestStop() { stopRequested_ = true; }

  // Inspection of what the window shows; null before the first Show.
  [[nodiscard]] const QNStatus2TextProgress* StateIndicator() const { return state_.get(); }
  [[nodiscard]] const QNStatusText2Progress* RowsTimeIndicator() const { return rowsTime_.get(); }
  [[nodiscard]] const QNStatusTextLines* SummaryIndicator() const { return summary_.get(); }
  [[nodiscard]] tagQNDAState State() const { return current_; }
  [[nodiscard]] bool IsShown() const { return shown_; }
  [[nodiscard]] const QNString& DAName() const { return name_; }

 private:
  // The indicator that shows a phase (null for idle and unknown phases).
  QNStatusIndicator* IndicatorOf(tagQNDAState state) const;
  void ShowIndicator(tagQNDAState state, bool on) const;
  // Hides the indicator of `from` and shows that of `to`.
  void SwitchIndicator(tagQNDAState from, tagQNDAState to) const;
  [[nodiscard]] QNString PhaseText(tagQNDAState state) const;
  void UpdateSummary();

  std::unique_ptr<QNStatusText2Progress> rowsTime_;
  std::unique_ptr<QNStatus2TextProgress> state_;
  std::unique_ptr<QNStatusTextLines> summary_;
  tagQNDAState current_ = kQNDAStateIdle;
  QNString name_;
  int32_t minTime_ = 0;
  int32_t maxTime_ = 0;
  int32_t time_ = 0;
  int32_t minRows_ = 0;
  int32_t maxRows_ = 0;
  int32_t row_ = 0;
  int32_t endingRows_ = 0;
  int32_t endingTime_ = 0;
  bool shown_ = false;
  bool stopRequested_ = false;
};
