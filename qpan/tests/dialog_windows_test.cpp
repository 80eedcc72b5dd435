// The value selection, the prompt choice list and the options dialog in
// real windows, offscreen: every template control shown with its text,
// clicks reaching the logic and its answers showing, and pictures that are
// not blank.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "qpan/dataprovider.h"
#include "qpan/options_dialog.h"
#include "qpan/value_choice.h"
#include "qtview/offscreen.h"
#include "testkit/temp_dir.h"
#include "universe/universe_joins.h"
#include "valuekit/variables.h"
#include "viewkit/templates.h"
#include "viewkit/ui.h"

namespace {

using Select = CQPValueSelectDialog;
using Choice = CQPChoiceListDialog;
using Options = QNDPOptionsDialog;

// The ids in hidden must still exist in the window and only be invisible. An id left out of the
// list is expected to be visible.
void ExpectEveryTemplateControlShown(const QNOffscreenDialog& window, int templateId,
                                     const std::vector<int>& hidden = {}) {
  const QNTemplate* layout = QNFindTemplate(templateId);
  ASSERT_NE(layout, nullptr) << templateId;
  for (const QNTemplateControl& line : layout->Controls()) {
    SCOPED_TRACE(line.id);
    EXPECT_TRUE(window.Has(line.id));
    const bool shown = std::find(hidden.begin(), hidden.end(), line.id) == hidden.end();
    EXPECT_EQ(window.IsVisible(line.id), shown);
    // A control without a text number has no text of its own in the template, so there is nothing
    // to compare; what it shows comes from the dialog's logic.
    if (line.textNumber != 0) {
      EXPECT_EQ(window.Text(line.id), line.Text());
    }
  }
}

// Judges the picture in memory and also saves it as a PNG named after the dialog, so that a
// failure can be looked at. Names should differ between tests, as they share one directory name.
void ExpectPictureWithContent(const QNOffscreenDialog& window, const std::string& name) {
  const QNOffscreenPicture picture = window.Judge();
  EXPECT_TRUE(picture.hasContent) << picture.differingFraction;
  EXPECT_EQ(picture.width, picture.windowWidth);
  const std::filesystem::path png = QNTestTempDir("qpan-dialog-windows") / (name + ".png");
  EXPECT_TRUE(window.SavePng(png.string()));
  EXPECT_GT(std::filesystem::file_size(png), 0u);
}

// The list is static because the dialogs get its address. The entry with an empty name is never
// listed, so rows and items drift apart: rows 0, 1 and 2 are items 0, 2 and 3.
const std::vector<QNValueSelectItem>& Items() {
  static const std::vector<QNValueSelectItem> items{
      {QNString("Buying"), QNString("Customers and their orders")},
      {QNString(), QNString("never listed")},
      {QNString("Returning"), QNString("Customers and their returns")},
      {QNString("Paying"), QNString()},
  };
  return items;
}

struct ProviderWithResource {
  // The provider is given a plain pointer while this struct owns the resource. The destructor
  // takes the pointer back before any member is destroyed. Copying is ruled out because a copied
  // provider would still point at the first struct's resource.
  ProviderWithResource() { provider.SetResource(resource.get()); }
  ~ProviderWithResource() { provider.SetResource(nullptr); }
  ProviderWithResource(const ProviderWithResource&) = delete;
  ProviderWithResource& operator=(const ProviderWithResource&) = delete;
  // Declared before the provider, so it is created first and destroyed last.
  std::unique_ptr<QNDPResourceImpl> resource = std::make_unique<QNDPResourceImpl>();
  QNDataProviderImpl provider;
};

struct DialogWindows : ::testing::Test {
  // The offscreen session has to exist before a test opens its first window.
  void SetUp() override { (void)QNOffscreenSession(); }
};

}  // namespace

