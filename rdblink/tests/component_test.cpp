// The "DA" message handler: create, load, save and delete of RDBMS data
// accesses, and the "RDBLINK" stream carried through Save and Load.
#include <gtest/gtest.h>

#include "bus/entrypoints.h"
#include "rdblink/component.h"
#include "rdblink/linkrecord.h"
#include "rdblink/sqldataaccessimpl.h"
#include "sqlaccess/damessage.h"
#include "vaultlib/vault.h"

namespace {

// Sends "DA" messages to the component's handler and checks the status and the data access that
// come back. The main test takes one data access through create, save, load and delete, using a
// storage in a new vault document as the place where the two objects meet. Sent pairs both results
// of a call, and Handle produces it. The other tests cover refused messages and the state of a
// data access built directly.
struct Sent {
  QNSuccess status;
  QNDataAccess* access;
};

// The message is both input and output: the handler leaves the data access in it, so GetDataAccess
// must be read after the call.
Sent Handle(QNDAMessage& message) {
  QNSuccess status;
  QNGetComponentHandler(kQNHandlerResource)(status, message);
  return {status, message.GetDataAccess()};
}

TEST(RdbLinkComponent, CreateSaveLoadAndDeleteThroughTheHandler) {
  EXPECT_EQ(QNComponentInit(nullptr), 1);
  std::unique_ptr<QNVaultDocument> document;
  ASSERT_TRUE(QNVaultDocument::CreateNew(document).IsSuccess());
  std::shared_ptr<QNStorage> dac;
  ASSERT_TRUE(document->Root()->CreateStorage("DAC1", dac).IsSuccess());

  QNDAMessage create(nullptr);
  create.SetTypeKey("RDBLINK");
  create.SetDataAccessName("Sales DAC1");
  create.SetCreate(dac.get());
  const Sent made = Handle(create);
  ASSERT_TRUE(made.status.IsSuccess());
  // The message carries the base type, while the setters used below belong to the implementation;
  // a null result would mean another kind of data access was made.
  auto* access = dynamic_cast<QNSQLDataAccessImpl*>(made.access);
  ASSERT_NE(access, nullptr);
  QNString key;
  access->GetTypeName(key);
  EXPECT_EQ(key, "RDBLINK");
  EXPECT_EQ(access->Name(), "Sales DAC1");

  QNSQLConnection c{"Retail", "PostgreSQL", "ODBC", "DSN=qn_pg", "", 3, 11, 12};
  ASSERT_TRUE(access->SetConnection(c).IsSuccess());
  QNStringList statements;
  for (const char* s : {"SELECT 1", "SELECT 2", "SELECT 3"}) statements.Append(QNString(s));
  ASSERT_TRUE(access->SetSQLAndStatements(QNString("SELECT 1"), statements).IsSuccess());
  access->SetSplitMode(1);
  access->SetLongTextLimit(2000);
  access->SetFirstText(QNString("first"));
  std::vector<QNSQLEntry>* entries = nullptr;
  // The pointer leads to the entries held by the data access, so the push_back below changes what
  // is saved without a setter.
  access->GetEntries(entries);
  entries->push_back({QNString("a"), QNString("b"), QNString("c")});

  QNDAMessage save(nullptr);
  save.SetSave(dac.get(), access);
  EXPECT_TRUE(Handle(save).status.IsSuccess());

  QNDAMessage load(nullptr);
  load.SetTypeKey("RDBLINK");
  load.SetDataAccessName("Sales DAC1");
  // Loading from the same storage yields a second object while the first still lives, so the
  // values can be compared side by side.
  load.SetLoad(dac.get());
  const Sent loaded = Handle(load);
  ASSERT_TRUE(loaded.status.IsSuccess());
  auto* again = dynamic_cast<QNSQLDataAccessImpl*>(loaded.access);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->SQLText(), "SELECT 1");
  EXPECT_EQ(again->Statements(), statements);
  EXPECT_TRUE(again->SplitMode());
  EXPECT_EQ(again->LongTextLimit(), 2000);
  EXPECT_TRUE(again->IsConfigured());
  QNString text;
  again->GetFirstText(text);
  EXPECT_EQ(text, "first");
  std::vector<QNSQLEntry>* loadedEntries = nullptr;
  again->GetEntries(loadedEntries);
  EXPECT_EQ(*loadedEntries, *entries);
  QNSQLConnection read;
  ASSERT_TRUE(again->GetConnection(read).IsSuccess());
  EXPECT_EQ(read.connectString, "DSN=qn_pg");
  EXPECT_EQ(read.valueB, 12);

  // Both objects go back through the handler, and only after the last comparison, as `entries` and
  // `loadedEntries` point into them. A delete also clears the access in its message.
  for (QNDataAccess* a : {static_cast<QNDataAccess*>(access), static_cast<QNDataAccess*>(again)}) {
    QNDAMessage del(nullptr);
    del.SetDelete(a);
    const Sent gone = Handle(del);
    EXPECT_TRUE(gone.status.IsSuccess());
    EXPECT_EQ(gone.access, nullptr);
  }
  EXPECT_EQ(QNComponentTerm(), 1);
}

TEST(RdbLinkComponent, RefusesUnknownCodesMissingObjectsAndBadStreams) {
  std::unique_ptr<QNVaultDocument> document;
  ASSERT_TRUE(QNVaultDocument::CreateNew(document).IsSuccess());
  QNDAMessage other(nullptr);
  other.SetCode(3);
  EXPECT_TRUE(Handle(other).status.IsFailure());
  EXPECT_EQ(other.GetDataAccess(), nullptr);
  QNDAMessage save(nullptr);
  // The storage is valid, so the missing data access alone must make the save fail.
  save.SetSave(document->Root().get(), nullptr);
  EXPECT_TRUE(Handle(save).status.IsFailure());
  // No "RDBLINK" stream: the load fails and leaves no data access.
  QNDAMessage load(nullptr);
  load.SetLoad(document->Root().get());
  const Sent loaded = Handle(load);
  EXPECT_TRUE(loaded.status.IsFailure());
  EXPECT_EQ(loaded.access, nullptr);
}

TEST(RdbLinkComponent, NewDataAccessIsNamedAfterItsSqlAndHasNoConnectString) {
  // Built on the stack, without the handler, so no delete message may be sent for it.
  QNSQLDataAccessImpl access(nullptr, nullptr);
  EXPECT_EQ(access.Name(), access.SQLText());
  // Starts non-empty so that a call that leaves its output alone would fail the check.
  QNString connect("x");
  access.GetConnectString(connect);
  EXPECT_TRUE(connect.IsEmpty());
  QNStringList none;
  QNStringList two;
  two.Append(QNString("SELECT 1"));
  two.Append(QNString("SELECT 2"));
  ASSERT_TRUE(access.SetSQLAndStatements(QNString("a"), two).IsSuccess());
  ASSERT_TRUE(access.SetSQLAndStatements(QNString("b"), none).IsSuccess());
  EXPECT_EQ(access.Statements(), two);  // an empty list keeps the statements
}

}  // namespace
