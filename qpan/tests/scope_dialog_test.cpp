// The scope dialog under scripts: what each view shows, the result objects
// that stay marked, which toggles make the scope custom, marks kept across
// view switches, filter values of dates through the user's date form, and
// Cancel, which leaves the query's stored bytes as they were. Also the
// condition editor's code tables.
#include "qpan/scope_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qpan/condition_code_tables.h"
#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "scripted_run.h"
#include "streams.h"
#include "universe_json/builder.h"
#include "universe_json/file_universe.h"
#include "utilkit/batchmode.h"
#include "utilkit/regional_settings.h"
#include "viewkit/controls.h"
#include "viewkit/image_list.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

namespace {

using Dialog = QNScopeDialog;
using Step = QNDialogStep;

// Hierarchies: Time (1) Year > Quarter > Day; Places (2) Country > City.
// Classes: Calendar (1) with the time objects, Places (2), Figures (3) with
// a measure in no hierarchy.
enum : int32_t { kYear = 101, kQuarter = 102, kDay = 103, kCountry = 201, kCity = 202, kRevenue = 301 };
// Hierarchy ids and class ids are kept apart (1 and 2 against 11 to 13), so a secondary scope read
// back from the query shows whether hierarchy or class nodes were written to it.
enum : int32_t { kTime = 1, kPlaces = 2 };
enum : int32_t { kCalendarClass = 11, kPlacesClass = 12, kFiguresClass = 13 };

// Hierarchy view nodes.
enum : int {
  // Node numbers are positions in a walk that lists a parent before its children, so they must
  // follow the tree's order exactly. They hold while Day carries the one filter: its item takes
  // number 4 and moves Places to 5. With the filter on City instead, Places would be 4 and the
  // filter item 7.
  kNodeTime = 0,
  kNodeYear,
  kNodeQuarter,
  kNodeDay,
  kNodeDayFilter,
  kNodePlaces,
  kNodeCountry,
  kNodeCity,
};
// Class view nodes.
enum : int {
  // The same walk over the class view. The first eight numbers coincide with those of the
  // hierarchy view, so City is 7 in both, and Figures follows as 8. Revenue has no number because
  // the tree gives the measure no node.
  kClassCalendar = 0,
  kClassYear,
  kClassQuarter,
  kClassDay,
  kClassDayFilter,
  kClassPlaces,
  kClassCountry,
  kClassCity,
  kClassFigures,
};

// Builds the universe in two passes: the builder's JSON is parsed, given descriptions, and read
// back through FromText. A failed load is reported here without stopping, and the caller has to
// check the pointer, as SetUp does.
std::unique_ptr<QNFileUniverse> ScopeUniverse() {
  QNUniverseBuilder b("scoping");
  b.StandardOperators()
      .Table(1, "T")
      .Class(kCalendarClass, "Calendar")
      .Object({.id = kYear, .name = "Year", .classId = kCalendarClass, .select = "@T(T).Y"})
      .Object({.id = kQuarter, .name = "Quarter", .classId = kCalendarClass, .select = "@T(T).Q"})
      .Object({.id = kDay, .name = "Day", .classId = kCalendarClass, .select = "@T(T).D", .dataType = 3})
      .Class(kPlacesClass, "Places")
      .Object({.id = kCountry, .name = "Country", .classId = kPlacesClass, .select = "@T(T).C"})
      .Object({.id = kCity, .name = "City", .classId = kPlacesClass, .select = "@T(T).CI"})
      .Class(kFiguresClass, "Figures")
      .Object({.id = kRevenue, .name = "Revenue", .classId = kFiguresClass, .select = "sum(@T(T).R)", .dataType = 1,
               .qualification = 2})
      .Hierarchy(kTime, "Time", {kYear, kQuarter, kDay})
      .Hierarchy(kPlaces, "Places", {kCountry, kCity});
  // Every class and object described as "About <name>".
  nlohmann::json doc = nlohmann::json::parse(b.ToJson().str());
  // The inner loop takes each item by reference, so the description lands in the document itself.
  // Year, for example, gets "About Year", the text the description test expects.
  for (const char* list : {"classes", "objects"})
    for (nlohmann::json& item : doc[list]) item["description"] = "About " + item["name"].get<std::string>();
  std::unique_ptr<QNFileUniverse> universe;
  QNString error;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot stand
  // in a function that returns one.
  EXPECT_TRUE(QNFileUniverse::FromText(doc.dump(), {}, universe, error).IsSuccess()) << error.c_str();
  return universe;
}

// A notification no control raises: the probe step that lets a test look at
// the running dialog.
constexpr int kProbe = 4711;

// Runs test code inside the open dialog. Probes are consumed in the order they were added, one for
// each kProbe event, so the n-th probe step of a script runs the n-th probe. The other behaviour
// is inherited, which keeps the real dialog under test.
class ProbedDialog : public QNScopeDialog {
 public:
  using Probe = std::function<void(QNDialogState&, const QNScopeDialog&)>;
  using QNScopeDialog::QNScopeDialog;
  // Add the probes before Run. Adding one from inside a running probe could make the vector move
  // the very function being executed.
  void AddProbe(Probe probe) { probes_.push_back(std::move(probe)); }
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override {
    if (event.code == kProbe) {
      // The index is advanced before the probe's body starts, so a probe that leaves early through
      // a fatal assertion still counts as run. A probe step with no probe left is accepted and
      // does nothing.
      if (next_ < probes_.size()) probes_[next_++](state, *this);
      return true;
    }
    // Everything but the probe code goes to the dialog unchanged, including the toggles, view
    // switches and buttons of the script.
    return QNScopeDialog::OnEvent(state, event);
  }
  // Tests compare this with the number of probes they added. Without that check, a probe that was
  // never reached would let its expectations pass unnoticed.
  [[nodiscard]] size_t ProbesRun() const { return next_; }

