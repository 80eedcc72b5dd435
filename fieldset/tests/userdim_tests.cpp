// User dimensions: numbering, moves and removals, column-id lists with
// checked indexes, and the "UserDim" stream in a real container.
#include "fieldset/userdim.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "testkit/bytes.h"
#include "vaultlib/vault.h"

namespace {

// Drives the accessor and its dimensions through their public calls and compares whole lists of
// ids and column ids, so that order and content are checked together. The storage tests save into
// a fresh document, then load into another accessor or compare the bytes with a layout written out
// by hand. Failure tests feed cut, foreign or oversized streams and check that the accessor or the
// stored stream keeps what it had. Expected ids follow from the order of calls, since each
// accessor counts from 0, so steps cannot be reordered freely.
std::vector<int32_t> Ids(const _QNUserDimensionAccessor& a) {
  std::vector<int32_t> ids;
  for (uint32_t i = 0; i < a.GetCount(); ++i) ids.push_back(a.GetIdAt(i));
  return ids;
}

std::vector<int32_t> Columns(const QNUserDimension& d) {
  std::vector<int32_t> ids;
  for (uint32_t i = 0; i < d.GetColumnIdCount(); ++i) ids.push_back(d.GetColumnIdAt(i));
  return ids;
}

// The dimension's own id is left alone, because an accessor gives its copy a new one on insertion.
_QNUserDimension Dimension(const char* name, std::initializer_list<int32_t> columns,
                           int32_t source = 0, int32_t flag = 0) {
  _QNUserDimension d;
  d.SetName(name);
  d.SetSourceId(source);
  d.SetFlag(flag);
  for (int32_t c : columns) d.AddColumnId(c);
  return d;
}

// GoogleTest makes a new fixture object for each test, so no test sees a stream saved by another.
class UserDimStorageTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use the document
  // without checking it.
  void SetUp() override { ASSERT_TRUE(QNVaultDocument::CreateNew(doc_, options_)); }
  QNStorage& Root() { return *doc_->Root(); }
  // Gives an empty vector when the stream does not exist, so it cannot tell a missing stream from
  // an empty one.
  std::vector<uint8_t> StoredBytes() {
    std::shared_ptr<QNStream> s;
    std::vector<uint8_t> bytes;
    if (Root().OpenStream(kQNUserDimStreamName, s)) (void)s->ReadAll(bytes);
    return bytes;
  }

  QNVaultOptions options_;
  std::unique_ptr<QNVaultDocument> doc_;
};

}  // namespace

TEST(UserDimensionTest, IdsAreHandedOutOnceUntilClear) {
  _QNUserDimensionAccessor a;
  EXPECT_EQ(a.AddNewDimension(), 0);
  EXPECT_EQ(a.AddNewDimension(), 1);
  EXPECT_EQ(a.AddNewDimension(), 2);
  EXPECT_EQ(a.RemoveDimension(1), 1);
  EXPECT_EQ(a.RemoveDimension(1), 0) << "already removed";
  // The freed id 1 is not used again: the counter stands at 3 after three additions, whatever was
  // removed.
  EXPECT_EQ(a.AddNewDimension(), 3);
  EXPECT_EQ(Ids(a), (std::vector<int32_t>{0, 2, 3}));
  a.Clear();
  EXPECT_EQ(a.GetCount(), 0u);
  EXPECT_EQ(a.AddNewDimension(), 0);
  a.RemoveAllDimensions();
  // The list held id 0 before it was emptied, so a 0 here shows that the counter went back as
  // well.
  EXPECT_EQ(a.NewDimension(), 0);
}

