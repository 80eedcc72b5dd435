// The steps of a query-technique run over explicit inputs: generation
// messages, the generator's two questions, column codes, stored column
// names and the previous results a run that kept none of its own leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combine.h"
#include "combine_fixture.h"
#include "combine_names.h"
#include "qpan/dataprovider.h"
#include "qpan/panel.h"
#include "qpan/texts.h"
#include "run_steps.h"
#include "stmtforge/errors.h"
#include "universe/universe_joins.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

namespace {

using namespace qpan_combine_test;

// These tests call single steps of a query run with hand-made inputs and compare codes, texts,
// lists or tables. Where a step would ask the user, a script answers in place of a window, or a
// registered chooser function does; scope objects install these and take them away again, so their
// lifetimes decide which answer applies. The last fixture combines three small result tables in a
// document, then checks that a holder made beforehand can bring them back after they are dropped.
TEST(QpanGenerationErrors, EachCodeHasItsTextAndTheUsersOwnChoicesNone) {
  struct Case {
    int16_t code;
    int32_t text;
  };
  // The codes -2002, -2010 and 1 share text 25401, while -2005 and -2019 map to 0, which stands
  // for no message.
  const Case cases[] = {
      {-2026, 25414}, {-2025, 25411}, {-2024, 25412}, {-2022, 25410}, {-2021, 25402},
      {-2018, 25409}, {-2017, 25404}, {-2008, 25407}, {-2007, 25408}, {-2004, 25405},
      {-2001, 25403}, {-2000, 25406}, {-2002, 25401}, {-2010, 25401}, {1, 25401},
      {-2005, 0},     {-2019, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QNQpanGenerationErrorText(c.code), c.text) << c.code;
    // Text 0 has nothing to look up; each other number has to exist in the string resources, or
    // the user would get an empty message.
    if (c.text != 0) {
      bool found = false;
      (void)QNResourceString(c.text, found);
      EXPECT_TRUE(found) << "text " << c.text;
    }
  }
}

TEST(QpanGenerationErrors, AMessageUnderItsTitleExceptInBatchModeOrForTheUsersChoice) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.AnswerMessage(kQNAnswerOK);
  QNQpanDataProvider::ReportGenerationError(kQNGenMissingTable);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].title, QNResourceString(kQNTextGenTitle));
  EXPECT_EQ(script.Shown()[0].text, QNResourceString(kQNTextGenMissingTable));

  // These two codes are the user's own choices, so neither adds a box; the count checked at the
  // end is still 1.
  QNQpanDataProvider::ReportGenerationError(kQNGenCartesianDeclined);
  QNQpanDataProvider::ReportGenerationError(kQNGenNoContextChosen);
  {
    QNBatchModeScope batch(true);
    QNQpanDataProvider::ReportGenerationError(kQNGenNoTable);
  }
  EXPECT_EQ(script.Shown().size(), 1u);
  EXPECT_TRUE(script.Errors().empty());
}

TEST(QpanCartesianQuestion, RunsOnlyOnTheAffirmativeAnswer) {
  struct Case {
    int answer;
    int32_t expected;
  };
  // Each answer gets a fresh script, so exactly one shown box is expected per pass. Only the first
  // answer gives 1; the other two both decline.
  for (const Case& c : {Case{kQNAnswerFirst, 1}, Case{kQNAnswerSecond, 0}, Case{kQNAnswerThird, 0}}) {
    QNUIScript script;
    QNUIScriptScope scope(script);
    script.AnswerQuestion(c.answer);
    EXPECT_EQ(QNConfirmCartesianProduct(0), c.expected) << c.answer;
    ASSERT_EQ(script.Shown().size(), 1u);
    const QNUIRecord& shown = script.Shown()[0];
    EXPECT_EQ(shown.text, QNResourceString(kQNTextCartesianQuestion) + "\r\n" +
                              QNResourceString(kQNTextCartesianAdvice));
    ASSERT_EQ(shown.buttons.Count(), 3);
    // The button at index 0 is the one that runs the query, which ties it to kQNAnswerFirst, the
    // only answer that yields 1.
    EXPECT_EQ(shown.buttons.At(0), QNResourceString(kQNTextCartesianRun));
    EXPECT_TRUE(script.Errors().empty());
  }
  // Nobody to ask: the product does not run.
  QNBatchModeScope batch(true);
  EXPECT_EQ(QNConfirmCartesianProduct(0), 0);
}

// A context with an id and no joins or tables. The choice test compares contexts by address, so
// nothing more is needed.
class FakeContext : public QNUniverseContext {
 public:
  explicit FakeContext(int32_t id) : id_(id) {}
  int32_t GetId() const override { return id_; }
  QNString GetName(int32_t) const override { return QNString::FromLong(id_); }
  QNString GetDescription() const override { return {}; }
  int32_t GetJoinCount() const override { return 0; }
  int32_t GetJoinId(int32_t) const override { return 0; }
  QNBool HasJoin(int32_t) const override { return QNFalse; }
  QNBool CoversTable(int32_t) const override { return QNFalse; }

