// Static texts, edit boxes and number fields.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "qt_text.h"
#include "view_kinds.h"
#include "viewkit/control_set.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"

namespace {

class StaticView : public QNQtControlView {
 public:
  StaticView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent)
      : QNQtControlView(spec.id, spec.flags, sink), label_(new QLabel(parent)) {
    label_->setWordWrap(HasFlag(kQNTemplateMultiLine));
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // instead of shown literally.
    label_->setTextFormat(Qt::PlainText);
  }
  QWidget* Widget() const override { return label_; }
  QNControlKind Kind() const override { return QNControlKind::Static; }
  void Show(const QNControlState& control) override {
    const QString text = ToQt(control.text.view());
    if (label_->text() != text) label_->setText(text);
  }

 private:
  QLabel* label_;
};

// One line, or several with [multiline]; the edit model's options (limit,
// read-only, password) are shown as the model gives them at each sync.
class EditView : public QNQtControlView {
 public:
  EditView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent) : QNQtControlView(spec.id, spec.flags, sink) {
    // Exactly one of the two widgets is created, and the other pointer stays null for the view's
    // whole life. Widget() and Show() tell the two forms apart by testing line_.
    if (HasFlag(kQNTemplateMultiLine)) {
      lines_ = new QPlainTextEdit(parent);
      // Unlike the textEdited signal used for the single line, textChanged also fires when code
      // sets the text.
      QObject::connect(lines_, &QPlainTextEdit::textChanged, [this] { Take(lines_->toPlainText()); });
    } else {
      line_ = new QLineEdit(parent);
      QObject::connect(line_, &QLineEdit::textEdited, [this](const QString& text) { Take(text); });
    }
  }
  QWidget* Widget() const override { return line_ != nullptr ? static_cast<QWidget*>(line_) : lines_; }
  QNControlKind Kind() const override { return QNControlKind::Edit; }
  void Show(const QNControlState& control) override {
    const QNEditControl* model = State().Models().FindEdit(Id());
    const QString text = ToQt(control.text.view());
    // The model's options win; the template flags count only while the control has no edit model.
    const bool readOnly = model != nullptr ? model->IsReadOnly() : HasFlag(kQNTemplateReadOnly);
    if (line_ != nullptr) {
      const bool password = model != nullptr ? model->IsPassword() : HasFlag(kQNTemplatePassword);
      line_->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
      // A limit of 0 or less means none. The length is set before the text because QLineEdit cuts
      // text to its maximum: going from limit 5 to 10 with an 8-letter text, the other order would
      // keep only 5 letters.
      line_->setMaxLength(model != nullptr && model->Limit() > 0 ? model->Limit() : kNoLimit);
      line_->setReadOnly(readOnly);
      // Setting the text moves the cursor to the end and clears the undo history, so it is done
      // only when the text differs. After typing, the control normally holds the same text
      // already.
      if (line_->text() != text) line_->setText(text);
    } else {
      lines_->setReadOnly(readOnly);
      if (lines_->toPlainText() != text) lines_->setPlainText(text);
    }
  }

 private:
  // QLineEdit's own default, its largest length.
  static constexpr int kNoLimit = 32767;

  // Both widgets report here with their whole text. It is stored before the event is raised, so a
  // handler reading the control sees what was typed.
  void Take(const QString& text) {
    const QNString value = FromQt(text);
    if (QNEditControl* model = State().Models().FindEdit(Id())) {
      model->SetText(value.view());
    } else {
      State().SetText(Id(), value.view());
    }
    Raise(QNDialogEvent::Kind::Change, kQNNotifyEditChange);
  }

  QLineEdit* line_ = nullptr;
  QPlainTextEdit* lines_ = nullptr;
};

class NumberView : public QNQtControlView {
 public:
  NumberView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent)
      : QNQtControlView(spec.id, spec.flags, sink), spin_(new QSpinBox(parent)) {
    // Fires for typed values and for steps with the arrows or keys alike. The event carries no
    // value, so the number is stored first for the handler to read.
    QObject::connect(spin_, &QSpinBox::valueChanged, [this](int value) {
      State().SetNumber(Id(), value);
      Raise(QNDialogEvent::Kind::Change, kQNNotifyEditChange);
    });
  }
  QWidget* Widget() const override { return spin_; }
  QNControlKind Kind() const override { return QNControlKind::NumberField; }
  void Show(const QNControlState& control) override {
    if (!control.number) return;
    const QNNumberField& n = *control.number;
    // The range goes before the value because QSpinBox clamps to its current range. A new box
    // spans 0..99, so for a field of 0..500 at 250, setting the value first would give 99.
    if (spin_->minimum() != n.minimum || spin_->maximum() != n.maximum) spin_->setRange(n.minimum, n.maximum);
    if (spin_->singleStep() != n.step) spin_->setSingleStep(n.step);
    // Compared after setRange(), which may itself have moved the old value into the new range.
    if (spin_->value() != n.value) spin_->setValue(n.value);
  }

 private:
  QSpinBox* spin_;
};

}  // namespace

std::unique_ptr<QNQtControlView> QNMakeStaticView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent) {
  return std::make_unique<StaticView>(spec, sink, parent);
}
std::unique_ptr<QNQtControlView> QNMakeEditView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent) {
  return std::make_unique<EditView>(spec, sink, parent);
}
std::unique_ptr<QNQtControlView> QNMakeNumberView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent) {
  return std::make_unique<NumberView>(spec, sink, parent);
}
