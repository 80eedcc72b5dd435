// Tests of the template table: a table generated from a fixture file is
// read back whole (kinds, cells, texts with their escapes, flags, class
// names, order), and a dialog state made from it has every control with
// its text, flags and model.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "template_table.h"
#include "viewkit/controls.h"
#include "viewkit/templates.h"
#include "viewkit/tree_control.h"

namespace qn_viewkit_fixture {
// The namespace keeps the fixture's table apart from the real one behind QNAllTemplates, so both
// can be tested in one program.
extern const QNTemplate kTemplates[];
extern const int kTemplateCount;
}  // namespace qn_viewkit_fixture

namespace {

// The span refers to the table without copying it, so addresses of templates and controls stay
// comparable from one call to the next.
std::span<const QNTemplate> Fixture() {
  return {qn_viewkit_fixture::kTemplates, static_cast<size_t>(qn_viewkit_fixture::kTemplateCount)};
}

const QNTemplate& Template900() {
  const QNTemplate* t = qn_viewkit::FindTemplateIn(Fixture(), 900);
  // The ASSERT macros return without a value and so cannot be used in a function that returns a
  // reference.
  EXPECT_NE(t, nullptr);
  return *t;
}

TEST(Templates, TheTableIsSortedAndFoundByNumber) {
  ASSERT_EQ(Fixture().size(), 3u);
  EXPECT_EQ(Fixture()[0].number, 899);
  EXPECT_EQ(Fixture()[1].number, 900);
  EXPECT_EQ(Fixture()[2].number, 950);
  // The numbers next to 899, 900 and 950 are tried because a search that settles for the nearest
  // entry would go wrong there first.
  for (int32_t missing : {0, 1, 898, 901, 949, 951, 65535})
    EXPECT_EQ(qn_viewkit::FindTemplateIn(Fixture(), missing), nullptr) << missing;
  const QNTemplate* only = qn_viewkit::FindTemplateIn(Fixture(), 899);
  ASSERT_NE(only, nullptr);
  // A template may consist of its dialog line alone. That line is not counted as a control, so
  // there are no controls and no rows.
  EXPECT_EQ(only->lines.size(), 1u);
  EXPECT_TRUE(only->Controls().empty());
  EXPECT_EQ(only->RowCount(), 0);
}

TEST(Templates, EveryLineKeepsItsFields) {
  const QNTemplate& t = Template900();
  // Sixteen lines are the dialog's own line plus the fifteen controls listed below.
  ASSERT_EQ(t.lines.size(), 16u);
  EXPECT_EQ(t.Dialog().id, 0);
  EXPECT_EQ(t.Dialog().kind, QNControlKind::Unknown);
  EXPECT_EQ(t.Dialog().minimumWidth, 40);
  EXPECT_EQ(t.Dialog().Text().view(), "Fetching Progress ");  // the trailing blank kept

  struct Expected {
    int32_t id;
    QNControlKind kind;
    int32_t row, column, rowSpan, columnSpan, width;
    uint32_t flags;
  };
  // The entries stand in the order of the table's lines, because the loop below compares them by
  // position.
  const Expected expected[] = {
      {1004, QNControlKind::Progress, 0, 0, 1, 3, 30, kQNTemplateGrow},
      {1, QNControlKind::Button, 1, 1, 1, 1, 0, kQNTemplateDefault},
      {2, QNControlKind::Button, 1, 2, 1, 1, 0, 0},
      {1000, QNControlKind::Radio, 2, 0, 1, 1, 0, kQNTemplateGroup},
      {1001, QNControlKind::Radio, 3, 0, 1, 1, 0, kQNTemplateDisabled | kQNTemplateHidden},
      {1002, QNControlKind::CheckBox, 4, 0, 1, 1, 0, 0},
      {1003, QNControlKind::Static, 5, 0, 2, 1, 0, kQNTemplateMultiLine},
      {1005, QNControlKind::Picture, 5, 1, 1, 1, 0, 0},
      {1006, QNControlKind::Edit, 6, 0, 1, 2, 20, kQNTemplateReadOnly | kQNTemplateMultiLine | kQNTemplatePassword},
      {1007, QNControlKind::ListBox, 7, 0, 1, 1, 0, kQNTemplateMultiple},
      {1008, QNControlKind::Combo, 7, 1, 1, 1, 0, kQNTemplateEditable},
      {1009, QNControlKind::Tree, 8, 0, 1, 1, 0, kQNTemplateMultiple | kQNTemplateGrow},
      {1010, QNControlKind::NumberField, 9, 0, 1, 1, 0, 0},
      {1011, QNControlKind::Tab, 10, 0, 1, 4, 0, 0},
      {1012, QNControlKind::Custom, 11, 0, 1, 1, 0, 0},
  };
  const auto controls = t.Controls();
  ASSERT_EQ(controls.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    const QNTemplateControl& c = controls[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(c.id, e.id);
    EXPECT_EQ(c.kind, e.kind);
    EXPECT_EQ(c.row, e.row);
    EXPECT_EQ(c.column, e.column);
    EXPECT_EQ(c.rowSpan, e.rowSpan);
    EXPECT_EQ(c.columnSpan, e.columnSpan);
    EXPECT_EQ(c.minimumWidth, e.width);
    EXPECT_EQ(c.flags, e.flags);
    // Comparing addresses proves that Find returns the element inside the table, and that no
    // earlier line carries the same id.
    EXPECT_EQ(t.Find(e.id), &c);
  }
  EXPECT_EQ(t.Find(1012)->className, "QNDrillDepthComboBoxMaker");
  EXPECT_EQ(t.Find(1004)->className, "");
  // Id 0 belongs to the dialog line, so Find reaches it as well as the controls.
  EXPECT_EQ(t.Find(0), &t.Dialog());
  EXPECT_EQ(t.Find(77), nullptr);
  // The counts are the furthest end of any control, spans included. Control 1012 in row 11 with
  // span 1 gives 12 rows, and control 1011 in column 0 with span 4 gives 4 columns.
  EXPECT_EQ(t.RowCount(), 12);
  EXPECT_EQ(t.ColumnCount(), 4);
}

TEST(Templates, TextsAreResourceNumbersOrLiteralsWithEscapes) {
  const QNTemplate& t = Template900();
  // A nonzero textNumber means the text is looked up by number; 0 means the template carries the
  // text itself, as with "Stop".
  EXPECT_EQ(t.Find(1)->textNumber, 1001);
  EXPECT_EQ(t.Find(1)->Text().view(), "OK");  // viewkit's own resource text
  EXPECT_EQ(t.Find(2)->textNumber, 0);
  EXPECT_EQ(t.Find(2)->Text().view(), "Stop");
  // Characters CMake treats specially survive, and the escapes become
  // the characters they name.
  EXPECT_EQ(t.Find(1000)->Text().view(), "First; [one] \"q\" \\ end");
  EXPECT_EQ(t.Find(1001)->Text().view(), "Second\tTabbed\nLine");
  EXPECT_TRUE(t.Find(1002)->Text().IsEmpty());
}

TEST(Templates, KindNamesRoundTrip) {
  // Custom is left out of the loop because its name carries a class after a colon. The checks
  // below accept "custom:QNSomeMaker" but refuse plain "custom".
  for (QNControlKind kind : {QNControlKind::Unknown, QNControlKind::Button, QNControlKind::Radio,
                             QNControlKind::CheckBox, QNControlKind::Static, QNControlKind::Picture,
                             QNControlKind::Edit, QNControlKind::ListBox, QNControlKind::Combo,
                             QNControlKind::Tree, QNControlKind::Progress, QNControlKind::NumberField,
                             QNControlKind::Tab}) {
    const std::string_view name = QNControlKindName(kind);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(QNControlKindFromName(name), kind) << name;
  }
  EXPECT_EQ(QNControlKindFromName("custom:QNSomeMaker"), QNControlKind::Custom);
  EXPECT_EQ(QNControlKindFromName("custom"), std::nullopt);
  EXPECT_EQ(QNControlKindFromName("slider"), std::nullopt);
  EXPECT_EQ(QNControlKindFromName(""), std::nullopt);
}

TEST(Templates, AStateMadeFromATemplateHasEveryControl) {
  const QNTemplate& t = Template900();
  QNDialogState state;
  QNCreateTemplateControls(t, state);
  EXPECT_EQ(state.TemplateId(), 900);
  for (const QNTemplateControl& c : t.Controls()) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(state.Has(c.id));
    EXPECT_EQ(state.Kind(c.id), c.kind);
    EXPECT_EQ(state.Text(c.id), c.Text());
    // The template flags say disabled and hidden, while the state answers enabled and visible, so
    // both comparisons are negated.
    EXPECT_EQ(state.IsEnabled(c.id), !c.Has(kQNTemplateDisabled));
    EXPECT_EQ(state.IsVisible(c.id), !c.Has(kQNTemplateHidden));
  }
  // Equal counts, after every control was found above, mean the state has nothing extra; the
  // dialog line in particular did not become a control.
  EXPECT_EQ(state.ControlIds().size(), t.Controls().size());
  EXPECT_EQ(state.Find(1012)->className.view(), "QNDrillDepthComboBoxMaker");

  // The models exist with the options the flags give.
  const QNControlSet& models = state.Models();
  ASSERT_NE(models.FindTree(1009), nullptr);
  EXPECT_TRUE(models.FindTree(1009)->IsMultipleSelection());
  ASSERT_NE(models.FindList(1007), nullptr);
  EXPECT_TRUE(models.FindList(1007)->IsMultipleSelection());
  ASSERT_NE(models.FindCombo(1008), nullptr);
  EXPECT_TRUE(models.FindCombo(1008)->IsEditable());
  ASSERT_NE(models.FindEdit(1006), nullptr);
  EXPECT_TRUE(models.FindEdit(1006)->IsReadOnly());
  EXPECT_TRUE(models.FindEdit(1006)->IsMultiLine());
  EXPECT_TRUE(models.FindEdit(1006)->IsPassword());
  EXPECT_NE(models.FindProgress(1004), nullptr);
  EXPECT_NE(models.FindPicture(1005), nullptr);
  // Ids covers the picture, progress, edit, list, combo and tree models. The buttons, check box,
  // static text, number field, tab and custom control of this template are not listed.
  EXPECT_EQ(models.Ids(), std::vector<int>({1004, 1005, 1006, 1007, 1008, 1009}));
}

TEST(Templates, ControlsTheStateHasKeepTheirValues) {
  QNDialogState state;
  // Control 2 gets a text and is disabled before the template is applied. Both must survive,
  // although the template says "Stop" and enabled, while the kind comes out as the template's
  // Button.
  state.Control(2).text = QNString("Abort");
  state.Enable(2, false);
  QNCreateTemplateControls(Template900(), state);
  EXPECT_EQ(state.Text(2).view(), "Abort");
  EXPECT_FALSE(state.IsEnabled(2));
  EXPECT_EQ(state.Kind(2), QNControlKind::Button);
}

// The control ids of each template of the declared files, read plainly:
// the first two fields of every line that is not a comment.
std::map<int32_t, std::set<int32_t>> ReadDeclaredTemplates() {
  std::map<int32_t, std::set<int32_t>> out;
  const std::string declared = QN_TEMPLATE_FILES_DECLARED;
  // Paths are separated by '|'. For "a|b" the first pass reads "a" and moves start to 2; the
  // second finds no bar, takes the end at 3 as the limit, reads "b", and start becomes 4, which
  // ends the loop. An empty list yields an empty map.
  for (size_t start = 0; start < declared.size();) {
    size_t bar = declared.find('|', start);
    if (bar == std::string::npos) bar = declared.size();
    const std::string path = declared.substr(start, bar - start);
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    for (std::string line; std::getline(file, line);) {
      // getline removes only the newline, so a blank line in a file with CRLF endings may arrive
      // as a lone "\r".
      if (line.empty() || line[0] == '#' || line == "\r") continue;
      std::istringstream fields(line);
      int32_t number = 0;
      int32_t id = 0;
      // Lines whose first two fields are not integers are skipped. Lines with the same template
      // number are merged, even when they come from different files.
      if (fields >> number >> id) out[number].insert(id);
    }
    start = bar + 1;
  }
  return out;
}

TEST(Templates, TheBuiltTableHoldsEveryDeclaredTemplate) {
  const auto declared = ReadDeclaredTemplates();
  // Equal sizes here, together with the lookup of every declared number below, rule out templates
  // in the table that no file declares.
  EXPECT_EQ(QNAllTemplates().size(), declared.size());
  for (const auto& [number, ids] : declared) {
    SCOPED_TRACE(number);
    const QNTemplate* t = QNFindTemplate(number);
    ASSERT_NE(t, nullptr);
    // The ids were gathered in a set, so a control id used twice in one template makes the counts
    // differ.
    EXPECT_EQ(t->lines.size(), ids.size());
    for (int32_t id : ids) EXPECT_NE(t->Find(id), nullptr) << id;
  }
}

TEST(Templates, TheBuiltTableIsSortedWithoutDuplicates) {
  // Whatever libraries are built, the real table is one lookup per number.
  const auto all = QNAllTemplates();
  for (size_t i = 0; i < all.size(); ++i) {
    // Comparing addresses means each entry must be the one its own number finds. The strict
    // less-than below also rules out equal neighbours.
    EXPECT_EQ(QNFindTemplate(all[i].number), &all[i]);
    if (i > 0) {
      EXPECT_LT(all[i - 1].number, all[i].number);
    }
    // This is asserted first because the next check needs the dialog line to exist.
    ASSERT_FALSE(all[i].lines.empty());
    EXPECT_EQ(all[i].Dialog().id, 0);
  }
  EXPECT_EQ(QNFindTemplate(0), nullptr);
}

}  // namespace