 private:
  int32_t id_;
};

// Restores the previous chooser at the end of a test.
class ChooserScope {
 public:
  // Registering returns the chooser that was in place, and that value is kept for the destructor.
  // Nested scopes unwind in reverse order, each putting back the one it displaced.
  explicit ChooserScope(QNQpanContextChooser chooser) : previous_(QNRegisterQpanContextChooser(std::move(chooser))) {}
  ~ChooserScope() { (void)QNRegisterQpanContextChooser(previous_); }
  // A copy would put the previous chooser back a second time, possibly over one registered since.
  ChooserScope(const ChooserScope&) = delete;
  ChooserScope& operator=(const ChooserScope&) = delete;

 private:
  QNQpanContextChooser previous_;
};

TEST(QpanContextChoice, TheRegisteredChooserPicksAmongTheCandidatesOnly) {
  FakeContext a(1), b(2), foreign(3);
  QNPtrList<QNUniverseContext> candidates;
  candidates.Append(&a);
  candidates.Append(&b);
  const QNString request("Sales");

  {
    ChooserScope none{QNQpanContextChooser()};
    // With an empty function registered there is no one to choose, and the result is nullptr
    // although candidates exist.
    EXPECT_EQ(QNChooseContexts(0, 1, &candidates, &request), nullptr);
  }
  // The lambda writes to this string by reference, so it is declared before the scope that
  // registers the lambda and outlives it.
  QNString asked;
  ChooserScope chooser([&](const QNPtrList<QNUniverseContext>& offered, const QNString& name) {
    asked = name;
    EXPECT_EQ(offered.Count(), 2);
    // One context that was never offered and one candidate named twice: of these three entries
    // only a single b may remain.
    return std::vector<QNUniverseContext*>{&foreign, &b, &b};
  });
  // The caller owns the returned list, hence the unique_ptr; the contexts in it are locals of this
  // test.
  std::unique_ptr<QNPtrList<QNUniverseContext>> chosen(QNChooseContexts(0, 1, &candidates, &request));
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(asked, "Sales");
  ASSERT_EQ(chosen->Count(), 1);  // the foreign context and the repetition are dropped
  EXPECT_EQ(chosen->At(0), &b);
  EXPECT_EQ(QNChooseContexts(0, 1, nullptr, &request), nullptr);

  // Choosing nothing comes back as nullptr and not as an empty list, so callers have to test the
  // pointer before they count.
  ChooserScope empty([](const QNPtrList<QNUniverseContext>&, const QNString&) {
    return std::vector<QNUniverseContext*>{};
  });
  EXPECT_EQ(QNChooseContexts(0, 1, &candidates, nullptr), nullptr);
}

TEST(QpanColumnCodes, ComeFromTheUniverseObjectsCodes) {
  struct KindCase {
    int32_t dataType, current, expected;
  };
  // The result depends on both inputs: data type 2 gives 0 with current code 0 but 1 with current
  // code 1, whereas data type 1 gives 2 with either.
  for (const KindCase& c : {KindCase{1, 0, 2}, KindCase{3, 0, 1}, KindCase{2, 0, 0}, KindCase{5, 2, 0},
                            KindCase{2, 1, 1}, KindCase{1, 1, 2}, KindCase{0, 0, 0}})
    EXPECT_EQ(QNQpanColumnKindCode(c.dataType, c.current), c.expected) << c.dataType << "/" << c.current;
  // Codes 1 and 2 pass through; the others tried, including a negative one, become 0.
  for (const auto& [in, out] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 2}, {0, 0}, {3, 0}, {-1, 0}})
    EXPECT_EQ(QNQpanColumnQualification(in), out) << in;
  // Codes 1 to 4 move up by one, 5 becomes 11, and the values tried outside 1 to 5 fall back to 8.
  for (const auto& [in, out] :
       std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 11}, {0, 8}, {6, 8}, {-3, 8}})
    EXPECT_EQ(QNQpanColumnTypeCode(in), out) << in;
}

TEST(QpanStoredColumnNames, EveryLeafDepthFirstEachEndedByAnEmptyName) {
  // The inner node adds no name of its own. The walk gives 11, 12 and an empty name, then 21 and
  // an empty name, then 31, 32, 33 and an empty name, so a reader can tell where each leaf ends.
  auto root = Node(1, Members(Leaf({11, 12}), Node(2, Members(Leaf({21}), Leaf({31, 32, 33})))));
  QNStringList names;
  // This entry has to vanish: the function replaces the list and does not append to it.
  names.Append("stale");
  QNQpanStoredColumnNames(*root, names);
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"11", "12", "", "21", "", "31", "32", "33", ""}));

  auto leaf = Leaf({7});
  // The list still holds nine entries from the call above, so two entries afterwards confirm the
  // replacement.
  QNQpanStoredColumnNames(*leaf, names);
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"7", ""}));
}

