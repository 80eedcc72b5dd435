// The sort dialog under scripts: what it shows when it opens, adding,
// removing, ordering and moving sorts, the object tree that hides sorted
// objects, drags between the trees, the sorts it keeps unshown, and Cancel,
// which leaves the query's stored bytes as they were.
#include "qpan/sort_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "query/query.h"
#include "query/request.h"
#include "query/sort_part.h"
#include "scripted_run.h"
#include "sort_dialog_fixture.h"
#include "streams.h"
#include "universe_json/file_universe.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

namespace {

using namespace qpan_sort_test;
using Dialog = CQPSortDialog;
using Step = QNDialogStep;

// A panel that lets rows be ordered by every object but Code.
class NoCodePanel : public QNSortDialogPanel {
 public:
  // The refusal shows up as a missing row: Code does not appear in the object tree at all when
  // this panel is used, while the other objects keep their rows.
  int CanSortObject(int32_t objectId) override { return objectId == kCode ? 0 : 1; }
};

// A notification no control raises: the probe step that lets a test look at
// the running dialog.
constexpr int kProbe = 4711;

// Stands between the script and the real dialog. Probe events are answered here and the rest goes
// to CQPSortDialog, so a test can look at the controls and the working sorts between two steps
// without changing either. Probes run in the order they were added, one for each probe step.
class ProbedDialog : public CQPSortDialog {
 public:
  using Probe = std::function<void(QNDialogState&, const CQPSortDialog&)>;
  ProbedDialog(QNSortDialogPanel* panel, _QNRequest* request) : CQPSortDialog(panel, request) {}
  void AddProbe(Probe probe) { probes_.push_back(std::move(probe)); }
  // The probe event is consumed, so the real dialog gets no chance to react to it. A probe step
  // beyond the last stored probe does nothing and still counts as handled.
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override {
    if (event.code == kProbe) {
      if (next_ < probes_.size()) probes_[next_++](state, *this);
      return true;
    }
    return CQPSortDialog::OnEvent(state, event);
  }
  // The expectations sit inside the lambdas, so a probe that is not reached would fail nothing by
  // itself. Tests therefore compare this count with the number of probes they added.
  [[nodiscard]] size_t ProbesRun() const { return next_; }

 private:
  std::vector<Probe> probes_;
  // Index of the next probe to run, and so also the number already run. It is not reset between
  // runs.
  size_t next_ = 0;
};

// The control named here does not matter, because OnEvent decides by the code alone.
Step ProbeStep() { return Step::Notify(Dialog::kControlObjects, kProbe); }

// A copy of the two values a test compares, detached from the part, so that whole sort lists can
// be compared with one ==. Order 1 is shown as ascending and 2 as descending; a sort with order 0
// gets no node.
struct SortSeen {
  int32_t objectId;
  int32_t order;
  bool operator==(const SortSeen&) const = default;
};

// Reads the part itself and so includes the sorts that have no node. ListOf sees just the nodes;
// tests use both to show that the two agree or where they differ on purpose.
std::vector<SortSeen> SortsOf(const _QNReqSortPart& part) {
  std::vector<SortSeen> out;
  for (int i = 0; i < part.GetSortCount(); ++i) out.push_back({part.GetSort(i)->GetObjectId(), part.GetSort(i)->GetOrder()});
  return out;
}

// The sort list as "text:image" per node.
std::string ListOf(QNDialogState& state) {
  // A missing tree gives the same empty string as a tree without nodes. The images are part of the
  // text so that one comparison covers both the order of the nodes and the direction of each sort.
  const QNTreeControl* tree = state.Models().FindTree(Dialog::kControlSorts);
  std::string out;
  for (int node = 0; tree && node < tree->Count(); ++node)
    out += (out.empty() ? "" : " ") + tree->Text(node).str() + ":" + std::to_string(tree->Image(node, kQNTreeImageNormal));
  return out;
}

// Compares the whole text of a node and walks all nodes of the object tree, so a name matches
// wherever its node stands. Without a tree the answer is false.
bool ObjectShown(QNDialogState& state, const char* name) {
  const QNTreeControl* tree = state.Models().FindTree(Dialog::kControlObjects);
  for (int node = 0; tree && node < tree->Count(); ++node)
    if (tree->Text(node) == name) return true;
  return false;
}

class SortDialogTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so the tests can use request_
  // without checking it again.
  void SetUp() override {
    universe_ = SortUniverse();
    ASSERT_TRUE(universe_);
    query_ = std::make_unique<_QNQuery>(QNString("sorting"), universe_.get());
    ASSERT_NE(query_->AddRequest(), nullptr);
    request_ = query_->RequestAt(0);
    ASSERT_NE(request_, nullptr);
  }

