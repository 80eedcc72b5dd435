// The variables object's stored form (bytes, round trip, corrupt streams)
// and the sharing of prompts through a document's calculation context.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "testkit/bytes.h"
#include "valuekit/variables.h"

namespace {

// Writes QNVKVariables objects to memory, reads them back and compares them with byte sequences
// put together field by field. Written and ReadInto are the two ends of that path, TwoPrompts is
// the reference object, and V2 and UnboundTail supply the parts of the current form that repeat.
// Refused streams are read into a filled object, which must write the same bytes afterwards. The
// last tests attach objects to a QNVKCalculationContext and follow shared prompts through
// answering, detaching, reading and destruction.
std::vector<uint8_t> Written(const QNVKVariables& vars) {
  QNMemoryStream out;
  QNArchive ar(out, QNArchive::Direction::Store);
  EXPECT_TRUE(vars.Write(ar).IsSuccess());
  return out.Bytes();
}

// Returns the status of Read itself, so a test can compare its code with the archive error it
// expects.
QNSuccess ReadInto(QNVKVariables& vars, const std::vector<uint8_t>& bytes) {
  QNMemoryStream in(bytes);
  QNArchive ar(in, QNArchive::Direction::Load);
  return vars.Read(ar);
}

// Two prompts: one answered with two values and bound to an object with a
// list of values, one not.
QNVKVariables TwoPrompts() {
  QNVKVariables vars;
  EXPECT_TRUE(vars.ListPrompts("@variable('City?') @variable('Year?')").IsSuccess());
  // The empty second value is an answer in its own right: it must be counted, stored and read
  // back.
  EXPECT_TRUE(vars.SetAnswer("City?", {"Lyon", ""}).IsSuccess());
  QNVKPromptBinding binding;
  binding.objectName = "Customer\\City";
  binding.valueSource = "Customer\\City";
  binding.universeRef = "eFashion";
  binding.options = {true, QNVKPromptValueType::Character};
  EXPECT_TRUE(vars.Bind("City?", binding).IsSuccess());
  EXPECT_TRUE(vars.SetListOfValues("City?", {true, "City of the customer", 17}).IsSuccess());
  return vars;
}

// The version 2 header, and the fields version 2 adds to an unbound prompt.
QNTestBytes& V2(QNTestBytes& b, int32_t count) { return b.I32(kQNVKStoredFormTag).I32(2).I32(count); }
// Follows the order in which Write puts the seven fields after the object name: value source,
// universe, several-values flag, value type, list flag, description and value code. Returning b
// lets calls be chained.
QNTestBytes& UnboundTail(QNTestBytes& b) { return b.Text("").Text("").I32(0).I32(0).I32(0).Text("").I32(0); }

}  // namespace

// A stored form Read must refuse, and the archive status it answers.
struct RefusedStream {
  // Goes into SCOPED_TRACE, so a failed check names its stream.
  const char* what;
  std::vector<uint8_t> bytes;
  uint16_t code;
};

// Reads each stream into the two prompts: each fails with its status and
// leaves the prompts as they were.
void ExpectEachRefusedLeavingPromptsAlone(std::span<const RefusedStream> cases) {
  for (const RefusedStream& c : cases) {
    SCOPED_TRACE(c.what);
    // Each stream gets a new object, so one read cannot affect the next case.
    QNVKVariables vars = TwoPrompts();
    const QNSuccess s = ReadInto(vars, c.bytes);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), c.code);
    // Comparing the written bytes checks all the stored fields at once. The use mark is not
    // stored, so this does not cover it.
    EXPECT_EQ(Written(vars), Written(TwoPrompts()));
  }
}

TEST(ValuekitVariablesStore, WritesEachPromptFieldByField) {
  QNTestBytes expected;
  V2(expected, 2);
  expected.Text("City?").I32(2).Text("Lyon").Text("").I32(1).Text("Customer\\City");
  // After the universe come 1 for several values, 0 for Character and 1 for a list on offer, then
  // the description and the code 17.
  expected.Text("Customer\\City").Text("eFashion").I32(1).I32(0).I32(1).Text("City of the customer").I32(17);
  // An unanswered prompt has no values, flag 0 and an empty object name.
  expected.Text("Year?").I32(0).I32(0).Text("");
  UnboundTail(expected);
  EXPECT_EQ(Written(TwoPrompts()), expected.Bytes());
  QNTestBytes none;
  // Without prompts the form is still three longs: tag, version and a count of 0.
  EXPECT_EQ(Written(QNVKVariables()), V2(none, 0).Bytes());
}

