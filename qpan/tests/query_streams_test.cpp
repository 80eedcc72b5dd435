// "Query" and "SQL_Tree" in a provider's storage: written together or not
// at all, and read back into a new query and generator, with missing
// streams told apart from corrupt ones.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qpan/resource.h"
#include "query/query.h"
#include "resource_fixture.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "streams.h"

namespace qpan_resource_test {
namespace {

// The tests write a query and its generator's tree through the storage, then damage, remove or
// block one of the two streams and look at what a read or a second write makes of it. SetUp gives
// every test a query with two requests and a generator holding a small select tree, so a test that
// needs a change adds a third request. The generator is built on a raw pointer to the query; being
// declared after it, it is destroyed first.
class QpanQueryStreamsTest : public ResourceStorageTest {
 protected:
  void SetUp() override {
    ResourceStorageTest::SetUp();
    query_ = std::make_unique<_QNQuery>(QNString(kUniverse), nullptr);
    ASSERT_NE(query_->AddRequest(), nullptr);
    ASSERT_NE(query_->AddRequest(), nullptr);
    generator_ = std::make_unique<_QNSqlGenerator>(query_.get());
    generator_->SetTree(std::make_unique<_QNGenSelect>(QNString("SELECT a FROM t"), nullptr));
  }

  // With held left null the read has to supply a query of its own; with a held query and no
  // "Query" stream, out.query stays null and the caller keeps what it has.
  QNSuccess Read(QNQpanStoredQuery& out, _QNQuery* held = nullptr) {
    return QNQpanReadQueryStreams(*storage_, QNString(kUniverse), nullptr, held, out);
  }