// A combined result of this provider, as a run leaves it.
class KeptResultsTest : public ::testing::Test {
 protected:
  // The three sets are {a, b}, {b, c} and {d}. Their union has four rows because b counts once.
  // Combining three members also leaves one intermediate table besides the final one.
  void SetUp() override {
    DefineTable(doc_, "#DP#1DAC1#1", {"c"}, {{"a"}, {"b"}});
    DefineTable(doc_, "#DP#1DAC1#2", {"c"}, {{"b"}, {"c"}});
    auto root = Node(1, Members(Leaf({1}), Leaf({1}), Leaf({1})));
    DefineTable(doc_, "#DP#1DAC1#3", {"c"}, {{"d"}});
    QNDPColumnList columns;
    QNQpanFormulaNames names(doc_);
    QNQpanCombineInput input{doc_, columns, QNString("#DP#1DAC1"), {}, names};
    ASSERT_TRUE(QNQpanCombineResults(*root, input, QNString(kFinal), QNString()).IsSuccess());
    formula_ = FormulaOf(doc_, kFinal);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(formula_.rfind("UNION(", 0), 0u);
    QNStringList intermediates;
    ASSERT_TRUE(QNQpanCollectIntermediates(doc_, QNString(kFinal), intermediates).IsSuccess());
    ASSERT_EQ(intermediates.Count(), 1);
    // The combining step picks the intermediate's name, so the test reads it from the document and
    // does not assume it.
    intermediate_ = intermediates.At(0).str();
  }

  // A missing table also gives 0, so a caller that needs to know whether it exists has to check
  // that separately.
  uint32_t Rows(const std::string& name) {
    QNLDBTable* t = nullptr;
    return doc_.Find(QNString(name), kQNLDBKindTable, t).IsSuccess() && t ? t->GetRowCount() : 0;
  }

  static constexpr const char* kFinal = "#DP#1DAC1#0";
  QNLDBDocument doc_;
  std::string formula_;
  std::string intermediate_;
};

TEST_F(KeptResultsTest, ADiscardedRunGetsThePreviousResultsAndFormulasBackWhole) {
  const uint32_t rows = Rows(kFinal);
  ASSERT_EQ(rows, 4u);
  {
    // The holder has to be made while the results still exist; after the drops below there would
    // be nothing left to keep.
    QNQpanKeptResults kept(doc_, QNString(kFinal));
    ASSERT_FALSE(kept.IsEmpty());
    // What a discard leaves: the sets of the run and the final table gone.
    for (const char* name : {"#DP#1DAC1#1", "#DP#1DAC1#2", "#DP#1DAC1#3", kFinal})
      ASSERT_TRUE(doc_.DropResult(QNString(name)).IsSuccess()) << name;
    ASSERT_FALSE(Exists(doc_, kFinal));
    ASSERT_TRUE(kept.Restore().IsSuccess());
  }
  for (const std::string name : {"#DP#1DAC1#1", "#DP#1DAC1#2", "#DP#1DAC1#3"}) EXPECT_TRUE(Exists(doc_, name)) << name;
  // The loop names only the three sets and the final table. This check holds whether the
  // intermediate went with the final table or stayed.
  EXPECT_TRUE(Exists(doc_, intermediate_));
  EXPECT_EQ(FormulaOf(doc_, kFinal), formula_);
  EXPECT_EQ(Rows(kFinal), rows);
}

TEST_F(KeptResultsTest, ResultsPutBackOrNeverTouchedStayAsTheyAre) {
  QNLDBTable* before = nullptr;
  ASSERT_TRUE(doc_.Find(QNString(kFinal), kQNLDBKindAny, before).IsSuccess());
  {
    QNQpanKeptResults kept(doc_, QNString(kFinal));
    ASSERT_TRUE(kept.Restore().IsSuccess());
  }
  QNLDBTable* after = nullptr;
  ASSERT_TRUE(doc_.Find(QNString(kFinal), kQNLDBKindAny, after).IsSuccess());
  // The same address shows that the table was not dropped and built anew. The holder is already
  // destroyed by now, so its destructor is covered as well as Restore.
  EXPECT_EQ(after, before);
  EXPECT_EQ(FormulaOf(doc_, kFinal), formula_);

  // Without a previous result there is nothing to hold.
  QNQpanKeptResults none(doc_, QNString());
  // An empty holder is a valid state, and restoring from it succeeds without doing anything.
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_TRUE(none.Restore().IsSuccess());
}

}  // namespace