TEST(UserDimensionTest, InsertCopiesAndClampsThePosition) {
  _QNUserDimensionAccessor a;
  a.AddDimension(Dimension("Time", {1, 2}));
  a.AddDimension(Dimension("Geo", {3}));
  _QNUserDimension mine = Dimension("Product", {7, 8}, 4, 1);
  // An id the accessor has to replace; 55 must not turn up in its list.
  mine.SetId(55);
  struct Case {
    uint32_t position;
    std::vector<int32_t> ids;
  } cases[] = {
      {99, {0, 1, 2}},
      {0, {3, 0, 1, 2}},
      {2, {3, 0, 4, 1, 2}},
      {0xFFFFFFFFu, {3, 0, 4, 1, 2, 5}},  // a negative position from a caller appends
  };
  // The rows build on one another and must keep their order. Position 99 is cut to the count 2 and
  // gives id 2 at the end, 0 puts id 3 in front, and 2 puts id 4 between 0 and 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    const int32_t id = a.InsertDimension(mine, c.position);
    EXPECT_EQ(Ids(a), c.ids);
    _QNUserDimension* copy = a.FindById(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &mine) << "the accessor holds a copy";
    EXPECT_EQ(copy->GetName(), "Product");
    EXPECT_EQ(copy->GetSourceId(), 4);
    EXPECT_EQ(copy->GetFlag(), 1);
    EXPECT_EQ(Columns(*copy), (std::vector<int32_t>{7, 8}));
  }
  EXPECT_EQ(mine.GetId(), 55) << "the caller's dimension keeps its own id";
}