TEST(ValuekitVariablesStore, SmallestPromptsReadBack) {
  // Empty name, no value, no object: each prompt at the form's smallest size.
  QNVKVariables vars;
  // Read wants at least 44 bytes per prompt: 16 for the first form, plus 3 strings and 4 longs at
  // 4 bytes each. A prompt with an empty name takes no more than that, so a minimum set too high
  // would refuse valid streams.
  ASSERT_TRUE(vars.ListPrompts("@variable('') @variable('a')").IsSuccess());
  QNVKVariables read;
  ASSERT_TRUE(ReadInto(read, Written(vars)).IsSuccess());
  EXPECT_EQ(read.Names(), vars.Names());
}

TEST(ValuekitVariablesStore, FirstFormStillReads) {
  // As the data-provider kernel's "DPG" streams hold it: no tag, no binding.
  const std::vector<uint8_t> firstForm = QNTestBytes()
                                             .I32(2)
                                             .Text("City?").I32(2).Text("Lyon").Text("").I32(1).Text("CITY_NAME")
                                             .Text("Year?").I32(0).I32(0).Text("")
                                             .Bytes();
  QNVKVariables read;
  // The first long is 2 and not the tag, so ReadVersion takes it as the prompt count, and
  // ReadPrompt stops after the object name.
  ASSERT_TRUE(ReadInto(read, firstForm).IsSuccess());
  EXPECT_EQ(read.Names(), (std::vector<QNString>{"City?", "Year?"}));
  const QNVKPrompt* city = read.Find("City?");
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->values, (std::vector<QNString>{"Lyon", ""}));
  EXPECT_TRUE(city->answered);
  EXPECT_EQ(city->objectName, "CITY_NAME");
  EXPECT_TRUE(city->valueSource.IsEmpty());
  // ReadBinding did not run, so these fields keep the defaults of a new prompt.
  EXPECT_EQ(city->options, QNVKPromptOptions{});
  EXPECT_FALSE(city->listOfValues.offered);
  // Written again, it takes the current form.
  QNTestBytes expected;
  // The object does not remember which form it was read from, and Write knows a single form, so
  // the tag, version 2 and the empty tails appear.
  V2(expected, 2);
  expected.Text("City?").I32(2).Text("Lyon").Text("").I32(1).Text("CITY_NAME");
  UnboundTail(expected);
  expected.Text("Year?").I32(0).I32(0).Text("");
  UnboundTail(expected);
  EXPECT_EQ(Written(read), expected.Bytes());

  QNVKVariables empty = TwoPrompts();
  // A lone 0 is a complete first form with no prompts. It counts as a success and replaces the two
  // prompts.
  ASSERT_TRUE(ReadInto(empty, QNTestBytes().I32(0).Bytes()).IsSuccess());
  EXPECT_EQ(empty.PromptCount(), 0u);
}

