// Faults while the "RDBLINK" stream is written: every write of the record
// failing in turn, and a document that refuses the bytes. Each failure must
// be answered as one and leave the storage as it was: the previous stream
// byte for byte, or no stream when there was none.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "linkrecord_save.h"
#include "rdblink/linkrecord.h"
#include "rdblink/sqldataaccessimpl.h"
#include "vaultlib/vault.h"

namespace {

using Bytes = std::vector<uint8_t>;

QNRdbLinkRecord Previous() {
  QNRdbLinkRecord r;
  r.resultNames = {"Orders"};
  r.name = "Orders";
  r.connectionId = 3;
  r.sqlText = "SELECT id FROM orders";
  r.universe = QNUniverseRef("sales", 1, 2);
  return r;
}

// Differs from Previous in every part of the layout, so that every kind of
// field is written at some step of the sweep.
QNRdbLinkRecord Changed() {
  QNRdbLinkRecord r;
  r.resultNames = {"Sales#1", "Sales#2"};
  r.name = "Sales";
  r.connectionId = 9;
  r.firstText = "first";
  r.secondText = "second";
  r.entries = {{"a", "b", "c"}, {"d", "", "f"}};
  r.splitMode = 1;
  r.statements = {"SELECT a FROM t", "SELECT b FROM u"};
  r.sqlText = r.statements.At(0);
  r.universe = QNUniverseRef("retail", 3, 4);
  r.longTextLimit = 2000;
  r.configured = 1;
  r.storedColumnNames = {"A", "", "B"};
  r.driverOption = 0;
  r.ignoreStoredNames = 1;
  return r;
}

// Counts the write calls of an archive, to know how many steps a sweep has.
class CountingStream final : public QNByteStream {
 public:
  size_t Read(void*, size_t) override { return 0; }
  bool Write(const void*, size_t) override {
    ++writes;
    return true;
  }
  [[nodiscard]] uint64_t Remaining() const override { return 0; }
  size_t writes = 0;
};

size_t WritesOf(const QNRdbLinkRecord& r) {
  CountingStream counter;
  QNArchive ar(counter, QNArchive::Direction::Store);
  EXPECT_TRUE(QNWriteRdbLink(ar, r).IsSuccess());
  return counter.writes;
}

// The raw bytes of the storage's "RDBLINK" stream; empty and a test failure when it has none.
Bytes StreamBytes(QNStorage& storage) {
  std::shared_ptr<QNStream> stream;
  Bytes bytes;
  EXPECT_TRUE(storage.OpenStream(kQNRdbLinkStreamName, stream).IsSuccess());
  if (stream) {
    EXPECT_TRUE(stream->ReadAll(bytes).IsSuccess());
  }
  return bytes;
}

std::vector<std::string> EntryNames(const QNStorage& storage) {
  std::vector<QNVaultEntry> entries;
  EXPECT_TRUE(storage.Enumerate(entries).IsSuccess());
  std::vector<std::string> names;
  for (const QNVaultEntry& e : entries) names.push_back(e.name.str());
  return names;
}

struct Document {
  explicit Document(const QNVaultOptions& options = {}) {
    EXPECT_TRUE(QNVaultDocument::CreateNew(doc, options).IsSuccess());
    EXPECT_TRUE(doc->Root()->CreateStorage("DAC1", dac).IsSuccess());
  }
  std::unique_ptr<QNVaultDocument> doc;
  std::shared_ptr<QNStorage> dac;
};

// Saves `record` with its Nth write failing, for every N from the first write
// to the last; `check` runs after each failure. Then saves without a fault.
template <typename Check>
void ForEveryFailedWrite(QNStorage& storage, const QNRdbLinkRecord& record, Check check) {
  const size_t writes = WritesOf(record);
  ASSERT_GT(writes, 17u) << "at least one write per field";
  for (size_t n = 1; n <= writes; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes) + " fails");
    QNMemoryStream scratch;
    scratch.FailWritesAfter(n);
    const QNSuccess s = QNSaveRdbLinkThrough(storage, record, scratch);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), kQNArchiveWriteFailed);
    check();
  }
  QNMemoryStream scratch;
  scratch.FailWritesAfter(writes + 1);  // one past the last write: no fault
  ASSERT_TRUE(QNSaveRdbLinkThrough(storage, record, scratch).IsSuccess());
  QNRdbLinkRecord read;
  ASSERT_TRUE(QNLoadRdbLink(storage, read).IsSuccess());
  EXPECT_EQ(read, record);
}

