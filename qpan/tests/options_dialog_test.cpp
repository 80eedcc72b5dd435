// The options dialog driven by a UI script over a real data provider and
// its resource: what it shows when it opens and what OK and Cancel store.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "qpan/options_dialog.h"
#include "scripted_run.h"
#include "utilkit/batchmode.h"
#include "viewkit/ui.h"

namespace {

using Step = QNDialogStep;
using Dlg = QNDPOptionsDialog;

// A provider with a resource attached for the length of a test. The unique_ptr owns the resource,
// and the destructor detaches it from the provider before either member is destroyed.
struct ProviderWithResource {
  ProviderWithResource() { provider.SetResource(resource.get()); }
  ~ProviderWithResource() { provider.SetResource(nullptr); }
  // Delegating to the default constructor attaches the resource before the limits are set; the
  // tests read the user limit back from that resource. The checks are EXPECT because ASSERT
  // returns from its function, which a constructor does not allow.
  ProviderWithResource(int32_t userLimit, int32_t universeLimit) : ProviderWithResource() {
    EXPECT_TRUE(provider.SetMaxRows(userLimit).IsSuccess());
    EXPECT_TRUE(provider.SetUniverseMaxRows(universeLimit).IsSuccess());
  }
  // Declared before the provider, so it is created first and destroyed last.
  std::unique_ptr<QNDPResourceImpl> resource = std::make_unique<QNDPResourceImpl>();
  QNDataProviderImpl provider;
};

// The three options as the provider answers them.
struct Options {
  int32_t userLimit = 0;
  int32_t duplicates = 0;
  int32_t retrieve = 0;
  // The defaulted comparison covers each field. A field added here joins it without further code,
  // but Read must fill it, or both sides compare equal at the default.
  friend bool operator==(const Options&, const Options&) = default;
};

// The row limit is read from the resource and the other two options through the provider, so the
// result shows what was stored and not what a dialog holds.
Options Read(ProviderWithResource& p) {
  Options o;
  o.userLimit = p.resource->GetUserMaxRows();
  EXPECT_TRUE(p.provider.GetDuplicateRows(o.duplicates).IsSuccess());
  p.provider.GetRetrieveData(o.retrieve);
  return o;
}

// Runs the dialog through a script of steps; answers its end code and
// checks the script met no error.
int RunScripted(Dlg& dialog, std::vector<Step> steps) {
  return RunUnderScript(std::move(steps), {}, [&] { return dialog.Run(); });
}

// A dialog logic that only opens: the state OnInit leaves.
QNDialogState Opened(Dlg& dialog) {
  // OnInit is called directly, without Run, so no script is needed and the tests see the state
  // before any user step.
  QNDialogState state;
  EXPECT_TRUE(dialog.OnInit(state));
  return state;
}

// Answers the id of the one checked button, 0 when none is checked and -1 when several are. Once
// at -1 the value stays there: a third checked button finds it different from 0 and sets -1 again.
int CheckedRowButton(const QNDialogState& state) {
  int checked = 0;
  for (int id : {Dlg::kControlAllRows, Dlg::kControlTenRows, Dlg::kControlTwentyRows, Dlg::kControlCustomRows})
    if (state.Check(id) == 1) checked = checked == 0 ? id : -1;  // -1: more than one
  return checked;
}

TEST(OptionsDialogOpen, ShowsTheProvidersRowLimitAsItsChoice) {
  struct Case {
    int32_t user, universe;
    int expectedButton;
    // Compared only when the custom button is expected; in the other rows the 0 is a filler.
    int32_t expectedCount;  // the count field's value when it is shown
  };
  // A user limit at or above the universe's shows as all rows, so 5000 against 1000 does. 10 and
  // 20 have buttons of their own, and other values are custom counts. A user limit of 0 is such a
  // count too and does not mean unlimited.
  const Case cases[] = {
      {1000, 1000, Dlg::kControlAllRows, 0},     // the limit equals the universe's
      {5000, 1000, Dlg::kControlAllRows, 0},     // the universe's wins
      {Dlg::kAllRows, Dlg::kAllRows, Dlg::kControlAllRows, 0},
      {10, 1000, Dlg::kControlTenRows, 0},
      {20, Dlg::kAllRows, Dlg::kControlTwentyRows, 0},
      {700, 1000, Dlg::kControlCustomRows, 700},
      {0, 1000, Dlg::kControlCustomRows, 0},
      {12345, Dlg::kAllRows, Dlg::kControlCustomRows, 12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "user " << c.user << " universe " << c.universe);
    ProviderWithResource p(c.user, c.universe);
    Dlg dialog(nullptr, p.provider);
    const QNDialogState state = Opened(dialog);
    EXPECT_EQ(CheckedRowButton(state), c.expectedButton);
    // The count field is shown and enabled together with the custom button, and hidden and
    // disabled for the other three.
    const bool custom = c.expectedButton == Dlg::kControlCustomRows;
    EXPECT_EQ(state.IsVisible(Dlg::kControlRowCount), custom);
    EXPECT_EQ(state.IsEnabled(Dlg::kControlRowCount), custom);
    if (custom) {
      EXPECT_EQ(state.NumberValue(Dlg::kControlRowCount), c.expectedCount);
      // The field holds a number and a text; both must show the same count, such as 700 and "700".
      EXPECT_EQ(state.Text(Dlg::kControlRowCount), QNString::FromLong(c.expectedCount));
    }
  }
}

TEST(OptionsDialogOpen, CountFieldSpansTheUniverseLimitOnlyWhenTheFieldCanShowIt) {
  struct Case {
    int32_t universe, expectedMaximum;
  };
  // A universe limit from 1 to 32000 becomes the field's maximum. Anything outside that range,
  // such as 32001, 0 or -5, leaves the maximum at 32000.
  const Case cases[] = {{1, 1}, {1000, 1000}, {32000, 32000}, {32001, 32000}, {0, 32000}, {-5, 32000},
                        {Dlg::kAllRows, 32000}};
  for (const Case& c : cases) {
    ProviderWithResource p(Dlg::kAllRows, c.universe);
    Dlg dialog(nullptr, p.provider);
    const QNDialogState state = Opened(dialog);
    const QNNumberField* field = state.Number(Dlg::kControlRowCount);
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->minimum, 0) << c.universe;
    EXPECT_EQ(field->maximum, c.expectedMaximum) << c.universe;
    EXPECT_EQ(field->step, Dlg::kCountFieldStep) << c.universe;
  }
}

