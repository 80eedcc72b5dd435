// The progress window: phase changes, value setters and the lazy creation
// of its indicators on the first Show.
#include "runmeter/statusimpl.h"

#include "runmeter/texts.h"
#include "utilkit/restext.h"

namespace {

// Keeps the values of a data-access run and passes them on to three indicators. Until the first
// showing the indicator pointers are null and setters only store; Show then creates all three,
// fills them from the stored fields and reveals the one for the current phase. From then on a
// setter updates its field and the indicators that display it, hidden ones included, while
// SetCurrentState moves visibility from the old phase to the new. No lock is taken here, so
// callers must not overlap.
QNString Number(int32_t v) { return QNString::FromLong(v); }

}  // namespace

// Started, Executing and ExecutingNext share one indicator, which lets SwitchIndicator compare
// pointers to see whether the window on screen changes. Before the first showing the result is
// null for every phase, so callers must test it.
QNStatusIndicator* QNDAStatusImpl::IndicatorOf(tagQNDAState state) const {
  switch (state) {
    case kQNDAStateStarted:
    case kQNDAStateExecuting:
    case kQNDAStateExecutingNext:
      return state_.get();
    case kQNDAStateFetching:
      return rowsTime_.get();
    case kQNDAStateFinished:
      return summary_.get();
    default:
      return nullptr;
  }
}

void QNDAStatusImpl::ShowIndicator(tagQNDAState state, bool on) const {
  // Hiding and showing take effect only while the window is shown.
  if (!shown_) return;
  if (QNStatusIndicator* indicator = IndicatorOf(state)) indicator->Show(on);
}

void QNDAStatusImpl::SwitchIndicator(tagQNDAState from, tagQNDAState to) const {
  // An indicator that stays on screen (a further statement after the first)
  // is not closed and opened again.
  if (IndicatorOf(from) != IndicatorOf(to)) ShowIndicator(from, false);
  ShowIndicator(to, true);
}

// The name is joined to the text with no separator, and is read at the time of the call, so a
// later SetDAName does not alter text already set. Fetching has no phase text.
QNString QNDAStatusImpl::PhaseText(tagQNDAState state) const {
  switch (state) {
    case kQNDAStateStarted:
      return name_ + QNResourceString(kQNTextStateStarted);
    case kQNDAStateExecuting:
      return name_ + QNResourceString(kQNTextStateExecuting);
    case kQNDAStateExecutingNext:
      return name_ + QNResourceString(kQNTextStateExecutingNext);
    case kQNDAStateFinished:
      return name_ + QNResourceString(kQNTextStateFinished);
    default:
      return {};
  }
}

// A change of either bound passes both on. The fields start at 0, so setting 0 and 0 on a new
// window does nothing.
void QNDAStatusImpl::SetMinMaxTime(int32_t minimum, int32_t maximum) {
  if (minimum == minTime_ && maximum == maxTime_) return;
  minTime_ = minimum;
  maxTime_ = maximum;
  if (rowsTime_) rowsTime_->SetTimeRange(minimum, maximum);
  if (state_) state_->SetTimeRange(minimum, maximum);
}

void QNDAStatusImpl::SetMinMaxRows(int32_t minimum, int32_t maximum) {
  if (minimum == minRows_ && maximum == maxRows_) return;
  minRows_ = minimum;
  maxRows_ = maximum;
  if (rowsTime_) rowsTime_->SetRowsRange(minimum, maximum);
}

void QNDAStatusImpl::SetCurrentTime(int32_t seconds) {
  if (seconds == time_) return;
  time_ = seconds;
  if (state_) state_->SetTimePosition(seconds);
  if (rowsTime_) rowsTime_->SetTimePosition(seconds);
}

void QNDAStatusImpl::SetCurrentRow(int32_t rows) {
  if (rows == row_) return;
  row_ = rows;
  if (rowsTime_) rowsTime_->SetRowsPosition(rows);
}

void QNDAStatusImpl::UpdateSummary() {
  // SetEndingRowTime may come before the first showing; the values then wait in the fields until
  // Show calls this again.
  if (!summary_) return;
  summary_->SetLine(0, QNResourceString(kQNTextRowsLabel) + Number(endingRows_));
  summary_->SetLine(1, QNResourceString(kQNTextTimeLabel) + Number(endingTime_));
}