TEST(RdbLinkFaults, AFailedWriteAtAnyStepLeavesThePreviousStream) {
  Document d;
  ASSERT_TRUE(QNSaveRdbLink(*d.dac, Previous()).IsSuccess());
  const Bytes before = StreamBytes(*d.dac);
  ForEveryFailedWrite(*d.dac, Changed(), [&] {
    EXPECT_EQ(StreamBytes(*d.dac), before) << "the previous stream must stay intact";
    QNRdbLinkRecord read;
    ASSERT_TRUE(QNLoadRdbLink(*d.dac, read).IsSuccess());
    EXPECT_EQ(read, Previous());
  });
}

TEST(RdbLinkFaults, AFailedFirstSaveLeavesNoStream) {
  Document d;
  ForEveryFailedWrite(*d.dac, Changed(), [&] {
    EXPECT_TRUE(EntryNames(*d.dac).empty()) << "no stream, not even an empty one";
    QNRdbLinkRecord read;
    EXPECT_EQ(QNLoadRdbLink(*d.dac, read).Code(), kQNVaultNotFound);
  });
}

// A document whose size limit leaves room for the small record but not the big one.
QNVaultOptions RoomFor(const QNRdbLinkRecord& fits) {
  QNMemoryStream out;
  QNArchive ar(out, QNArchive::Direction::Store);
  EXPECT_TRUE(QNWriteRdbLink(ar, fits).IsSuccess());
  QNVaultOptions options;
  options.limits.maxTotalBytes = out.Bytes().size();
  return options;
}

QNRdbLinkRecord TooBig() {
  QNRdbLinkRecord r = Changed();
  r.statements.Append(QNString(std::string(4096, 'x')));
  return r;
}

TEST(RdbLinkFaults, ADocumentThatRefusesTheBytesKeepsWhatItHeld) {
  const QNVaultOptions options = RoomFor(Previous());
  {
    SCOPED_TRACE("over a previous stream");
    Document d(options);
    ASSERT_TRUE(QNSaveRdbLink(*d.dac, Previous()).IsSuccess());
    const Bytes before = StreamBytes(*d.dac);
    EXPECT_EQ(QNSaveRdbLink(*d.dac, TooBig()).Code(), kQNVaultLimit);
    EXPECT_EQ(StreamBytes(*d.dac), before);
  }
  {
    SCOPED_TRACE("without a previous stream");
    Document d(options);
    EXPECT_EQ(QNSaveRdbLink(*d.dac, TooBig()).Code(), kQNVaultLimit);
    // An empty stream left behind would load as a cut record, not a missing one.
    EXPECT_TRUE(EntryNames(*d.dac).empty());
    QNRdbLinkRecord read;
    EXPECT_EQ(QNLoadRdbLink(*d.dac, read).Code(), kQNVaultNotFound);
  }
}

// The same through the data access, as the component's save message runs it:
// the failure reaches the caller and a later load finds the previous state.
TEST(RdbLinkFaults, TheDataAccessAnswersTheFailureAndReloadsThePreviousState) {
  Document d(RoomFor(Previous()));
  ASSERT_TRUE(QNSaveRdbLink(*d.dac, Previous()).IsSuccess());
  const Bytes before = StreamBytes(*d.dac);

  QNSQLDataAccessImpl access(nullptr, nullptr);
  ASSERT_TRUE(access.Load(d.dac.get()).IsSuccess());
  ASSERT_TRUE(access.SetSQL(QNString(std::string(4096, 'y'))).IsSuccess());
  EXPECT_EQ(access.Save(d.dac.get()).Code(), kQNVaultLimit);
  EXPECT_EQ(StreamBytes(*d.dac), before);

  QNSQLDataAccessImpl reloaded(nullptr, nullptr);
  ASSERT_TRUE(reloaded.Load(d.dac.get()).IsSuccess());
  QNString sql;
  reloaded.GetSQL(sql);
  EXPECT_EQ(sql, Previous().sqlText);
}

}  // namespace
