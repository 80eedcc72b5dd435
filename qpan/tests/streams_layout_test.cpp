// The byte forms of the resource's own stream, "Query" and "SQL_Tree":
// their layouts field by field, their round trips, and the forms the readers
// refuse (foreign, older and newer headers, cut streams, bytes after the end).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "qpan/resource.h"
#include "query/query.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "streams.h"
#include "testkit/bytes.h"

namespace {

// A line break stands before each statement, the first one included, so the text also shows that
// leading breaks survive.
constexpr char kTwoStatements[] = "\r\nSELECT a FROM t\r\nSELECT b FROM u";

// Builds the expected stream by hand instead of through the encoder, so a layout change made alike
// in writer and reader still fails a test. Texts are a four-byte length followed by their bytes.
// The order is two header texts, the version as a double, the SQL, then the reference's name and
// its two numbers.
std::vector<uint8_t> OwnStreamBytes(const std::string& sql, const std::string& universe, int32_t first,
                                    int32_t second) {
  return QNTestBytes()
      .Text("V1.0")
      .Text("QPAN Format V1.0")
      .F64(1.0)
      .Text(sql)
      .Text(universe)
      .I32(first)
      .I32(second)
      .Bytes();
}

// A generator over `query` holding one leaf select of `sql`.
std::unique_ptr<_QNSqlGenerator> GeneratorWithTree(_QNQuery& query, const std::string& sql) {
  // The generator is given the query's address, so callers declare the query first and it outlives
  // the generator.
  auto generator = std::make_unique<_QNSqlGenerator>(&query);
  generator->SetTree(std::make_unique<_QNGenSelect>(QNString(sql), nullptr));
  return generator;
}

// The generator's own saved bytes, used as the yardstick for the tree stream. EXPECT is used
// because ASSERT cannot stand in a function that returns a value.
std::vector<uint8_t> GeneratorForm(const _QNSqlGenerator& generator) {
  QNMemoryStream bytes;
  QNArchive ar(bytes, QNArchive::Direction::Store);
  EXPECT_TRUE(generator.Save(ar).IsSuccess());
  return bytes.TakeBytes();
}

TEST(QpanOwnStreamTest, WritesTheHeaderTheSqlTextAndTheUniverseReferenceInThatOrder) {
  std::vector<uint8_t> bytes;
  // The two numbers differ and one is negative, so swapped fields or a lost sign would show.
  ASSERT_TRUE(QNQpanEncodeOwnStream({QNString(kTwoStatements), QNUniverseRef("retail", 3, -7)}, bytes).IsSuccess());
  EXPECT_EQ(bytes, OwnStreamBytes(kTwoStatements, "retail", 3, -7));
}

TEST(QpanOwnStreamTest, ReadsBackTheSqlTextByteForByteAndTheReference) {
  // The edge cases are an empty text, a lone line break and a text with a zero byte inside. The
  // last one needs an explicit length, as building it from the literal alone would stop at the
  // zero.
  const std::vector<std::string> texts = {kTwoStatements, "", "\r\n", std::string("\r\nSELECT '\0x'", 14)};
  for (const std::string& sql : texts) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(QNQpanEncodeOwnStream({QNString(sql), QNUniverseRef("retail", 1, 2)}, bytes).IsSuccess());
    QNQpanOwnStreamContent read;
    ASSERT_TRUE(QNQpanDecodeOwnStream(bytes, read).IsSuccess());
    EXPECT_EQ(read.sqlText.str(), sql);
    EXPECT_EQ(read.universe, QNUniverseRef("retail", 1, 2));
  }
}

