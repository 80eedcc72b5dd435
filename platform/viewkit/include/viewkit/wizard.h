// Wizard sheets without a toolkit: a QNWizardLogic holds pages (each a
// QNWizardPage on a dialog template of its own) shown one at a time, with
// the sheet's buttons Back, Next, Finish and Cancel.
//
// Life of a run (QNWizardRun; QNRunWizard drives one through the UI
// service):
//  - Open makes every page's state from its template (as QNUI::PrepareDialog
//    does for a dialog) and runs the pages' OnInit in sheet order, so a page
//    may read another page's controls at any time. A page whose OnInit fails
//    keeps the wizard from opening (QNRunWizard answers -1). Then the first
//    page is activated with kind kQNWizardActivateFirst.
//  - Next asks the current page's OnNext, which names the page to go to
//    (the following page of the sheet by default) or null to stay (after
//    telling the user why). The page reached is activated with kind
//    kQNWizardActivateNext. Back returns to the page the user came from
//    (the path of Next steps is remembered), activated with kind
//    kQNWizardActivateBack; no page's OnNext is asked.
//  - Finish (on the last page of the sheet) asks the page's OnFinish and
//    then the logic's OnFinish; both true ends the wizard with 1.
//  - Cancel (the button, the close box, Escape) ends it with 2 and asks no
//    page: the caller then changes nothing.
// Which buttons are available: Back when there is a page to go back to,
// Next on every page but the last of the sheet, Finish on the last one,
// Cancel always.
//
// Events of the current page's controls go to that page's OnEvent (there is
// no default for them); a page that ends its state ends the wizard with that
// code. The sheet's buttons are controls kQNWizardBack, kQNWizardNext,
// kQNWizardFinish and kQNControlCancel of no page: a press on one (code 300)
// does what the button does.
//
// Scripts (ui.h): a wizard takes one dialog expectation (its title must
// contain the expectation's text); its steps act on the controls of the page
// shown at that moment, and a Click on a sheet button id (QNWizardStep's
// helpers; in JSON {"click": 12324} and so on) presses that button. A press on
// a button that is not available is a script error, as is a wizard still
// open after its steps. The record is the wizard's title and end code.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"
#include "viewkit/ui.h"

// The sheet's buttons as control ids (Cancel is kQNControlCancel).
inline constexpr int kQNWizardBack = 12323;
inline constexpr int kQNWizardNext = 12324;
inline constexpr int kQNWizardFinish = 12325;
// The end code of a finished wizard (a cancelled one ends with 2).
inline constexpr int kQNWizardFinished = 1;

// How a page was reached (QNWizardPage::OnActivate).
enum QNWizardActivation : int {
  kQNWizardActivateFirst = 1,  // the first page, when the wizard opens
  kQNWizardActivateNext = 2,   // through Next from another page
  kQNWizardActivateBack = 3,   // through Back from a later page
};

class QNWizardPage {
 public:
  virtual ~QNWizardPage() = default;
  // The page's template (0: the page's Bind makes its controls, as for a
  // dialog without a template).
  [[nodiscard]] virtual int TemplateId() const = 0;
  // Binds the controls and fills the page's first state; false: the wizard
  // does not open.
  [[nodiscard]] virtual bool OnInit(QNDialogState& state) = 0;
  // The page is about to be shown; kind is a QNWizardActivation.
  virtual void OnActivate(QNDialogState& /*state*/, int /*kind*/) {}
  // Next was pressed: the page to go to, or null to stay. following is the
  // next page of the sheet.
  virtual QNWizardPage* OnNext(QNDialogState& /*state*/, QNWizardPage* following) { return following; }
  // Finish was pressed on this page: false keeps the wizard open.
  virtual bool OnFinish(QNDialogState& /*state*/) { return true; }
  // An event of one of the page's controls; true when handled.
  virtual bool OnEvent(QNDialogState& /*state*/, const QNDialogEvent& /*event*/) { return false; }
};

// The sheet: its title, its text (shown above the pages) and its pages, in
// order. Pages are not owned and must outlive every run of the sheet.
class QNWizardLogic {
 public:
  explicit QNWizardLogic(std::string_view title) : title_(title) {}
  virtual ~QNWizardLogic() = default;
  QNWizardLogic(const QNWizardLogic&) = delete;
  QNWizardLogic& operator=(const QNWizardLogic&) = delete;

