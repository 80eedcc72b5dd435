// The value selection and the prompt choice list driven by UI scripts: what
// they list, what OK, Cancel and the close box answer, the description of
// the current item, and the value selection as the SQL generator's
// contexts chooser.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bus/entrypoints.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "qpan/dataprovider.h"
#include "qpan/value_choice.h"
#include "qpan/value_choice_texts.h"
#include "scripted_run.h"
#include "universe/universe_joins.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "valuekit/variables.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/templates.h"
#include "viewkit/ui.h"

namespace {

using Step = QNDialogStep;
using Select = CQPValueSelectDialog;
using Choice = CQPChoiceListDialog;

// Runs the logic through a script of steps; answers its end code and checks
// that the script met no error.
template <typename Run>
int RunScripted(std::vector<Step> steps, Run run, QNUIScript* recorded = nullptr) {
  // The steps arrive by value, so a const case table can pass its list again and again: the
  // caller's list is copied into the parameter and only that copy is moved on. A null recorded
  // means the caller does not need to look at the script afterwards.
  return RunUnderScript(std::move(steps), {}, run, recorded);
}

// Prepares the dialog in the caller's state rather than a local one, so a test can go on to read
// texts and the selection from the same state. The check is an EXPECT because a gtest ASSERT
// cannot be used in a function that returns a value.
QNStringList ListedItems(QNDialogLogic& logic, QNDialogState& state, int list) {
  EXPECT_TRUE(QNUI::PrepareDialog(logic, state));
  return state.Items(list);
}

// Turns the list into a plain vector so that one EXPECT_EQ compares count, order and texts
// together and prints both sides on a mismatch.
std::vector<std::string> Strings(const QNStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.At(i).str());
  return out;
}

// Items with a gap: the second has no name and is not listed.
const std::vector<QNValueSelectItem>& GappedItems() {
  // A function-local static, built on first use and kept until the program ends, so the address
  // handed to SetItems stays valid for every dialog. The gap shifts the numbering: list entries 0,
  // 1 and 2 stand for items 0, 2 and 3.
  static const std::vector<QNValueSelectItem> items{
      {QNString("Sales"), QNString("Orders and their lines")},
      {QNString(), QNString("never listed")},
      {QNString("Returns"), QNString()},
      {QNString("Stock"), QNString("Warehouse levels")},
  };
  return items;
}

}  // namespace

TEST(ValueSelect, TheTemplateHoldsTheControlsTheLogicBinds) {
  Select dialog;
  dialog.SetItems(&GappedItems());
  QNDialogState state;
  // An ASSERT, because the checks below read a state that only a successful preparation fills.
  ASSERT_TRUE(QNUI::PrepareDialog(dialog, state));
  EXPECT_EQ(state.TemplateId(), Select::kTemplate);
  EXPECT_EQ(dialog.HelpContext(), 6455);
  EXPECT_NE(QNFindTemplate(Select::kTemplate), nullptr);
  EXPECT_EQ(state.Text(kQNControlOK), QNResourceString(kQNTextValueSelectOK));
  EXPECT_EQ(state.Text(kQNControlCancel), QNResourceString(kQNTextValueSelectCancel));
  EXPECT_EQ(state.Text(Select::kControlHelp), QNResourceString(kQNTextValueSelectHelp));
  EXPECT_EQ(state.Text(Select::kControlListLabel), QNResourceString(kQNTextValueSelectListLabel));
  EXPECT_EQ(state.Text(Select::kControlDescriptionLabel), QNResourceString(kQNTextValueSelectDescriptionLabel));
  // Entry 0 is selected, and its description shows.
  EXPECT_EQ(state.Selection(Select::kControlList), 0);
  EXPECT_EQ(state.Text(Select::kControlDescription), "Orders and their lines");
}