TEST_F(DialogWindows, TheValueSelectionShowsTheNamedItemsAndAnswersTheClickedOnes) {
  Select logic;
  logic.SetItems(&Items());
  logic.SetName(QNString("Sales"));
  QNOffscreenDialog window(logic);
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(window.Title(), logic.Title());
  ExpectEveryTemplateControlShown(window, Select::kTemplate);
  EXPECT_EQ(window.WidgetClass(Select::kControlList), "QListWidget");
  // Four items give three rows, since the nameless one is left out.
  ASSERT_EQ(window.ItemCount(Select::kControlList), 3);
  EXPECT_EQ(window.ItemText(Select::kControlList, 1), "Returning");
  // The first row is selected from the start and the description already matches it, before any
  // click.
  EXPECT_EQ(window.SelectedIndexes(Select::kControlList), (QNIntArray{0}));
  EXPECT_EQ(window.Text(Select::kControlDescription), "Customers and their orders");
  ExpectPictureWithContent(window, "value-select");

  // A click on an entry shows its item's description; one without shows none.
  ASSERT_TRUE(window.Select(Select::kControlList, 1));
  EXPECT_EQ(window.Text(Select::kControlDescription), "Customers and their returns");
  ASSERT_TRUE(window.Select(Select::kControlList, 2));
  EXPECT_EQ(window.Text(Select::kControlDescription), "");
  // Multiple selection is the default, yet a plain selection replaces the one before it: rows 0
  // and 1 are no longer selected.
  EXPECT_EQ(window.SelectedIndexes(Select::kControlList), (QNIntArray{2}));

  ASSERT_TRUE(window.Click(kQNControlOK));
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), kQNControlOK);
  // The answer counts in the item list and not in rows: row 2, "Paying", is item 3. Using the row
  // directly would give "Returning".
  EXPECT_EQ(logic.Chosen(), (std::vector<size_t>{3}));
}

TEST_F(DialogWindows, TheValueSelectionWithSingleSelectionAndItsCancel) {
  // The Escape key and the Cancel button must end the dialog in the same way. Each pass uses a new
  // dialog.
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape);
    Select logic;
    logic.SetItems(&Items());
    logic.SetMultipleSelection(false);
    QNOffscreenDialog window(logic);
    ASSERT_TRUE(window.IsOpen());
    ASSERT_TRUE(window.Select(Select::kControlList, 2));
    EXPECT_EQ(window.SelectedIndexes(Select::kControlList), (QNIntArray{2}));
    if (escape) {
      window.Escape();
    } else {
      ASSERT_TRUE(window.Click(kQNControlCancel));
    }
    EXPECT_TRUE(window.IsEnded());
    EXPECT_EQ(window.EndCode(), Select::kEndCancel);
    // Row 2 was still selected when the dialog was cancelled, so an empty answer shows that the
    // selection is dropped and not just that nothing was picked.
    EXPECT_TRUE(logic.Chosen().empty());
  }
}

namespace {

// Supplies an id, a name and a description and reports no joins or tables. The description is
// built from the name, as in "the Returning", so the window's text tells which context it belongs
// to.
class NamedContext : public QNUniverseContext {
 public:
  NamedContext(int32_t id, const char* name) : id_(id), name_(name) {}
  [[nodiscard]] int32_t GetId() const override { return id_; }
  [[nodiscard]] QNString GetName(int32_t) const override { return name_; }
  [[nodiscard]] QNString GetDescription() const override { return QNString("the ") + name_; }
  [[nodiscard]] int32_t GetJoinCount() const override { return 0; }
  [[nodiscard]] int32_t GetJoinId(int32_t) const override { return 0; }
  [[nodiscard]] QNBool HasJoin(int32_t) const override { return QNFalse; }
  [[nodiscard]] QNBool CoversTable(int32_t) const override { return QNFalse; }

 private:
  int32_t id_;
  QNString name_;
};

}  // namespace