TEST(OptionsDialogOpen, DuplicateAndRetrieveChoicesFollowTheProvider) {
  // The two loops cover the four combinations, each with a new provider, so no choice carries over
  // from the one before.
  for (int32_t keep : {0, 1}) {
    for (int32_t retrieve : {0, 1}) {
      ProviderWithResource p(Dlg::kAllRows, Dlg::kAllRows);
      ASSERT_TRUE(p.provider.SetDuplicateRows(keep).IsSuccess());
      p.provider.SetRetrieveData(retrieve);
      Dlg dialog(nullptr, p.provider);
      const QNDialogState state = Opened(dialog);
      EXPECT_EQ(state.Check(Dlg::kControlKeepDuplicates), keep);
      EXPECT_EQ(state.Check(Dlg::kControlRemoveDuplicates), 1 - keep);
      // The check box asks the opposite of the stored option: retrieve 1 shows it unchecked, and
      // retrieve 0 shows it checked.
      EXPECT_EQ(state.Check(Dlg::kControlNoRetrieve), 1 - retrieve);
      EXPECT_TRUE(state.IsEnabled(Dlg::kControlNoRetrieve));
      EXPECT_EQ(dialog.NoRetrieve(), retrieve == 0);
    }
  }
}

TEST(OptionsDialogOpen, TitleAndLabelsComeFromTheResourceTexts) {
  ProviderWithResource p;
  Dlg dialog(nullptr, p.provider);
  const QNDialogState state = Opened(dialog);
  // These are literal English texts, so the test depends on the resource texts being loaded in
  // that language.
  EXPECT_EQ(dialog.Title(), QNString("Query Options"));
  EXPECT_EQ(dialog.TemplateId(), 25013);
  EXPECT_EQ(dialog.HelpContext(), 6453);
  EXPECT_EQ(state.Text(Dlg::kControlNoRetrieve), QNString("Do not retrieve data"));
  EXPECT_EQ(state.Text(Dlg::kControlAllRows), QNString("All rows"));
  EXPECT_EQ(state.Text(kQNControlOK), QNString("OK"));
}