  // AddSort gives a new sort an order of its own, so the wanted one is set afterwards. That is
  // also how a sort without order, such as {kRegion, 0}, is made.
  void AddSorts(std::initializer_list<SortSeen> sorts) {
    for (const SortSeen& s : sorts) {
      QNReqSort* sort = request_->SortPart()->AddSort(s.objectId, 0);
      ASSERT_NE(sort, nullptr);
      sort->SetOrder(s.order);
    }
  }

  // Encodes the whole query and not just its sorts, so a change anywhere in it would show. The
  // failure is reported with EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  std::vector<uint8_t> QueryBytes() const {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(QNQpanEncodeQuery(*query_, bytes).IsSuccess());
    return bytes;
  }

  // Runs the dialog through the script's steps (then the probes it holds)
  // and answers its end code.
  int Run(ProbedDialog& dialog, std::vector<QNDialogStep> steps) {
    return RunUnderScript(std::move(steps), "Sort", [&] { return dialog.Run(); });
  }

  // Declared before the query, which is built with a plain pointer to it: members are destroyed in
  // reverse order, so the query goes first.
  std::unique_ptr<QNFileUniverse> universe_;
  std::unique_ptr<_QNQuery> query_;
  // Owned by query_. The dialogs get this same pointer, and OK writes the sorts back into it.
  _QNRequest* request_ = nullptr;
  NoCodePanel panel_;
};

TEST_F(SortDialogTest, OpensWithOneNodePerSortAndTheInitialSelection) {
  struct Case {
    const char* what;
    std::vector<SortSeen> sorts;
    const char* list;
    int selected;
    bool editable;
  };
  // The image tells direction and kind together: 13 is an ascending plain object, 14 an ascending
  // measure, 11 and 12 the same two descending. So {kCity, 2} gives "City:11" and {kQuantity, 1}
  // gives "Quantity:14". The selected node is the last one, or -1 when there is none.
  const Case cases[] = {
      {"no sort", {}, "", -1, false},
      {"one sort: node 0", {{kName, 1}}, "Name:13", 0, true},
      {"two sorts: node 1", {{kName, 1}, {kRevenue, 2}}, "Name:13 Revenue:12", 1, true},
      {"images by order and measure", {{kCity, 2}, {kQuantity, 1}, {kRegion, 1}}, "City:11 Quantity:14 Region:13",
       1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one request, so without this the sorts of the earlier cases would pile up in
    // the later ones.
    request_->SortPart()->RemoveAll();
    for (const SortSeen& s : c.sorts) request_->SortPart()->AddSort(s.objectId, 0)->SetOrder(s.order);
    ProbedDialog dialog(&panel_, request_);
    dialog.AddProbe([&](QNDialogState& state, const CQPSortDialog& self) {
      EXPECT_EQ(self.TemplateId(), 25002);
      EXPECT_EQ(self.HelpContext(), 6454);
      EXPECT_EQ(ListOf(state), c.list);
      EXPECT_EQ(state.Models().FindTree(Dialog::kControlSorts)->SelectedNode(), c.selected);
      for (int id : {Dialog::kControlRemove, Dialog::kControlAscending, Dialog::kControlDescending})
        EXPECT_EQ(state.IsEnabled(id), c.editable) << id;
      // Both move buttons start disabled, even with node 1 of two selected. They come on when a
      // selection is made in the running dialog, as MoveButtonsFollowTheSelection shows.
      EXPECT_FALSE(state.IsEnabled(Dialog::kControlMoveUp));
      EXPECT_FALSE(state.IsEnabled(Dialog::kControlMoveDown));
      EXPECT_EQ(state.Text(Dialog::kControlHideSorted), "&Hide objects already sorted");
      EXPECT_FALSE(ObjectShown(state, "Code"));  // the panel does not sort by it
      EXPECT_TRUE(ObjectShown(state, "Name"));
    });
    EXPECT_EQ(Run(dialog, {ProbeStep(), Step::Click(kQNControlCancel)}), kQNControlCancel);
    EXPECT_EQ(dialog.ProbesRun(), 1u);
  }
}

// The counterpart of the check for Code in the test above: with no panel to ask, nothing is
// filtered out.
TEST_F(SortDialogTest, WithoutPanelEveryShownObjectMayBeSorted) {
  ProbedDialog dialog(nullptr, request_);
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog&) { EXPECT_TRUE(ObjectShown(state, "Code")); });
  EXPECT_EQ(Run(dialog, {ProbeStep(), Step::Click(kQNControlCancel)}), kQNControlCancel);
  EXPECT_EQ(dialog.ProbesRun(), 1u);
}