// The generator's question reaches a real modal window of the UI service.
TEST_F(DialogWindows, TheContextsChooserAsksInAModalWindow) {
  NamedContext buying(1, "Buying"), returning(2, "Returning");
  QNPtrList<QNUniverseContext> candidates;
  // The list holds pointers to the local contexts, which is why the result can be checked by
  // address further down.
  candidates.Append(&buying);
  candidates.Append(&returning);
  const QNString request("Sales");
  // The chooser is registered for the whole process. The one before it is kept and put back at the
  // end, so that later tests do not meet this one.
  QNQpanContextChooser previous = QNRegisterValueSelectContextChooser();
  const int waitDepth = QNUI::WaitDepth();
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm);
    QNString title;
    QNString description;
    // The handler must be in place before the chooser is called, because that call does not return
    // until the window is closed. Title and description are copied out, as the window is gone by
    // the time they are checked.
    QNOffscreenOnModal on([&](QNOffscreenModal& modal) {
      ASSERT_EQ(modal.WindowKind(), QNOffscreenModal::Kind::Dialog);
      ASSERT_NE(modal.Dialog(), nullptr);
      title = modal.Title();
      EXPECT_TRUE(modal.Dialog()->Select(Select::kControlList, 1));
      description = modal.Dialog()->Text(Select::kControlDescription);
      EXPECT_TRUE(modal.Dialog()->Click(confirm ? kQNControlOK : kQNControlCancel));
    });
    // The caller takes over the returned list. It is null after Cancel, not an empty list.
    std::unique_ptr<QNPtrList<QNUniverseContext>> chosen(QNChooseContexts(0, 1, &candidates, &request));
    // If no window had appeared, the handler's own expectations would never have run, so this has
    // to be checked separately.
    EXPECT_TRUE(on.Seen());
    EXPECT_NE(title.str().find("Sales"), std::string::npos);
    EXPECT_EQ(description, "the Returning");
    if (confirm) {
      ASSERT_NE(chosen, nullptr);
      ASSERT_EQ(chosen->Count(), 1);
      EXPECT_EQ(chosen->At(0), &returning);
    } else {
      EXPECT_EQ(chosen, nullptr);
    }
    // The wait depth must return to its starting value after OK and after Cancel alike.
    EXPECT_EQ(QNUI::WaitDepth(), waitDepth);
  }
  (void)QNRegisterQpanContextChooser(std::move(previous));
}

TEST_F(DialogWindows, TheChoiceListShowsThePromptsAndAnswersTheChosenOne) {
  ProviderWithResource p;
  // Listing the prompts of this statement is what fills the choice list. They appear in the order
  // of the text: "First?" is row 0 and "Second?" is row 1.
  ASSERT_TRUE(p.resource->GetVariables()
                  ->ListPrompts(QNString("SELECT 1 FROM T WHERE A = @variable('First?') AND B = @variable('Second?')"))
                  .IsSuccess());
  // The text passed here does not decide the starting row: the list still opens on row 0, so the
  // test has to select "Second?" itself.
  Choice logic(nullptr, p.provider, QNString("Second?"));
  QNOffscreenDialog window(logic);
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(window.Title(), logic.Title());
  ExpectEveryTemplateControlShown(window, Choice::kTemplate);
  ASSERT_EQ(window.ItemCount(Choice::kControlList), 2);
  EXPECT_EQ(window.ItemText(Choice::kControlList, 0), "First?");
  EXPECT_EQ(window.CurrentIndex(Choice::kControlList), 0);
  ExpectPictureWithContent(window, "choice-list");

  ASSERT_TRUE(window.Select(Choice::kControlList, 1));
  ASSERT_TRUE(window.Click(kQNControlOK));
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), Choice::kEndOK);
  EXPECT_EQ(logic.ChosenText(), "Second?");
}

TEST_F(DialogWindows, TheChoiceListWithoutPromptsStaysOpenOnOK) {
  ProviderWithResource p;
  // No statement was listed on this provider, so there are no prompts to offer.
  Choice logic(nullptr, p.provider, QNString());
  QNOffscreenDialog window(logic);
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(window.ItemCount(Choice::kControlList), 0);
  ASSERT_TRUE(window.Click(kQNControlOK));
  // With no entry to answer, OK leaves the window open, and Cancel is the way out.
  EXPECT_FALSE(window.IsEnded());
  ASSERT_TRUE(window.Click(kQNControlCancel));
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), Choice::kEndCancel);
}