 private:
  std::vector<Probe> probes_;
  size_t next_ = 0;
};

// The tree control serves merely as the sender. OnEvent recognises a probe by its code and does
// not look at the control.
Step ProbeStep() { return Step::Notify(Dialog::kControlTree, kProbe); }

// The tree as "text:image:mark" per node, marks as "+" or "-".
std::string TreeOf(const QNDialogState& state) {
  // If the dialog has no tree model the loop is skipped and the result is an empty string, which
  // then fails the comparison instead of crashing the test.
  const QNTreeControl* tree = state.Models().FindTree(Dialog::kControlTree);
  std::string out;
  for (int node = 0; tree && node < tree->Count(); ++node) {
    // A marked Year node with image 4 becomes "Year:4+". The separator goes in front of each node
    // but the first, so the text has none at its end.
    out += (out.empty() ? "" : " | ") + tree->Text(node).str() + ":" +
           std::to_string(tree->Image(node, kQNTreeImageNormal)) + (tree->IsChecked(node) ? "+" : "-");
  }
  return out;
}

// Copies the list into a vector, which can be compared with a braced list of expected ids, order
// included.
std::vector<int32_t> Ids(const QNIntList& list) { return {list.begin(), list.end()}; }

// Starts each test with a query whose result holds Year and Revenue and whose filter is Day with
// the stored value 2024-03-05. Year is the result object that has a node in the trees; Revenue
// belongs to no hierarchy and is not listed in the class view either.
class ScopeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QNLocaleInfo locale;
    locale.longDateFormat = "MM/dd/yyyy";
    // Fixes the date form, so the expected tree texts do not depend on the machine's own settings:
    // the stored 2024-03-05 shows as 03/05/2024.
    QNLocale::SetForTest(locale);
    universe_ = ScopeUniverse();
    ASSERT_TRUE(universe_);
    query_ = std::make_unique<_QNQuery>(QNString("scoping"), universe_.get());
    ASSERT_NE(query_->AddRequest(), nullptr);
    _QNRequest* request = query_->RequestAt(0);
    ASSERT_NE(request, nullptr);
    ASSERT_NE(request->ResultPart()->AddObject(kYear, 0), nullptr);
    ASSERT_NE(request->ResultPart()->AddObject(kRevenue, 0), nullptr);
    // Filter objects and filter values are two lists matched by position, so the object and its
    // value have to be added together.
    query_->AddFilterObject(kDay);
    query_->AddFilterValue(QNString("2024-03-05"));
  }
  // The locale is set through a static call and would outlast the fixture, so it is put back for
  // the tests that follow.
  void TearDown() override { QNLocale::Reset(); }

  // The encoded form serves as a fingerprint of the query: equal bytes before and after a dialog
  // mean that nothing stored has changed.
  std::vector<uint8_t> QueryBytes() const {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(QNQpanEncodeQuery(*query_, bytes).IsSuccess());
    return bytes;
  }

  // Plays the steps against the dialog and returns its end code. Script errors and steps left
  // unused fail the test inside RunUnderScript, so callers need to check just the code and the
  // outcome.
  int Run(QNScopeDialog& dialog, std::vector<Step> steps) {
    return RunUnderScript(std::move(steps), "Scope", [&] { return dialog.Run(); });
  }

  // Declared before the query, so it is destroyed after it; the query was constructed with a raw
  // pointer to this universe.
  std::unique_ptr<QNFileUniverse> universe_;
  std::unique_ptr<_QNQuery> query_;
};

