// Tests of wizard sheets: moving through the pages (the page a Next names or
// a refusal to leave, Back along the path taken, activation kinds), Finish
// and Cancel, pages that cannot initialise, and the UI service's answerers:
// batch mode, a script acting on the page shown, a backend and the headless
// default.
#include "viewkit/wizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "utilkit/batchmode.h"
#include "viewkit/notify_codes.h"
#include "viewkit/ui_backend.h"
#include "viewkit/ui_script_json.h"

namespace {

constexpr int kNameEdit = 100;
constexpr int kSkipCheck = 101;

// A page without a template that binds an edit and a check box, logs what
// happens to it and, when asked, refuses to be left while its edit is empty
// or jumps to a page of the test's choice while its check box is set.
class LoggingPage : public QNWizardPage {
 public:
  LoggingPage(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

  [[nodiscard]] int TemplateId() const override { return 0; }
  [[nodiscard]] bool OnInit(QNDialogState& state) override {
    log_.push_back(name_ + " init");
    if (failInit) return false;
    if (!state.Bind({kNameEdit, kSkipCheck})) return false;
    state.AddControl(kSkipCheck, QNControlKind::CheckBox);
    return true;
  }
  void OnActivate(QNDialogState&, int kind) override { log_.push_back(name_ + " activate " + std::to_string(kind)); }
  QNWizardPage* OnNext(QNDialogState& state, QNWizardPage* following) override {
    log_.push_back(name_ + " next");
    if (requireText && state.Text(kNameEdit).IsEmpty()) {
      QNUI::Message("Type a name first.");
      return nullptr;
    }
    if (jumpTo != nullptr && state.Check(kSkipCheck) == 1) return jumpTo;
    return following;
  }
  bool OnFinish(QNDialogState&) override {
    log_.push_back(name_ + " finish");
    return acceptFinish;
  }
  bool OnEvent(QNDialogState&, const QNDialogEvent& event) override {
    log_.push_back(name_ + " event " + std::to_string(event.control) + "/" + std::to_string(event.code));
    return true;
  }

  bool failInit = false;
  bool requireText = false;
  bool acceptFinish = true;
  QNWizardPage* jumpTo = nullptr;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class ThreePages : public ::testing::Test {
 protected:
  ThreePages() : wizard_("Test Wizard"), a_("A", log_), b_("B", log_), c_("C", log_) {
    wizard_.AddPage(a_);
    wizard_.AddPage(b_);
    wizard_.AddPage(c_);
  }

  std::vector<std::string> log_;
  QNWizardLogic wizard_;
  LoggingPage a_;
  LoggingPage b_;
  LoggingPage c_;
};

TEST_F(ThreePages, OpeningInitialisesEveryPageInOrderAndActivatesTheFirst) {
  QNWizardRun run(wizard_);
  ASSERT_TRUE(run.Open());
  EXPECT_EQ(log_, (std::vector<std::string>{"A init", "B init", "C init", "A activate 1"}));
  EXPECT_EQ(run.Current(), 0);
  EXPECT_TRUE(run.PageState(2)->Has(kNameEdit));  // later pages are ready before they are shown
  EXPECT_FALSE(run.CanBack());
  EXPECT_TRUE(run.CanNext());
  EXPECT_FALSE(run.CanFinish());
}

TEST_F(ThreePages, BackRetracesThePathNextTookAndActivationsNameTheWay) {
  a_.jumpTo = &c_;
  QNWizardRun run(wizard_);
  ASSERT_TRUE(run.Open());
  run.PageState(0)->SetCheck(kSkipCheck, 1);
  log_.clear();
  ASSERT_TRUE(run.Next());  // A jumps over B
  EXPECT_EQ(run.Current(), 2);
  EXPECT_TRUE(run.CanFinish());
  EXPECT_FALSE(run.CanNext());
  ASSERT_TRUE(run.Back());  // back to A, not to B
  EXPECT_EQ(run.Current(), 0);
  EXPECT_FALSE(run.CanBack());
  EXPECT_EQ(log_, (std::vector<std::string>{"A next", "C activate 2", "A activate 3"}));
  EXPECT_FALSE(run.Back());  // nothing to go back to
}

TEST_F(ThreePages, APageThatRefusesKeepsTheUserAndAPageOutsideTheSheetIsRefused) {
  LoggingPage stranger("X", log_);
  b_.requireText = true;
  a_.jumpTo = &stranger;
  QNWizardRun run(wizard_);
  ASSERT_TRUE(run.Open());
  run.PageState(0)->SetCheck(kSkipCheck, 1);
  EXPECT_TRUE(run.Next());
  EXPECT_EQ(run.Current(), 0);  // the stranger is not in the sheet
  run.PageState(0)->SetCheck(kSkipCheck, 0);
  ASSERT_TRUE(run.Next());
  EXPECT_EQ(run.Current(), 1);
  EXPECT_TRUE(run.Next());  // B refuses: its edit is empty
  EXPECT_EQ(run.Current(), 1);
  run.CurrentState()->SetText(kNameEdit, "x");
  EXPECT_TRUE(run.Next());
  EXPECT_EQ(run.Current(), 2);
  EXPECT_FALSE(run.IsEnded());
}

TEST_F(ThreePages, FinishNeedsTheLastPageThenThePageAndTheSheetToAgree) {
  struct Refusing : QNWizardLogic {
    using QNWizardLogic::QNWizardLogic;
    bool accept = false;
    bool OnFinish() override { return accept; }
  } sheet("Refusing");
  sheet.AddPage(a_);
  sheet.AddPage(b_);
  QNWizardRun run(sheet);
  ASSERT_TRUE(run.Open());
  EXPECT_FALSE(run.Finish());  // not on the last page
  ASSERT_TRUE(run.Next());
  b_.acceptFinish = false;
  EXPECT_TRUE(run.Finish());
  EXPECT_FALSE(run.IsEnded());
  b_.acceptFinish = true;
  EXPECT_TRUE(run.Finish());
  EXPECT_FALSE(run.IsEnded());  // the sheet said no
  sheet.accept = true;
  EXPECT_TRUE(run.Finish());
  EXPECT_TRUE(run.IsEnded());
  EXPECT_EQ(run.EndCode(), kQNWizardFinished);
}

TEST_F(ThreePages, EventsGoToThePageShownAndSheetButtonsAreHandledByTheRun) {
  QNWizardRun run(wizard_);
  ASSERT_TRUE(run.Open());
  log_.clear();
  QNDialogEvent change{QNDialogEvent::Kind::Change, kNameEdit, kQNNotifyEditChange, 0};
  run.Dispatch(change);
  QNDialogEvent next{QNDialogEvent::Kind::Click, kQNWizardNext, kQNNotifyPress, 0};
  run.Dispatch(next);
  run.Dispatch(change);
  QNDialogEvent cancel{QNDialogEvent::Kind::Click, kQNControlCancel, kQNNotifyPress, 0};
  run.Dispatch(cancel);
  run.Dispatch(change);  // an ended wizard takes no more events
  EXPECT_EQ(log_, (std::vector<std::string>{"A event 100/200", "A next", "B activate 2", "B event 100/200"}));
  EXPECT_TRUE(run.IsEnded());
  EXPECT_EQ(run.EndCode(), kQNControlCancel);
}

TEST(WizardSheet, PagesAreKeptInTheOrderAddedOnce) {
  std::vector<std::string> log;
  LoggingPage a("A", log);
  LoggingPage b("B", log);
  QNWizardLogic sheet("Sheet");
  sheet.AddPage(a);
  sheet.AddPage(b);
  sheet.AddPage(a);
  EXPECT_EQ(sheet.PageCount(), 2);
  EXPECT_EQ(sheet.IndexOf(&b), 1);
  EXPECT_EQ(sheet.Page(2), nullptr);
  EXPECT_EQ(sheet.Page(-1), nullptr);
  QNWizardLogic empty("Empty");
  QNWizardRun run(empty);
  EXPECT_FALSE(run.Open());  // a sheet without pages never opens
}

// Answers every wizard call by pressing Next then Finish, as a window would.
class FinishingBackend : public QNClosingUIBackend {
 public:
  int MessageBox(const QNMessageBox&) override { return kQNAnswerOK; }
  int RunWizard(QNWizardRun& run, int) override {
    opened = run.IsOpen();
    while (run.Next()) {
      if (run.CanFinish()) break;
    }
    run.Finish();
    return run.IsEnded() ? run.EndCode() : kQNControlCancel;
  }
  bool opened = false;
};

// A backend of an older kind that does not show wizards.
class PlainBackend : public FinishingBackend {
 public:
  int RunWizard(QNWizardRun& run, int defaultEndCode) override {
    return QNUIBackend::RunWizard(run, defaultEndCode);
  }
};

TEST_F(ThreePages, EachAnswererInTurn) {
  {
    QNBatchModeScope batch(true);
    EXPECT_EQ(QNRunWizard(wizard_, 7), 7);
    EXPECT_TRUE(log_.empty());  // batch mode opens nothing
  }
  EXPECT_EQ(QNRunWizard(wizard_), kQNControlCancel);  // headless: opened, then the default
  EXPECT_EQ(log_, (std::vector<std::string>{"A init", "B init", "C init", "A activate 1"}));
  FinishingBackend backend;
  {
    QNUIBackendScope scope(backend);
    EXPECT_EQ(QNRunWizard(wizard_), kQNWizardFinished);
    EXPECT_TRUE(backend.opened);
    QNUIScript script;
    script.RunDialog({QNWizardStep::Cancel()}, "Test");
    QNUIScriptScope scriptScope(script);
    EXPECT_EQ(QNRunWizard(wizard_), kQNControlCancel);  // the script comes before the backend
    EXPECT_TRUE(script.Errors().empty());
  }
  PlainBackend plain;
  QNUIBackendScope scope(plain);
  EXPECT_EQ(QNRunWizard(wizard_, 5), 5);
}

TEST_F(ThreePages, APageThatCannotInitialiseKeepsTheWizardClosedEverywhere) {
  b_.failInit = true;
  EXPECT_EQ(QNRunWizard(wizard_), kQNDialogNotOpened);
  QNUIScript script;
  script.RunDialog({QNWizardStep::Cancel()});
  {
    QNUIScriptScope scope(script);
    EXPECT_EQ(QNRunWizard(wizard_), kQNDialogNotOpened);
  }
  EXPECT_EQ(script.Remaining(), 1);  // nothing was shown
  FinishingBackend backend;
  QNUIBackendScope scope(backend);
  EXPECT_EQ(QNRunWizard(wizard_), kQNDialogNotOpened);
  EXPECT_FALSE(backend.opened);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "C init"), 0);  // the pages after it are not asked
}

TEST_F(ThreePages, ScriptStepsActOnThePageShownWithTheSheetButtons) {
  b_.requireText = true;
  QNUIScript script;
  script.RunDialog({QNDialogStep::SetCheck(kSkipCheck, 1), QNWizardStep::Next(), QNWizardStep::Next(),
                    QNDialogStep::SetText(kNameEdit, "ok"), QNWizardStep::Next(), QNWizardStep::Back(),
                    QNWizardStep::Next(), QNWizardStep::Finish()},
                   "Wizard");
  script.AnswerMessage(kQNAnswerOK, "name first");  // B refuses the first Next
  QNUIScriptScope scope(script);
  EXPECT_EQ(QNRunWizard(wizard_), kQNWizardFinished);
  EXPECT_TRUE(script.Errors().empty()) << std::string(script.Errors().front().view());
  EXPECT_EQ(script.Remaining(), 0);
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_EQ(script.Shown()[0].kind, QNBoxKind::Message);
  EXPECT_EQ(script.Shown()[1].kind, QNBoxKind::Dialog);
  EXPECT_EQ(script.Shown()[1].answer, kQNWizardFinished);
  const std::vector<std::string> activations = [&] {
    std::vector<std::string> out;
    for (const std::string& line : log_)
      if (line.find("activate") != std::string::npos) out.push_back(line);
    return out;
  }();
  EXPECT_EQ(activations, (std::vector<std::string>{"A activate 1", "B activate 2", "C activate 2", "B activate 3",
                                                   "C activate 2"}));
}

TEST_F(ThreePages, ScriptErrorsForUnavailableButtonsMissingControlsAndAWizardLeftOpen) {
  struct Case {
    const char* name;
    std::vector<QNDialogStep> steps;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"back on the first page", {QNWizardStep::Back(), QNWizardStep::Cancel()}, "button 12323 is not available"},
      {"finish before the last page", {QNWizardStep::Finish(), QNWizardStep::Cancel()}, "button 12325"},
      {"next on the last page",
       {QNWizardStep::Next(), QNWizardStep::Next(), QNWizardStep::Next(), QNWizardStep::Cancel()},
       "button 12324"},
      {"a control of no page", {QNDialogStep::SetText(999, "x"), QNWizardStep::Cancel()}, "control 999"},
      {"left open", {QNWizardStep::Next()}, "still open"},
      {"a step after the end", {QNWizardStep::Cancel(), QNWizardStep::Next()}, "ended before its last step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNUIScript script;
    script.RunDialog(c.steps);
    QNUIScriptScope scope(script);
    EXPECT_EQ(QNRunWizard(wizard_), kQNControlCancel);
    ASSERT_EQ(script.Errors().size(), 1u);
    EXPECT_NE(std::string(script.Errors().front().view()).find(c.error), std::string::npos)
        << std::string(script.Errors().front().view());
  }
}

}  // namespace

namespace {

TEST_F(ThreePages, AJsonScriptPressesTheSheetButtonsByTheirIds) {
  QNUIScript script;
  QNString error;
  ASSERT_TRUE(QNParseUIScript(R"({"expect": [{"kind": "dialog", "contains": "Test", "steps": [
      {"set_text": 100, "text": "x"}, {"click": 12324}, {"click": 12324}, {"click": 12323},
      {"click": 12324}, {"click": 12325}]}]})",
                              script, error))
      << error.str();
  QNUIScriptScope scope(script);
  EXPECT_EQ(QNRunWizard(wizard_), kQNWizardFinished);
  EXPECT_TRUE(script.Errors().empty());
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "C finish"), 1);
}

}  // namespace
