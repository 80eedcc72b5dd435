// The complex-condition wizard in a real window, offscreen: every page laid
// out from its template with its texts, a user's clicks on trees, the
// function list, radio buttons and the sheet's buttons, pictures that are
// not blank, and the operand Finish writes.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <map>

#include "condition_wizard_fixture.h"
#include "qpan/condition_wizard.h"
#include "qtview/offscreen.h"
#include "query/condition.h"
#include "query/request.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

using namespace qpan_wizard_test;

namespace {

// More than this share of a picture's pixels must differ from its commonest
// colour for it to show something.
constexpr double kBlankShare = 0.01;

bool ShowsSomething(QWidget* window) {
  const QImage image = window->grab().toImage();
  if (image.isNull()) return false;
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  int commonest = 0;
  for (const auto& [colour, count] : counts) commonest = std::max(commonest, count);
  const double pixels = static_cast<double>(image.width()) * image.height();
  return (pixels - commonest) / pixels > kBlankShare;
}

QWidget* ShownPage(QWidget* wizard) { return wizard->findChild<QStackedWidget*>()->currentWidget(); }

template <typename W>
W* OnPage(QWidget* wizard, int id) {
  return ShownPage(wizard)->findChild<W*>(QString("qn_%1").arg(id));
}

// A click through the window system, as a user's.
void ClickAt(QWidget* widget, QPoint at) {
  QWidget* top = widget->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, at));
}

// Clicks the row of the shown page's tree or list that reads text.
bool ClickRow(QWidget* wizard, const QString& text) {
  auto* tree = OnPage<QTreeView>(wizard, kQPWizardTree);
  if (tree == nullptr) return false;
  QAbstractItemModel* model = tree->model();
  const QModelIndexList found =
      model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  for (QModelIndex up = found.front().parent(); up.isValid(); up = up.parent()) tree->expand(up);
  tree->scrollTo(found.front());
  ClickAt(tree->viewport(), tree->visualRect(found.front()).center());
  return true;
}

// A radio button takes a click on its mark or label, not anywhere in its cell.
void ClickRadio(QWidget* wizard, int id) {
  auto* radio = OnPage<QRadioButton>(wizard, id);
  QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(radio->height() / 2, radio->height() / 2));
}

void Press(QWidget* wizard, int id) {
  QTest::mouseClick(wizard->findChild<QPushButton*>(QString("qn_%1").arg(id)), Qt::LeftButton);
}

TEST(ConditionWizardWindow, EveryPageShowsAndTakesAUsersClicks) {
  QNOffscreenSession();
  std::unique_ptr<QNFileUniverse> universe = WizardUniverse();
  ASSERT_TRUE(universe);
  _QNRequest request("R", universe.get());
  _QNReqCondition condition(&request);
  condition.SetObjectId(kQuantity, 0);
  condition.AddOperand(kQNOperandConstant);
  const QNIntArray candidates{kCustomer, kQuantity};

  struct PageSeen {
    QString title;  // the first text of the page
    bool picture = false;
  };
  std::vector<PageSeen> pages;
  std::vector<bool> clicked;
  bool seen = false;
  // Acts once the wizard's modal loop runs.
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* wizard = QApplication::activeModalWidget();
    if (wizard == nullptr || wizard->objectName() != "qn_wizard" || !wizard->isVisible()) return;
    timer.stop();
    seen = true;
    auto note = [&] {
      pages.push_back({OnPage<QLabel>(wizard, kQPWizardText1)->text(), ShowsSomething(wizard)});
    };
    note();
    clicked.push_back(ClickRow(wizard, "Quantity"));
    Press(wizard, kQNWizardNext);
    note();
    clicked.push_back(ClickRow(wizard, QString::fromUtf8(QNResourceString(25550).str().c_str())));  // maximum
    Press(wizard, kQNWizardNext);
    note();
    ClickRadio(wizard, kQPWizardRadioSecond);
    clicked.push_back(ClickRow(wizard, "City"));
    Press(wizard, kQNWizardNext);
    note();
    Press(wizard, kQNWizardNext);  // not correlated
    note();
    ClickRadio(wizard, kQPWizardRadioFirst);  // any
    Press(wizard, kQNWizardFinish);
    if (wizard->isVisible()) QTest::keyClick(wizard, Qt::Key_Escape);
  });
  timer.start();
  CQPComplexConditionWizard wizard(universe.get(), &condition, 0, &candidates, "Complex Condition Wizard");
  EXPECT_EQ(wizard.Run(), kQNWizardFinished);
  ASSERT_TRUE(seen);
  EXPECT_EQ(clicked, (std::vector<bool>{true, true, true}));
  ASSERT_EQ(pages.size(), 5u);
  const int titles[] = {25541, 25544, 25553, 25558, 25563};
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[i].title.toStdString(), QNResourceString(titles[i]).str());
    EXPECT_TRUE(pages[i].picture);
  }
  _QNReqConditionOperand& operand = *condition.OperandAt(0);
  EXPECT_EQ(operand.GetType(), 10);  // maximum
  EXPECT_EQ(operand.GetValueObjectId(0), kQuantity);
  EXPECT_EQ(operand.IsGroupByUsed(), 1);
  EXPECT_EQ(operand.GetGroupByObjects()->values(), (std::vector<int32_t>{kCity}));
  EXPECT_EQ(operand.IsCorrelationUsed(), 0);
  EXPECT_EQ(operand.GetQuantifier(), 2);
}

}  // namespace
