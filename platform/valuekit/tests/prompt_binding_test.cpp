// Prompts bound to universe objects, their two options and lists of
// values, and the use mark a data provider's SQL sets on its prompts.
#include <gtest/gtest.h>

#include "valuekit/variables.h"

namespace {

// Drives QNVKVariables through binding, lists of values, use marks and snapshots, then checks what
// a shared context holds. Prompts enter either by scanning a text or by a binding, and a binding
// leaves answers in place. Once a parent or a context is attached, the calls act on the prompts
// held there, so the later tests look at the holder as well as at the object called. The bindings
// start from CityBinding, whose argument sets only the several-values option.
QNVKPromptBinding CityBinding(bool several = false) {
  QNVKPromptBinding binding;
  binding.objectName = "Customer\\City";
  binding.valueSource = "Customer\\City";
  binding.universeRef = "eFashion";
  binding.options = {several, QNVKPromptValueType::Character};
  return binding;
}

}  // namespace

TEST(ValuekitPromptOptions, ComeFromTheConditionsOperatorAndTheObjectsDataType) {
  struct Case {
    int32_t op, dataType;
    bool several;
    QNVKPromptValueType type;
  };
  const Case cases[] = {
      {1, 2, false, QNVKPromptValueType::Character},  // equal, character
      {9, 2, true, QNVKPromptValueType::Character},   // in list
      {10, 5, true, QNVKPromptValueType::Character},  // not in list, long text
      {15, 1, true, QNVKPromptValueType::Number},     // each value, number
      {3, 3, false, QNVKPromptValueType::Date},
      {11, 4, false, QNVKPromptValueType::Number},    // "other" counts as number
      {0, 0, false, QNVKPromptValueType::Number},
  };
  for (const Case& c : cases) {
    // In these cases operators 9, 10 and 15 allow several values. Data types 2 and 5 give
    // Character, 3 gives Date, and 0, 1 and 4 give Number.
    const QNVKPromptOptions options = QNVKPromptOptionsFor(c.op, c.dataType);
    EXPECT_EQ(options.severalValues, c.several) << "operator " << c.op;
    EXPECT_EQ(options.valueType, c.type) << "data type " << c.dataType;
  }
}

TEST(ValuekitPromptBinding, BindsKnownAndNewPromptsKeepingTheirAnswers) {
  QNVKVariables vars;
  ASSERT_TRUE(vars.ListPrompts("WHERE city IN (@variable('City?'))").IsSuccess());
  ASSERT_TRUE(vars.SetAnswer("City?", {"Lyon"}).IsSuccess());
  ASSERT_TRUE(vars.Bind("City?", CityBinding(true)).IsSuccess());
  const QNVKPrompt* city = vars.Find("City?");
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->objectName, "Customer\\City");
  EXPECT_EQ(city->universeRef, "eFashion");
  EXPECT_TRUE(city->options.severalValues);
  EXPECT_TRUE(city->answered);  // binding leaves the answer
  EXPECT_EQ(city->values, (std::vector<QNString>{"Lyon"}));

  // A prompt not listed yet is added, unanswered.
  ASSERT_TRUE(vars.Bind("Year?", CityBinding()).IsSuccess());
  // Names keep the order in which prompts were added, so the one added by the binding follows the
  // listed one.
  EXPECT_EQ(vars.Names(), (std::vector<QNString>{"City?", "Year?"}));
  EXPECT_FALSE(vars.Find("Year?")->answered);

  // Binding again replaces the object, not the answer.
  QNVKPromptBinding other = CityBinding();
  // CityBinding() without an argument has severalValues false, so this second binding must also
  // turn off the option the first one set.
  other.objectName = "Store\\City";
  ASSERT_TRUE(vars.Bind("City?", other).IsSuccess());
  EXPECT_EQ(vars.Find("City?")->objectName, "Store\\City");
  EXPECT_FALSE(vars.Find("City?")->options.severalValues);
  EXPECT_TRUE(vars.Find("City?")->answered);
}

TEST(ValuekitPromptBinding, RefusesEmptyNamesZeroBytesAndUnknownPrompts) {
  QNVKVariables vars;
  EXPECT_EQ(vars.Bind("", CityBinding()).Code(), kQNVKBadAnswer);
  // The length is passed so that the view keeps the zero byte; made from the literal alone it
  // would end after "a" and be a valid name.
  EXPECT_EQ(vars.Bind(QNString(std::string_view("a\0b", 3)), CityBinding()).Code(), kQNVKBadAnswer);
  QNVKPromptBinding zero = CityBinding();
  zero.universeRef = QNString(std::string_view("u\0", 2));
  EXPECT_EQ(vars.Bind("P", zero).Code(), kQNVKBadAnswer);
  EXPECT_EQ(vars.PromptCount(), 0u);  // nothing added by a refused binding

  // P does not exist yet, since its binding was refused above, so there is no prompt to take the
  // list.
  EXPECT_TRUE(vars.SetListOfValues("P", {true, "d", 1}).IsFailure());
  ASSERT_TRUE(vars.Bind("P", CityBinding()).IsSuccess());
  EXPECT_EQ(vars.SetListOfValues("P", {true, QNString(std::string_view("d\0", 2)), 1}).Code(), kQNVKBadAnswer);
  // The refused list leaves nothing behind: the prompt still has none on offer.
  EXPECT_FALSE(vars.Find("P")->listOfValues.offered);
  ASSERT_TRUE(vars.SetListOfValues("P", {true, "City of the customer", 42}).IsSuccess());
  EXPECT_TRUE(vars.Find("P")->listOfValues.offered);
  EXPECT_EQ(vars.Find("P")->listOfValues.valueCode, 42);
}