// A selection with true as its last argument extends the one before, so the first Add takes Name
// and Revenue together. Both start ascending, which gives "Name:13 Revenue:14". The two later
// attempts to add them find their sorts present and leave the list and the orders alone.
TEST_F(SortDialogTest, AddingTakesTheSelectedObjectsOnceAndOKWritesThemBack) {
  ProbedDialog dialog(&panel_, request_);
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog& d) {
    EXPECT_EQ(ListOf(state), "Name:13 Revenue:14");
    EXPECT_EQ(state.Models().FindTree(Dialog::kControlSorts)->SelectedNodes().values(), std::vector<int32_t>{0});
    EXPECT_EQ(SortsOf(*d.WorkingSorts()), (std::vector<SortSeen>{{kName, 1}, {kRevenue, 1}}));
  });
  const int code = Run(dialog, {Step::Select(Dialog::kControlObjects, kNodeName),
                                Step::Select(Dialog::kControlObjects, kNodeRevenue, true),
                                Step::Click(Dialog::kControlAdd),
                                // Re-adding: by the button and by a double click.
                                Step::Select(Dialog::kControlObjects, kNodeName), Step::Click(Dialog::kControlAdd),
                                Step::Select(Dialog::kControlObjects, kNodeRevenue),
                                Step::DoubleClick(Dialog::kControlObjects), ProbeStep(), Step::Click(kQNControlOK)});
  EXPECT_EQ(code, kQNControlOK);
  EXPECT_EQ(dialog.ProbesRun(), 1u);
  EXPECT_EQ(SortsOf(*request_->SortPart()), (std::vector<SortSeen>{{kName, 1}, {kRevenue, 1}}));
}

// Opening a class by its expander raises the double click's code as a
// notification; it adds nothing.
TEST_F(SortDialogTest, OpeningAClassByItsExpanderAddsNothing) {
  ProbedDialog dialog(&panel_, request_);
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog& d) {
    EXPECT_EQ(ListOf(state), "");
    EXPECT_EQ(d.WorkingSorts()->GetSortCount(), 0);
  });
  // Name is selected first on purpose: were the expander's notification taken for a double click,
  // that selection would be added and the list would read "Name:13".
  EXPECT_EQ(Run(dialog, {Step::Select(Dialog::kControlObjects, kNodeName),
                         Step::Notify(Dialog::kControlObjects, kQNNotifyTreeExpand, kNodeCustomer), ProbeStep(),
                         Step::Click(kQNControlCancel)}),
            kQNControlCancel);
  EXPECT_EQ(dialog.ProbesRun(), 1u);
}

