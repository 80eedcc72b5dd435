// The three status indicators of a data-access run, as modeless windows:
// what each shows (title, texts, labelled bars) and whether it is shown.
// Each indicator keeps its values as a model; while it is shown a modeless
// window (QNUI::OpenModeless) displays them and follows every change, so the
// model answers the same under a test's script, headless and in a real
// window. Tests read the model.
//
//   QNStatus2TextProgress  a text and one labelled time bar, and a stop
//                          button (the run started and executing phases;
//                          template 24110)
//   QNStatusText2Progress  two labelled bars, rows and time, and a stop
//                          button (the fetching phase; template 24111)
//   QNStatusTextLines      a text and two lines (the summary; template 24112)
//
// The title is the window's caption. The stop button (control 2), and the
// close box of the two progress windows, set the indicator's stop request,
// which the run's reporter takes (TakeStopRequest) between packets; the
// window stays open, since the run goes on until it reaches that test. The
// summary's close box takes its window away. Events reach an indicator only
// while events are pumped (QNUI::PumpEvents).
//
// An indicator is used on the user-interface thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"
#include "viewkit/modeless.h"

// A labelled bar. A window shows the position brought into the range.
struct QNProgressBar {
  QNString label;
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t position = 0;

  void SetRange(int32_t lo, int32_t hi) {
    minimum = lo;
    maximum = hi;
  }
};

class QNStatusIndicator : public QNDialogLogic {
 public:
  // The stop button of the progress indicators.
  static constexpr int kControlStop = kQNControlCancel;

  ~QNStatusIndicator() override = default;
  QNStatusIndicator(const QNStatusIndicator&) = delete;
  QNStatusIndicator& operator=(const QNStatusIndicator&) = delete;

  // Opens the window (on) or takes it away (off).
  void Show(bool on);
  [[nodiscard]] bool IsVisible() const { return visible_; }
  void SetTitle(std::string_view title);
  [[nodiscard]] QNString Title() const override { return title_; }

  // True once after the user pressed stop (or closed a progress window).
  [[nodiscard]] bool TakeStopRequest();
  [[nodiscard]] bool IsStopRequested() const { return stopRequested_; }

  // The open window (kQNNoModeless while hidden, or when the window could
  // not open or was closed by the user).
  [[nodiscard]] QNModelessId WindowId() const { return window_.IsOpen() ? window_.Id() : kQNNoModeless; }

  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

 protected:
  explicit QNStatusIndicator(bool hasStop) : hasStop_(hasStop) {}
  // Puts the model's values into the window's controls.
  virtual void Fill(QNDialogState& state) const = 0;
  // The controls Fill writes (the stop button is bound separately).
  [[nodiscard]] virtual bool BindControls(QNDialogState& state) const = 0;
  // Shows a changed value in the open window.
  void Changed();
  static void FillBar(QNDialogState& state, int labelId, int barId, const QNProgressBar& bar);

 private:
  QNModelessWindow window_;
  QNString title_;
  bool hasStop_;
  bool visible_ = false;
  bool stopRequested_ = false;
};

class QNStatus2TextProgress : public QNStatusIndicator {
 public:
  static constexpr int kTemplate = 24110;
  static constexpr int kControlText = 1001;
  static constexpr int kControlTimeLabel = 1002;
  static constexpr int kControlTimeBar = 1003;

  QNStatus2TextProgress() : QNStatusIndicator(true) {}
  [[nodiscard]] int TemplateId() const override { return kTemplate; }

  void SetText(std::string_view text);
  [[nodiscard]] const QNString& Text() const { return text_; }
  [[nodiscard]] const QNProgressBar& TimeBar() const { return time_; }
  void SetTimeLabel(std::string_view label);
  void SetTimeRange(int32_t minimum, int32_t maximum);
  void SetTimePosition(int32_t position);

 private:
  void Fill(QNDialogState& state) const override;
  [[nodiscard]] bool BindControls(QNDialogState& state) const override;

  QNString text_;
  QNProgressBar time_;
};

class QNStatusText2Progress : public QNStatusIndicator {
 public:
  static constexpr int kTemplate = 24111;
  static constexpr int kControlRowsLabel = 1002;
  static constexpr int kControlRowsBar = 1003;
  static constexpr int kControlTimeLabel = 1004;
  static constexpr int kControlTimeBar = 1005;

  QNStatusText2Progress() : QNStatusIndicator(true) {}
  [[nodiscard]] int TemplateId() const override { return kTemplate; }

  [[nodiscard]] const QNProgressBar& RowsBar() const { return rows_; }
  [[nodiscard]] const QNProgressBar& TimeBar() const { return time_; }
  void SetRowsLabel(std::string_view label);
  void SetTimeLabel(std::string_view label);
  void SetRowsRange(int32_t minimum, int32_t maximum);
  void SetTimeRange(int32_t minimum, int32_t maximum);
  void SetRowsPosition(int32_t position);
  void SetTimePosition(int32_t position);

 private:
  void Fill(QNDialogState& state) const override;
  [[nodiscard]] bool BindControls(QNDialogState& state) const override;

  QNProgressBar rows_;
  QNProgressBar time_;
};

class QNStatusTextLines : public QNStatusIndicator {
 public:
  static constexpr int kTemplate = 24112;
  static constexpr int kControlText = 1001;
  static constexpr int kControlFirstLine = 1002;  // and 1003
  static constexpr int kLineCount = 2;

  QNStatusTextLines() : QNStatusIndicator(false) {}
  [[nodiscard]] int TemplateId() const override { return kTemplate; }

  void SetText(std::string_view text);
  [[nodiscard]] const QNString& Text() const { return text_; }
  // Lines 0 and 1; any other index is line 1.
  void SetLine(int i, std::string_view text);
  [[nodiscard]] const QNString& Line(int i) const { return lines_[LineIndex(i)]; }

 private:
  static int LineIndex(int i) { return i == 0 ? 0 : 1; }
  void Fill(QNDialogState& state) const override;
  [[nodiscard]] bool BindControls(QNDialogState& state) const override;

  QNString text_;
  QNString lines_[kLineCount];
};