TEST(ValuekitVariablesStore, CorruptOrNewerVersionTwoFormsFailAndChangeNothing) {
  // Holds the fields up to the object name, all valid, so that a stream built on it can fail only
  // in what follows or in its length.
  const auto prompt = [](QNTestBytes& b) -> QNTestBytes& { return b.Text("P").I32(0).I32(0).Text("O"); };
  QNTestBytes newer, older, severalTwo, typeThree, typeNegative, listTwo, cutInTail, countTooLarge;
  // The version is judged before the count is read, so 3 and 1 are refused although a count of 0
  // would be fine.
  newer.I32(kQNVKStoredFormTag).I32(3).I32(0);
  older.I32(kQNVKStoredFormTag).I32(1).I32(0);
  prompt(V2(severalTwo, 1)).Text("s").Text("u").I32(2).I32(0).I32(0).Text("").I32(0);
  prompt(V2(typeThree, 1)).Text("s").Text("u").I32(0).I32(3).I32(0).Text("").I32(0);
  // A negative type needs its own test: a check against the upper bound alone would let -1 through
  // to the cast.
  prompt(V2(typeNegative, 1)).Text("s").Text("u").I32(0).I32(-1).I32(0).Text("").I32(0);
  prompt(V2(listTwo, 1)).Text("s").Text("u").I32(0).I32(0).I32(2).Text("").I32(0);
  // The description is long enough that more than 44 bytes follow the count. The count check
  // therefore passes, and reading fails only at the missing value code.
  prompt(V2(cutInTail, 1)).Text("s").Text("u").I32(0).I32(0).I32(1).Text("description");
  // Enough bytes for one prompt of the first form, not for one of version 2.
  prompt(V2(countTooLarge, 1));
  const RefusedStream cases[] = {
      {"a newer version", newer.Bytes(), kQNArchiveNewerVersion},
      {"a tagged first version", older.Bytes(), kQNArchiveBadValue},
      {"tag without version", QNTestBytes().I32(kQNVKStoredFormTag).Bytes(), kQNArchiveTruncated},
      {"several-values flag 2", severalTwo.Bytes(), kQNArchiveBadValue},
      {"value type 3", typeThree.Bytes(), kQNArchiveBadValue},
      {"value type -1", typeNegative.Bytes(), kQNArchiveBadValue},
      {"list-of-values flag 2", listTwo.Bytes(), kQNArchiveBadValue},
      {"cut before the value code", cutInTail.Bytes(), kQNArchiveTruncated},
      {"count beyond the bytes of version 2 prompts", countTooLarge.Bytes(), kQNArchiveBadCount},
  };
  ExpectEachRefusedLeavingPromptsAlone(cases);
}

TEST(ValuekitVariablesStore, ReadGivesBackWhatWasWritten) {
  QNVKVariables read;
  ASSERT_TRUE(read.ListPrompts("@variable('Stale')").IsSuccess());
  ASSERT_TRUE(ReadInto(read, Written(TwoPrompts())).IsSuccess());
  EXPECT_EQ(read.Names(), (std::vector<QNString>{"City?", "Year?"}));  // the old prompt is replaced
  const QNVKPrompt* city = read.Find("City?");
  ASSERT_NE(city, nullptr);
  EXPECT_TRUE(city->answered);
  EXPECT_EQ(city->values, (std::vector<QNString>{"Lyon", ""}));
  EXPECT_EQ(city->objectName, "Customer\\City");
  EXPECT_EQ(city->valueSource, "Customer\\City");
  EXPECT_EQ(city->universeRef, "eFashion");
  EXPECT_EQ(city->options, (QNVKPromptOptions{true, QNVKPromptValueType::Character}));
  EXPECT_TRUE(city->listOfValues.offered);
  EXPECT_EQ(city->listOfValues.description, "City of the customer");
  EXPECT_EQ(city->listOfValues.valueCode, 17);
  EXPECT_FALSE(read.Find("Year?")->answered);
  // Writing the object again must give the same bytes, which also covers the fields of Year? not
  // checked above.
  EXPECT_EQ(Written(read), Written(TwoPrompts()));
}

