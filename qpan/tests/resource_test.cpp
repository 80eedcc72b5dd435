// QNQpanResource's Save and Load: "DPG" and the own stream in a compound
// document, the display name from the repository, what is never stored,
// and the failures of either stream.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qpan/resource.h"
#include "resource_fixture.h"
#include "streams.h"
#include "testkit/bytes.h"

namespace qpan_resource_test {
namespace {

// Each test builds a resource over the fixture's storage, saves or loads it, and compares the raw
// stream bytes or the fields read back. A save spreads the resource over two streams, "DPG" and
// one named kStorageName, and a load needs both of them. Resources share storage_ and owner_
// within a test, so what one resource saves is what the next one loads. The owning provider has to
// be set before a save, because the universe's display name is fetched through it.
constexpr char kSql[] = "\r\nSELECT a FROM t\r\nSELECT b FROM u";

// The strings are distinctive so that a test can search the stored bytes for them.
QNSQLConnection SampleConnection() {
  QNSQLConnection connection;
  connection.name = QNString("Sales");
  connection.rdbmsName = QNString("SQLite 3");
  connection.networkLayer = QNString("SQLite");
  connection.connectString = QNString("file=/data/sales.db;password=secret");
  connection.extraText = QNString("timeout=5");
  connection.id = 4;
  connection.valueB = 9;
  return connection;
}

class QpanResourceTest : public ResourceStorageTest {
 protected:
  // A resource as its handler makes it: named after the storage, owned by `owner`.
  std::unique_ptr<QNQpanResource> NewResource() {
    auto resource = std::make_unique<QNQpanResource>(nullptr, storage_.get());
    EXPECT_TRUE(resource->SetName(storage_->Name()).IsSuccess());
    // The resource gets a plain pointer to owner_, a fixture member that outlives the resources
    // local to a test body.
    resource->SetOwningProvider(&owner_);
    return resource;
  }
  std::unique_ptr<QNQpanResource> SavedResource() {
    std::unique_ptr<QNQpanResource> resource = NewResource();
    resource->SetQpanSQLText(QNString(kSql));
    resource->UniverseRef() = QNUniverseRef(kUniverse, 2, 3);
    resource->SetConnection(SampleConnection());
    resource->SetUserMaxRows(250);
    resource->SetSourceName(QNString("RTL"));
    return resource;
  }