  [[nodiscard]] const QNString& Title() const { return title_; }
  void SetText(std::string_view text) { text_ = QNString(text); }
  [[nodiscard]] const QNString& Text() const { return text_; }
  [[nodiscard]] virtual int HelpContext() const { return 0; }

  // A page added twice keeps its first place.
  void AddPage(QNWizardPage& page);
  void RemoveAllPages() { pages_.clear(); }
  [[nodiscard]] int PageCount() const { return static_cast<int>(pages_.size()); }
  // Null outside 0..PageCount()-1.
  [[nodiscard]] QNWizardPage* Page(int index) const;
  // -1 for a page not in the sheet.
  [[nodiscard]] int IndexOf(const QNWizardPage* page) const;

  // Finish was pressed and the page agreed: false keeps the wizard open.
  virtual bool OnFinish() { return true; }

 private:
  QNString title_;
  QNString text_;
  std::vector<QNWizardPage*> pages_;
};

// One run of a sheet: the pages' states, the page shown and the way back.
class QNWizardRun {
 public:
  explicit QNWizardRun(QNWizardLogic& logic);
  ~QNWizardRun();
  QNWizardRun(const QNWizardRun&) = delete;
  QNWizardRun& operator=(const QNWizardRun&) = delete;

  // See the header's comment; false when the sheet has no page or a page
  // cannot initialise. Opening twice does nothing the second time.
  [[nodiscard]] bool Open();
  [[nodiscard]] bool IsOpen() const { return current_ >= 0; }
  [[nodiscard]] QNWizardLogic& Logic() const { return logic_; }
  [[nodiscard]] int PageCount() const { return static_cast<int>(states_.size()); }
  // The page shown (-1 before Open).
  [[nodiscard]] int Current() const { return current_; }
  // Null for an index outside the sheet or before Open.
  [[nodiscard]] QNDialogState* PageState(int index) const;
  [[nodiscard]] QNDialogState* CurrentState() const { return PageState(current_); }

  [[nodiscard]] bool CanBack() const;
  [[nodiscard]] bool CanNext() const;
  [[nodiscard]] bool CanFinish() const;
  // Each answers whether the button was available (the wizard may still
  // stay where it is: a page refused to be left).
  bool Back();
  bool Next();
  bool Finish();
  void Cancel();
  // Whether a press on the button id is available now (Cancel always).
  [[nodiscard]] bool IsButtonAvailable(int id) const;
  // Delivers an event: a press on a sheet button does what it does; any
  // other event goes to the current page.
  void Dispatch(const QNDialogEvent& event);
  [[nodiscard]] static bool IsSheetButton(int id);

  [[nodiscard]] bool IsEnded() const { return ended_; }
  [[nodiscard]] int EndCode() const { return endCode_; }

 private:
  void Activate(int index, int kind);
  void EndWith(int code);

  QNWizardLogic& logic_;
  std::vector<std::unique_ptr<QNDialogState>> states_;  // by page; stable addresses for the pages' lists
  std::vector<int> path_;  // pages left through Next, most recent last
  int current_ = -1;
  bool ended_ = false;
  int endCode_ = 0;
};

// Steps of a scripted wizard that press the sheet's buttons.
struct QNWizardStep {
  static QNDialogStep Back() { return QNDialogStep::Click(kQNWizardBack); }
  static QNDialogStep Next() { return QNDialogStep::Click(kQNWizardNext); }
  static QNDialogStep Finish() { return QNDialogStep::Click(kQNWizardFinish); }
  static QNDialogStep Cancel() { return QNDialogStep::Click(kQNControlCancel); }
};

// Runs the wizard modally through the UI service and answers 1 (finished),
// 2 (cancelled) or -1 (it could not open). Answered as every box of the UI
// service is (ui.h): batch mode answers defaultEndCode without opening the
// wizard; a script plays its steps; a window backend shows it
// (QNUIBackend::RunWizard); else the headless default opens it (its pages
// initialised and the first one activated) and answers defaultEndCode.
int QNRunWizard(QNWizardLogic& wizard, int defaultEndCode = kQNControlCancel);
