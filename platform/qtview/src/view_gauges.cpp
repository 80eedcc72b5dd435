// Progress bars and pictures: shown only, they raise no events.
#include <QLabel>
#include <QProgressBar>

#include "icons.h"
#include "view_kinds.h"
#include "viewkit/control_set.h"
#include "viewkit/controls.h"

namespace {

class ProgressView : public QNQtControlView {
 public:
  ProgressView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent)
      : QNQtControlView(spec.id, spec.flags, sink), bar_(new QProgressBar(parent)) {
    bar_->setTextVisible(false);
  }
  QWidget* Widget() const override { return bar_; }
  QNControlKind Kind() const override { return QNControlKind::Progress; }
  void Show(const QNControlState&) override {
    // Range and position come from the progress model, not from the control state, so without a
    // model the bar stays as it was.
    const QNProgressControl* model = State().Models().FindProgress(Id());
    if (model == nullptr) return;
    // The range goes first because QProgressBar ignores a value outside its current range. Going
    // from 0..100 at 40 to 0..500 at 300, setting 300 first would leave the bar at 40.
    if (bar_->minimum() != model->Minimum() || bar_->maximum() != model->Maximum())
      bar_->setRange(model->Minimum(), model->Maximum());
    if (bar_->value() != model->Position()) bar_->setValue(model->Position());
  }

 private:
  QProgressBar* bar_;
};

// A picture resource or one image of an image list, painted from the image
// table; what the model names is remembered so it is painted only on change.
class PictureView : public QNQtControlView {
 public:
  PictureView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent)
      : QNQtControlView(spec.id, spec.flags, sink), label_(new QLabel(parent)) {
    label_->setAlignment(Qt::AlignCenter);
  }
  QWidget* Widget() const override { return label_; }
  QNControlKind Kind() const override { return QNControlKind::Picture; }
  void Show(const QNControlState&) override {
    const QNPictureControl* model = State().Models().FindPicture(Id());
    Shown wanted;
    // An image of an image list wins over a picture resource. Index 0 is a valid image, so the
    // test is for 0 or more, while a picture id of 0 means there is none. With neither, wanted
    // keeps its zeros and stands for an empty label.
    if (model != nullptr && model->ImageIndex() >= 0) {
      wanted = {model->ImageBitmapId(), model->ImageIndex()};
    } else if (model != nullptr && model->PictureId() != 0) {
      wanted = {model->PictureId(), 0};
    }
    // A new view starts with shown_ at zeros, which matches its empty label, so a first sync with
    // nothing to show ends here.
    if (wanted == shown_) return;
    shown_ = wanted;
    label_->setPixmap(wanted.bitmap != 0 ? QNBitmapPixmap(wanted.bitmap, wanted.index) : QPixmap());
  }

 private:
  struct Shown {
    int bitmap = 0;  // 0: nothing
    int index = 0;
    // Compares both fields, so going from image 2 to image 3 of the same bitmap counts as a
    // change.
    bool operator==(const Shown&) const = default;
  };
  QLabel* label_;
  Shown shown_;
};

}  // namespace

std::unique_ptr<QNQtControlView> QNMakeProgressView(const QNQtViewSpec& spec, QNQtEventSink& sink,
                                                    QWidget* parent) {
  return std::make_unique<ProgressView>(spec, sink, parent);
}
std::unique_ptr<QNQtControlView> QNMakePictureView(const QNQtViewSpec& spec, QNQtEventSink& sink,
                                                   QWidget* parent) {
  return std::make_unique<PictureView>(spec, sink, parent);
}