TEST(OptionsDialogApply, OkStoresTheChosenOptions) {
  struct Case {
    const char* name;
    int32_t user, universe;
    std::vector<Step> steps;
    int32_t expectedUserLimit;
  };
  // Each case opens on its user and universe limits, plays its steps and ends with OK. For the
  // count above the limit, the universe's 1000 is also the field's maximum, so the typed 50000
  // ends as 1000. With a universe limit of 0 the maximum is 32000, so 31000 is stored unchanged.
  const std::vector<Case> cases = {
      // Confirming "all rows" stores the largest limit; the universe's still applies.
      {"all rows at the universe limit", 1000, 1000, {Step::Click(kQNControlOK)}, Dlg::kAllRows},
      {"ten rows", 500, 1000, {Step::Click(Dlg::kControlTenRows), Step::Click(kQNControlOK)}, 10},
      {"twenty rows", 10, 1000, {Step::Click(Dlg::kControlTwentyRows), Step::Click(kQNControlOK)}, 20},
      {"back to all rows", 10, 1000, {Step::Click(Dlg::kControlAllRows), Step::Click(kQNControlOK)}, Dlg::kAllRows},
      {"typed count",
       Dlg::kAllRows,
       Dlg::kAllRows,
       {Step::Click(Dlg::kControlCustomRows), Step::SetText(Dlg::kControlRowCount, "2500"),
        Step::Click(kQNControlOK)},
       2500},
      {"spun count",
       Dlg::kAllRows,
       Dlg::kAllRows,
       {Step::Click(Dlg::kControlCustomRows), Step::Spin(Dlg::kControlRowCount, 3), Step::Click(kQNControlOK)},
       300},
      // The field holds the value at its end; the universe limit lowers it again on OK.
      {"count above the universe limit",
       Dlg::kAllRows,
       1000,
       {Step::Click(Dlg::kControlCustomRows), Step::SetText(Dlg::kControlRowCount, "50000"),
        Step::Click(kQNControlOK)},
       1000},
      // No universe limit: the field's own end, stored unlowered.
      {"count with universe limit 0",
       Dlg::kAllRows,
       0,
       {Step::Click(Dlg::kControlCustomRows), Step::SetText(Dlg::kControlRowCount, "31000"),
        Step::Click(kQNControlOK)},
       31000},
      {"count shown at open kept", 700, 1000, {Step::Click(kQNControlOK)}, 700},
      {"text that is no number keeps the count",
       700,
       1000,
       {Step::SetText(Dlg::kControlRowCount, "lots"), Step::Click(kQNControlOK)},
       700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProviderWithResource p(c.user, c.universe);
    Dlg dialog(nullptr, p.provider);
    EXPECT_EQ(RunScripted(dialog, c.steps), kQNControlOK);
    // Read from the resource after the dialog has ended, so the check sees what OK stored.
    EXPECT_EQ(p.resource->GetUserMaxRows(), c.expectedUserLimit);
  }
}

TEST(OptionsDialogApply, OkStoresDuplicatesAndRetrieval) {
  ProviderWithResource p(Dlg::kAllRows, Dlg::kAllRows);
  // Both options start at 1, so the steps below have to change each of them and a dialog that
  // stored nothing would fail.
  ASSERT_TRUE(p.provider.SetDuplicateRows(1).IsSuccess());
  p.provider.SetRetrieveData(1);
  Dlg dialog(nullptr, p.provider);
  EXPECT_EQ(RunScripted(dialog, {Step::Click(Dlg::kControlRemoveDuplicates),
                                 Step::SetCheck(Dlg::kControlNoRetrieve, 1), Step::Click(kQNControlOK)}),
            kQNControlOK);
  // The row choice was not touched, yet OK stores it as well: all rows stays the largest limit.
  EXPECT_EQ(Read(p), (Options{Dlg::kAllRows, 0, 0}));

  // A second dialog on the same provider opens on the stored zeros and turns both options back,
  // which checks the opposite direction.
  Dlg again(nullptr, p.provider);
  EXPECT_EQ(RunScripted(again, {Step::Click(Dlg::kControlKeepDuplicates), Step::SetCheck(Dlg::kControlNoRetrieve, 0),
                                Step::Click(kQNControlOK)}),
            kQNControlOK);
  EXPECT_EQ(Read(p), (Options{Dlg::kAllRows, 1, 1}));
}

TEST(OptionsDialogApply, CancelChangesNothing) {
  ProviderWithResource p(700, 1000);
  ASSERT_TRUE(p.provider.SetDuplicateRows(1).IsSuccess());
  p.provider.SetRetrieveData(1);
  // Taken before the dialog exists, so a change made on opening would also show in the final
  // comparison.
  const Options before = Read(p);
  Dlg dialog(nullptr, p.provider);
  // The steps alter the row limit, the duplicates and the retrieval before Cancel, so an option
  // written at the click instead of on OK would be noticed.
  EXPECT_EQ(RunScripted(dialog, {Step::Click(Dlg::kControlTenRows), Step::Click(Dlg::kControlRemoveDuplicates),
                                 Step::SetCheck(Dlg::kControlNoRetrieve, 1), Step::Click(kQNControlCancel)}),
            kQNControlCancel);
  EXPECT_EQ(Read(p), before);
}

TEST(OptionsDialogApply, CountFieldIsOnlyReachableForACustomLimit) {
  // A limit of 10 opens on the ten rows button, which leaves the count field hidden.
  ProviderWithResource p(10, 1000);
  Dlg dialog(nullptr, p.provider);
  // The script is run by hand here because RunScripted checks that there were no errors, while
  // this test expects exactly one.
  QNUIScript script;
  script.RunDialog({Step::SetText(Dlg::kControlRowCount, "300"), Step::Click(kQNControlCancel)});
  QNUIScriptScope scope(script);
  EXPECT_EQ(dialog.Run(), kQNControlCancel);
  ASSERT_EQ(script.Errors().size(), 1u);  // the hidden field cannot be typed into
  EXPECT_EQ(p.resource->GetUserMaxRows(), 10);
}

TEST(OptionsDialogApply, WithoutResourceOpensOnDefaultsAndStoresNothing) {
  // No resource is attached, so there are no stored options to read when the dialog opens.
  QNDataProviderImpl provider;
  Dlg dialog(nullptr, provider);
  const QNDialogState state = Opened(dialog);
  // With nothing read, the duplicates have no choice and neither of their two buttons is checked,
  // while the row limit still falls back to all rows.
  EXPECT_EQ(dialog.DuplicateChoice(), QNDPDuplicateChoice::NotRead);
  EXPECT_EQ(state.Check(Dlg::kControlKeepDuplicates), 0);
  EXPECT_EQ(state.Check(Dlg::kControlRemoveDuplicates), 0);
  EXPECT_EQ(state.Check(Dlg::kControlNoRetrieve), 0);
  EXPECT_EQ(CheckedRowButton(state), Dlg::kControlAllRows);
  // OK must still close the dialog with its normal end code although there is nowhere to store the
  // options.
  EXPECT_EQ(RunScripted(dialog, {Step::Click(kQNControlOK)}), kQNControlOK);
}

TEST(OptionsDialogApply, BatchModeRunsNothingAndCancels) {
  ProviderWithResource p(700, 1000);
  // No script is installed, so a dialog that did open would have nobody to answer it. In batch
  // mode Run returns Cancel and the limit of 700 stays.
  QNBatchModeScope batch(true);
  Dlg dialog(nullptr, p.provider);
  EXPECT_EQ(dialog.Run(), kQNControlCancel);
  EXPECT_EQ(p.resource->GetUserMaxRows(), 700);
}

}  // namespace