// A class node such as Customer is no object to sort by, so selecting it turns Add off; selecting
// City turns it on again.
TEST_F(SortDialogTest, TheAddButtonFollowsTheObjectSelection) {
  ProbedDialog dialog(&panel_, request_);
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog&) { EXPECT_FALSE(state.IsEnabled(Dialog::kControlAdd)); });
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog&) { EXPECT_TRUE(state.IsEnabled(Dialog::kControlAdd)); });
  EXPECT_EQ(Run(dialog, {Step::Select(Dialog::kControlObjects, kNodeCustomer), ProbeStep(),
                         Step::Select(Dialog::kControlObjects, kNodeCity), ProbeStep(), Step::Click(kQNControlCancel)}),
            kQNControlCancel);
  EXPECT_EQ(dialog.ProbesRun(), 2u);
}

// The tree has to follow the sorts while hiding is on. Removing node 0 takes away Name's sort, and
// Name comes back without another click on the switch, while City stays hidden until the switch is
// turned off.
TEST_F(SortDialogTest, HidingSortedObjectsAndShowingThemAgainAfterTheirRemoval) {
  AddSorts({{kName, 1}, {kCity, 2}});
  ProbedDialog dialog(&panel_, request_);
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog&) {
    EXPECT_FALSE(ObjectShown(state, "Name"));
    EXPECT_FALSE(ObjectShown(state, "City"));
    EXPECT_TRUE(ObjectShown(state, "Region"));
  });
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog&) {
    EXPECT_EQ(ListOf(state), "City:11");
    EXPECT_TRUE(ObjectShown(state, "Name"));  // its sort is gone
    EXPECT_FALSE(ObjectShown(state, "City"));
  });
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog&) { EXPECT_TRUE(ObjectShown(state, "City")); });
  EXPECT_EQ(Run(dialog, {Step::Click(Dialog::kControlHideSorted), ProbeStep(), Step::Select(Dialog::kControlSorts, 0),
                         Step::Click(Dialog::kControlRemove), ProbeStep(), Step::Click(Dialog::kControlHideSorted),
                         ProbeStep(), Step::Click(kQNControlOK)}),
            kQNControlOK);
  EXPECT_EQ(dialog.ProbesRun(), 3u);
  EXPECT_EQ(SortsOf(*request_->SortPart()), (std::vector<SortSeen>{{kCity, 2}}));
}

TEST_F(SortDialogTest, TogglingTwiceGivesBackOrderAndImage) {
  AddSorts({{kName, 1}, {kRevenue, 2}});
  ProbedDialog dialog(&panel_, request_);
  // The list after each change, starting from "Name:13 Revenue:12". Two double clicks take Revenue
  // to 14 and back to 12, two more take Name to 11 and back to 13. Then both are selected:
  // Ascending gives 13 and 14, Descending gives 11 and 12.
  const std::vector<const char*> lists = {"Name:13 Revenue:14", "Name:13 Revenue:12", "Name:11 Revenue:12",
                                          "Name:13 Revenue:12", "Name:13 Revenue:14", "Name:11 Revenue:12"};
  for (const char* list : lists)
    dialog.AddProbe([list](QNDialogState& state, const CQPSortDialog&) { EXPECT_EQ(ListOf(state), list); });
  // Node 1 (Revenue) is selected when the dialog opens.
  EXPECT_EQ(Run(dialog, {Step::DoubleClick(Dialog::kControlSorts), ProbeStep(), Step::DoubleClick(Dialog::kControlSorts),
                         ProbeStep(), Step::Select(Dialog::kControlSorts, 0), Step::DoubleClick(Dialog::kControlSorts), ProbeStep(),
                         Step::DoubleClick(Dialog::kControlSorts), ProbeStep(),
                         Step::Select(Dialog::kControlSorts, 1, true), Step::Click(Dialog::kControlAscending),
                         ProbeStep(), Step::Click(Dialog::kControlDescending), ProbeStep(), Step::Click(kQNControlOK)}),
            kQNControlOK);
  EXPECT_EQ(dialog.ProbesRun(), 6u);
  EXPECT_EQ(SortsOf(*request_->SortPart()), (std::vector<SortSeen>{{kName, 2}, {kRevenue, 2}}));
}

