// The wizard window: its pages on a stack with the sheet's text above and
// Back, Next, Finish and Cancel below, enabled as the run allows; typing and
// presses reach the page shown, a page that refuses keeps the user, Back
// shows what was typed before, and Escape cancels.
#include "wizard_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "modal_watch.h"
#include "picture_check.h"
#include "qtview/offscreen.h"
#include "viewkit/ui.h"
#include "viewkit/wizard.h"

namespace {

constexpr int kName = 100;
constexpr int kCity = 200;

// A page without a template: one edit, which the page wants filled before
// it lets the user go on.
class EditPage : public QNWizardPage {
 public:
  explicit EditPage(int id) : id_(id) {}
  int TemplateId() const override { return 0; }
  bool OnInit(QNDialogState& s) override {
    s.AddControl(id_, QNControlKind::Edit);
    return true;
  }
  QNWizardPage* OnNext(QNDialogState& s, QNWizardPage* following) override {
    return s.Text(id_).IsEmpty() ? nullptr : following;
  }
  void OnActivate(QNDialogState&, int kind) override { lastKind = kind; }
  bool OnFinish(QNDialogState& s) override {
    typed = s.Text(id_).str();
    return true;
  }
  int lastKind = 0;
  std::string typed;

 private:
  int id_;
};

QNQtWizardWindow* WizardOf(QWidget* modal) { return qobject_cast<QNQtWizardWindow*>(modal); }

bool Enabled(QNQtWizardWindow& w, int id) { return w.Button(id) != nullptr && w.Button(id)->isEnabled(); }

void Press(QNQtWizardWindow& w, int id) { QTest::mouseClick(w.Button(id), Qt::LeftButton); }

QLineEdit* EditOn(QNQtWizardWindow& w, int page, int id) {
  return w.PageWidget(page)->findChild<QLineEdit*>(QString("qn_%1").arg(id));
}

TEST(QtWizardWindow, PagesButtonsAndTypingFollowTheRun) {
  QNOffscreenSession();
  EditPage first(kName);
  EditPage second(kCity);
  QNWizardLogic sheet("Address Wizard");
  sheet.SetText("Where the parcel goes.");
  sheet.AddPage(first);
  sheet.AddPage(second);
  struct Seen {
    bool found = false;
    QString title;
    QString text;
    std::vector<int> pages;  // the page shown after each step
    std::vector<bool> back, next, finish;
    bool pictureHasContent = false;
    QString typedBack;
  } seen;
  ModalWatch watch([&](QWidget* modal) {
    QNQtWizardWindow* w = WizardOf(modal);
    if (w == nullptr) return;
    seen.found = true;
    seen.title = w->windowTitle();
    seen.text = w->findChild<QLabel*>("qn_wizard_text")->text();
    auto note = [&] {
      seen.pages.push_back(w->ShownPage());
      seen.back.push_back(Enabled(*w, kQNWizardBack));
      seen.next.push_back(Enabled(*w, kQNWizardNext));
      seen.finish.push_back(Enabled(*w, kQNWizardFinish));
    };
    note();
    Press(*w, kQNWizardNext);  // the page refuses: its edit is empty
    note();
    QTest::keyClicks(EditOn(*w, 0, kName), "Ada");
    Press(*w, kQNWizardNext);
    note();
    seen.pictureHasContent = QNJudgePicture(w->grab().toImage()).hasContent;
    QTest::keyClicks(EditOn(*w, 1, kCity), "Lyon");
    Press(*w, kQNWizardBack);
    note();
    seen.typedBack = EditOn(*w, 0, kName)->text();
    Press(*w, kQNWizardNext);
    Press(*w, kQNWizardFinish);
  });
  EXPECT_EQ(QNRunWizard(sheet), kQNWizardFinished);
  ASSERT_TRUE(watch.Seen());
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, "Address Wizard");
  EXPECT_EQ(seen.text, "Where the parcel goes.");
  EXPECT_EQ(seen.pages, (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(seen.back, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(seen.next, (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(seen.finish, (std::vector<bool>{false, false, true, false}));
  EXPECT_TRUE(seen.pictureHasContent);
  EXPECT_EQ(seen.typedBack, "Ada");
  EXPECT_EQ(second.typed, "Lyon");
  EXPECT_EQ(second.lastKind, kQNWizardActivateNext);
  EXPECT_EQ(first.lastKind, kQNWizardActivateBack);
}

TEST(QtWizardWindow, EscapeAndTheCancelButtonCancel) {
  QNOffscreenSession();
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "escape" : "cancel button");
    EditPage only(kName);
    QNWizardLogic sheet("One Page");
    sheet.AddPage(only);
    ModalWatch watch([&](QWidget* modal) {
      QNQtWizardWindow* w = WizardOf(modal);
      if (w == nullptr) return;
      if (escape) {
        QTest::keyClick(modal, Qt::Key_Escape);
      } else {
        Press(*w, kQNControlCancel);
      }
    });
    EXPECT_EQ(QNRunWizard(sheet), kQNControlCancel);
    EXPECT_TRUE(watch.Seen());
    EXPECT_TRUE(only.typed.empty());  // no page was asked to finish
  }
}

}  // namespace
