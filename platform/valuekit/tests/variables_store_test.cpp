// The variables object's stored form (bytes, round trip, corrupt streams)
// and the sharing of prompts through a document's calculation context.
#include <gtest/gtest.h>

#include <memory>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "testkit/bytes.h"
#include "valuekit/variables.h"

namespace {

std::vector<uint8_t> Written(const QNVKVariables& vars) {
  QNMemoryStream out;
  QNArchive ar(out, QNArchive::Direction::Store);
  EXPECT_TRUE(vars.Write(ar).IsSuccess());
  return out.Bytes();
}

QNSuccess ReadInto(QNVKVariables& vars, const std::vector<uint8_t>& bytes) {
  QNMemoryStream in(bytes);
  QNArchive ar(in, QNArchive::Direction::Load);
  return vars.Read(ar);
}

// Two prompts: one answered with two values and bound to an object, one not.
QNVKVariables TwoPrompts() {
  QNVKVariables vars;
  EXPECT_TRUE(vars.ListPrompts("@variable('City?') @variable('Year?')").IsSuccess());
  EXPECT_TRUE(vars.SetAnswer("City?", {"Lyon", ""}).IsSuccess());
  vars.Find("City?")->objectName = "CITY_NAME";
  return vars;
}

}  // namespace

TEST(ValuekitVariablesStore, WritesEachPromptFieldByField) {
  const std::vector<uint8_t> expected = QNTestBytes()
                                            .I32(2)
                                            .Text("City?").I32(2).Text("Lyon").Text("").I32(1).Text("CITY_NAME")
                                            .Text("Year?").I32(0).I32(0).Text("")
                                            .Bytes();
  EXPECT_EQ(Written(TwoPrompts()), expected);
  EXPECT_EQ(Written(QNVKVariables()), QNTestBytes().I32(0).Bytes());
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
  EXPECT_EQ(city->objectName, "CITY_NAME");
  EXPECT_FALSE(read.Find("Year?")->answered);
  EXPECT_EQ(Written(read), Written(TwoPrompts()));
}

TEST(ValuekitVariablesStore, CorruptStreamsFailAndChangeNothing) {
  std::vector<uint8_t> tooManyPrompts = QNTestBytes().I32(static_cast<int32_t>(kQNVKMaxStoredPrompts + 1)).Bytes();
  tooManyPrompts.resize(tooManyPrompts.size() + (kQNVKMaxStoredPrompts + 1) * 16, 0);
  std::vector<uint8_t> tooManyValues =
      QNTestBytes().I32(1).Text("P").I32(static_cast<int32_t>(kQNVKMaxStoredValues + 1)).Bytes();
  tooManyValues.resize(tooManyValues.size() + (kQNVKMaxStoredValues + 1) * 4, 0);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    uint16_t code;
  } cases[] = {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QNVKVariables vars = TwoPrompts();
    const QNSuccess s = ReadInto(vars, c.bytes);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), c.code);
    EXPECT_EQ(Written(vars), Written(TwoPrompts()));
  }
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
  EXPECT_EQ(context.Prompts().Names(), (std::vector<QNString>{"Year?", "City?"}));

  // One answer, given through either object, serves both.
  ASSERT_TRUE(second.SetAnswer("Year?", {"2024"}).IsSuccess());
  QNString sql = "@variable('Year?')";
  ASSERT_TRUE(first.Substitute(sql).IsSuccess());
  EXPECT_EQ(sql.str(), "'2024'");
  // Each stores only its own prompts, with the shared answer.
  const std::vector<uint8_t> expected = QNTestBytes().I32(1).Text("Year?").I32(1).Text("2024").I32(1).Text("").Bytes();
  EXPECT_EQ(Written(second), expected);

  // Detached, an object keeps its own prompts with the answers it had.
  second.SetContext(nullptr);
  EXPECT_EQ(context.AttachedCount(), 1u);
  EXPECT_EQ(second.Names(), (std::vector<QNString>{"Year?"}));
  EXPECT_EQ(Written(second), expected);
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
  ASSERT_TRUE(asked.SetAnswer("Year?", {"2024"}).IsSuccess());

  // A provider read from a document comes with its own stored answers.
  QNVKVariables loaded;
  QNVKVariables stored;
  ASSERT_TRUE(stored.ListPrompts("@variable('Year?') @variable('Region?')").IsSuccess());
  ASSERT_TRUE(stored.SetAnswer("Year?", {"1999"}).IsSuccess());
  ASSERT_TRUE(stored.SetAnswer("Region?", {"North"}).IsSuccess());
  ASSERT_TRUE(ReadInto(loaded, Written(stored)).IsSuccess());
  loaded.SetContext(&context);

  QNString answer;
  ASSERT_TRUE(loaded.GetAnswerText("Year?", answer).IsSuccess());
  EXPECT_EQ(answer.str(), "2024");  // the document's answer holds
  ASSERT_TRUE(asked.GetAnswerText("Region?", answer).IsSuccess());
  EXPECT_EQ(answer.str(), "North");  // not asked yet: the stored answer stands in

  // Reading while attached keeps the context's answers too.
  ASSERT_TRUE(ReadInto(loaded, Written(stored)).IsSuccess());
  ASSERT_TRUE(loaded.GetAnswerText("Year?", answer).IsSuccess());
  EXPECT_EQ(answer.str(), "2024");
  EXPECT_EQ(loaded.OwnPrompts().size(), 2u);
}

TEST(ValuekitCalculationContext, NeitherSideOutlivesTheOtherDangling) {
  auto context = std::make_unique<QNVKCalculationContext>();
  QNVKVariables survivor;
  ASSERT_TRUE(survivor.ListPrompts("@variable('P')").IsSuccess());
  survivor.SetContext(context.get());
  ASSERT_TRUE(context->Prompts().SetAnswer("P", {"v"}).IsSuccess());
  {
    auto shortLived = std::make_unique<QNVKVariables>();
    ASSERT_TRUE(shortLived->ListPrompts("@variable('Q')").IsSuccess());
    shortLived->SetContext(context.get());
    EXPECT_EQ(context->AttachedCount(), 2u);
  }
  EXPECT_EQ(context->AttachedCount(), 1u);

  // A copy of an attached object is detached and holds what the original sees.
  QNVKVariables copy = survivor;
  EXPECT_EQ(copy.Context(), nullptr);
  EXPECT_EQ(context->AttachedCount(), 1u);
  EXPECT_TRUE(copy.Find("P")->answered);

  context.reset();
  EXPECT_EQ(survivor.Context(), nullptr);
  QNString sql = "@variable('P')";
  ASSERT_TRUE(survivor.Substitute(sql).IsSuccess());
  EXPECT_EQ(sql.str(), "'v'");
}