TEST(UserDimensionTest, LookupsAnswerOutOfRangeCleanly) {
  _QNUserDimensionAccessor a;
  a.AddNewDimension();
  a.AddNewDimension();
  EXPECT_EQ(a.GetIdAt(1), 1);
  // The answer is -1 and not 0, because 0 is the id of the first dimension.
  EXPECT_EQ(a.GetIdAt(2), -1);
  EXPECT_EQ(a.GetDimensionId(2), -1);
  EXPECT_EQ(a.GetAt(2), nullptr);
  EXPECT_EQ(a.GetDimension(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(a.FindById(7), nullptr);
  EXPECT_EQ(a.IndexOfId(7), -1);
  EXPECT_EQ(a.IndexOfDimension(1), 1);
  EXPECT_EQ(a.FindDimension(1), a.GetAt(1));
  EXPECT_EQ(a.GetDimensionCount(), 2u);
  EXPECT_EQ(a.Reserved(), 0);
}

TEST(UserDimensionTest, MoveDimension) {
  struct Case {
    const char* what;
    // The answer is 1 when the dimension is at the wanted position afterwards, even if it was
    // there already, and 0 when the move is refused.
    int32_t id, position, answer;
    std::vector<int32_t> order;
  } cases[] = {
      {"last to first", 2, 0, 1, {2, 0, 1}},
      {"first to last", 0, 2, 1, {1, 2, 0}},
      {"middle to first", 1, 0, 1, {1, 0, 2}},
      {"in place", 1, 1, 1, {0, 1, 2}},
      {"position equal to the count", 2, 3, 0, {0, 1, 2}},
      {"negative position", 2, -1, 0, {0, 1, 2}},
      {"unknown id", 9, 0, 0, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new accessor for each row, so that the ids start again at 0, 1, 2.
    _QNUserDimensionAccessor a;
    for (int i = 0; i < 3; ++i) a.AddNewDimension();
    // The position counts after the dimension has been taken out: moving id 0 to 2 first leaves
    // {1, 2}, then inserts at the end for {1, 2, 0}. Position 3 is refused, whereas an insertion
    // would cut it to the count.
    EXPECT_EQ(a.MoveDimension(c.id, c.position), c.answer);
    EXPECT_EQ(Ids(a), c.order);
  }
}

TEST(UserDimensionTest, ColumnIdListsCheckTheirIndexes) {
  _QNUserDimension d = Dimension("D", {7, -2, 7});
  EXPECT_EQ(d.RemoveColumnId(7), 1);
  // The first 7 went and the second one stayed.
  EXPECT_EQ(Columns(d), (std::vector<int32_t>{-2, 7}));
  EXPECT_EQ(d.RemoveColumnId(5), 0);

  // The answer is the index really used. From {-2, 7} the list grows to {1, -2, 7}; position 99 is
  // then cut to 3 and 0xFFFFFFFF to 4.
  EXPECT_EQ(d.InsertColumnId(1, 0), 0u);
  EXPECT_EQ(d.InsertColumnId(9, 99), 3u);
  EXPECT_EQ(d.InsertColumnId(8, 0xFFFFFFFFu), 4u);
  EXPECT_EQ(d.AddColumnId(4), 5u);
  EXPECT_EQ(Columns(d), (std::vector<int32_t>{1, -2, 7, 9, 8, 4}));

  // Indexes at or beyond the count read 0 and change nothing.
  d.SetColumnIdAt(100, 6);
  d.SetColumnIdAt(100, 0xFFFFFFFFu);
  // A stored id of 0 would read the same, so a caller who must tell them apart has to compare the
  // index with the count.
  EXPECT_EQ(d.GetColumnIdAt(6), 0);
  EXPECT_EQ(d.GetColumnId(0xFFFFFFFFu), 0);
  EXPECT_EQ(Columns(d), (std::vector<int32_t>{1, -2, 7, 9, 8, 4}));
  d.SetColumnIdAt(-6, 5);
  EXPECT_EQ(d.GetColumnIdAt(5), -6);
  EXPECT_EQ(d.GetColumnCount(), 6u);
  d.ClearColumnIds();
  EXPECT_EQ(d.GetColumnIdCount(), 0u);
}

TEST_F(UserDimStorageTest, StreamRoundTripsAndHasItsLayout) {
  _QNUserDimensionAccessor a;
  a.AddDimension(Dimension("Time", {1, 2, 3}, 10, 1));
  a.AddDimension(Dimension("", {}, -4, 0));
  a.AddDimension(Dimension("Geo \xc3\xa9", {-1, -2}, 11, 0));
  // Ids 0 and 2 remain, and the move below turns them into 2, 0. List order, ids and counter now
  // all differ, so the stored form cannot mix them up unnoticed.
  ASSERT_EQ(a.RemoveDimension(1), 1);
  ASSERT_EQ(a.MoveDimension(2, 0), 1);
  ASSERT_TRUE(a.SaveToStorage(Root()));

  // Expected bytes spelled out field by field, independently of the writer.
  QNTestBytes expected;
  // The next id is 3 although only two dimensions follow, and each dimension's own id comes after
  // its flag. Names and versions are literals, so a change to the constants in the code fails
  // here.
  expected
      .Text("V1.0")          // header: version text, format name, version as a double
      .Text("Halcyon")
      .F64(1.0)
      .I32(3)                // next id
      .I32(2)                // dimension count
      .Text("Geo \xc3\xa9")  // name, source id, flag, id, column ids
      .I32(11)
      .I32(0)
      .I32(2)
      .I32(2)
      .I32(-1)
      .I32(-2)
      .Text("Time")
      .I32(10)
      .I32(1)
      .I32(0)
      .I32(3)
      .I32(1)
      .I32(2)
      .I32(3);
  EXPECT_EQ(StoredBytes(), expected.Bytes());

  _QNUserDimensionAccessor b;
  ASSERT_TRUE(b.LoadFromStorage(Root()));
  EXPECT_EQ(Ids(b), (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(b.GetNextId(), 3);
  // The bytes C3 A9 are one accented letter in UTF-8 and come back unchanged.
  EXPECT_EQ(b.GetAt(0)->GetName(), "Geo \xc3\xa9");
  EXPECT_EQ(b.GetAt(0)->GetSourceId(), 11);
  EXPECT_EQ(Columns(*b.GetAt(0)), (std::vector<int32_t>{-1, -2}));
  EXPECT_EQ(b.GetAt(1)->GetFlag(), 1);
  EXPECT_EQ(Columns(*b.GetAt(1)), (std::vector<int32_t>{1, 2, 3}));

  // The document survives a real compound file and a reopen.
  std::vector<uint8_t> file;
  ASSERT_TRUE(doc_->SaveToBytes(file));
  std::unique_ptr<QNVaultDocument> reopened;
  ASSERT_TRUE(QNVaultDocument::OpenBytes(file, reopened));
  _QNUserDimensionAccessor c;
  ASSERT_TRUE(c.LoadFromStorage(*reopened->Root()));
  EXPECT_EQ(Ids(c), Ids(b));
}

TEST_F(UserDimStorageTest, StoredNextIdIsKept) {
  // Two dimensions but a counter of 5: the next dimension gets 5.
  _QNUserDimensionAccessor a;
  for (int i = 0; i < 5; ++i) a.AddNewDimension();
  // Leaves ids 1 and 3. A counter rebuilt from the highest id would give 4, and one taken from the
  // count 2.
  for (int id : {0, 2, 4}) ASSERT_EQ(a.RemoveDimension(id), 1);
  ASSERT_TRUE(a.SaveToStorage(Root()));
  _QNUserDimensionAccessor b;
  ASSERT_TRUE(b.LoadFromStorage(Root()));
  EXPECT_EQ(b.GetCount(), 2u);
  EXPECT_EQ(b.AddNewDimension(), 5);
}

TEST_F(UserDimStorageTest, LoadingReplacesWhatTheAccessorHeld) {
  _QNUserDimensionAccessor saved;
  saved.AddDimension(Dimension("A", {1}));
  saved.AddDimension(Dimension("B", {2}));
  ASSERT_TRUE(saved.SaveToStorage(Root()));

  _QNUserDimensionAccessor target;
  // The target's counter stands at 4 before loading. The saved list brings its own counter of 2,
  // which is why the next id below is 2.
  for (int i = 0; i < 4; ++i) target.AddNewDimension();
  ASSERT_TRUE(target.LoadFromStorage(Root()));
  ASSERT_TRUE(target.LoadFromStorage(Root()));  // twice: still no duplicates
  EXPECT_EQ(Ids(target), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(target.AddNewDimension(), 2);
}

TEST_F(UserDimStorageTest, MissingOrForeignStreamFailsAndChangesNothing) {
  _QNUserDimensionAccessor a;
  a.AddNewDimension();
  QNSuccess s = a.LoadFromStorage(Root());
  EXPECT_FALSE(s);
  // Nothing was saved in this document yet, so opening the stream already fails.
  EXPECT_EQ(s.Code(), kQNVaultNotFound);
  EXPECT_EQ(a.GetCount(), 1u);

  struct Case {
    const char* what;
    QNFormatHeader header;
    uint16_t code;
  } cases[] = {
      {"another format", {"V1.0", "DPList", 1.0}, kQNArchiveWrongFormat},
      {"a newer version", {"V2.0", "Halcyon", 2.0}, kQNArchiveNewerVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QNMemoryStream bytes;
    QNArchive ar(bytes, QNArchive::Direction::Store);
    ar.WriteHeader(c.header);
    // Next id 0 and count 0 make a valid empty body, so only the header can cause the failure. Had
    // it been accepted, the accessor would have lost its dimension.
    ar.WriteLong(0);
    ar.WriteLong(0);
    std::shared_ptr<QNStream> stream;
    ASSERT_TRUE(Root().OpenOrCreateStream(kQNUserDimStreamName, stream));
    ASSERT_TRUE(stream->ReplaceContents(bytes.Bytes()));
    ASSERT_TRUE(Root().CloseStream(stream));
    QNSuccess r = a.LoadFromStorage(Root());
    EXPECT_FALSE(r);
    EXPECT_EQ(r.Code(), c.code);
    EXPECT_EQ(Ids(a), (std::vector<int32_t>{0}));
  }
}

TEST_F(UserDimStorageTest, TruncatedStreamFailsAtEveryCut) {
  _QNUserDimensionAccessor saved;
  saved.AddDimension(Dimension("Time", {1, 2}, 3, 1));
  saved.AddDimension(Dimension("Geo", {4}));
  QNMemoryStream full;
  ASSERT_TRUE(QNSaveUserDimStream(saved, full));
  const auto bytes = full.Bytes();
  // Runs from no bytes at all, which fails in the header, to one byte short, which fails in the
  // last column id. The full length is left out because it loads.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    QNMemoryStream in(bytes.data(), cut);
    _QNUserDimensionAccessor target;
    target.AddNewDimension();
    target.AddNewDimension();
    EXPECT_FALSE(QNLoadUserDimStream(target, in));
    // Restore collects the dimensions in a local list and takes them over only after the last one
    // was read.
    EXPECT_EQ(Ids(target), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(target.GetNextId(), 2);
  }
}

TEST_F(UserDimStorageTest, HostileCountsAreRefused) {
  struct Case {
    const char* what;
    int32_t dimensionCount;
    int32_t columnCount;
  } cases[] = {
      {"dimension count", 0x7FFFFFFF, 0},
      {"negative dimension count", -1, 0},
      {"column id count", 1, 0x40000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QNMemoryStream bytes;
    QNArchive ar(bytes, QNArchive::Direction::Store);
    ar.WriteHeader({"V1.0", "Halcyon", 1.0});
    ar.WriteLong(1);
    // At 20 bytes or more for each dimension, 0x7FFFFFFF cannot fit in what follows. A stored -1
    // is read as the unsigned 4294967295 and fails the same way.
    ar.WriteLong(c.dimensionCount);
    ar.WriteString("D");
    ar.WriteLong(0);
    ar.WriteLong(0);
    ar.WriteLong(0);
    // Nothing follows this count. The row with 0x40000000 passes the dimension count of 1 and
    // fails only here; at 4 bytes each the ids would take 2^32 bytes, a product that wraps to 0 in
    // 32 bits.
    ar.WriteLong(c.columnCount);
    _QNUserDimensionAccessor target;
    QNSuccess s = QNLoadUserDimStream(target, bytes);
    EXPECT_FALSE(s);
    // The code shows that the count itself was refused, before any attempt to read that many
    // entries.
    EXPECT_EQ(s.Code(), kQNArchiveBadCount);
    EXPECT_EQ(target.GetCount(), 0u);
  }
}

TEST_F(UserDimStorageTest, FailedWriteIsReportedAndKeepsTheStoredStream) {
  _QNUserDimensionAccessor first;
  first.AddDimension(Dimension("Kept", {1}));
  ASSERT_TRUE(first.SaveToStorage(Root()));
  const std::vector<uint8_t> before = StoredBytes();

  // A document whose size limit the next save exceeds.
  QNVaultOptions tight;
  // Room for the first stream and 8 bytes more. The eight dimensions below need 8 * (21 + 12) =
  // 264 bytes for their names and column ids alone.
  tight.limits.maxTotalBytes = before.size() + 8;
  std::unique_ptr<QNVaultDocument> small;
  ASSERT_TRUE(QNVaultDocument::CreateNew(small, tight));
  ASSERT_TRUE(first.SaveToStorage(*small->Root()));

  _QNUserDimensionAccessor big;
  for (int i = 0; i < 8; ++i) big.AddDimension(Dimension("A long dimension name", {1, 2, 3}));
  // The stream existed before this save, so the clean-up for newly created streams does not remove
  // it.
  EXPECT_FALSE(big.SaveToStorage(*small->Root()));
  _QNUserDimensionAccessor reread;
  ASSERT_TRUE(reread.LoadFromStorage(*small->Root()));
  ASSERT_EQ(reread.GetCount(), 1u);
  EXPECT_EQ(reread.GetAt(0)->GetName(), "Kept");

  // A failed first save leaves no empty "UserDim" behind.
  std::unique_ptr<QNVaultDocument> tiny;
  QNVaultOptions tinyLimit;
  tinyLimit.limits.maxTotalBytes = 4;
  ASSERT_TRUE(QNVaultDocument::CreateNew(tiny, tinyLimit));
  // This save creates the stream itself and then fails to fill it within 4 bytes, so it has to
  // remove it again.
  EXPECT_FALSE(first.SaveToStorage(*tiny->Root()));
  EXPECT_FALSE(tiny->Root()->Exists(kQNUserDimStreamName));

  // A byte stream that refuses a write fails the save as well.
  for (size_t n = 1; n < 8; ++n) {
    SCOPED_TRACE(n);
    QNMemoryStream refusing;
    refusing.FailWritesAfter(n);
    // The single writes of a dimension are not checked one by one; the refusal reaches the caller
    // through the archive's status at the end.
    EXPECT_FALSE(QNSaveUserDimStream(first, refusing));
  }
}

TEST(UserDimensionTest, ReadByClassRecord) {
  QNMemoryStream stream;
  {
    QNArchive out(stream, QNArchive::Direction::Store);
    _QNUserDimensionAccessor a;
    a.AddDimension(Dimension("T", {1}));
    ASSERT_TRUE(QNWriteObject(out, a));
    // The dimension follows the accessor in the same stream, so the second read below finds its
    // record only if the first one consumed exactly its own bytes.
    ASSERT_TRUE(QNWriteObject(out, Dimension("U", {2, 3})));
  }
  QNArchive in(stream, QNArchive::Direction::Load);
  std::unique_ptr<_QNUserDimensionAccessor> accessor;
  ASSERT_TRUE(QNReadUserDimensionAccessor(in, accessor));
  EXPECT_EQ(accessor->GetAt(0)->GetName(), "T");
  std::unique_ptr<_QNUserDimension> dim;
  ASSERT_TRUE(QNReadUserDimension(in, dim));
  EXPECT_EQ(Columns(*dim), (std::vector<int32_t>{2, 3}));
}