TEST_F(SortDialogTest, MoveButtonsFollowTheSelection) {
  AddSorts({{kName, 1}, {kCity, 1}, {kRegion, 2}});
  struct Case {
    const char* what;
    std::vector<QNDialogStep> select;
    bool up;
    bool down;
  };
  // A move needs exactly one selected node with a neighbour on that side. With three sorts, node 0
  // can go down, node 2 can go up and node 1 both ways; two selected nodes or none (-1) turn both
  // buttons off.
  const Case cases[] = {
      {"first", {Step::Select(Dialog::kControlSorts, 0)}, false, true},
      {"middle", {Step::Select(Dialog::kControlSorts, 1)}, true, true},
      {"last", {Step::Select(Dialog::kControlSorts, 2)}, true, false},
      {"two selected", {Step::Select(Dialog::kControlSorts, 0), Step::Select(Dialog::kControlSorts, 1, true)}, false,
       false},
      {"none selected", {Step::Select(Dialog::kControlSorts, -1)}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new dialog for each case over the same sorts. Ending with Cancel leaves the request alone,
    // so no case affects the next.
    ProbedDialog dialog(&panel_, request_);
    dialog.AddProbe([&](QNDialogState& state, const CQPSortDialog&) {
      EXPECT_EQ(state.IsEnabled(Dialog::kControlMoveUp), c.up);
      EXPECT_EQ(state.IsEnabled(Dialog::kControlMoveDown), c.down);
    });
    std::vector<QNDialogStep> steps = c.select;
    steps.push_back(ProbeStep());
    steps.push_back(Step::Click(kQNControlCancel));
    EXPECT_EQ(Run(dialog, steps), kQNControlCancel);
    EXPECT_EQ(dialog.ProbesRun(), 1u);
  }
}

TEST_F(SortDialogTest, MovingKeepsNodesSortsAndTheSelectionTogether) {
  AddSorts({{kName, 1}, {kCity, 1}, {kRevenue, 2}});
  ProbedDialog dialog(&panel_, request_);
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog& d) {
    EXPECT_EQ(ListOf(state), "City:13 Revenue:12 Name:13");
    EXPECT_EQ(SortsOf(*d.WorkingSorts()), (std::vector<SortSeen>{{kCity, 1}, {kRevenue, 2}, {kName, 1}}));
    EXPECT_EQ(state.Models().FindTree(Dialog::kControlSorts)->SelectedNode(), 2);
    EXPECT_FALSE(state.IsEnabled(Dialog::kControlMoveDown));  // now the last
    EXPECT_TRUE(state.IsEnabled(Dialog::kControlMoveUp));
  });
  // Name is selected once and then moved by repeated clicks, which works only if the selection
  // travels with the node. Two moves down give City, Revenue, Name; two up restore the first
  // order; two down again give the order that OK writes.
  EXPECT_EQ(Run(dialog, {Step::Select(Dialog::kControlSorts, 0), Step::Click(Dialog::kControlMoveDown),
                         Step::Click(Dialog::kControlMoveDown), ProbeStep(), Step::Click(Dialog::kControlMoveUp),
                         Step::Click(Dialog::kControlMoveUp), Step::Click(Dialog::kControlMoveDown),
                         Step::Click(Dialog::kControlMoveDown), Step::Click(kQNControlOK)}),
            kQNControlOK);
  EXPECT_EQ(dialog.ProbesRun(), 1u);
  EXPECT_EQ(SortsOf(*request_->SortPart()), (std::vector<SortSeen>{{kCity, 1}, {kRevenue, 2}, {kName, 1}}));
}