TEST(ValuekitVariablesStore, CorruptStreamsFailAndChangeNothing) {
  std::vector<uint8_t> tooManyPrompts = QNTestBytes().I32(static_cast<int32_t>(kQNVKMaxStoredPrompts + 1)).Bytes();
  // Gives each prompt 16 bytes, the first form's minimum, so the check against the bytes left
  // passes and the bound on prompts is what refuses the count.
  tooManyPrompts.resize(tooManyPrompts.size() + (kQNVKMaxStoredPrompts + 1) * 16, 0);
  std::vector<uint8_t> tooManyValues =
      QNTestBytes().I32(1).Text("P").I32(static_cast<int32_t>(kQNVKMaxStoredValues + 1)).Bytes();
  // In the same way, 4 bytes per value are enough for empty strings, so the bound on values is
  // what refuses this count.
  tooManyValues.resize(tooManyValues.size() + (kQNVKMaxStoredValues + 1) * 4, 0);
  // None of these streams starts with the tag, so they are read as the first form. The count -1
  // becomes 4294967295, far beyond the bytes left. The two cut streams use a name of 15 characters
  // so that at least 16 bytes follow the count; with a short name they would fail on the count
  // instead of as truncated.
  const RefusedStream cases[] = {
      {"empty stream", {}, kQNArchiveTruncated},
      {"count beyond the bytes left", QNTestBytes().I32(3).Text("P").I32(0).I32(0).Text("").Bytes(),
       kQNArchiveBadCount},
      {"negative count", QNTestBytes().I32(-1).Bytes(), kQNArchiveBadCount},
      {"more prompts than the bound", tooManyPrompts, kQNArchiveBadCount},
      {"more values than the bound", tooManyValues, kQNArchiveBadCount},
      {"value count beyond the bytes left", QNTestBytes().I32(1).Text("P").I32(1000).I32(0).Text("").Bytes(),
       kQNArchiveBadCount},
      {"answered flag 2", QNTestBytes().I32(1).Text("P").I32(0).I32(2).Text("").Bytes(), kQNArchiveBadValue},
      {"a value with a zero byte",
       QNTestBytes().I32(1).Text("P").I32(1).Text(std::string_view("a\0b", 3)).I32(1).Text("").Bytes(),
       kQNArchiveBadValue},
      {"one name twice",
       QNTestBytes().I32(2).Text("P").I32(0).I32(0).Text("").Text("P").I32(0).I32(0).Text("").Bytes(),
       kQNArchiveBadValue},
      {"cut inside the answered flag", QNTestBytes().I32(1).Text("A long question").I32(0).I16(1).Bytes(),
       kQNArchiveTruncated},
      {"cut before the object name", QNTestBytes().I32(1).Text("A long question").I32(0).I32(1).Bytes(),
       kQNArchiveTruncated},
  };
  ExpectEachRefusedLeavingPromptsAlone(cases);
}

TEST(ValuekitCalculationContext, APromptSharedByTwoProvidersIsAnsweredOnce) {
  QNVKCalculationContext context;
  QNVKVariables first;
  QNVKVariables second;
  ASSERT_TRUE(first.ListPrompts("@variable('Year?') @variable('City?')").IsSuccess());
  ASSERT_TRUE(second.ListPrompts("@variable('Year?')").IsSuccess());
  first.SetContext(&context);
  second.SetContext(&context);
  EXPECT_EQ(context.AttachedCount(), 2u);
  // The names of first go in when it attaches; second adds nothing, as Year? is already known.
  EXPECT_EQ(context.Prompts().Names(), (std::vector<QNString>{"Year?", "City?"}));

  // One answer, given through either object, serves both.
  ASSERT_TRUE(second.SetAnswer("Year?", {"2024"}).IsSuccess());
  QNString sql = "@variable('Year?')";
  ASSERT_TRUE(first.Substitute(sql).IsSuccess());
  // The answer was set through second and is used by first, because the context holds the one
  // prompt both refer to.
  EXPECT_EQ(sql.str(), "'2024'");
  // Each stores only its own prompts, with the shared answer.
  QNTestBytes bytes;
  // The count is 1 because Write takes OwnPrompts, which leaves out City?, a prompt only first has
  // asked for.
  UnboundTail(V2(bytes, 1).Text("Year?").I32(1).Text("2024").I32(1).Text(""));
  const std::vector<uint8_t> expected = bytes.Bytes();
  EXPECT_EQ(Written(second), expected);

  // Detached, an object keeps its own prompts with the answers it had.
  second.SetContext(nullptr);
  EXPECT_EQ(context.AttachedCount(), 1u);
  EXPECT_EQ(second.Names(), (std::vector<QNString>{"Year?"}));
  EXPECT_EQ(Written(second), expected);
  // From here on second answers its own copy, so 1999 must not reach the context, where first
  // still sees 2024.
  ASSERT_TRUE(second.SetAnswer("Year?", {"1999"}).IsSuccess());
  QNString shared;
  ASSERT_TRUE(first.GetAnswerText("Year?", shared).IsSuccess());
  EXPECT_EQ(shared.str(), "2024");
}

