// SaveQuery and the reading back of the query streams on the real bus: a
// provider saves its query, select tree and resource, another opens them;
// a save that cannot be whole fails and keeps the universe stamp; a stored
// provider without "Query" opens with an empty query, a corrupt one fails.
#include <memory>

#include "provider_fixture.h"
#include "qpan/resource.h"
#include "query/query.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"

using namespace qpan_provider_test;

namespace {

// A provider with a hand-made generator saves into the fixture's storage, and a second provider
// opens the same storage to show what was kept. The failure tests make one stream impossible to
// write or read, then look at which streams remain. A save counts as whole only when the resource,
// the query and the select tree are all written, and only then is the universe stamp set. The
// tests therefore check the return value, the streams and the stamp together.
constexpr char kTreeSql[] = "SELECT COUNTRY FROM COUNTRIES";

// The provider made last is reached through provider_, which is how the tests get at the one that
// OpenStored opened.
class SaveQueryTest : public ProviderTest {
 protected:
  // A new provider over the test universe whose generator holds one leaf.
  QNQpanDataProvider& OpenedProvider() {
    QNQpanDataProvider& provider = MakeProvider();
    const QNDPParameterList parameters{QNString(kQNQpanComponentKey), QNString(kUniverse)};
    // The value 1 with parameters opens a new provider, while OpenStored passes 0 and no
    // parameters to read what the storage already holds.
    EXPECT_TRUE(provider.Open(storage_.get(), 1, &parameters).IsSuccess());
    // The generator is built on the provider's query, so Open has to come first.
    auto generator = std::make_unique<_QNSqlGenerator>(provider.GetQpanQuery());
    generator->SetTree(std::make_unique<_QNGenSelect>(QNString(kTreeSql), nullptr));
    provider.SetGenerator(std::move(generator));
    return provider;
  }
  // The result is returned and not asserted, because one test expects this open to fail.
  QNSuccess OpenStored() {
    QNQpanDataProvider& provider = MakeProvider();
    return provider.Open(storage_.get(), 0, nullptr);
  }
  // A storage that occupies the name keeps a stream of the same name from being created. It stays
  // in the document after the local pointer is gone, until a test destroys it.
  void Block(const char* name) {
    std::shared_ptr<QNStorage> blocker;
    ASSERT_TRUE(storage_->CreateStorage(name, blocker).IsSuccess()) << name;
  }
  // A failed ASSERT leaves only this helper and not the calling test, so the caller would run on
  // with the stream unchanged.
  void PutStream(const char* name, const std::vector<uint8_t>& bytes) {
    std::shared_ptr<QNStream> stream;
    ASSERT_TRUE(storage_->OpenOrCreateStream(name, stream).IsSuccess()) << name;
    ASSERT_TRUE(stream->ReplaceContents(bytes).IsSuccess()) << name;
    ASSERT_TRUE(stream->Close().IsSuccess()) << name;
  }
};

TEST_F(SaveQueryTest, SavedStreamsOpenAgainWithTheQueryTheTreeAndTheUserSqlFlag) {
  QNQpanDataProvider& provider = OpenedProvider();
  provider.SetUserSQLFlag(1);
  provider.GetQpanResource()->SetQpanSQLText(QNString(std::string("\r\n") + kTreeSql));
  // The count is taken before the save and compared after reopening, so the test does not depend
  // on how many requests a new query starts with.
  const int requests = provider.GetQpanQuery()->GetRequestCount();
  EXPECT_FALSE(provider.GetUniverseStamp()->has_value());
  ASSERT_TRUE(provider.SaveQuery(storage_.get()).IsSuccess());
  EXPECT_TRUE(provider.GetUniverseStamp()->has_value());
  for (const char* stream : {"DPG", "#DP#1", kQNQpanQueryStreamName, kQNQpanTreeStreamName}) {
    EXPECT_TRUE(HasStream(stream)) << stream;
  }

  ASSERT_TRUE(OpenStored().IsSuccess());
  QNQpanDataProvider& reopened = *provider_;
  ASSERT_NE(reopened.GetQpanQuery(), nullptr);
  EXPECT_EQ(reopened.GetQpanQuery()->GetRequestCount(), requests);
  // The query that was read back has to be attached to the universe of the provider that opened
  // it.
  EXPECT_EQ(reopened.GetQpanQuery()->GetUniverse(), reopened.GetUniverse());
  EXPECT_EQ(reopened.GetUserSQLFlag(), 1);
  ASSERT_NE(reopened.GetGenerator(), nullptr);
  ASSERT_NE(reopened.GetGenerator()->GetSelectTree(), nullptr);
  // The tree keeps its SQL without the leading line break, while the resource's text below has
  // one, so the two expectations show that they are stored separately.
  EXPECT_EQ(reopened.GetGenerator()->GetSelectTree()->GetSQL(), QNString(kTreeSql));
  EXPECT_EQ(reopened.GetQpanResource()->GetQpanSQLText().str(), std::string("\r\n") + kTreeSql);
}

// Counterpart of the test above, which saves flag 1: together they show that the flag follows what
// was saved and is not a fixed value.
TEST_F(SaveQueryTest, AGeneratedTreeOpensWithTheUserSqlFlagCleared) {
  QNQpanDataProvider& provider = OpenedProvider();
  provider.SetUserSQLFlag(0);
  ASSERT_TRUE(provider.SaveQuery(storage_.get()).IsSuccess());
  ASSERT_TRUE(OpenStored().IsSuccess());
  EXPECT_EQ(provider_->GetUserSQLFlag(), 0);
  ASSERT_NE(provider_->GetGenerator(), nullptr);
}

TEST_F(SaveQueryTest, ASaveThatIsNotWholeFailsAndKeepsTheUniverseStamp) {
  {
    // No tree: neither query stream, nor the resource.
    QNQpanDataProvider& provider = OpenedProvider();
    // This replaces the generator from OpenedProvider with one that has no tree.
    provider.SetGenerator(std::make_unique<_QNSqlGenerator>(provider.GetQpanQuery()));
    EXPECT_TRUE(provider.SaveQuery(storage_.get()).IsFailure());
    EXPECT_FALSE(provider.GetUniverseStamp()->has_value());
    EXPECT_FALSE(HasStream(kQNQpanQueryStreamName));
    EXPECT_FALSE(HasStream(kQNQpanTreeStreamName));
    EXPECT_FALSE(HasStream("DPG"));
  }
  {
    // The resource cannot be saved (its code-11 save fails): the query
    // streams written before it go again.
    Block("DPG");
    QNQpanDataProvider& provider = OpenedProvider();
    EXPECT_TRUE(provider.SaveQuery(storage_.get()).IsFailure());
    EXPECT_FALSE(provider.GetUniverseStamp()->has_value());
    EXPECT_FALSE(HasStream(kQNQpanQueryStreamName));
    EXPECT_FALSE(HasStream(kQNQpanTreeStreamName));
  }
  {
    // "SQL_Tree" cannot be written: "Query" is not left behind alone.
    ASSERT_TRUE(storage_->DestroyStorage("DPG").IsSuccess());
    // The "DPG" blocker is removed just before, so the tree stream is the only obstacle left.
    Block(kQNQpanTreeStreamName);
    QNQpanDataProvider& provider = OpenedProvider();
    EXPECT_TRUE(provider.SaveQuery(storage_.get()).IsFailure());
    EXPECT_FALSE(HasStream(kQNQpanQueryStreamName));
    EXPECT_FALSE(provider.GetUniverseStamp()->has_value());
  }
  {
    // This provider is never opened, so it has no resource to save.
    QNQpanDataProvider& provider = MakeProvider();
    EXPECT_TRUE(provider.SaveQuery(storage_.get()).IsFailure()) << "no resource";
  }
}

TEST_F(SaveQueryTest, AStoredProviderWithoutQueryOpensWithAnEmptyQueryOnItsUniverse) {
  QNQpanDataProvider& provider = OpenedProvider();
  ASSERT_TRUE(provider.SaveQuery(storage_.get()).IsSuccess());
  // Only the two query streams go; the resource written by the same save stays, so the provider
  // can still be opened.
  ASSERT_TRUE(storage_->DestroyStream(kQNQpanQueryStreamName).IsSuccess());
  ASSERT_TRUE(storage_->DestroyStream(kQNQpanTreeStreamName).IsSuccess());

  ASSERT_TRUE(OpenStored().IsSuccess());
  ASSERT_NE(provider_->GetQpanQuery(), nullptr);
  EXPECT_EQ(provider_->GetQpanQuery()->GetRequestCount(), 0);
  EXPECT_EQ(provider_->GetQpanQuery()->GetUniverse(), provider_->GetUniverse());
  // With no stored tree there is no generator either, so callers have to expect null here.
  EXPECT_EQ(provider_->GetGenerator(), nullptr);
}

TEST_F(SaveQueryTest, ACorruptQueryStreamFailsTheOpenAndNothingIsSaved) {
  QNQpanDataProvider& provider = OpenedProvider();
  ASSERT_TRUE(provider.SaveQuery(storage_.get()).IsSuccess());
  PutStream(kQNQpanQueryStreamName, {5, 0, 0});
  // The tree bytes are read before the failing open so that they can be compared afterwards. The
  // lambda uses EXPECT because ASSERT returns without a value, which does not compile in a
  // function that returns one.
  const std::vector<uint8_t> tree = [this] {
    std::shared_ptr<QNStream> stream;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(storage_->OpenStream(kQNQpanTreeStreamName, stream).IsSuccess());
    if (stream) {
      EXPECT_TRUE(stream->ReadAll(bytes).IsSuccess());
    }
    return bytes;
  }();

  EXPECT_TRUE(OpenStored().IsFailure());
  // After a failed open the provider has to refuse to save; otherwise it could overwrite the
  // stored query with one that was never read.
  EXPECT_TRUE(provider_->SaveQuery(storage_.get()).IsFailure());
  std::shared_ptr<QNStream> stream;
  std::vector<uint8_t> after;
  ASSERT_TRUE(storage_->OpenStream(kQNQpanQueryStreamName, stream).IsSuccess());
  ASSERT_TRUE(stream->ReadAll(after).IsSuccess());
  EXPECT_EQ(after, (std::vector<uint8_t>{5, 0, 0}));
  ASSERT_TRUE(storage_->OpenStream(kQNQpanTreeStreamName, stream).IsSuccess());
  ASSERT_TRUE(stream->ReadAll(after).IsSuccess());
  // The vector is reused from the query check, so this comparison relies on ReadAll replacing its
  // contents.
  EXPECT_EQ(after, tree);
}

}  // namespace
