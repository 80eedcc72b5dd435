// Acts on the next modal window once its event loop runs: the only way a
// test can answer a box that exec() shows. Gives up (rejecting nothing) after
// a bound, so a box that never opens fails the test instead of hanging it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

class ModalWatch {
 public:
  explicit ModalWatch(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    timer_.setInterval(kPollMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (++polls_ > kMaxPolls) {
        timer_.stop();
        return;
      }
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible()) return;
      timer_.stop();
      seen_ = true;
      act_(modal);
    });
    timer_.start();
  }
  [[nodiscard]] bool Seen() const { return seen_; }

 private:
  static constexpr int kPollMs = 10;
  static constexpr int kMaxPolls = 3000;
  std::function<void(QWidget*)> act_;
  QTimer timer_;
  int polls_ = 0;
  bool seen_ = false;
};