TEST_F(DialogWindows, TheOptionsDialogShowsTheProvidersOptionsAndStoresTheEditedOnes) {
  ProviderWithResource p;
  ASSERT_TRUE(p.provider.SetUniverseMaxRows(1000).IsSuccess());
  // 50 has no button of its own, so the dialog opens with the custom button chosen and 50 in the
  // count field. The universe limit of 1000 becomes the field's upper end.
  ASSERT_TRUE(p.provider.SetMaxRows(50).IsSuccess());
  ASSERT_TRUE(p.provider.SetDuplicateRows(1).IsSuccess());
  Options logic(nullptr, p.provider);
  QNOffscreenDialog window(logic);
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(window.Title(), logic.Title());
  ExpectEveryTemplateControlShown(window, Options::kTemplate);
  // A custom limit: its button chosen and the count field shown with it.
  EXPECT_EQ(window.Check(Options::kControlCustomRows), 1);
  EXPECT_EQ(window.Check(Options::kControlAllRows), 0);
  EXPECT_EQ(window.Check(Options::kControlKeepDuplicates), 1);
  EXPECT_EQ(window.Check(Options::kControlNoRetrieve), 0);
  EXPECT_EQ(window.Value(Options::kControlRowCount), 50);
  EXPECT_EQ(window.Minimum(Options::kControlRowCount), 0);
  EXPECT_EQ(window.Maximum(Options::kControlRowCount), 1000);
  ExpectPictureWithContent(window, "options");

  // Another limit hides the count field; the custom one shows it again.
  ASSERT_TRUE(window.Click(Options::kControlTenRows));
  EXPECT_FALSE(window.IsVisible(Options::kControlRowCount));
  EXPECT_EQ(window.Check(Options::kControlCustomRows), 0);
  ASSERT_TRUE(window.Click(Options::kControlCustomRows));
  EXPECT_TRUE(window.IsVisible(Options::kControlRowCount));
  ASSERT_TRUE(window.Spin(Options::kControlRowCount, 2));
  // Two steps up from 50 give 250, so one step is worth 100 rows.
  EXPECT_EQ(window.Value(Options::kControlRowCount), 250);
  ASSERT_TRUE(window.Click(Options::kControlRemoveDuplicates));
  ASSERT_TRUE(window.Click(Options::kControlNoRetrieve));
  // This button is a negative: checked means do not retrieve, so the provider is expected to
  // report 0 below.
  EXPECT_EQ(window.Check(Options::kControlNoRetrieve), 1);

  ASSERT_TRUE(window.Click(kQNControlOK));
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), kQNControlOK);
  // Read from the resource and not from the provider, to show that OK carries the value all the
  // way down.
  EXPECT_EQ(p.resource->GetUserMaxRows(), 250);
  // Starts at -1 because 0 is the expected answer; a call that leaves the variable alone would
  // otherwise pass.
  int32_t duplicates = -1;
  ASSERT_TRUE(p.provider.GetDuplicateRows(duplicates).IsSuccess());
  EXPECT_EQ(duplicates, 0);
  int32_t retrieve = -1;
  p.provider.GetRetrieveData(retrieve);
  EXPECT_EQ(retrieve, 0);
}

TEST_F(DialogWindows, TheOptionsDialogWithoutACustomLimitHidesTheCountAndCancelStoresNothing) {
  ProviderWithResource p;
  ASSERT_TRUE(p.provider.SetUniverseMaxRows(50000).IsSuccess());
  // 20 has its own button, so the custom button stays off and the count field is hidden, though it
  // still exists in the window.
  ASSERT_TRUE(p.provider.SetMaxRows(20).IsSuccess());
  // Read after the limits are set, so the comparison at the end covers only what the dialog does.
  const int32_t before = p.resource->GetUserMaxRows();
  Options logic(nullptr, p.provider);
  QNOffscreenDialog window(logic);
  ASSERT_TRUE(window.IsOpen());
  ExpectEveryTemplateControlShown(window, Options::kTemplate, {Options::kControlRowCount});
  EXPECT_EQ(window.Check(Options::kControlTwentyRows), 1);
  // A universe limit the field cannot reach leaves it its own upper end.
  EXPECT_EQ(window.Maximum(Options::kControlRowCount), Options::kCountFieldMaximum);
  // Changes a setting first, so that Escape has something to throw away.
  ASSERT_TRUE(window.Click(Options::kControlAllRows));
  window.Escape();
  EXPECT_TRUE(window.IsEnded());
  EXPECT_EQ(window.EndCode(), kQNControlCancel);
  EXPECT_EQ(p.resource->GetUserMaxRows(), before);
}
