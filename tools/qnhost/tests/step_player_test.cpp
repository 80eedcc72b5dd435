// The offscreen step player of qnhost pick on a window of two trees (one
// with check marks, both taking drags), a check box and an edit: each kind
// of script step changes the window as the user's input would and reaches
// the logic with its notification; a step the window cannot take is refused
// with the reason, and the logic hears nothing of it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pick_step_player.h"
#include "qtview/offscreen.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/templates.h"
#include "viewkit/tree_control.h"

namespace {

enum : int { kMarked = 1000, kPlain = 1003, kKeep = 1012, kName = 1020 };
// Nodes of both trees: 0 Customer (1 City, 2 Region).
enum : int { kCustomer = 0, kCity = 1, kRegion = 2 };

constexpr QNTemplateControl Line(int id, QNControlKind kind, int row, int column, std::string_view literal = {}) {
  QNTemplateControl line;
  line.id = id;
  line.kind = kind;
  line.row = row;
  line.column = column;
  line.minimumWidth = id == 0 ? 40 : 0;
  line.literal = literal;
  return line;
}

constexpr QNTemplateControl kLines[] = {
    Line(0, QNControlKind::Unknown, 0, 0, "Steps"),
    Line(kMarked, QNControlKind::Tree, 0, 0),
    Line(kPlain, QNControlKind::Tree, 0, 1),
    Line(kKeep, QNControlKind::CheckBox, 1, 0, "Keep"),
    Line(kName, QNControlKind::Edit, 1, 1),
    Line(kQNControlOK, QNControlKind::Button, 2, 0, "OK"),
};

class Steps : public QNDialogLogic {
 public:
  std::vector<QNDialogEvent> events;

  [[nodiscard]] QNString Title() const override { return "Steps"; }
  [[nodiscard]] int TemplateId() const override { return 0; }
  [[nodiscard]] bool OnInit(QNDialogState& state) override {
    if (!state.Bind({kMarked, kPlain, kKeep, kName, kQNControlOK})) return false;
    for (int id : {kMarked, kPlain}) {
      QNTreeControl* tree = state.Models().Tree(id);
      const int customer = tree->InsertLast(-1, "Customer");
      tree->InsertLast(customer, "City");
      tree->InsertLast(customer, "Region");
      tree->SetDragDrop(true);
    }
    state.Models().Tree(kMarked)->SetCheckMarks(true);
    return true;
  }
  bool OnEvent(QNDialogState& /*state*/, const QNDialogEvent& event) override {
    events.push_back(event);
    return true;
  }
  // The events of one control with that code.
  [[nodiscard]] std::vector<QNDialogEvent> Heard(int control, int code) const {
    std::vector<QNDialogEvent> found;
    for (const QNDialogEvent& e : events)
      if (e.control == control && e.code == code) found.push_back(e);
    return found;
  }
};

class StepPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)QNOffscreenSession();
    QNTemplate layout;
    layout.lines = kLines;
    window_ = std::make_unique<QNOffscreenDialog>(logic_, layout);
    ASSERT_TRUE(window_->IsOpen());
  }
  std::string Play(const QNDialogStep& step) { return QNHostPlayOffscreenStep(*window_, logic_, step); }
  [[nodiscard]] const QNTreeControl& Tree(int id) const { return *window_->State().Models().FindTree(id); }

  Steps logic_;
  std::unique_ptr<QNOffscreenDialog> window_;
};

}  // namespace

TEST_F(StepPlayer, TogglesACheckMarkAsAUserDoes) {
  ASSERT_EQ(Play(QNDialogStep::ToggleMark(kMarked, kCity)), "");
  EXPECT_TRUE(Tree(kMarked).IsChecked(kCity));
  ASSERT_EQ(Play(QNDialogStep::ToggleMark(kMarked, kCity)), "");
  EXPECT_FALSE(Tree(kMarked).IsChecked(kCity));
  const std::vector<QNDialogEvent> toggles = logic_.Heard(kMarked, kQNNotifyTreeCheck);
  ASSERT_EQ(toggles.size(), 2u);
  EXPECT_EQ(toggles[0].detail, kCity);

  // A tree without marks, and a node that is not there.
  EXPECT_EQ(Play(QNDialogStep::ToggleMark(kPlain, kCity)), "is a tree without check marks");
  EXPECT_EQ(Play(QNDialogStep::ToggleMark(kMarked, 9)), "has no node 9");
  EXPECT_EQ(Play(QNDialogStep::ToggleMark(kKeep, 0)), "is no tree");
  EXPECT_TRUE(logic_.Heard(kPlain, kQNNotifyTreeCheck).empty());
}

TEST_F(StepPlayer, DropsTheSelectedNodesOfOneTreeOnAnother) {
  // Nothing selected in the source: no drag to make.
  EXPECT_EQ(Play(QNDialogStep::Drop(kPlain, kMarked, kCity)),
            "takes no drop from control 1003: both trees must take drags and the source must have a selection");
  ASSERT_EQ(Play(QNDialogStep::Select(kPlain, kRegion)), "");
  ASSERT_EQ(Play(QNDialogStep::Drop(kPlain, kMarked, kCity)), "");
  ASSERT_EQ(Play(QNDialogStep::Drop(kPlain, kMarked)), "");  // the empty area
  const std::vector<QNDialogEvent> drops = logic_.Heard(kMarked, kQNNotifyTreeDrop);
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(drops[0].detail, kCity);
  EXPECT_EQ(drops[0].source, kPlain);
  EXPECT_EQ(drops[1].detail, -1);

  // Onto its own tree: refused by the view, no event and no error.
  EXPECT_EQ(Play(QNDialogStep::Drop(kPlain, kPlain, kCustomer)), "");
  EXPECT_TRUE(logic_.Heard(kPlain, kQNNotifyTreeDrop).empty());
  EXPECT_EQ(Play(QNDialogStep::Drop(kPlain, kMarked, 9)), "has no node 9");
  EXPECT_EQ(Play(QNDialogStep::Drop(kKeep, kMarked)), "takes no drop from control 1012: both must be trees");
  EXPECT_EQ(Play(QNDialogStep::Drop(4242, kMarked)), "is missing");
  EXPECT_EQ(logic_.Heard(kMarked, kQNNotifyTreeDrop).size(), 2u);
}

TEST_F(StepPlayer, SetsChecksAndTextsAndRefusesWhatAControlIsNot) {
  ASSERT_EQ(Play(QNDialogStep::SetCheck(kKeep, 1)), "");
  EXPECT_EQ(window_->Check(kKeep), 1);
  // Already so: no click.
  ASSERT_EQ(Play(QNDialogStep::SetCheck(kKeep, 1)), "");
  ASSERT_EQ(Play(QNDialogStep::SetCheck(kKeep, 0)), "");
  EXPECT_EQ(window_->Check(kKeep), 0);
  EXPECT_EQ(logic_.Heard(kKeep, kQNNotifyCheck).size(), 2u);

  ASSERT_EQ(Play(QNDialogStep::SetText(kName, "Paris")), "");
  EXPECT_EQ(window_->Text(kName), "Paris");
  EXPECT_FALSE(logic_.Heard(kName, kQNNotifyEditChange).empty());

  EXPECT_EQ(Play(QNDialogStep::SetCheck(kName, 1)), "is no check box or radio button");
  EXPECT_EQ(Play(QNDialogStep::Spin(kName, 2)), "is no number field");
  EXPECT_EQ(Play(QNDialogStep::Click(4242)), "is missing");
}