// Expected on opening: hierarchies carry image 3, objects 4 and filter items 30. Year is marked as
// a result object. The filter item is marked while its own object, Day, is not.
constexpr char kHierarchyTree[] =
    "Time:3- | Year:4+ | Quarter:4- | Day:4- | Day = 03/05/2024:30+ | Places:3- | Country:4- | City:4-";
// The class view replaces the top nodes: image 2 instead of 3, and Figures as an additional class
// without children.
constexpr char kClassTree[] =
    "Calendar:2- | Year:4+ | Quarter:4- | Day:4- | Day = 03/05/2024:30+ | Places:2- | Country:4- | City:4- | "
    "Figures:2-";

TEST_F(ScopeDialogTest, OpensOnTheViewOfTheDrillOptionWithTheQueryMarksAndFilters) {
  struct Case {
    const char* what;
    int32_t drillOption;
    const char* tree;
    int classCheck;
    int hierarchyCheck;
  };
  // Option 0 opens the class view and 1 the hierarchy view. The value 7 covers an option that is
  // neither, which must fall back to hierarchies.
  const Case cases[] = {
      {"drill option 1: hierarchies", 1, kHierarchyTree, 0, 1},
      {"drill option 0: classes", 0, kClassTree, 1, 0},
      {"any other drill option: hierarchies", 7, kHierarchyTree, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One query serves all three cases. That works because every run ends with Cancel, so only the
    // option set here differs.
    query_->SetDrillOption(c.drillOption);
    ProbedDialog dialog(query_.get(), nullptr, nullptr);
    dialog.AddProbe([&](QNDialogState& state, const QNScopeDialog& self) {
      EXPECT_EQ(TreeOf(state), c.tree);
      EXPECT_EQ(state.Check(Dialog::kControlClassView), c.classCheck);
      EXPECT_EQ(state.Check(Dialog::kControlHierarchyView), c.hierarchyCheck);
      EXPECT_EQ(state.Text(Dialog::kControlHeader), "Mark the objects a drill may fetch and the values that fix a level.");
      EXPECT_EQ(state.Text(Dialog::kControlHierarchyView), "&Hierarchies");
      const QNTreeControl* tree = state.Models().FindTree(Dialog::kControlTree);
      EXPECT_TRUE(tree->HasCheckMarks());
      // A fatal assertion inside a probe leaves the probe alone. The script goes on to Cancel, and
      // the checks after the run are still made.
      ASSERT_NE(tree->ImageList(), nullptr);
      EXPECT_EQ(tree->ImageList()->BitmapId(), Dialog::kBitmap);
      EXPECT_EQ(state.Models().FindPicture(Dialog::kControlPicture)->PictureId(), Dialog::kPicture);
      EXPECT_EQ(state.Models().FindPicture(Dialog::kControlClassPicture)->ImageIndex(), Dialog::kImageClass);
      EXPECT_EQ(state.Models().FindPicture(Dialog::kControlHierarchyPicture)->ImageIndex(), Dialog::kImageHierarchy);
      // The pair found in the query joins the dialog's lists.
      EXPECT_EQ(Ids(self.FilterObjects()), std::vector<int32_t>{kDay});
      EXPECT_EQ(self.HasFilters(), 1);
      EXPECT_EQ(self.TemplateId(), 24022);
      EXPECT_EQ(self.HelpContext(), 8962);
    });
    EXPECT_EQ(Run(dialog, {ProbeStep(), Step::Click(kQNControlCancel)}), kQNControlCancel);
    EXPECT_EQ(dialog.ProbesRun(), 1u);
  }
}

TEST_F(ScopeDialogTest, WithoutFiltersTheHeaderAsksForObjectsOnlyAndHierarchiesWithNothingToDrillAreLeftOut) {
  query_->ReleaseFilters();
  universe_.reset();
  QNUniverseBuilder b("scoping");
  b.Table(1, "T")
      .Class(kCalendarClass, "Calendar")
      .Object({.id = kYear, .name = "Year", .classId = kCalendarClass, .select = "@T(T).Y"})
      .Class(kPlacesClass, "Places")
      .Object({.id = kCountry, .name = "Country", .classId = kPlacesClass, .select = "@T(T).C"})
      .Hierarchy(kTime, "Time", {kYear})
      .Hierarchy(kPlaces, "Places", {kCountry})
      .Incompatible(kYear, kCountry);
  universe_ = b.Build();
  ASSERT_TRUE(universe_);
  query_ = std::make_unique<_QNQuery>(QNString("scoping"), universe_.get());
  ASSERT_NE(query_->AddRequest(), nullptr);
  ASSERT_NE(query_->RequestAt(0)->ResultPart()->AddObject(kYear, 0), nullptr);
  ProbedDialog dialog(query_.get(), nullptr, nullptr);
  // Each hierarchy here has a single object. Country is incompatible with the Year already in the
  // request, so Places has nothing to offer and its own node disappears as well.
  dialog.AddProbe([](QNDialogState& state, const QNScopeDialog& self) {
    // Country does not go with the request's Year: no drill may fetch it.
    EXPECT_EQ(TreeOf(state), "Time:3- | Year:4+");
    EXPECT_EQ(state.Text(Dialog::kControlHeader), "Mark the objects a drill may fetch.");
    EXPECT_EQ(self.HasFilters(), 0);
  });
  EXPECT_EQ(Run(dialog, {ProbeStep(), Step::Click(kQNControlCancel)}), kQNControlCancel);
}

TEST_F(ScopeDialogTest, AShownResultObjectStaysMarkedAndOnlyOtherTogglesMakeTheScopeCustom) {
  struct Case {
    const char* what;
    std::vector<int> toggles;  // hierarchy view nodes
    int custom;
    std::vector<int32_t> scope;
  };
  // The expected scope follows tree order, and a marked filter item brings in its object. Day is
  // therefore in the scope although its node is unmarked, and unmarking the filter leaves Year
  // alone. Marking City gives Year, Day, City. Toggling Quarter twice ends with the starting scope
  // but still counts as custom.
  const Case cases[] = {
      {"no toggle", {}, 0, {kYear, kDay}},
      {"unmarking the result object is undone", {kNodeYear}, 0, {kYear, kDay}},
      {"the result object twice", {kNodeYear, kNodeYear}, 0, {kYear, kDay}},
      {"another object", {kNodeQuarter}, 1, {kYear, kQuarter, kDay}},
      {"a change, then the result object: still custom", {kNodeCity, kNodeYear}, 1, {kYear, kDay, kCity}},
      {"the result object, then a change", {kNodeYear, kNodeCountry}, 1, {kYear, kDay, kCountry}},
      {"a mark set and taken back is a change", {kNodeQuarter, kNodeQuarter}, 1, {kYear, kDay}},
      {"a hierarchy node", {kNodePlaces}, 1, {kYear, kDay}},
      {"the filter item", {kNodeDayFilter}, 1, {kYear}},
  };
  // OK writes into the query, so each case needs a newly prepared one; otherwise the custom flag
  // and the marks of one case would carry over into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ProbedDialog dialog(query_.get(), nullptr, nullptr);
    std::vector<Step> steps;
    for (int node : c.toggles) steps.push_back(Step::ToggleMark(Dialog::kControlTree, node));
    // Looks after the toggles but before OK, so it proves that an unmarked Year is marked again at
    // once in the tree and not just added when the scope is written.
    dialog.AddProbe([](QNDialogState& state, const QNScopeDialog&) {
      EXPECT_TRUE(state.Models().FindTree(Dialog::kControlTree)->IsChecked(kNodeYear));
    });
    steps.push_back(ProbeStep());
    steps.push_back(Step::Click(kQNControlOK));
    // Taken before the run so the depth can be compared afterwards: whatever wait state the dialog
    // enters must be left again by the time it closes.
    const int waitDepth = QNUI::WaitDepth();
    EXPECT_EQ(Run(dialog, steps), kQNControlOK);
    EXPECT_EQ(QNUI::WaitDepth(), waitDepth);
    EXPECT_EQ(dialog.ProbesRun(), 1u);
    EXPECT_EQ(query_->IsCustomScope(), c.custom);
    EXPECT_EQ(Ids(*query_->GetScopeObjects()), c.scope);
    EXPECT_EQ(query_->GetDrillOption(), 1);
  }
}

