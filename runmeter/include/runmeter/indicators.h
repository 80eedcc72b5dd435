// The three indicators of the progress window, as toolkit-free models: what
// each shows (title, texts, bars) and whether it is visible. A window layer
// draws them; tests read them.
//
//   QNStatus2TextProgress  a title, a text, and one labelled time bar
//                          (the run started and executing phases)
//   QNStatusText2Progress  a title and two labelled bars, rows and time
//                          (the fetching phase)
//   QNStatusTextLines      a title, a text and two lines (the summary)
#pragma once

#include <cstdint>

#include "groundlib/qnstring.h"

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

class QNStatusIndicator {
 public:
  virtual ~QNStatusIndicator() = default;
  void Show(bool on) { visible_ = on; }
  [[nodiscard]] bool IsVisible() const { return visible_; }
  void SetTitle(std::string_view title) { title_ = QNString(title); }
  [[nodiscard]] const QNString& Title() const { return title_; }

 private:
  QNString title_;
  bool visible_ = false;
};

class QNStatus2TextProgress : public QNStatusIndicator {
 public:
  void SetText(std::string_view text) { text_ = QNString(text); }
  [[nodiscard]] const QNString& Text() const { return text_; }
  QNProgressBar& TimeBar() { return time_; }
  [[nodiscard]] const QNProgressBar& TimeBar() const { return time_; }

 private:
  QNString text_;
  QNProgressBar time_;
};

class QNStatusText2Progress : public QNStatusIndicator {
 public:
  QNProgressBar& RowsBar() { return rows_; }
  [[nodiscard]] const QNProgressBar& RowsBar() const { return rows_; }
  QNProgressBar& TimeBar() { return time_; }
  [[nodiscard]] const QNProgressBar& TimeBar() const { return time_; }

 private:
  QNProgressBar rows_;
  QNProgressBar time_;
};

class QNStatusTextLines : public QNStatusIndicator {
 public:
  void SetText(std::string_view text) { text_ = QNString(text); }
  [[nodiscard]] const QNString& Text() const { return text_; }
  void SetLine(int i, std::string_view text) { lines_[i == 0 ? 0 : 1] = QNString(text); }
  [[nodiscard]] const QNString& Line(int i) const { return lines_[i == 0 ? 0 : 1]; }

 private:
  QNString text_;
  QNString lines_[2];
};