  // GoogleTest builds a new fixture for each test, so what the repository recorded in one test is
  // not seen in the next.
  RepositoryClient owner_;
};

TEST_F(QpanResourceTest, SavedAndLoadedKeepsTheSqlTextTheReferenceAndTheBaseFields) {
  // The saved resource is a temporary that dies with this statement, so the checks below can rely
  // only on the storage.
  ASSERT_TRUE(SavedResource()->Save(storage_.get()).IsSuccess());
  Reopen();
  EXPECT_TRUE(HasStream("DPG"));
  // The order is version text, format text, version number, SQL text, then the reference as its
  // text and two integers. The row limit 250 and the source name "RTL" are not among these bytes,
  // yet the load below returns them, so they travel outside this stream.
  EXPECT_EQ(StreamBytes(kStorageName),
            QNTestBytes().Text("V1.0").Text("QPAN Format V1.0").F64(1.0).Text(kSql).Text(kUniverse).I32(2).I32(3).Bytes());

  std::unique_ptr<QNQpanResource> loaded = NewResource();
  ASSERT_TRUE(loaded->Load(storage_.get()).IsSuccess());
  EXPECT_EQ(loaded->GetQpanSQLText().str(), kSql);
  EXPECT_EQ(loaded->UniverseRef(), QNUniverseRef(kUniverse, 2, 3));
  EXPECT_EQ(loaded->GetUserMaxRows(), 250);
  EXPECT_EQ(loaded->GetSourceName(), QNString("RTL"));
  // No step here sets a display name on either resource; the expected one is what the repository
  // gives for kUniverse.
  EXPECT_EQ(loaded->GetUniverseName(), QNString(kUniverseDisplayName));
}

TEST_F(QpanResourceTest, TheConnectionIsNeverStored) {
  ASSERT_TRUE(SavedResource()->Save(storage_.get()).IsSuccess());
  Reopen();
  std::vector<uint8_t> all = StreamBytes(kStorageName);
  const std::vector<uint8_t> dpg = StreamBytes("DPG");
  // Joining both streams lets one search cover everything the save wrote.
  all.insert(all.end(), dpg.begin(), dpg.end());
  const std::string stored(all.begin(), all.end());
  // "secret" and "sales.db" are fragments of the connect string, so even a partial copy of it
  // would be found.
  for (const char* secret : {"secret", "sales.db", "timeout=5", "SQLite 3"}) {
    EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
  }

  std::unique_ptr<QNQpanResource> loaded = NewResource();
  ASSERT_TRUE(loaded->Load(storage_.get()).IsSuccess());
  EXPECT_EQ(loaded->GetConnection(), QNSQLConnection{});
  EXPECT_TRUE(loaded->GetConnectString().IsEmpty());
}

// SetConnection replaces the whole connection, while SetConnectionString changes only its connect
// string: the name "Sales" survives the second call. Both getters have to agree after either
// setter.
TEST_F(QpanResourceTest, TheConnectStringIsAlsoTheBasesAndIsReplacedWhole) {
  std::unique_ptr<QNQpanResource> resource = NewResource();
  resource->SetConnection(SampleConnection());
  EXPECT_EQ(resource->GetConnectString(), SampleConnection().connectString);
  resource->SetConnectionString(QNString("file=/other.db"));
  EXPECT_EQ(resource->GetConnection().connectString, QNString("file=/other.db"));
  EXPECT_EQ(resource->GetConnectString(), QNString("file=/other.db"));
  EXPECT_EQ(resource->GetConnection().name, QNString("Sales"));
}

TEST_F(QpanResourceTest, SaveTakesTheDisplayNameFromTheRepositoryInitialisedForTheProvider) {
  std::unique_ptr<QNQpanResource> resource = SavedResource();
  resource->SetUniverseName(QNString("old name"));
  ASSERT_TRUE(resource->Save(storage_.get()).IsSuccess());
  EXPECT_EQ(resource->GetUniverseName(), QNString(kUniverseDisplayName));
  EXPECT_EQ(owner_.repository.initialisedBy, &owner_);

  // A universe the repository cannot describe keeps the name it had.
  resource->UniverseRef() = QNUniverseRef("gone");
  resource->SetUniverseName(QNString("kept"));
  ASSERT_TRUE(resource->Save(storage_.get()).IsSuccess());
  EXPECT_EQ(resource->GetUniverseName(), QNString("kept"));
}

TEST_F(QpanResourceTest, LoadFailsWhenDpgDoesNotLoadEvenWithTheOwnStreamInPlace) {
  std::vector<uint8_t> own;
  // The own stream is valid here, so a failure of the loads below can only come from "DPG".
  ASSERT_TRUE(QNQpanEncodeOwnStream({QNString(kSql), QNUniverseRef(kUniverse)}, own).IsSuccess());
  PutStream(kStorageName, own);
  {
    std::unique_ptr<QNQpanResource> loaded = NewResource();
    EXPECT_TRUE(loaded->Load(storage_.get()).IsFailure()) << "without DPG";
    // The empty text shows that a failed "DPG" also keeps the readable own stream from filling the
    // resource.
    EXPECT_TRUE(loaded->GetQpanSQLText().IsEmpty());
  }
  // The header is complete, but the body stops after a single text.
  PutStream("DPG", QNTestBytes().Text("V2.0").Text("provcore Format V2.0").F64(2.0).Text("#DP#1").Bytes());
  {
    std::unique_ptr<QNQpanResource> loaded = NewResource();
    EXPECT_TRUE(loaded->Load(storage_.get()).IsFailure()) << "a cut DPG";
    EXPECT_TRUE(loaded->GetQpanSQLText().IsEmpty());
  }
}

TEST_F(QpanResourceTest, LoadFailsWithoutTheOwnStreamOrWithAnotherHeader) {
  ASSERT_TRUE(SavedResource()->Save(storage_.get()).IsSuccess());
  const std::vector<uint8_t> own = StreamBytes(kStorageName);
  // The save above left a good "DPG", so each failure is due to the own stream. "foreign" differs
  // only in its format name, "newer" in all three header fields, and "cut" lacks the last byte of
  // the final integer.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"foreign", QNTestBytes().Text("V1.0").Text("RDBLINK Format V1.0").F64(1.0).Text(kSql).Text(kUniverse).I32(0).I32(0).Bytes()},
      {"newer", QNTestBytes().Text("V2.0").Text("QPAN Format V2.0").F64(2.0).Text(kSql).Text(kUniverse).I32(0).I32(0).Bytes()},
      {"cut", std::vector<uint8_t>(own.begin(), own.end() - 1)},
  };
  for (const auto& [what, bytes] : cases) {
    PutStream(kStorageName, bytes);
    std::unique_ptr<QNQpanResource> loaded = NewResource();
    EXPECT_TRUE(loaded->Load(storage_.get()).IsFailure()) << what;
    // In the "cut" case the SQL text and the universe name come before the missing byte, so this
    // also shows that a partly read stream leaves no reference behind.
    EXPECT_FALSE(loaded->UniverseRef().IsValid()) << what;
  }
  ASSERT_TRUE(storage_->DestroyStream(kStorageName).IsSuccess());
  std::unique_ptr<QNQpanResource> loaded = NewResource();
  EXPECT_TRUE(loaded->Load(storage_.get()).IsFailure()) << "missing";
}

TEST_F(QpanResourceTest, SaveFailsWhenEitherStreamCannotBeWritten) {
  {
    // No "DPG": the own stream is not written either.
    Block("DPG");
    EXPECT_TRUE(SavedResource()->Save(storage_.get()).IsFailure());
    EXPECT_FALSE(HasStream(kStorageName));
    // The blocker has to go first, or the next failure could still come from "DPG" instead of the
    // own stream.
    ASSERT_TRUE(storage_->DestroyStorage("DPG").IsSuccess());
  }
  Block(kStorageName);
  EXPECT_TRUE(SavedResource()->Save(storage_.get()).IsFailure());
  EXPECT_TRUE(SavedResource()->Save(nullptr).IsFailure());
}

// The second text is shorter, 10 characters against 34, so any remainder of the first save would
// show up as extra bytes at the end.
TEST_F(QpanResourceTest, ASecondSaveReplacesTheOwnStreamWhole) {
  std::unique_ptr<QNQpanResource> resource = SavedResource();
  ASSERT_TRUE(resource->Save(storage_.get()).IsSuccess());
  resource->SetQpanSQLText(QNString("\r\nSELECT 1"));
  ASSERT_TRUE(resource->Save(storage_.get()).IsSuccess());
  EXPECT_EQ(StreamBytes(kStorageName),
            QNTestBytes().Text("V1.0").Text("QPAN Format V1.0").F64(1.0).Text("\r\nSELECT 1").Text(kUniverse).I32(2).I32(3).Bytes());
}

}  // namespace
}  // namespace qpan_resource_test