TEST_F(ScopeDialogTest, OKWritesMarkedNodesAsSecondaryScopeAndMarkedFiltersAsPairs) {
  ProbedDialog dialog(query_.get(), nullptr, nullptr);
  EXPECT_EQ(Run(dialog, {Step::ToggleMark(Dialog::kControlTree, kNodePlaces),
                         Step::ToggleMark(Dialog::kControlTree, kNodeCity), Step::Click(kQNControlOK)}),
            kQNControlOK);
  // The hierarchy node is stored by its hierarchy id in the secondary list, while the marked City
  // goes to the scope list. Marking Places does not pull in Country.
  EXPECT_EQ(Ids(*query_->GetSecondaryScopeObjects()), std::vector<int32_t>{kPlaces});
  EXPECT_EQ(Ids(*query_->GetScopeObjects()), (std::vector<int32_t>{kYear, kDay, kCity}));
  ASSERT_EQ(query_->GetFilterValueCount(), 1);
  EXPECT_EQ(query_->GetFilterObject(0), kDay);
  QNString value;
  ASSERT_NE(query_->GetFilterValue(0, value), nullptr);
  // The value comes back in its stored form, not as the 03/05/2024 that the tree displays.
  EXPECT_EQ(value, "2024-03-05");

  // An unmarked filter item drops the pair.
  ProbedDialog again(query_.get(), nullptr, nullptr);
  // This dialog opens on the query the first OK wrote. The pair was kept, so the filter item is at
  // node 4 again.
  EXPECT_EQ(Run(again, {Step::ToggleMark(Dialog::kControlTree, kNodeDayFilter), Step::Click(kQNControlOK)}),
            kQNControlOK);
  EXPECT_EQ(query_->GetFilterValueCount(), 0);
}

