// Test fixture of the RDBMS data access: the "SQN" service on the bus, a
// local database as owner, a data access over a given layer, and reading
// back what a run stored.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataaccess/status.h"
#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "ldb_store/document.h"
#include "rdblink/linkrecord.h"
#include "vaultlib/vault.h"
#include "rdblink/sqldataaccessimpl.h"
#include "sqlqn/service.h"
#include "utilkit/batchmode.h"

// A status reporter whose user asks to stop once, when `cancelOnce` is set.
class RdbTestReporter : public QNAppDAStatus {
 public:
  bool cancelOnce = false;
  int cancelQuestions = 0;

  void SetMinMaxTime(int32_t, int32_t) override {}
  void SetMinMaxRows(int32_t, int32_t) override {}
  void SetCurrentState(tagQNDAState) override {}
  void SetCurrentTime(int32_t) override {}
  void SetCurrentRow(int32_t) override {}
  void SetEndingRowTime(int32_t, int32_t) override {}
  QNBool IsCancelled() override {
    ++cancelQuestions;
    const bool c = cancelOnce;
    cancelOnce = false;
    return QNToBool(c);
  }
  void Delete() override {}  // owned by the test
};

inline RdbTestReporter* g_rdbReporter = nullptr;
inline QNAppDAStatus* RdbMakeTestReporter() { return g_rdbReporter; }

// One "BLOB" stream as written for a long value.
struct RdbBlob {
  int32_t length = -1;
  int32_t type = 0;
  std::string value;
};

class RdbAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QNVaultDocument::CreateNew(document).IsSuccess());
    owner.SetStorage(document->Root().get());
    (void)QNRegisterSqnService();
    QNBatchMode::Set(true);
  }
  void TearDown() override {
    access.reset();
    QNBatchMode::Set(false);
    QNUnregisterSqnService();
  }

  QNSQLDataAccessImpl& Make(const std::string& layer, const std::string& connect, const std::string& sql,
                            uint32_t maxRows = 500) {
    access = std::make_unique<QNSQLDataAccessImpl>(nullptr, nullptr);
    QNSQLConnection c;
    c.name = "test connection";
    c.networkLayer = layer;
    c.connectString = connect;
    c.id = 7;
    (void)access->SetConnection(c);
    (void)access->SetSQL(sql);
    (void)access->SetResultName("DA", 0);
    (void)access->SetOwner(&owner);
    access->SetMaxRows(maxRows);
    return *access;
  }

  // Gives the data access stored column names, the way a loaded document does.
  void SetStoredNames(const std::vector<const char*>& names) {
    std::shared_ptr<QNStorage> dac;
    ASSERT_TRUE(document->Root()->OpenOrCreateStorage("DACX", dac).IsSuccess());
    ASSERT_TRUE(access->Save(dac.get()).IsSuccess());
    QNRdbLinkRecord record;
    ASSERT_TRUE(QNLoadRdbLink(*dac, record).IsSuccess());
    record.storedColumnNames = QNStringList();
    for (const char* n : names) record.storedColumnNames.Append(QNString(n));
    ASSERT_TRUE(QNSaveRdbLink(*dac, record).IsSuccess());
    ASSERT_TRUE(access->Load(dac.get()).IsSuccess());
  }

  // Every cell of a stored result, row by row; "<null>" for a null cell.
  std::vector<std::vector<std::string>> Rows(const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    QNLDBTable* table = nullptr;
    if (owner.GetTable(QNString(name), table).IsFailure() || !table) return rows;
    for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
      std::vector<std::string> row;
      for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
        QNString text;
        row.push_back(table->GetColumn(c)->GetCellText(r, text).IsSuccess() ? text.str() : "<null>");
      }
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string> ColumnNames(const std::string& name) {
    std::vector<std::string> names;
    QNLDBTable* table = nullptr;
    if (owner.GetTable(QNString(name), table).IsFailure() || !table) return names;
    for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
      QNString n;
      (void)table->GetColumn(c)->GetName(n);
      names.push_back(n.str());
    }
    return names;
  }

  [[nodiscard]] bool HasStorage(const std::string& name) const {
    std::shared_ptr<QNStorage> s;
    return document->Root()->OpenStorage(name, s).IsSuccess();
  }

  // The "BLOB" stream of the sub-storage `name` of the document's root.
  ::testing::AssertionResult ReadBlob(const std::string& name, RdbBlob& blob) const {
    std::shared_ptr<QNStorage> holder;
    if (document->Root()->OpenStorage(name, holder).IsFailure())
      return ::testing::AssertionFailure() << "no sub-storage " << name;
    std::shared_ptr<QNStream> stream;
    if (holder->OpenStream("BLOB", stream).IsFailure()) return ::testing::AssertionFailure() << "no BLOB in " << name;
    std::vector<uint8_t> bytes;
    if (stream->ReadAll(bytes).IsFailure()) return ::testing::AssertionFailure() << "unreadable BLOB in " << name;
    QNMemoryStream in(std::move(bytes));
    QNArchive ar(in, QNArchive::Direction::Load);
    std::vector<uint8_t> block;
    if (!(ar.ReadLong(blob.length) && ar.ReadLong(blob.type) && ar.ReadBlock(block)))
      return ::testing::AssertionFailure() << "short BLOB in " << name;
    blob.value.assign(block.begin(), block.end());
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<QNVaultDocument> document;
  QNLDBDocument owner;
  std::unique_ptr<QNSQLDataAccessImpl> access;
};