TEST(QpanOwnStreamTest, RefusesOtherHeadersAndFormsThatDoNotEndWithTheReference) {
  const std::vector<uint8_t> good = OwnStreamBytes("\r\nSELECT 1", "retail", 0, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint16_t code;  // 0: any failure (a cut form fails as groundlib reports it)
  };
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  // The good form has 68 bytes: 8 and 20 for the header texts, 8 for the double, 14 for the SQL,
  // 10 for the name, 8 for the numbers. Keeping 10 bytes stops in the second text's length;
  // keeping 40 leaves the SQL's length without a character. Dropping 11 leaves three letters of
  // "retail", dropping 8 removes both numbers, dropping 4 only the second. The last case announces
  // 1 << 30 bytes of SQL with nothing behind it. An older version is reported as a wrong format,
  // and only a newer one has its own code.
  const std::vector<Case> cases = {
      {"foreign format", QNTestBytes().Text("V2.0").Text("provcore Format V2.0").F64(2.0).Text("").Text("u").I32(0).I32(0).Bytes(),
       kQNArchiveWrongFormat},
      {"newer version", QNTestBytes().Text("V1.1").Text("QPAN Format V1.1").F64(1.1).Text("").Text("u").I32(0).I32(0).Bytes(),
       kQNArchiveNewerVersion},
      {"older version", QNTestBytes().Text("V0.9").Text("QPAN Format V0.9").F64(0.9).Text("").Text("u").I32(0).I32(0).Bytes(),
       kQNArchiveWrongFormat},
      {"empty", {}, 0},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 10), 0},
      {"cut in the SQL text", std::vector<uint8_t>(good.begin(), good.begin() + 40), 0},
      {"cut in the reference's text", std::vector<uint8_t>(good.begin(), good.end() - 11), 0},
      {"reference without its numbers", std::vector<uint8_t>(good.begin(), good.end() - 8), 0},
      {"reference without its second number", std::vector<uint8_t>(good.begin(), good.end() - 4), 0},
      {"a byte after the reference", trailing, kQNArchiveBadValue},
      {"SQL text longer than the stream",
       QNTestBytes().Text("V1.0").Text("QPAN Format V1.0").F64(1.0).I32(1 << 30).Bytes(), 0},
  };
  for (const Case& c : cases) {
    // The target is filled beforehand because a refused stream must leave it untouched: the
    // decoder may hand over its result only after everything, the end included, has been read.
    QNQpanOwnStreamContent read{QNString("kept"), QNUniverseRef("kept", 5, 6)};
    const QNSuccess status = QNQpanDecodeOwnStream(c.bytes, read);
    EXPECT_TRUE(status.IsFailure()) << c.what;
    if (c.code != 0) {
      EXPECT_EQ(status.Code(), c.code) << c.what;
    }
    EXPECT_EQ(read.sqlText, QNString("kept")) << c.what;
    EXPECT_EQ(read.universe, QNUniverseRef("kept", 5, 6)) << c.what;
  }
}

TEST(QpanSqlTreeTest, WritesTheUserSqlByteThenTheGeneratorsForm) {
  _QNQuery query(QNString("retail"), nullptr);
  const std::unique_ptr<_QNSqlGenerator> generator = GeneratorWithTree(query, "SELECT a FROM t");
  for (const bool userSql : {true, false}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(QNQpanEncodeSqlTree(userSql, *generator, bytes).IsSuccess());
    // The stream is one flag byte, an I32 of 1, then the generator's saved form from its fifth
    // byte on. The form's first four bytes are therefore left out of the comparison.
    std::vector<uint8_t> expected = QNTestBytes().U8(userSql ? 1 : 0).I32(1).Bytes();
    const std::vector<uint8_t> form = GeneratorForm(*generator);
    // Stops the test before begin() + 4 could run past the end of a short form.
    ASSERT_GE(form.size(), 4u);
    expected.insert(expected.end(), form.begin() + 4, form.end());
    EXPECT_EQ(bytes, expected) << userSql;
  }
}

TEST(QpanSqlTreeTest, ReadsBackTheFlagAndTheTreeIntoANewGeneratorOverTheQuery) {
  _QNQuery query(QNString("retail"), nullptr);
  const std::unique_ptr<_QNSqlGenerator> written = GeneratorWithTree(query, "SELECT a FROM t");
  for (const bool userSql : {true, false}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(QNQpanEncodeSqlTree(userSql, *written, bytes).IsSuccess());
    // The reading query has another name than the writing one, so the equal saved forms below show
    // that the result does not depend on it.
    _QNQuery other(QNString("other"), nullptr);
    // Starts as the opposite of the stored value, so a decoder that never sets the flag fails for
    // both values.
    bool flag = !userSql;
    std::unique_ptr<_QNSqlGenerator> read;
    ASSERT_TRUE(QNQpanDecodeSqlTree(bytes, &other, flag, read).IsSuccess());
    EXPECT_EQ(flag, userSql);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetSelectTree(), nullptr);
    EXPECT_EQ(read->GetSelectTree()->GetSQL(), QNString("SELECT a FROM t"));
    EXPECT_EQ(GeneratorForm(*read), GeneratorForm(*written));
  }
}