TEST(ValuekitCalculationContext, StoredAnswersStandInUntilTheDocumentAnswers) {
  QNVKCalculationContext context;
  QNVKVariables asked;
  ASSERT_TRUE(asked.ListPrompts("@variable('Year?')").IsSuccess());
  asked.SetContext(&context);
  // As asked is already attached, this answer goes to the context and is there before loaded
  // joins.
  ASSERT_TRUE(asked.SetAnswer("Year?", {"2024"}).IsSuccess());

  // A provider read from a document comes with its own stored answers.
  QNVKVariables loaded;
  QNVKVariables stored;
  ASSERT_TRUE(stored.ListPrompts("@variable('Year?') @variable('Region?')").IsSuccess());
  ASSERT_TRUE(stored.SetAnswer("Year?", {"1999"}).IsSuccess());
  ASSERT_TRUE(stored.SetAnswer("Region?", {"North"}).IsSuccess());
  // Since loaded is not attached yet, Read simply replaces its prompts, taking 1999 and North as
  // stored. The merge with the context's answers happens in SetContext.
  ASSERT_TRUE(ReadInto(loaded, Written(stored)).IsSuccess());
  loaded.SetContext(&context);

  QNString answer;
  ASSERT_TRUE(loaded.GetAnswerText("Year?", answer).IsSuccess());
  EXPECT_EQ(answer.str(), "2024");  // the document's answer holds
  ASSERT_TRUE(asked.GetAnswerText("Region?", answer).IsSuccess());
  EXPECT_EQ(answer.str(), "North");  // not asked yet: the stored answer stands in

  // Reading while attached keeps the context's answers too.
  ASSERT_TRUE(ReadInto(loaded, Written(stored)).IsSuccess());
  // This time Read did the merging: the holder's Year? was already answered, so the stored 1999
  // was passed over.
  ASSERT_TRUE(loaded.GetAnswerText("Year?", answer).IsSuccess());
  EXPECT_EQ(answer.str(), "2024");
  // Read clears the own names and fills them again from the stream, so a second read leaves two
  // prompts and not four.
  EXPECT_EQ(loaded.OwnPrompts().size(), 2u);
}

TEST(ValuekitCalculationContext, NeitherSideOutlivesTheOtherDangling) {
  // Held by pointer so that the test can end the context while survivor is still attached.
  auto context = std::make_unique<QNVKCalculationContext>();
  QNVKVariables survivor;
  ASSERT_TRUE(survivor.ListPrompts("@variable('P')").IsSuccess());
  survivor.SetContext(context.get());
  // The answer is given to the context's prompt and not through survivor, which must still have it
  // after the context is gone.
  ASSERT_TRUE(context->Prompts().SetAnswer("P", {"v"}).IsSuccess());
  {
    auto shortLived = std::make_unique<QNVKVariables>();
    ASSERT_TRUE(shortLived->ListPrompts("@variable('Q')").IsSuccess());
    shortLived->SetContext(context.get());
    EXPECT_EQ(context->AttachedCount(), 2u);
  }
  // Destroying shortLived must take it off the context, which would otherwise go on counting an
  // object that no longer exists.
  EXPECT_EQ(context->AttachedCount(), 1u);

  // A copy of an attached object is detached and holds what the original sees.
  QNVKVariables copy = survivor;
  EXPECT_EQ(copy.Context(), nullptr);
  EXPECT_EQ(context->AttachedCount(), 1u);
  EXPECT_TRUE(copy.Find("P")->answered);

  // Ending the context detaches survivor and leaves it the prompt with its answer, so the
  // substitution below works without a context.
  context.reset();
  EXPECT_EQ(survivor.Context(), nullptr);
  QNString sql = "@variable('P')";
  ASSERT_TRUE(survivor.Substitute(sql).IsSuccess());
  EXPECT_EQ(sql.str(), "'v'");
}