  std::unique_ptr<_QNQuery> query_;
  std::unique_ptr<_QNSqlGenerator> generator_;
};

TEST_F(QpanQueryStreamsTest, WrittenAndReadBackWithTheUserSqlFlag) {
  for (const bool userSql : {true, false}) {
    ASSERT_TRUE(QNQpanWriteQueryStreams(*storage_, *query_, userSql, *generator_).IsSuccess());
    // From here storage_ is a new object over the saved bytes, so the second pass overwrites
    // streams that came out of a reopened document.
    Reopen();
    // The flag is the first byte of the tree's stream: 1 for user SQL, 0 otherwise.
    EXPECT_EQ(StreamBytes(kQNQpanTreeStreamName).at(0), userSql ? 1 : 0);

    QNQpanStoredQuery stored;
    ASSERT_TRUE(Read(stored).IsSuccess());
    EXPECT_TRUE(stored.hadQuery);
    ASSERT_NE(stored.query, nullptr);
    EXPECT_EQ(stored.query->GetRequestCount(), 2);
    ASSERT_NE(stored.generator, nullptr);
    EXPECT_EQ(stored.generator->GetSelectTree()->GetSQL(), QNString("SELECT a FROM t"));
    EXPECT_EQ(stored.userSql, userSql);
  }
}

TEST_F(QpanQueryStreamsTest, AGeneratorWithoutTreeWritesNeitherStreamAndKeepsThePreviousPair) {
  ASSERT_TRUE(QNQpanWriteQueryStreams(*storage_, *query_, true, *generator_).IsSuccess());
  const std::vector<uint8_t> query = StreamBytes(kQNQpanQueryStreamName);
  const std::vector<uint8_t> tree = StreamBytes(kQNQpanTreeStreamName);

  // A third request makes the query differ from the stored one with two. Without it a wrongly
  // rewritten stream would hold the same bytes and the comparison below would pass anyway.
  ASSERT_NE(query_->AddRequest(), nullptr);
  _QNSqlGenerator empty(query_.get());
  EXPECT_TRUE(QNQpanWriteQueryStreams(*storage_, *query_, false, empty).IsFailure());
  EXPECT_EQ(StreamBytes(kQNQpanQueryStreamName), query);
  EXPECT_EQ(StreamBytes(kQNQpanTreeStreamName), tree);
}

TEST_F(QpanQueryStreamsTest, WhenSqlTreeCannotBeWrittenQueryGetsBackWhatItHeld) {
  ASSERT_TRUE(QNQpanWriteQueryStreams(*storage_, *query_, true, *generator_).IsSuccess());
  const std::vector<uint8_t> query = StreamBytes(kQNQpanQueryStreamName);
  // The stream has to go first to free its name for the sub-storage that blocks it.
  ASSERT_TRUE(storage_->DestroyStream(kQNQpanTreeStreamName).IsSuccess());
  Block(kQNQpanTreeStreamName);

  ASSERT_NE(query_->AddRequest(), nullptr);
  EXPECT_TRUE(QNQpanWriteQueryStreams(*storage_, *query_, true, *generator_).IsFailure());
  // The stored bytes still describe two requests although the failed write was given three.
  EXPECT_EQ(StreamBytes(kQNQpanQueryStreamName), query);
}

TEST_F(QpanQueryStreamsTest, WhenSqlTreeCannotBeWrittenANewQueryStreamGoes) {
  Block(kQNQpanTreeStreamName);
  EXPECT_TRUE(QNQpanWriteQueryStreams(*storage_, *query_, true, *generator_).IsFailure());
  // Nothing was stored before, so undoing the write means no stream at all; an empty one left
  // behind would make the next read fail as corrupt.
  EXPECT_FALSE(HasStream(kQNQpanQueryStreamName));
}

TEST_F(QpanQueryStreamsTest, WithoutStreamsAnEmptyQueryOnTheUniverseOrTheHeldOne) {
  QNQpanStoredQuery stored;
  ASSERT_TRUE(Read(stored).IsSuccess());
  // hadQuery tells this fresh query from a stored one that happens to have no requests.
  EXPECT_FALSE(stored.hadQuery);
  ASSERT_NE(stored.query, nullptr);
  EXPECT_EQ(stored.query->GetRequestCount(), 0);
  EXPECT_EQ(*stored.query->GetName(), QNString(kUniverse));
  EXPECT_EQ(stored.generator, nullptr);

  QNQpanStoredQuery keeping;
  ASSERT_TRUE(Read(keeping, query_.get()).IsSuccess());
  EXPECT_EQ(keeping.query, nullptr);
}

TEST_F(QpanQueryStreamsTest, ATreeWithoutQueryIsReadOverTheHeldQuery) {
  ASSERT_TRUE(QNQpanWriteQueryStreams(*storage_, *query_, true, *generator_).IsSuccess());
  ASSERT_TRUE(storage_->DestroyStream(kQNQpanQueryStreamName).IsSuccess());
  QNQpanStoredQuery stored;
  ASSERT_TRUE(Read(stored, query_.get()).IsSuccess());
  EXPECT_EQ(stored.query, nullptr);
  ASSERT_NE(stored.generator, nullptr);
  EXPECT_TRUE(stored.userSql);
}

TEST_F(QpanQueryStreamsTest, ACorruptOrUnreadableStreamFailsTheRead) {
  ASSERT_TRUE(QNQpanWriteQueryStreams(*storage_, *query_, true, *generator_).IsSuccess());
  const std::vector<uint8_t> query = StreamBytes(kQNQpanQueryStreamName);
  const std::vector<uint8_t> tree = StreamBytes(kQNQpanTreeStreamName);
  struct Case {
    const char* what;
    const char* stream;
    std::vector<uint8_t> bytes;
  };
  // One missing last byte is enough to count as corrupt, and a stream of zero length is corrupt
  // too, not absent.
  const std::vector<Case> cases = {
      {"cut Query", kQNQpanQueryStreamName, std::vector<uint8_t>(query.begin(), query.end() - 1)},
      {"empty Query", kQNQpanQueryStreamName, {}},
      {"cut SQL_Tree", kQNQpanTreeStreamName, std::vector<uint8_t>(tree.begin(), tree.end() - 1)},
      {"empty SQL_Tree", kQNQpanTreeStreamName, {}},
  };
  for (const Case& c : cases) {
    PutStream(c.stream, c.bytes);
    QNQpanStoredQuery stored;
    EXPECT_TRUE(Read(stored).IsFailure()) << c.what;
    // Both results stay null even when just the tree is bad and the query's own stream is whole,
    // so a caller never gets half a pair.
    EXPECT_EQ(stored.query, nullptr) << c.what;
    EXPECT_EQ(stored.generator, nullptr) << c.what;
    // Puts the good bytes back so that each case has a single damaged stream; otherwise the tree
    // cases would fail because of the query. The std::string makes this a comparison of text, not
    // of pointers.
    PutStream(c.stream, c.stream == std::string(kQNQpanQueryStreamName) ? query : tree);
  }

  // A sub-storage where a stream belongs is not a missing stream.
  ASSERT_TRUE(storage_->DestroyStream(kQNQpanQueryStreamName).IsSuccess());
  Block(kQNQpanQueryStreamName);
  QNQpanStoredQuery stored;
  EXPECT_TRUE(Read(stored).IsFailure());
}

}  // namespace
}  // namespace qpan_resource_test