TEST(ValueSelect, TheCaptionCarriesTheName) {
  Select dialog;
  dialog.SetItems(&GappedItems());
  dialog.SetName(QNString("Query 1"));
  EXPECT_EQ(dialog.Title(), QNResourceFormat(kQNTextValueSelectCaption, "Query 1"));
  // The comparison above would also hold if the caption's format had no place for the name, so the
  // name itself is looked for as well.
  EXPECT_NE(dialog.Title().str().find("Query 1"), std::string::npos);
  QNUIScript script;
  RunScripted({Step::Click(kQNControlOK)}, [&] { return dialog.Run(); }, &script);
  // Stops the test when no dialog was shown, since front() on an empty vector is undefined.
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown().front().title, dialog.Title());
}

TEST(ValueSelect, UnnamedItemsAreNotListedAndEntriesMapToTheirItems) {
  Select dialog;
  dialog.SetItems(&GappedItems());
  QNDialogState state;
  EXPECT_EQ(Strings(ListedItems(dialog, state, Select::kControlList)),
            (std::vector<std::string>{"Sales", "Returns", "Stock"}));
}

// Each case scripts the user's steps and checks both the end code and the chosen items. The end
// code is needed because Chosen() is empty after Cancel and also after OK with nothing selected.
TEST(ValueSelect, AnswersTheSelectedItemsOnOKAndNothingOnCancel) {
  struct Case {
    const char* name;
    bool multiple;
    std::vector<Step> steps;
    int endCode;
    // Indexes into the items, not list entries: entry 2 is answered as 3, because the unnamed item
    // 1 takes no entry.
    std::vector<size_t> chosen;
  };
  // A Select step without the third argument replaces the selection, and with true it adds to it.
  // In the third case entry 0 starts selected, Select 1 replaces it and Select 2 adds to it, so
  // entries 1 and 2 give items 2 and 3. With single selection the same steps leave only entry 2,
  // which is item 3.
  const Case cases[] = {
      {"OK at once: entry 0", true, {Step::Click(kQNControlOK)}, 1, {0}},
      {"OK at once, single selection", false, {Step::Click(kQNControlOK)}, 1, {0}},
      // The entries after the unnamed item answer exactly the items they show.
      {"two entries after the gap",
       true,
       {Step::Select(Select::kControlList, 1), Step::Select(Select::kControlList, 2, true), Step::Click(kQNControlOK)},
       1,
       {2, 3}},
      {"added in reverse, answered in list order",
       true,
       {Step::Select(Select::kControlList, 2), Step::Select(Select::kControlList, 0, true), Step::Click(kQNControlOK)},
       1,
       {0, 3}},
      // With multiple selection off, an added entry replaces the selection.
      {"single selection answers one item",
       false,
       {Step::Select(Select::kControlList, 1), Step::Select(Select::kControlList, 2, true), Step::Click(kQNControlOK)},
       1,
       {3}},
      {"selection emptied: the null answer",
       true,
       {Step::Select(Select::kControlList, -1), Step::Click(kQNControlOK)},
       1,
       {}},
      {"cancel", true, {Step::Select(Select::kControlList, 2), Step::Click(kQNControlCancel)}, Select::kEndCancel, {}},
      {"cancel, single selection", false, {Step::Click(kQNControlCancel)}, Select::kEndCancel, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dialog for each case, so that no selection or answer carries over from the case
    // before.
    Select dialog;
    dialog.SetItems(&GappedItems());
    dialog.SetMultipleSelection(c.multiple);
    EXPECT_EQ(RunScripted(c.steps, [&] { return dialog.Run(); }), c.endCode);
    EXPECT_EQ(dialog.Chosen(), c.chosen);
  }
}

TEST(ValueSelect, TheListFollowsTheMultipleSelectionFlag) {
  for (bool multiple : {true, false}) {
    SCOPED_TRACE(multiple);
    Select dialog;
    dialog.SetItems(&GappedItems());
    dialog.SetMultipleSelection(multiple);
    QNDialogState state;
    ASSERT_TRUE(QNUI::PrepareDialog(dialog, state));
    const QNListControl* list = state.Models().FindList(Select::kControlList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->IsMultipleSelection(), multiple);
    // The first entry starts selected in both modes, which is why OK at once answers item 0 with
    // either setting.
    EXPECT_TRUE(list->IsSelected(0));
  }
}

TEST(ValueSelect, TheDescriptionFollowsTheCurrentEntry) {
  Select dialog;
  dialog.SetItems(&GappedItems());
  QNDialogState state;
  ASSERT_TRUE(QNUI::PrepareDialog(dialog, state));
  QNListControl* list = state.Models().FindList(Select::kControlList);
  ASSERT_NE(list, nullptr);
  // The order matters: entry 0 is already current after the preparation, so the cases first move
  // away from it and come back last. Each case therefore expects a text that differs from the one
  // before, and a description that was not refreshed would show.
  struct Case {
    int entry;
    const char* description;
  } cases[] = {{2, "Warehouse levels"}, {1, ""} /* an item without one shows none */, {0, "Orders and their lines"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ASSERT_TRUE(list->SetCurSel(c.entry));
    // The event is dispatched by hand after the model's selection is moved, in place of a running
    // dialog. The logic gets both the new current entry and the notification that carries it.
    QNDispatchDialogEvent(dialog, state, {QNDialogEvent::Kind::Select, Select::kControlList, kQNNotifyListSelect, c.entry});
    EXPECT_EQ(state.Text(Select::kControlDescription), c.description);
    // Moving through the list must only refresh the description and never close the dialog.
    EXPECT_FALSE(state.IsEnded());
  }
}

TEST(ValueSelect, WithoutItemsTheListIsEmptyAndOKAnswersNothing) {
  const std::vector<QNValueSelectItem> none;
  // An empty vector and a null pointer must behave alike. The cast gives both elements one type,
  // without which the braced list of the range-for could not be deduced.
  for (const std::vector<QNValueSelectItem>* items : {&none, static_cast<const std::vector<QNValueSelectItem>*>(nullptr)}) {
    Select dialog;
    dialog.SetItems(items);
    QNDialogState state;
    EXPECT_EQ(ListedItems(dialog, state, Select::kControlList).Count(), 0);
    EXPECT_EQ(state.Text(Select::kControlDescription), "");
    // Runs the same dialog object that was just prepared above. OK still ends it with 1, so the
    // end code alone does not promise that something was chosen.
    EXPECT_EQ(RunScripted({Step::Click(kQNControlOK)}, [&] { return dialog.Run(); }), 1);
    EXPECT_TRUE(dialog.Chosen().empty());
  }
}

TEST(ValueSelect, BatchModeAnswersCancelWithoutShowing) {
  Select dialog;
  dialog.SetItems(&GappedItems());
  // The scope covers the rest of the test. No script is set up, so the cancel answer has to come
  // from batch mode itself.
  QNBatchModeScope batch(true);
  EXPECT_EQ(dialog.Run(), Select::kEndCancel);
  EXPECT_TRUE(dialog.Chosen().empty());
}

namespace {

// The least a context needs to be offered as a candidate: an id, a name and a description. It
// reports no joins and covers no table.
class NamedContext : public QNUniverseContext {
 public:
  NamedContext(int32_t id, const char* name, const char* description)
      : id_(id), name_(name), description_(description) {}
  [[nodiscard]] int32_t GetId() const override { return id_; }
  // Only form 1 has a name. A caller asking for another form gets an empty string and would take
  // the context for an unnamed one.
  [[nodiscard]] QNString GetName(int32_t form) const override { return form == 1 ? name_ : QNString(); }
  [[nodiscard]] QNString GetDescription() const override { return description_; }
  [[nodiscard]] int32_t GetJoinCount() const override { return 0; }
  [[nodiscard]] int32_t GetJoinId(int32_t) const override { return 0; }
  [[nodiscard]] QNBool HasJoin(int32_t) const override { return QNFalse; }
  [[nodiscard]] QNBool CoversTable(int32_t) const override { return QNFalse; }

 private:
  int32_t id_;
  QNString name_;
  QNString description_;
};

// Registers the value selection as the chooser for a test, and puts the
// previous one back.
class ValueSelectChooserScope {
 public:
  // Registering returns the chooser it replaces, so one initializer both installs the value
  // selection and keeps what the destructor has to put back.
  ValueSelectChooserScope() : previous_(QNRegisterValueSelectContextChooser()) {}
  ~ValueSelectChooserScope() { (void)QNRegisterQpanContextChooser(previous_); }
  // Not copyable, because a copy's destructor would register the previous chooser again, possibly
  // while the original scope is still in use.
  ValueSelectChooserScope(const ValueSelectChooserScope&) = delete;
  ValueSelectChooserScope& operator=(const ValueSelectChooserScope&) = delete;

 private:
  QNQpanContextChooser previous_;
};

}  // namespace

TEST(ValueSelectContexts, TheGeneratorsChoiceAsksTheUserAmongTheNamedCandidates) {
  NamedContext buying(1, "Buying", "Customers and their orders");
  NamedContext unnamed(2, "", "");
  NamedContext returning(3, "Returning", "Customers and their returns");
  NamedContext paying(4, "Paying", "");
  QNPtrList<QNUniverseContext> candidates;
  // The list holds pointers to the locals above, so the answers can be compared by address. The
  // unnamed context gets no entry, which makes entries 0, 1 and 2 buying, returning and paying.
  for (NamedContext* context : {&buying, &unnamed, &returning, &paying}) candidates.Append(context);
  const QNString request("Sales by region");
  ValueSelectChooserScope registered;

  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<QNUniverseContext*> expected;  // empty: the null answer
  };
  // The second case picks entry 2 before adding entry 1, yet expects returning before paying: the
  // answer follows the list order, not the order of the clicks.
  const Case cases[] = {
      {"the first at once", {Step::Click(kQNControlOK)}, {&buying}},
      {"two, several allowed",
       {Step::Select(Select::kControlList, 2), Step::Select(Select::kControlList, 1, true), Step::Click(kQNControlOK)},
       {&returning, &paying}},
      {"cancelled", {Step::Click(kQNControlCancel)}, {}},
      {"none selected", {Step::Select(Select::kControlList, -1), Step::Click(kQNControlOK)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNUIScript script;
    std::unique_ptr<QNPtrList<QNUniverseContext>> chosen;
    RunScripted(
        c.steps,
        [&] {
          // The result leaves the lambda through chosen, which owns the returned list. The 0
          // returned after it only satisfies RunScripted, which expects an int from what it runs.
          chosen.reset(QNChooseContexts(0, 1, &candidates, &request));
          return 0;
        },
        &script);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown().front().title, QNResourceFormat(kQNTextValueSelectCaption, request));
    // Cancel and OK with nothing selected look the same to the caller: both answer a null pointer,
    // not an empty list.
    if (c.expected.empty()) {
      EXPECT_EQ(chosen, nullptr);
      continue;
    }
    ASSERT_NE(chosen, nullptr);
    std::vector<QNUniverseContext*> got;
    for (int i = 0; i < chosen->Count(); ++i) got.push_back(chosen->At(i));
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ValueSelectContexts, TheDialogListsTheCandidatesNamesWithTheirDescriptions) {
  NamedContext buying(1, "Buying", "Customers and their orders");
  NamedContext unnamed(2, "", "hidden");
  QNPtrList<QNUniverseContext> candidates;
  candidates.Append(&buying);
  candidates.Append(&unnamed);
  ValueSelectChooserScope registered;
  // Batch mode answers for nobody: no context is chosen, nothing is shown.
  {
    QNBatchModeScope batch(true);
    EXPECT_EQ(QNChooseContexts(0, 1, &candidates, nullptr), nullptr);
  }
  // The user sees one entry and its description: a Select on entry 1 fails.
  QNUIScript script;
  // This script is meant to fail at its first step, so it is run directly and not through
  // RunScripted, which would report the script error as a test failure.
  script.RunDialog({Step::Select(Select::kControlList, 1), Step::Click(kQNControlCancel)});
  QNUIScriptScope scope(script);
  EXPECT_EQ(QNChooseContexts(0, 1, &candidates, nullptr), nullptr);
  // Exactly one error means that only the Select step failed and the Cancel after it was accepted.
  ASSERT_EQ(script.Errors().size(), 1u);
  EXPECT_NE(script.Errors().front().str().find("no item 1"), std::string::npos);
}

TEST(ValueSelectContexts, LoadingTheComponentMakesItTheChooserUnlessTheHostHasOne) {
  NamedContext buying(1, "Buying", "");
  QNPtrList<QNUniverseContext> candidates;
  candidates.Append(&buying);
  // Registers an empty chooser so that the initialization below finds none, and keeps the old one
  // to be restored at the end of the test.
  QNQpanContextChooser previous = QNRegisterQpanContextChooser({});
  EXPECT_EQ(QNComponentInit(nullptr), 1);
  ASSERT_TRUE(QNGetQpanContextChooser());
  {
    QNUIScript script;
    std::unique_ptr<QNPtrList<QNUniverseContext>> chosen;
    RunScripted(
        {Step::Click(kQNControlOK)},
        [&] {
          chosen.reset(QNChooseContexts(0, 1, &candidates, nullptr));
          return 0;
        },
        &script);
    ASSERT_NE(chosen, nullptr);
    // Compares addresses: the answer must be the candidate itself, not another context with the
    // same name.
    EXPECT_EQ(chosen->At(0), &buying);
  }
  // A host's own chooser stays.
  int asked = 0;
  (void)QNRegisterQpanContextChooser([&](const QNPtrList<QNUniverseContext>&, const QNString&) {
    // The count is needed because the empty answer ends as null, just as a cancelled dialog would.
    // It proves that this chooser was asked, and only once.
    ++asked;
    return std::vector<QNUniverseContext*>{};
  });
  // Initialization also answers 1 when it leaves an existing chooser in place, so its result does
  // not tell whether it registered its own.
  EXPECT_EQ(QNComponentInit(nullptr), 1);
  EXPECT_EQ(QNChooseContexts(0, 1, &candidates, nullptr), nullptr);
  EXPECT_EQ(asked, 1);
  (void)QNRegisterQpanContextChooser(std::move(previous));
}

namespace {

// Ties a provider to a resource whose variables hold the prompts found in the given SQL. Null SQL
// skips that step and leaves a provider with a resource but no prompts.
struct ProviderWithPrompts {
  explicit ProviderWithPrompts(const char* sql) {
    provider.SetResource(resource.get());
    if (sql != nullptr) {
      EXPECT_TRUE(resource->GetVariables()->ListPrompts(QNString(sql)).IsSuccess());
    }
  }
  // Detaches the resource before the members are destroyed, so the provider is not left pointing
  // at it.
  ~ProviderWithPrompts() { provider.SetResource(nullptr); }
  ProviderWithPrompts(const ProviderWithPrompts&) = delete;
  ProviderWithPrompts& operator=(const ProviderWithPrompts&) = delete;
  // Owned here and only lent to the provider. Members are destroyed in reverse order, so being
  // declared first lets it outlive the provider.
  std::unique_ptr<QNDPResourceImpl> resource = std::make_unique<QNDPResourceImpl>();
  QNDataProviderImpl provider;
};

// Three different prompts, whose order in the text is the order the choice list is expected to
// show.
constexpr const char kPromptSql[] =
    "SELECT R.NAME FROM R WHERE R.NAME IN @variable('Which regions?') AND R.YEAR = @variable('Which year?')"
    " AND R.CODE = @variable('Which code?')";

}  // namespace

TEST(ChoiceList, ListsTheProvidersPromptsWithItsTexts) {
  ProviderWithPrompts p(kPromptSql);
  Choice dialog(nullptr, p.provider, QNString("Which year?"));
  QNDialogState state;
  EXPECT_EQ(Strings(ListedItems(dialog, state, Choice::kControlList)),
            (std::vector<std::string>{"Which regions?", "Which year?", "Which code?"}));
  EXPECT_EQ(state.TemplateId(), Choice::kTemplate);
  EXPECT_EQ(dialog.HelpContext(), 6458);
  EXPECT_EQ(dialog.Title(), QNResourceString(kQNTextChoiceListCaption));
  EXPECT_EQ(state.Text(Choice::kControlLabel), QNResourceString(kQNTextChoiceListLabel));
  EXPECT_EQ(state.Text(kQNControlOK), QNResourceString(kQNTextChoiceListOK));
  EXPECT_EQ(state.Text(kQNControlCancel), QNResourceString(kQNTextChoiceListCancel));
  EXPECT_EQ(state.Text(Choice::kControlHelp), QNResourceString(kQNTextChoiceListHelp));
  // Entry 0 is current whatever the operand held.
  EXPECT_EQ(state.Selection(Choice::kControlList), 0);
  // The operand's text is kept apart from the selection: it names entry 1 here, while entry 0 is
  // current.
  EXPECT_EQ(dialog.CurrentText(), "Which year?");
}

TEST(ChoiceList, AnswersTheChosenPromptOnOK) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int endCode;
    // Null marks the cancelled cases, for which only the end code is checked.
    const char* chosen;
  };
  const Case cases[] = {
      {"OK at once: entry 0", {Step::Click(kQNControlOK)}, Choice::kEndOK, "Which regions?"},
      {"another entry", {Step::Select(Choice::kControlList, 2), Step::Click(kQNControlOK)}, Choice::kEndOK,
       "Which code?"},
      {"double click, then OK",
       {Step::Select(Choice::kControlList, 1), Step::DoubleClick(Choice::kControlList), Step::Click(kQNControlOK)},
       Choice::kEndOK,
       "Which year?"},
      {"cancel", {Step::Select(Choice::kControlList, 1), Step::Click(kQNControlCancel)}, Choice::kEndCancel, nullptr},
      // Without a current entry OK answers nothing and the dialog stays open.
      {"no entry: OK stays, then cancel",
       {Step::Select(Choice::kControlList, -1), Step::Click(kQNControlOK), Step::Click(kQNControlCancel)},
       Choice::kEndCancel,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProviderWithPrompts p(kPromptSql);
    Choice dialog(nullptr, p.provider, QNString());
    // In the last case the end code proves that OK left the dialog open: had it closed the dialog,
    // the answer would be kEndOK, not the kEndCancel of the step after it.
    EXPECT_EQ(RunScripted(c.steps, [&] { return dialog.Run(); }), c.endCode);
    if (c.chosen != nullptr) {
      EXPECT_EQ(dialog.ChosenText(), c.chosen);
    }
  }
}

TEST(ChoiceList, AProviderWithoutPromptsOrVariablesOffersNothing) {
  ProviderWithPrompts noPrompts(nullptr);
  // Never given a resource, unlike noPrompts, which has one with no prompts in it. Both must lead
  // to the same empty list.
  QNDataProviderImpl noResource;  // its variables cannot be had
  for (QNDataProvider* provider : {static_cast<QNDataProvider*>(&noPrompts.provider),
                                   static_cast<QNDataProvider*>(&noResource)}) {
    Choice dialog(nullptr, *provider, QNString("x"));
    QNDialogState state;
    EXPECT_EQ(ListedItems(dialog, state, Choice::kControlList).Count(), 0);
    EXPECT_EQ(state.Selection(Choice::kControlList), -1);
    // The clicks are dispatched one at a time rather than scripted, so that the state can be
    // checked between OK and Cancel.
    QNDispatchDialogEvent(dialog, state, {QNDialogEvent::Kind::Click, kQNControlOK, kQNNotifyPress, 0});
    // Unlike the value selection, which ends with 1 when nothing is selected, this dialog refuses
    // OK without a current entry, so Cancel has to end it.
    EXPECT_FALSE(state.IsEnded());
    QNDispatchDialogEvent(dialog, state, {QNDialogEvent::Kind::Click, kQNControlCancel, kQNNotifyPress, 0});
    EXPECT_TRUE(state.IsEnded());
    EXPECT_EQ(state.EndCode(), Choice::kEndCancel);
    EXPECT_TRUE(dialog.ChosenText().IsEmpty());
  }
}