TEST(QpanSqlTreeTest, OnlyTheByteOneMeansUserSql) {
  _QNQuery query(QNString("retail"), nullptr);
  const std::unique_ptr<_QNSqlGenerator> generator = GeneratorWithTree(query, "SELECT 1");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(QNQpanEncodeSqlTree(true, *generator, bytes).IsSuccess());
  // Byte 0 is the flag. Values such as 2 and 255 are no error: decoding succeeds and reads them as
  // false. The flag starts as true, so the decoder has to clear it.
  for (const uint8_t stored : {uint8_t{0}, uint8_t{2}, uint8_t{255}}) {
    bytes[0] = stored;
    bool flag = true;
    std::unique_ptr<_QNSqlGenerator> read;
    ASSERT_TRUE(QNQpanDecodeSqlTree(bytes, &query, flag, read).IsSuccess()) << int{stored};
    EXPECT_FALSE(flag) << int{stored};
  }
}

TEST(QpanSqlTreeTest, AGeneratorWithoutTreeWritesNothing) {
  _QNQuery query(QNString("retail"), nullptr);
  _QNSqlGenerator generator(&query);
  // The two marker bytes show that a failed encode leaves the caller's buffer as it was, neither
  // cleared nor partly written.
  std::vector<uint8_t> bytes = {9, 9};
  EXPECT_TRUE(QNQpanEncodeSqlTree(false, generator, bytes).IsFailure());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 9}));
}

TEST(QpanSqlTreeTest, RefusesCutFormsAndBytesAfterTheTree) {
  _QNQuery query(QNString("retail"), nullptr);
  const std::unique_ptr<_QNSqlGenerator> generator = GeneratorWithTree(query, "SELECT a FROM t");
  std::vector<uint8_t> good;
  ASSERT_TRUE(QNQpanEncodeSqlTree(true, *generator, good).IsSuccess());
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  // Keeping 13 bytes leaves the flag and the 12 bytes that precede the tree.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"the flag alone", {1}},
      {"cut before the tree", std::vector<uint8_t>(good.begin(), good.begin() + 13)},
      {"cut in the tree", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"a byte after the tree", trailing},
  };
  for (const auto& [what, bytes] : cases) {
    // The stored flag is 1 in all cases but the empty one, so a decoder that passed the flag on
    // before the tree was read completely would turn this to true.
    bool flag = false;
    std::unique_ptr<_QNSqlGenerator> read;
    EXPECT_TRUE(QNQpanDecodeSqlTree(bytes, &query, flag, read).IsFailure()) << what;
    EXPECT_EQ(read, nullptr) << what;
    EXPECT_FALSE(flag) << what;
  }
}

TEST(QpanQueryStreamTest, IsTheQuerysStoredFormBeginningWithVersionFive) {
  _QNQuery query(QNString("retail"), nullptr);
  ASSERT_NE(query.AddRequest(), nullptr);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(QNQpanEncodeQuery(query, bytes).IsSuccess());
  // Writing the query straight to an archive gives the reference: the stream has to be exactly
  // those bytes, with no header of its own around them.
  QNMemoryStream direct;
  QNArchive ar(direct, QNArchive::Direction::Store);
  ASSERT_TRUE(query.Write(ar).IsSuccess());
  EXPECT_EQ(bytes, direct.Bytes());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), QNTestBytes().I32(5).Bytes());

  // The new query has no request added, so the count of 1 must come from the stream.
  _QNQuery read(QNString("retail"), nullptr);
  ASSERT_TRUE(QNQpanDecodeQuery(bytes, read).IsSuccess());
  EXPECT_EQ(read.GetRequestCount(), 1);
  EXPECT_EQ(*read.GetName(), QNString("retail"));
}

TEST(QpanQueryStreamTest, RefusesANewerVersionACutFormAndBytesAfterIt) {
  _QNQuery query(QNString("retail"), nullptr);
  ASSERT_NE(query.AddRequest(), nullptr);
  std::vector<uint8_t> good;
  ASSERT_TRUE(QNQpanEncodeQuery(query, good).IsSuccess());
  std::vector<uint8_t> newer = good;
  // The version is the leading I32, stored low byte first, so changing this byte turns 5 into 6
  // and leaves the rest intact.
  newer[0] = 6;
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"newer", newer},
      {"cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"a byte after the query", trailing},
  };
  for (const auto& [what, bytes] : cases) {
    // Each case reads into a new query, so nothing left by one refused stream reaches the next.
    // Only the failure is checked here, not what the query holds afterwards.
    _QNQuery read(QNString("retail"), nullptr);
    EXPECT_TRUE(QNQpanDecodeQuery(bytes, read).IsFailure()) << what;
  }
}

}  // namespace
