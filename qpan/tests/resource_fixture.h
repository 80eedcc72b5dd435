// A compound document with a provider's storage "#DP#1", a bus client
// standing for the owning data provider with a universe repository that
// describes one universe, and helpers to read, put and block streams.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "switchboard/busclient.h"
#include "universe/universe_repository.h"
#include "vaultlib/vault.h"

namespace qpan_resource_test {

inline constexpr char kStorageName[] = "#DP#1";
inline constexpr char kUniverse[] = "retail";
inline constexpr char kUniverseDisplayName[] = "Retail sales";

// Describes kUniverse only; counts the initialisations it was asked for.
class FakeRepository : public QNUniverseRepository {
 public:
  [[nodiscard]] QNBool IsInitialised() const override { return QNToBool(initialised); }
  QNSuccess Initialise(QNObject* requester) override {
    initialisedBy = requester;
    initialised = true;
    return QNSuccess::Ok();
  }
  int32_t CheckAccess(std::string_view) override { return kQNUniverseAccessGranted; }
  QNSuccess Describe(std::string_view reference, QNUniverseDescriptor& out) override {
    ++describes;
    if (!initialised || reference != kUniverse) return QNSuccess::Fail();
    out.name = QNString(reference);
    out.displayName = QNString(kUniverseDisplayName);
    out.stamp = stamp;
    return QNSuccess::Ok();
  }
  QNUniverse* Open(std::string_view, QNObject*) override { return nullptr; }
  QNSuccess Release(QNUniverse*) override { return QNSuccess::Fail(); }
  QNSuccess Refresh(QNUniverse*) override { return QNSuccess::Fail(); }

  bool initialised = false;
  QNObject* initialisedBy = nullptr;
  int describes = 0;
  int64_t stamp = 1700000000;
};

class RepositoryClient : public QNBusClient {
 public:
  QNUniverseRepository* GetUniverseRepository() override { return &repository; }
  FakeRepository repository;
};

class ResourceStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QNVaultDocument::CreateNew(document_).IsSuccess());
    ASSERT_TRUE(document_->Root()->CreateStorage(kStorageName, storage_).IsSuccess());
  }

  // Saves the document to bytes and opens those again, so that what a test
  // reads back is what a file would hold.
  void Reopen() {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(document_->SaveToBytes(bytes).IsSuccess());
    storage_.reset();
    document_.reset();
    ASSERT_TRUE(QNVaultDocument::OpenBytes(bytes, document_).IsSuccess());
    ASSERT_TRUE(document_->Root()->OpenStorage(kStorageName, storage_).IsSuccess());
  }

  [[nodiscard]] bool HasStream(const std::string& name) const {
    std::shared_ptr<QNStream> stream;
    return storage_->OpenStream(name, stream).IsSuccess() && stream->Close().IsSuccess();
  }
  [[nodiscard]] std::vector<uint8_t> StreamBytes(const std::string& name) const {
    std::shared_ptr<QNStream> stream;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(storage_->OpenStream(name, stream).IsSuccess()) << name;
    if (stream) {
      EXPECT_TRUE(stream->ReadAll(bytes).IsSuccess()) << name;
      (void)stream->Close();
    }
    return bytes;
  }
  void PutStream(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::shared_ptr<QNStream> stream;
    ASSERT_TRUE(storage_->OpenOrCreateStream(name, stream).IsSuccess()) << name;
    ASSERT_TRUE(stream->ReplaceContents(bytes).IsSuccess()) << name;
    ASSERT_TRUE(stream->Close().IsSuccess()) << name;
  }
  // A sub-storage of that name, so that no stream of it can be made or read.
  void Block(const std::string& name) {
    std::shared_ptr<QNStorage> blocker;
    ASSERT_TRUE(storage_->CreateStorage(name, blocker).IsSuccess()) << name;
  }

  std::unique_ptr<QNVaultDocument> document_;
  std::shared_ptr<QNStorage> storage_;
};

}  // namespace qpan_resource_test
