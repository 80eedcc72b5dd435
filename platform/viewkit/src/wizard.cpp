// Wizard sheets: the page list and one run's moves between the pages.
#include "viewkit/wizard.h"

#include <algorithm>

#include "groundlib/trace.h"
#include "viewkit/notify_codes.h"

// Keeps the address, not a copy, so the page has to outlive the sheet's use of it. Adding a page
// again changes nothing; it stays at its first position.
void QNWizardLogic::AddPage(QNWizardPage& page) {
  if (IndexOf(&page) < 0) pages_.push_back(&page);
}

QNWizardPage* QNWizardLogic::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int QNWizardLogic::IndexOf(const QNWizardPage* page) const {
  const auto found = std::find(pages_.begin(), pages_.end(), page);
  return found == pages_.end() ? -1 : static_cast<int>(found - pages_.begin());
}

QNWizardRun::QNWizardRun(QNWizardLogic& logic) : logic_(logic) {}

QNWizardRun::~QNWizardRun() = default;

bool QNWizardRun::Open() {
  if (IsOpen()) return true;
  if (logic_.PageCount() == 0) {
    QNTrace::Printf("UI wizard \"%b\" has no page", logic_.Title());
    return false;
  }
  // The states stay as long as the run, even when a page fails, since the
  // pages initialised before it may keep their addresses.
  states_.clear();
  for (int i = 0; i < logic_.PageCount(); ++i) {
    // Each state is allocated on its own, so its address holds while the vector grows.
    states_.push_back(std::make_unique<QNDialogState>());
    // A page is a dialog of its own to the template table and its Bind.
    struct PageAsDialog : QNDialogLogic {
      QNWizardPage& page;
      const QNString& title;
      PageAsDialog(QNWizardPage& p, const QNString& t) : page(p), title(t) {}
      [[nodiscard]] QNString Title() const override { return title; }
      [[nodiscard]] int TemplateId() const override { return page.TemplateId(); }
      [[nodiscard]] bool OnInit(QNDialogState& state) override { return page.OnInit(state); }
      bool OnEvent(QNDialogState&, const QNDialogEvent&) override { return false; }
    } asDialog(*logic_.Page(i), logic_.Title());
    if (!QNUI::PrepareDialog(asDialog, *states_.back())) {
      QNTrace::Printf("UI wizard \"%b\": page %d cannot open", logic_.Title(), i + 1);
      return false;
    }
  }
  // Reached only once every page is initialised, so the first page's OnActivate never runs in a
  // sheet that fails to open.
  Activate(0, kQNWizardActivateFirst);
  return true;
}

QNDialogState* QNWizardRun::PageState(int index) const {
  return index >= 0 && index < PageCount() ? states_[static_cast<size_t>(index)].get() : nullptr;
}

// path_ holds the pages left by Next, so it is empty on the first page and Back is not available
// there.
bool QNWizardRun::CanBack() const { return IsOpen() && !ended_ && !path_.empty(); }
bool QNWizardRun::CanNext() const { return IsOpen() && !ended_ && current_ + 1 < PageCount(); }
// Next and Finish exclude each other: with three pages, Next is available at index 0 and 1, Finish
// at 2.
bool QNWizardRun::CanFinish() const { return IsOpen() && !ended_ && current_ + 1 == PageCount(); }

bool QNWizardRun::IsSheetButton(int id) {
  return id == kQNWizardBack || id == kQNWizardNext || id == kQNWizardFinish || id == kQNControlCancel;
}

bool QNWizardRun::IsButtonAvailable(int id) const {
  switch (id) {
    case kQNWizardBack: return CanBack();
    case kQNWizardNext: return CanNext();
    case kQNWizardFinish: return CanFinish();
    case kQNControlCancel: return IsOpen() && !ended_;
    default: return false;
  }
}

// The index must be that of a page in the sheet, as the pointer from Page is used untested. A page
// may end its state in OnActivate, and its code then ends the whole run.
void QNWizardRun::Activate(int index, int kind) {
  current_ = index;
  logic_.Page(index)->OnActivate(*CurrentState(), kind);
  if (CurrentState()->IsEnded()) EndWith(CurrentState()->EndCode());
}

void QNWizardRun::EndWith(int code) {
  ended_ = true;
  endCode_ = code;
}

bool QNWizardRun::Back() {
  if (!CanBack()) return false;
  // Goes to the page the user came from, not to current_ - 1: after a jump from 0 to 2, Back
  // returns to 0.
  const int previous = path_.back();
  path_.pop_back();
  Activate(previous, kQNWizardActivateBack);
  return true;
}

// True means that the button was available and was handled, not that the page changed.
bool QNWizardRun::Next() {
  if (!CanNext()) return false;
  QNWizardPage* page = logic_.Page(current_);
  // The page is offered its successor and may return that, another page of the sheet, itself or
  // null.
  QNWizardPage* target = page->OnNext(*CurrentState(), logic_.Page(current_ + 1));
  // Tested before the target, so a page that ends its state in OnNext ends the run whatever it
  // returned.
  if (CurrentState()->IsEnded()) {
    EndWith(CurrentState()->EndCode());
    return true;
  }
  const int index = logic_.IndexOf(target);
  if (target == nullptr || index == current_) return true;  // the page keeps the user
  if (index < 0) {
    QNTrace::Printf("UI wizard \"%b\": page %d names a page not in the sheet", logic_.Title(), current_ + 1);
    return true;
  }
  // Recorded only after the target is accepted; a refused move must not leave an entry, or Back
  // would return to the same page.
  path_.push_back(current_);
  Activate(index, kQNWizardActivateNext);
  return true;
}

bool QNWizardRun::Finish() {
  if (!CanFinish()) return false;
  // The sheet is asked only after the page has agreed. If either refuses, the run stays open, yet
  // the result is still true.
  if (logic_.Page(current_)->OnFinish(*CurrentState()) && logic_.OnFinish()) EndWith(kQNWizardFinished);
  return true;
}

void QNWizardRun::Cancel() {
  // Does nothing once the run has ended, so the first end code stays.
  if (IsOpen() && !ended_) EndWith(kQNControlCancel);
}

void QNWizardRun::Dispatch(const QNDialogEvent& event) {
  if (!IsOpen() || ended_) return;
  // Only the press notification works a sheet button; another event with the same id goes on to
  // the page.
  const bool press = event.kind == QNDialogEvent::Kind::Click && event.code == kQNNotifyPress;
  if (press && IsSheetButton(event.control)) {
    switch (event.control) {
      case kQNWizardBack: Back(); break;
      case kQNWizardNext: Next(); break;
      case kQNWizardFinish: Finish(); break;
      default: Cancel(); break;
    }
    return;
  }
  QNDialogState& state = *CurrentState();
  logic_.Page(current_)->OnEvent(state, event);
  // A page ends the run by ending its state; what its OnEvent returns is not used.
  if (state.IsEnded()) EndWith(state.EndCode());
}