TEST_F(ScopeDialogTest, ViewSwitchesKeepTheMarksOfObjectsAndFilters) {
  ProbedDialog dialog(query_.get(), nullptr, nullptr);
  // The marks were set in the hierarchy view and are looked at in the class view: Quarter and City
  // must be marked and the filter item unmarked, although the switch shows a different tree.
  dialog.AddProbe([](QNDialogState& state, const QNScopeDialog&) {
    EXPECT_EQ(TreeOf(state),
              "Calendar:2- | Year:4+ | Quarter:4+ | Day:4- | Day = 03/05/2024:30- | Places:2- | Country:4- | City:4+ | "
              "Figures:2-");
  });
  dialog.AddProbe([](QNDialogState& state, const QNScopeDialog& self) {
    EXPECT_EQ(TreeOf(state),
              "Time:3- | Year:4+ | Quarter:4+ | Day:4- | Day = 03/05/2024:30- | Places:3- | Country:4- | City:4+");
    EXPECT_EQ(state.Check(Dialog::kControlHierarchyView), 1);
    EXPECT_EQ(state.Check(Dialog::kControlClassView), 0);
    // Zero means the user has changed something. Rebuilding the tree on a switch must not set the
    // flag back.
    EXPECT_EQ(self.UnchangedFlag(), 0);
  });
  dialog.AddProbe([](QNDialogState& state, const QNScopeDialog&) {
    EXPECT_EQ(TreeOf(state),
              "Calendar:2- | Year:4+ | Quarter:4+ | Day:4- | Day = 03/05/2024:30- | Places:2- | Country:4- | City:4+ | "
              "Figures:2-");
  });
  // The three toggles use hierarchy node numbers, so they must come before the first switch. The
  // last switch sets the radio button's check instead of clicking it, and must rebuild the tree
  // just as a click does.
  EXPECT_EQ(Run(dialog, {Step::ToggleMark(Dialog::kControlTree, kNodeQuarter),
                         Step::ToggleMark(Dialog::kControlTree, kNodeCity),
                         Step::ToggleMark(Dialog::kControlTree, kNodeDayFilter),
                         Step::Click(Dialog::kControlClassView), ProbeStep(),
                         Step::Click(Dialog::kControlHierarchyView), ProbeStep(),
                         Step::SetCheck(Dialog::kControlClassView, 1), ProbeStep(), Step::Click(kQNControlOK)}),
            kQNControlOK);
  EXPECT_EQ(dialog.ProbesRun(), 3u);
  // OK stores the view that is showing at that moment: the last switch went to classes, so the
  // drill option becomes 0.
  EXPECT_EQ(query_->GetDrillOption(), 0);
  EXPECT_EQ(query_->IsCustomScope(), 1);
  // Day is absent here because its filter item was unmarked, and its own node never was marked.
  EXPECT_EQ(Ids(*query_->GetScopeObjects()), (std::vector<int32_t>{kYear, kQuarter, kCity}));
  EXPECT_EQ(query_->GetFilterValueCount(), 0);
}