void QNDAStatusImpl::SetEndingRowTime(int32_t rows, int32_t seconds) {
  if (rows == endingRows_ && seconds == endingTime_) return;
  endingRows_ = rows;
  endingTime_ = seconds;
  UpdateSummary();
}

// Text and title are set before the indicator is switched, so it appears with its new content.
// current_ is assigned last because the switch needs the old phase to know what to hide.
void QNDAStatusImpl::SetCurrentState(tagQNDAState state) {
  if (state == current_) return;
  switch (state) {
    case kQNDAStateStarted:
    case kQNDAStateExecuting:
    case kQNDAStateExecutingNext:
      if (state_) {
        state_->SetText(PhaseText(state));
        // Started clears the title and Executing sets it; ExecutingNext touches neither, so a
        // further statement keeps the title already there.
        if (state == kQNDAStateStarted) state_->SetTitle("");
        if (state == kQNDAStateExecuting) state_->SetTitle(QNResourceString(kQNTextStatusTitle));
      }
      SwitchIndicator(current_, state);
      break;
    case kQNDAStateFinished:
      if (summary_) {
        summary_->SetText(PhaseText(state));
        summary_->SetTitle("");
      }
      SwitchIndicator(current_, state);
      break;
    case kQNDAStateFetching:
      SwitchIndicator(current_, state);
      break;
    case kQNDAStateIdle:
      ShowIndicator(current_, false);
      break;
    default:
      // Unknown phases are kept and change nothing on screen.
      break;
  }
  current_ = state;
}

QNBool QNDAStatusImpl::IsCancelled() {
  // Every indicator's request is taken, so one press answers once whichever
  // window it came from.
  bool stop = stopRequested_;
  stopRequested_ = false;
  // Separate tests instead of one || chain, which would stop at the first request and leave the
  // others to answer a later call.
  if (state_ && state_->TakeStopRequest()) stop = true;
  if (rowsTime_ && rowsTime_->TakeStopRequest()) stop = true;
  if (summary_ && summary_->TakeStopRequest()) stop = true;
  return QNToBool(stop);
}

// The object must come from new and must not be touched after this call. InUse is virtual and
// answers QNFalse here, so a plain window is deleted at once.
void QNDAStatusImpl::Delete() {
  if (InUse()) return;
  delete this;
}

void QNDAStatusImpl::Show(QNBool show) {
  // A new window counts as hidden, so Show(QNFalse) on it returns here and creates no indicators.
  if ((show != QNFalse) == shown_) return;
  const QNString title = QNResourceString(kQNTextStatusTitle);
  const QNString timeLabel = QNResourceString(kQNTextTimeLabel);
  const QNString rowsLabel = QNResourceString(kQNTextRowsLabel);
  if (!state_) {
    state_ = std::make_unique<QNStatus2TextProgress>();
    state_->SetTitle(title);
    state_->SetTimeLabel(timeLabel.view());
    // Finished has to be left out explicitly: PhaseText would return a text for it, but that text
    // belongs to the summary.
    state_->SetText(current_ == kQNDAStateStarted || current_ == kQNDAStateExecuting ||
                            current_ == kQNDAStateExecutingNext
                        ? PhaseText(current_)
                        : QNString());
    state_->SetTimePosition(time_);
    state_->SetTimeRange(minTime_, maxTime_);
  }
  if (!rowsTime_) {
    rowsTime_ = std::make_unique<QNStatusText2Progress>();
    rowsTime_->SetTitle(title);
    rowsTime_->SetRowsLabel(rowsLabel.view());
    rowsTime_->SetTimeLabel(timeLabel.view());
    rowsTime_->SetRowsPosition(row_);
    rowsTime_->SetTimePosition(time_);
    rowsTime_->SetRowsRange(minRows_, maxRows_);
    rowsTime_->SetTimeRange(minTime_, maxTime_);
  }
  if (!summary_) {
    summary_ = std::make_unique<QNStatusTextLines>();
    summary_->SetTitle(title);
    summary_->SetText(name_ + QNResourceString(kQNTextStateFinished));
    UpdateSummary();
  }
  if (show) {
    // ShowIndicator does nothing while shown_ is false, so the flag is set before showing here and
    // cleared only after hiding below.
    shown_ = true;
    ShowIndicator(current_, true);
  } else {
    ShowIndicator(current_, false);
    shown_ = false;
  }
}