// Sorts without order, or on an object the universe no longer has, get no
// node; removing and moving the shown ones must not touch them.
TEST_F(SortDialogTest, UnshownSortsSurviveRemovalsAndMovesAndAreWrittenBack) {
  // Nodes and sorts do not share their numbers here. Region is sort 0 but has no node, so node 0
  // is Name, which is sort 1. Code that used a node number as a sort index would remove Region.
  AddSorts({{kRegion, 0}, {kName, 1}, {kCity, 2}, {kQuantity, 1}});
  request_->SortPart()->AddSort(999, 0);  // unknown: kept with id 0
  ProbedDialog dialog(&panel_, request_);
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog&) { EXPECT_EQ(ListOf(state), "Name:13 City:11 Quantity:14"); });
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog& d) {
    EXPECT_EQ(ListOf(state), "Quantity:14 City:11");
    // Removing node 0 took out Name. Node 1 was then Quantity, and moving it up swapped it with
    // City. Region stays first and the sort on the unknown object, {0, 1}, stays last.
    EXPECT_EQ(SortsOf(*d.WorkingSorts()), (std::vector<SortSeen>{{kRegion, 0}, {kQuantity, 1}, {kCity, 2}, {0, 1}}));
  });
  EXPECT_EQ(Run(dialog, {ProbeStep(), Step::Select(Dialog::kControlSorts, 0), Step::Click(Dialog::kControlRemove),
                         Step::Select(Dialog::kControlSorts, 1), Step::Click(Dialog::kControlMoveUp), ProbeStep(),
                         Step::Click(kQNControlOK)}),
            kQNControlOK);
  EXPECT_EQ(dialog.ProbesRun(), 2u);
  EXPECT_EQ(SortsOf(*request_->SortPart()), (std::vector<SortSeen>{{kRegion, 0}, {kQuantity, 1}, {kCity, 2}, {0, 1}}));
}

// Region already has a sort, with order 0, so no second one is made: it gets order 1 and goes
// behind Name. Without that move the sorts would read Region, Name while the nodes read Name,
// Region.
TEST_F(SortDialogTest, AddingAnObjectWhoseSortIsUnshownShowsItLast) {
  AddSorts({{kRegion, 0}, {kName, 1}});
  ProbedDialog dialog(&panel_, request_);
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog& d) {
    EXPECT_EQ(ListOf(state), "Name:13 Region:13");
    EXPECT_EQ(SortsOf(*d.WorkingSorts()), (std::vector<SortSeen>{{kName, 1}, {kRegion, 1}}));
  });
  EXPECT_EQ(Run(dialog, {Step::Select(Dialog::kControlObjects, kNodeRegion), Step::Click(Dialog::kControlAdd),
                         ProbeStep(), Step::Click(kQNControlCancel)}),
            kQNControlCancel);
  EXPECT_EQ(dialog.ProbesRun(), 1u);
}