TEST_F(ScopeDialogTest, ClassViewMarksClassesAsSecondaryScope) {
  query_->SetDrillOption(0);
  ProbedDialog dialog(query_.get(), nullptr, nullptr);
  EXPECT_EQ(Run(dialog, {Step::ToggleMark(Dialog::kControlTree, kClassFigures), Step::Click(kQNControlOK)}),
            kQNControlOK);
  // In this view the secondary scope holds class ids: marking Figures stores 13, where the
  // hierarchy view would store a hierarchy id.
  EXPECT_EQ(Ids(*query_->GetSecondaryScopeObjects()), std::vector<int32_t>{kFiguresClass});
  EXPECT_EQ(query_->GetDrillOption(), 0);

  // Reopened, the class comes back marked.
  ProbedDialog again(query_.get(), nullptr, nullptr);
  // The first OK also kept drill option 0, so the dialog reopens in the class view, where the
  // stored 13 matches a class. Calendar is checked too, to show that classes are not marked
  // wholesale.
  again.AddProbe([](QNDialogState& state, const QNScopeDialog&) {
    EXPECT_TRUE(state.Models().FindTree(Dialog::kControlTree)->IsChecked(kClassFigures));
    EXPECT_FALSE(state.Models().FindTree(Dialog::kControlTree)->IsChecked(kClassCalendar));
  });
  EXPECT_EQ(Run(again, {ProbeStep(), Step::Click(kQNControlCancel)}), kQNControlCancel);
  EXPECT_EQ(again.ProbesRun(), 1u);
}

TEST_F(ScopeDialogTest, TheSelectionShowsTheDescriptionOfObjectsAndInTheClassViewOfClasses) {
  ProbedDialog dialog(query_.get(), nullptr, nullptr);
  std::vector<std::string> seen;
  // The lambda holds a reference to the vector, so the four copies added below all append to the
  // same list in script order.
  auto look = [&seen](QNDialogState& state, const QNScopeDialog&) {
    seen.push_back(state.Text(Dialog::kControlDescription).str());
  };
  for (int i = 0; i < 4; ++i) dialog.AddProbe(look);
  // A hierarchy node in the hierarchy view clears the description.
  EXPECT_EQ(Run(dialog, {Step::Select(Dialog::kControlTree, kNodeYear), ProbeStep(),
                         Step::Select(Dialog::kControlTree, kNodeTime), ProbeStep(),
                         Step::Click(Dialog::kControlClassView), Step::Select(Dialog::kControlTree, kClassCalendar),
                         ProbeStep(), Step::Select(Dialog::kControlTree, kClassDayFilter), ProbeStep(),
                         Step::Click(kQNControlCancel)}),
            kQNControlCancel);
  // The empty second entry shows that selecting Time removes the text left by Year. The last entry
  // shows that a filter item has no description of its own and displays that of its object, Day.
  EXPECT_EQ(seen, (std::vector<std::string>{"About Year", "", "About Calendar", "About Day"}));
}