TEST(ValuekitPromptUseMark, SetByTheSQLClearedByName) {
  QNVKVariables vars;
  std::vector<QNString> found;
  // ListPrompts adds the prompt but sets no use mark, unlike UseSQL on the next line.
  ASSERT_TRUE(vars.ListPrompts("@variable('Listed only')").IsSuccess());
  ASSERT_TRUE(vars.UseSQL("@variable('City?') AND @variable('Year?') OR @variable('City?')", &found).IsSuccess());
  // City? stands twice in the SQL but is reported once, at its first place.
  EXPECT_EQ(found, (std::vector<QNString>{"City?", "Year?"}));
  EXPECT_TRUE(vars.IsInUse("City?"));
  EXPECT_TRUE(vars.IsInUse("Year?"));
  EXPECT_FALSE(vars.IsInUse("Listed only"));
  EXPECT_FALSE(vars.IsInUse("Unknown"));

  // The list may hold a name that no prompt has. Year? is not in it and keeps its mark.
  vars.ClearUseMarks({"City?", "Unknown"});
  EXPECT_FALSE(vars.IsInUse("City?"));
  EXPECT_TRUE(vars.IsInUse("Year?"));

  // A malformed prompt marks nothing.
  QNVKVariables other;
  // The first prompt is well formed, yet the fault in the second keeps it from being added too.
  EXPECT_EQ(other.UseSQL("@variable('City?') @variable('open").Code(), kQNVKBadPromptSyntax);
  EXPECT_EQ(other.PromptCount(), 0u);
}

TEST(ValuekitPromptUseMark, SnapshotsKeepBindingAndMarkThroughAFailedRun) {
  QNVKVariables parent;
  QNVKVariables child(&parent);
  ASSERT_TRUE(child.UseSQL("@variable('City?')").IsSuccess());
  // Taken after the mark is set and before any binding, so the snapshot holds City? marked and
  // unbound.
  const std::vector<QNVKPrompt> snapshot = child.Snapshot();
  ASSERT_TRUE(child.Bind("Year?", CityBinding()).IsSuccess());  // a prompt the run added
  ASSERT_TRUE(child.Bind("City?", CityBinding(true)).IsSuccess());
  EXPECT_EQ(parent.PromptCount(), 2u);  // held by the parent
  // Restoring through the child changes the parent's prompts: Year?, added after the snapshot,
  // goes, and City? loses its binding but keeps its mark.
  child.Restore(snapshot);
  EXPECT_EQ(parent.Names(), (std::vector<QNString>{"City?"}));
  EXPECT_TRUE(parent.IsInUse("City?"));
  EXPECT_TRUE(parent.Find("City?")->objectName.IsEmpty());
}

TEST(ValuekitPromptBinding, TheDocumentLearnsABindingItLacks) {
  QNVKCalculationContext context;
  QNVKVariables first;
  QNVKVariables second;
  ASSERT_TRUE(first.ListPrompts("@variable('City?')").IsSuccess());
  ASSERT_TRUE(second.Bind("City?", CityBinding(true)).IsSuccess());
  ASSERT_TRUE(second.SetListOfValues("City?", {true, "City", 3}).IsSuccess());
  // The order matters: first brings City? into the context without a binding, and second then
  // supplies the binding and the list of values that are lacking.
  first.SetContext(&context);
  second.SetContext(&context);
  const QNVKPrompt* shared = context.Prompts().Find("City?");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->objectName, "Customer\\City");
  EXPECT_TRUE(shared->options.severalValues);
  EXPECT_EQ(shared->listOfValues.valueCode, 3);

  // A binding the document has is not replaced by another provider's.
  QNVKVariables third;
  QNVKPromptBinding other = CityBinding();
  other.objectName = "Store\\City";
  ASSERT_TRUE(third.Bind("City?", other).IsSuccess());
  third.SetContext(&context);
  EXPECT_EQ(context.Prompts().Find("City?")->objectName, "Customer\\City");
  // Bound through an attached object, the shared prompt changes and the
  // object stores it as its own.
  ASSERT_TRUE(first.Bind("City?", other).IsSuccess());
  EXPECT_EQ(context.Prompts().Find("City?")->objectName, "Store\\City");
  EXPECT_EQ(first.OwnPrompts().at(0).objectName, "Store\\City");
}