TEST_F(SortDialogTest, DragsAddAndRemoveAndADropOntoItsOwnTreeChangesNothing) {
  AddSorts({{kName, 1}});
  ProbedDialog dialog(&panel_, request_);
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog&) { EXPECT_EQ(ListOf(state), "Name:13 City:13 Revenue:14"); });
  // The same list as before: the drop of a sort onto the sorts and of the objects onto the objects
  // changed nothing, although City and Revenue were still selected in the object tree.
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog&) { EXPECT_EQ(ListOf(state), "Name:13 City:13 Revenue:14"); });
  dialog.AddProbe([](QNDialogState& state, const CQPSortDialog&) { EXPECT_EQ(ListOf(state), "Name:13"); });
  // The node dropped on does not decide the place: the objects dropped on node 0 of the sorts
  // still go behind Name. In the other direction, a drop on the Sales node removes the two
  // selected sorts, though neither needs to belong to that node.
  EXPECT_EQ(Run(dialog, {Step::Select(Dialog::kControlObjects, kNodeCity),
                         Step::Select(Dialog::kControlObjects, kNodeRevenue, true),
                         Step::Drop(Dialog::kControlObjects, Dialog::kControlSorts, 0), ProbeStep(),
                         Step::Select(Dialog::kControlSorts, 2), Step::Drop(Dialog::kControlSorts, Dialog::kControlSorts, 0),
                         Step::Drop(Dialog::kControlObjects, Dialog::kControlObjects), ProbeStep(),
                         Step::Select(Dialog::kControlSorts, 1), Step::Select(Dialog::kControlSorts, 2, true),
                         Step::Drop(Dialog::kControlSorts, Dialog::kControlObjects, kNodeSales), ProbeStep(),
                         Step::Click(kQNControlOK)}),
            kQNControlOK);
  EXPECT_EQ(dialog.ProbesRun(), 3u);
  EXPECT_EQ(SortsOf(*request_->SortPart()), (std::vector<SortSeen>{{kName, 1}}));
}

TEST_F(SortDialogTest, CancelLeavesTheStoredQueryExactlyAsItWas) {
  AddSorts({{kRegion, 0}, {kName, 1}, {kRevenue, 2}});
  const std::vector<uint8_t> before = QueryBytes();
  {
    ProbedDialog dialog(&panel_, request_);
    // The edits did reach the working sorts before Cancel.
    dialog.AddProbe([](QNDialogState& state, const CQPSortDialog&) { EXPECT_EQ(ListOf(state), "Name:11"); });
    // The nodes start as Name:13 Revenue:12, and Add puts City:13 last. Moving Name down gives
    // Revenue, Name, City, and the double click turns the still selected Name to 11. Nodes 0 and
    // 2, Revenue and City, are then removed, which leaves "Name:11"; Descending does not change
    // it.
    EXPECT_EQ(Run(dialog, {Step::Select(Dialog::kControlObjects, kNodeCity), Step::Click(Dialog::kControlAdd),
                           Step::Select(Dialog::kControlSorts, 0), Step::Click(Dialog::kControlMoveDown),
                           Step::DoubleClick(Dialog::kControlSorts), Step::Select(Dialog::kControlSorts, 0),
                           Step::Select(Dialog::kControlSorts, 2, true), Step::Click(Dialog::kControlRemove),
                           Step::Click(Dialog::kControlHideSorted), Step::Select(Dialog::kControlSorts, 0),
                           Step::Click(Dialog::kControlDescending), ProbeStep(), Step::Click(kQNControlCancel)}),
              kQNControlCancel);
    EXPECT_EQ(dialog.ProbesRun(), 1u);
    EXPECT_EQ(QueryBytes(), before);
  }
  // The same edits with OK do change the stored form.
  ProbedDialog dialog(&panel_, request_);
  EXPECT_EQ(Run(dialog, {Step::Select(Dialog::kControlObjects, kNodeCity), Step::Click(Dialog::kControlAdd),
                         Step::Click(kQNControlOK)}),
            kQNControlOK);
  // Shows that the encoded bytes do react to a changed sort, without which the equality after
  // Cancel would prove nothing.
  EXPECT_NE(QueryBytes(), before);
  EXPECT_EQ(SortsOf(*request_->SortPart()),
            (std::vector<SortSeen>{{kRegion, 0}, {kName, 1}, {kRevenue, 2}, {kCity, 1}}));
}

// Run is called without a script, since the dialog ends with its own code before there is any step
// to play.
TEST_F(SortDialogTest, ADialogWithoutRequestDoesNotOpen) {
  ProbedDialog dialog(&panel_, nullptr);
  EXPECT_EQ(dialog.Run(), kQNDialogNotOpened);
}

}  // namespace
