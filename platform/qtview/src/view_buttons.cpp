// Push buttons, radio buttons and check boxes.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "qt_text.h"
#include "view_kinds.h"
#include "viewkit/notify_codes.h"

namespace {

bool IsRadio(const QNQtControlView* view) { return view->Kind() == QNControlKind::Radio; }

void ShowText(QAbstractButton* button, const QNControlState& control) {
  const QString text = ToQt(control.text.view());
  if (button->text() != text) button->setText(text);
}

class ButtonView : public QNQtControlView {
 public:
  ButtonView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent)
      : QNQtControlView(spec.id, spec.flags, sink), button_(new QPushButton(parent)) {
    // Enter presses OK, wherever the focus is, as on the desktop's dialogs.
    button_->setAutoDefault(false);
    button_->setDefault(HasFlag(kQNTemplateDefault));
    QObject::connect(button_, &QPushButton::clicked,
                     [this] { Raise(QNDialogEvent::Kind::Click, kQNNotifyPress); });
  }
  QWidget* Widget() const override { return button_; }
  QNControlKind Kind() const override { return QNControlKind::Button; }
  void Show(const QNControlState& control) override { ShowText(button_, control); }

 private:
  QPushButton* button_;
};

// Radio buttons are not exclusive in Qt's sense: the state decides which is
// on (the logic may refuse a choice), and Qt's exclusive groups cannot show
// "none on".
class RadioView : public QNQtControlView {
 public:
  RadioView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent)
      : QNQtControlView(spec.id, spec.flags, sink), radio_(new QRadioButton(parent)) {
    radio_->setAutoExclusive(false);
    QObject::connect(radio_, &QRadioButton::clicked, [this] { TurnOn(); });
  }
  QWidget* Widget() const override { return radio_; }
  QNControlKind Kind() const override { return QNControlKind::Radio; }
  void Show(const QNControlState& control) override {
    ShowText(radio_, control);
    if (radio_->isChecked() != (control.check == 1)) radio_->setChecked(control.check == 1);
  }

 private:
  // The user turned this one on: its group's others go off, as the
  // desktop's radio buttons do, before the logic hears of it.
  void TurnOn() {
    const std::vector<QNQtControlView*>& views = Sink().Views();
    size_t self = 0;
    while (self < views.size() && views[self] != this) ++self;
    // A group runs over neighbouring radio buttons, from one marked as a
    // group's start up to the next such mark.
    size_t first = self;
    while (first > 0 && !views[first]->HasFlag(kQNTemplateGroup) && IsRadio(views[first - 1])) --first;
    for (size_t i = first; i < views.size() && IsRadio(views[i]); ++i) {
      if (i > first && views[i]->HasFlag(kQNTemplateGroup)) break;
      State().SetCheck(views[i]->Id(), i == self ? 1 : 0);
    }
    Raise(QNDialogEvent::Kind::Click, kQNNotifyRadio);
  }

  QRadioButton* radio_;
};

int CheckOf(Qt::CheckState state) {
  switch (state) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
  }
  return 0;
}

class CheckBoxView : public QNQtControlView {
 public:
  CheckBoxView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent)
      : QNQtControlView(spec.id, spec.flags, sink), box_(new QCheckBox(parent)) {
    QObject::connect(box_, &QCheckBox::clicked, [this] {
      const int check = CheckOf(box_->checkState());
      State().SetCheck(Id(), check);
      Raise(QNDialogEvent::Kind::Click, kQNNotifyCheck, check);
    });
  }
  QWidget* Widget() const override { return box_; }
  QNControlKind Kind() const override { return QNControlKind::CheckBox; }
  void Show(const QNControlState& control) override {
    ShowText(box_, control);
    // A box the logic ever shows indeterminate offers the third state to the user too.
    if (control.check == 2 && !box_->isTristate()) box_->setTristate(true);
    const Qt::CheckState wanted = control.check == 1 ? Qt::Checked
                                  : control.check == 2 ? Qt::PartiallyChecked
                                                       : Qt::Unchecked;
    if (box_->checkState() != wanted) box_->setCheckState(wanted);
  }

 private:
  QCheckBox* box_;
};

}  // namespace

std::unique_ptr<QNQtControlView> QNMakeButtonView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent) {
  return std::make_unique<ButtonView>(spec, sink, parent);
}
std::unique_ptr<QNQtControlView> QNMakeRadioView(const QNQtViewSpec& spec, QNQtEventSink& sink, QWidget* parent) {
  return std::make_unique<RadioView>(spec, sink, parent);
}
std::unique_ptr<QNQtControlView> QNMakeCheckBoxView(const QNQtViewSpec& spec, QNQtEventSink& sink,
                                                    QWidget* parent) {
  return std::make_unique<CheckBoxView>(spec, sink, parent);
}
