// The wizard window: its pages on a stack, the sheet's buttons, and the
// path of an event through the run.
#include "wizard_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "grid_layout.h"
#include "qt_text.h"
#include "utilkit/restext.h"
#include "viewkit/notify_codes.h"
#include "viewkit/templates.h"
#include "viewkit/wizard.h"

namespace {

// Labels of the sheet's buttons (viewkit's texts).
constexpr int kTextBack = 1010;
constexpr int kTextNext = 1011;
constexpr int kTextFinish = 1012;
constexpr int kTextCancel = 1003;

QString ButtonLabel(int textNumber) { return ToQt(QNResourceString(textNumber).view()); }

}  // namespace

// One page: a dialog widget without a frame of its own (the grid layout
// places controls on a QDialog), its views and the state they show.
class QNQtWizardWindow::Page : public QNQtEventSink {
 public:
  Page(QNQtWizardWindow& window, QNDialogState& state, int index) : window_(window), state_(state) {
    widget_ = new QDialog(&window);
    widget_->setWindowFlags(Qt::Widget);
    widget_->setObjectName(QString("qn_page_%1").arg(index));
    const QNTemplate* layout = state.TemplateId() != 0 ? QNFindTemplate(state.TemplateId()) : nullptr;
    views_ = QNLayOutDialog(*widget_, state, layout, *this);
    for (const auto& view : views_) order_.push_back(view.get());
  }
  // As in a dialog window: the views let go of the state, then the widgets
  // go before their views, so no signal of a dying widget reaches a view.
  ~Page() override {
    for (const auto& view : views_) view->Release();
    for (const auto& view : views_) delete view->Widget();
  }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  [[nodiscard]] QDialog* Widget() const { return widget_; }
  void Sync() {
    for (QNQtControlView* view : order_) view->Sync();
  }
  [[nodiscard]] QNQtControlView* View(int id) const {
    for (QNQtControlView* view : order_)
      if (view->Id() == id) return view;
    return nullptr;
  }

  // QNQtEventSink
  void Raise(const QNDialogEvent& event) override { window_.Deliver(event); }
  QNDialogState& State() override { return state_; }
  [[nodiscard]] const std::vector<QNQtControlView*>& Views() const override { return order_; }

 private:
  QNQtWizardWindow& window_;
  QNDialogState& state_;
  QDialog* widget_ = nullptr;  // owned by the stack
  std::vector<std::unique_ptr<QNQtControlView>> views_;
  std::vector<QNQtControlView*> order_;
};

QNQtWizardWindow::QNQtWizardWindow(QNWizardRun& run, QWidget* parent) : QDialog(parent), run_(run) {
  setObjectName("qn_wizard");
  setWindowTitle(ToQt(run.Logic().Title().view()));
  auto* column = new QVBoxLayout(this);
  text_ = new QLabel(ToQt(run.Logic().Text().view()), this);
  text_->setObjectName("qn_wizard_text");
  text_->setWordWrap(true);
  text_->setHidden(run.Logic().Text().IsEmpty());
  column->addWidget(text_);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  for (int i = 0; i < run.PageCount(); ++i) {
    pages_.push_back(std::make_unique<Page>(*this, *run.PageState(i), i));
    stack_->addWidget(pages_.back()->Widget());
  }
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  const std::pair<int, QString> buttons[] = {{kQNWizardBack, ButtonLabel(kTextBack)},
                                             {kQNWizardNext, ButtonLabel(kTextNext)},
                                             {kQNWizardFinish, ButtonLabel(kTextFinish)},
                                             {kQNControlCancel, ButtonLabel(kTextCancel)}};
  for (const auto& [id, label] : buttons) {
    auto* button = new QPushButton(label, this);
    button->setObjectName(QString("qn_%1").arg(id));
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, this, [this, id = id] { Press(id); });
    row->addWidget(button);
    buttons_.emplace_back(id, button);
  }
  column->addLayout(row);
  SyncAll();
}

QNQtWizardWindow::~QNQtWizardWindow() {
  // The views let go of the states before the widgets go with the window.
  pages_.clear();
}

QWidget* QNQtWizardWindow::PageWidget(int page) const {
  return page >= 0 && page < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(page)]->Widget() : nullptr;
}

int QNQtWizardWindow::ShownPage() const { return stack_->currentIndex(); }

QNQtControlView* QNQtWizardWindow::View(int page, int id) const {
  return page >= 0 && page < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(page)]->View(id) : nullptr;
}

QPushButton* QNQtWizardWindow::Button(int id) const {
  for (const auto& [buttonId, button] : buttons_)
    if (buttonId == id) return button;
  return nullptr;
}

QNString QNQtWizardWindow::SheetText() const { return FromQt(text_->text()); }

void QNQtWizardWindow::SyncAll() {
  if (finished_) return;
  const int current = run_.Current();
  if (current >= 0 && current < static_cast<int>(pages_.size())) {
    stack_->setCurrentIndex(current);
    pages_[static_cast<size_t>(current)]->Sync();
  }
  for (const auto& [id, button] : buttons_) button->setEnabled(run_.IsButtonAvailable(id));
  // Enter goes on, and on the last page finishes.
  if (QPushButton* next = Button(kQNWizardNext)) next->setDefault(run_.CanNext());
  if (QPushButton* finish = Button(kQNWizardFinish)) finish->setDefault(run_.CanFinish());
}

void QNQtWizardWindow::Deliver(const QNDialogEvent& event) {
  if (finished_) return;
  ++delivering_;
  run_.Dispatch(event);
  --delivering_;
  if (run_.IsEnded()) {
    finished_ = true;
    done(run_.EndCode());
    return;
  }
  SyncAll();
}

void QNQtWizardWindow::Press(int buttonId) {
  QNDialogEvent press;
  press.kind = QNDialogEvent::Kind::Click;
  press.control = buttonId;
  press.code = kQNNotifyPress;
  Deliver(press);
}

int QNQtWizardWindow::RunModal() {
  if (!run_.IsEnded()) exec();
  return run_.IsEnded() ? run_.EndCode() : kQNControlCancel;
}

void QNQtWizardWindow::reject() { Press(kQNControlCancel); }

void QNQtWizardWindow::closeEvent(QCloseEvent* event) {
  if (!finished_) reject();
  if (finished_) {
    event->accept();
  } else {
    event->ignore();
  }
}