TEST_F(ScopeDialogTest, DateFilterValuesRoundTripThroughTheUsersDateForm) {
  struct Case {
    const char* what;
    const char* localeFormat;
    const char* stored;
    int32_t object;
    const char* shown;
  };
  // Conversion needs both a date object and a text that is purely a date. With dd.MM.yyyy,
  // 1999-12-31 shows as 31.12.1999 and must be stored as 1999-12-31 again. A time after the date,
  // or an object such as City that is not a date, leaves the text untouched in both directions.
  const Case cases[] = {
      {"month first", "MM/dd/yyyy", "2024-03-05", kDay, "Day = 03/05/2024"},
      {"day first", "dd.MM.yyyy", "1999-12-31", kDay, "Day = 31.12.1999"},
      {"a text that is no date stays as it is", "dd.MM.yyyy", "2024-03-05 10:00", kDay, "Day = 2024-03-05 10:00"},
      {"a character object is never converted", "dd.MM.yyyy", "2024-03-05", kCity, "City = 2024-03-05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QNLocaleInfo locale;
    locale.longDateFormat = c.localeFormat;
    QNLocale::SetForTest(locale);
    // Removes the pair from SetUp, or the one the previous case's OK wrote, so the caller's pair
    // is the only filter the dialog finds.
    query_->ReleaseFilters();
    const std::vector<int32_t> objects{c.object};
    QNStringList values;
    values.Append(QNString(c.stored));
    ProbedDialog dialog(query_.get(), &objects, &values);
    dialog.AddProbe([&](QNDialogState& state, const QNScopeDialog&) {
      const QNTreeControl* tree = state.Models().FindTree(Dialog::kControlTree);
      // The item is searched by kind because its position depends on the object: under Day it is
      // node 4, under City node 7.
      int shown = -1;
      for (int node = 0; node < tree->Count(); ++node)
        if (QNScopeDialog::KindOf(*tree, node) == QNScopeDialog::ItemKind::Filter) shown = node;
      // Stops the probe when there is no filter item, before Text is asked for node -1.
      ASSERT_GE(shown, 0);
      EXPECT_EQ(tree->Text(shown), c.shown);
    });
    EXPECT_EQ(Run(dialog, {ProbeStep(), Step::Click(kQNControlOK)}), kQNControlOK);
    ASSERT_EQ(query_->GetFilterValueCount(), 1);
    EXPECT_EQ(query_->GetFilterObject(0), c.object);
    QNString value;
    ASSERT_NE(query_->GetFilterValue(0, value), nullptr);
    EXPECT_EQ(value, c.stored);
  }
}

TEST_F(ScopeDialogTest, TheCallersFilterListsComeBeforeTheQuerysAndStayPaired) {
  // Two objects against one value: pairing by position gives Day its date and leaves Country
  // without one. The query's own filter is also on Day, with 2024-03-05, so the test shows which
  // value wins for the same object.
  const std::vector<int32_t> objects{kDay, kCountry};
  QNStringList values;
  values.Append(QNString("2020-01-31"));  // the second object has no value: dropped
  ProbedDialog dialog(query_.get(), &objects, &values);
  dialog.AddProbe([](QNDialogState& state, const QNScopeDialog& self) {
    EXPECT_EQ(state.Models().FindTree(Dialog::kControlTree)->Text(kNodeDayFilter), "Day = 01/31/2020");
    // Day appears once although both the caller and the query name it, and Country is gone.
    EXPECT_EQ(Ids(self.FilterObjects()), std::vector<int32_t>{kDay});
  });
  EXPECT_EQ(Run(dialog, {ProbeStep(), Step::Click(kQNControlOK)}), kQNControlOK);
  QNString value;
  // Looks the value up by object id, so the check holds wherever the pair stands in the list.
  ASSERT_NE(query_->FindFilterValue(kDay, value), nullptr);
  EXPECT_EQ(value, "2020-01-31");
}

TEST_F(ScopeDialogTest, CancelLeavesTheQueryBytesAsTheyWere) {
  // Set before the bytes are taken, so the option is part of the state compared, and the first
  // case's switch to the class view would show up if Cancel kept it.
  query_->SetDrillOption(1);
  const std::vector<uint8_t> before = QueryBytes();
  const int32_t customBefore = query_->IsCustomScope();
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"toggles and switches, then Cancel",
       {Step::ToggleMark(Dialog::kControlTree, kNodeQuarter), Step::ToggleMark(Dialog::kControlTree, kNodeDayFilter),
        Step::Click(Dialog::kControlClassView), Step::ToggleMark(Dialog::kControlTree, kClassFigures),
        Step::Click(kQNControlCancel)}},
      {"nothing, then Cancel", {Step::Click(kQNControlCancel)}},
  };
  // The cases share one query and one set of reference bytes, so a change leaking from the first
  // run would fail the second as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProbedDialog dialog(query_.get(), nullptr, nullptr);
    EXPECT_EQ(Run(dialog, c.steps), kQNControlCancel);
    EXPECT_EQ(QueryBytes(), before);
    EXPECT_EQ(query_->IsCustomScope(), customBefore);
    EXPECT_EQ(query_->GetDrillOption(), 1);
  }
}

TEST_F(ScopeDialogTest, BatchModeAndTheHeadlessDefaultEndWithCancelAndNoQueryDoesNotOpen) {
  const std::vector<uint8_t> before = QueryBytes();
  {
    // Batch mode holds for this block and ends with it, so the next dialog runs without batch mode
    // and without a script, and Cancel there comes from the headless default.
    QNBatchModeScope batch(true);
    QNScopeDialog dialog(query_.get(), nullptr, nullptr);
    EXPECT_EQ(dialog.Run(), kQNControlCancel);
  }
  {
    QNScopeDialog dialog(query_.get(), nullptr, nullptr);
    EXPECT_EQ(dialog.Run(), kQNControlCancel);
  }
  EXPECT_EQ(QueryBytes(), before);
  // Without a query the answer is the code for a dialog that never opened, which a caller can tell
  // apart from the user's Cancel.
  QNScopeDialog none(nullptr, nullptr, nullptr);
  EXPECT_EQ(none.Run(), kQNDialogNotOpened);
}

