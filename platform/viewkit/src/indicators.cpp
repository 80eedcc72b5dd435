// The status indicators: their models and the modeless windows that show
// them.
#include "viewkit/indicators.h"

#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"

// Keeps the values of a status display in a model that outlives its window. Setters store a value
// and call Changed, which refills and refreshes the window if one is open; otherwise the value
// waits until OnInit binds the controls and calls Fill. The derived classes supply BindControls
// and Fill, and Fill may write only to controls that BindControls has bound. A press on the stop
// button travels the other way, as a flag that OnEvent sets and TakeStopRequest collects.
void QNStatusIndicator::Show(bool on) {
  visible_ = on;
  if (!on) {
    window_.Close();
  } else if (!window_.IsOpen()) {
    // A window the user closed opens again; one that cannot open leaves the
    // model shown all the same (the values stay readable).
    (void)window_.Open(*this);
  }
}

void QNStatusIndicator::SetTitle(std::string_view title) {
  // An unchanged title returns here, which spares an open window from being closed and opened
  // again.
  if (title_.view() == title) return;
  title_ = QNString(title);
  // The caption is given when a window opens, so an open one opens again.
  if (window_.IsOpen()) {
    window_.Close();
    (void)window_.Open(*this);
  }
}

// Reading clears the flag, so a press is reported once, and several presses between two reads
// count as one.
bool QNStatusIndicator::TakeStopRequest() {
  const bool stop = stopRequested_;
  stopRequested_ = false;
  return stop;
}

bool QNStatusIndicator::OnInit(QNDialogState& state) {
  // The stop control is bound only when the indicator has one; a failed bind makes the
  // initialisation fail before anything is filled.
  if (hasStop_ && !state.Bind({kControlStop})) return false;
  if (!BindControls(state)) return false;
  Fill(state);
  return true;
}

bool QNStatusIndicator::OnEvent(QNDialogState& /*state*/, const QNDialogEvent& event) {
  if (event.control != kControlStop || event.code != kQNNotifyPress) return false;
  // Without a stop button the press is the close box, and the default
  // (ending the state) takes the window away.
  if (!hasStop_) return false;
  // The press is only recorded, and returning true claims it, so the default that ends the state
  // is not taken and the window stays until the owner acts.
  stopRequested_ = true;
  return true;
}

void QNStatusIndicator::Changed() {
  // The state is fetched anew on each change, since the user may have closed the window since the
  // last one.
  QNDialogState* state = window_.IsOpen() ? window_.State() : nullptr;
  if (state == nullptr) return;
  Fill(*state);
  window_.Refresh();
}

void QNStatusIndicator::FillBar(QNDialogState& state, int labelId, int barId, const QNProgressBar& bar) {
  state.SetText(labelId, bar.label.view());
  if (QNProgressControl* progress = state.Models().Progress(barId)) {
    // The range goes in before the position, so the position is set against the range it belongs
    // to.
    progress->SetRange(bar.minimum, bar.maximum);
    progress->SetPosition(bar.position);
  }
}

// --- QNStatus2TextProgress -------------------------------------------------

void QNStatus2TextProgress::SetText(std::string_view text) {
  text_ = QNString(text);
  Changed();
}

void QNStatus2TextProgress::SetTimeLabel(std::string_view label) {
  time_.label = QNString(label);
  Changed();
}

void QNStatus2TextProgress::SetTimeRange(int32_t minimum, int32_t maximum) {
  time_.SetRange(minimum, maximum);
  Changed();
}

void QNStatus2TextProgress::SetTimePosition(int32_t position) {
  time_.position = position;
  Changed();
}

bool QNStatus2TextProgress::BindControls(QNDialogState& state) const {
  return state.Bind({kControlText, kControlTimeLabel, kControlTimeBar});
}

// Writes the complete model each time, so one routine serves both the first fill and later
// changes.
void QNStatus2TextProgress::Fill(QNDialogState& state) const {
  state.SetText(kControlText, text_.view());
  FillBar(state, kControlTimeLabel, kControlTimeBar, time_);
}

// --- QNStatusText2Progress -------------------------------------------------

void QNStatusText2Progress::SetRowsLabel(std::string_view label) {
  rows_.label = QNString(label);
  Changed();
}

void QNStatusText2Progress::SetTimeLabel(std::string_view label) {
  time_.label = QNString(label);
  Changed();
}

void QNStatusText2Progress::SetRowsRange(int32_t minimum, int32_t maximum) {
  rows_.SetRange(minimum, maximum);
  Changed();
}

void QNStatusText2Progress::SetTimeRange(int32_t minimum, int32_t maximum) {
  time_.SetRange(minimum, maximum);
  Changed();
}

void QNStatusText2Progress::SetRowsPosition(int32_t position) {
  rows_.position = position;
  Changed();
}

void QNStatusText2Progress::SetTimePosition(int32_t position) {
  time_.position = position;
  Changed();
}

bool QNStatusText2Progress::BindControls(QNDialogState& state) const {
  // These are the four ids that Fill writes through FillBar; a row added there needs its label and
  // bar bound here too.
  return state.Bind({kControlRowsLabel, kControlRowsBar, kControlTimeLabel, kControlTimeBar});
}

void QNStatusText2Progress::Fill(QNDialogState& state) const {
  FillBar(state, kControlRowsLabel, kControlRowsBar, rows_);
  FillBar(state, kControlTimeLabel, kControlTimeBar, time_);
}

// --- QNStatusTextLines -----------------------------------------------------

void QNStatusTextLines::SetText(std::string_view text) {
  text_ = QNString(text);
  Changed();
}

void QNStatusTextLines::SetLine(int i, std::string_view text) {
  // The index passes through LineIndex before it reaches lines_.
  lines_[LineIndex(i)] = QNString(text);
  Changed();
}

bool QNStatusTextLines::BindControls(QNDialogState& state) const {
  // The line controls have consecutive ids from kControlFirstLine. Fill loops up to kLineCount, so
  // this list must be extended when that count grows.
  return state.Bind({kControlText, kControlFirstLine, kControlFirstLine + 1});
}

void QNStatusTextLines::Fill(QNDialogState& state) const {
  state.SetText(kControlText, text_.view());
  for (int i = 0; i < kLineCount; ++i) state.SetText(kControlFirstLine + i, lines_[i].view());
}