TEST(ConditionCodeTables, AnswerEachCodeAndTheirOutOfRangeValues) {
  // Operator codes start at 1 and list positions at 0, so code 1 is index 0 and code 16 is index
  // 15. Code 0 breaks the pattern: it sits at index 16, after the others.
  for (int32_t code = 1; code <= 16; ++code) EXPECT_EQ(QNOperatorCodeToListIndex(code), code - 1) << code;
  for (int32_t index = 0; index <= 15; ++index) EXPECT_EQ(QNListIndexToOperatorCode(index), index + 1) << index;
  // Every listed operator comes back to itself through the list.
  for (int32_t code = 0; code <= 16; ++code)
    EXPECT_EQ(QNListIndexToOperatorCode(QNOperatorCodeToListIndex(code)), code) << code;
  // The five tables share one signature, so a function pointer lets a single list of rows cover
  // them.
  struct Case {
    int32_t (*table)(int32_t);
    const char* name;
    int32_t input;
    int32_t output;
  };
  // Both index tables answer 17 for input outside their range. The fields table answers 0 for 17
  // itself but -1 beyond it. The two type tables are not inverses: types 1, 15 and 16 all become
  // kind 0, which goes back to type 1, and kind 9 gives type 15, which returns as kind 0.
  const Case cases[] = {
      {QNOperatorCodeToListIndex, "code to index", 0, 16},
      {QNOperatorCodeToListIndex, "code to index", 17, 17},
      {QNOperatorCodeToListIndex, "code to index", -1, 17},
      {QNListIndexToOperatorCode, "index to code", 16, 0},
      {QNListIndexToOperatorCode, "index to code", 17, 17},
      {QNListIndexToOperatorCode, "index to code", -1, 17},
      {QNOperatorTakesSeveralValues, "several", 9, 1},
      {QNOperatorTakesSeveralValues, "several", 10, 1},
      {QNOperatorTakesSeveralValues, "several", 15, 1},
      {QNOperatorTakesSeveralValues, "several", 8, 0},
      {QNOperatorTakesSeveralValues, "several", 17, 0},
      {QNOperatorTakesSeveralValues, "several", 18, 0},
      {QNOperatorOperandFields, "fields", 0, 0},
      {QNOperatorOperandFields, "fields", 11, 0},
      {QNOperatorOperandFields, "fields", 12, 0},
      {QNOperatorOperandFields, "fields", 17, 0},
      {QNOperatorOperandFields, "fields", 7, 2},
      {QNOperatorOperandFields, "fields", 8, 2},
      {QNOperatorOperandFields, "fields", 15, 2},
      {QNOperatorOperandFields, "fields", 1, 1},
      {QNOperatorOperandFields, "fields", 16, 1},
      {QNOperatorOperandFields, "fields", 18, -1},
      {QNOperatorOperandFields, "fields", -1, -1},
      {QNOperandTypeToKind, "type to kind", 1, 0},
      {QNOperandTypeToKind, "type to kind", 15, 0},
      {QNOperandTypeToKind, "type to kind", 16, 0},
      {QNOperandTypeToKind, "type to kind", 2, 2},
      {QNOperandTypeToKind, "type to kind", 3, 4},
      {QNOperandTypeToKind, "type to kind", 5, 6},
      {QNOperandTypeToKind, "type to kind", 6, 7},
      {QNOperandTypeToKind, "type to kind", 7, 5},
      {QNOperandTypeToKind, "type to kind", 8, 8},
      {QNOperandTypeToKind, "type to kind", 12, 8},
      {QNOperandTypeToKind, "type to kind", 4, 12},
      {QNOperandTypeToKind, "type to kind", 13, 12},
      {QNOperandTypeToKind, "type to kind", 0, 12},
      {QNOperandKindToType, "kind to type", 0, 1},
      {QNOperandKindToType, "kind to type", 1, 1},
      {QNOperandKindToType, "kind to type", 2, 2},
      {QNOperandKindToType, "kind to type", 3, 2},
      {QNOperandKindToType, "kind to type", 4, 3},
      {QNOperandKindToType, "kind to type", 5, 7},
      {QNOperandKindToType, "kind to type", 6, 5},
      {QNOperandKindToType, "kind to type", 7, 6},
      {QNOperandKindToType, "kind to type", 9, 15},
      {QNOperandKindToType, "kind to type", 11, 15},
      {QNOperandKindToType, "kind to type", 10, 16},
      {QNOperandKindToType, "kind to type", 8, 0},
      {QNOperandKindToType, "kind to type", 12, 0},
      {QNOperandKindToType, "kind to type", -3, 0},
  };
  // Rows of one table share a name, so the input is printed too; the two together identify the
  // failing row.
  for (const Case& c : cases) EXPECT_EQ(c.table(c.input), c.output) << c.name << " " << c.input;
}

}  // namespace
