// Data-provider columns: equality, copies and links, the stored form in the
// layouts before and after the extra value, and the cube dictionary.
#include "fieldset/dpcolumn.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "testkit/bytes.h"

namespace {

// Checks columns by filling them through their setters, sending them through assignment, copying
// or an archive, and comparing the outcome. Whole columns are compared as snapshots taken through
// the getters, because the column's own equality accepts wildcard numbers and would hide
// differences. Layout tests spell out or cut the stored bytes, so a changed field order or size
// shows up here. The cube tests also touch a dictionary that outlives a single column, so the
// table names they use matter across tests.
QNDPColumn MakeColumn(const char* local, const char* table, int32_t number) {
  QNDPColumn c;
  (void)c.SetLocalName(local);
  (void)c.SetTableName(table);
  (void)c.SetNumber(number);
  return c;
}

// Gives type, object id, number, sort position, qualification, hidden flag, extra value and links
// something other than their defaults, so that a member dropped by a copy or a read shows up. The
// links are handed over in the order 5, -3, 12, while the stored form expects them ascending. The
// column takes over the set made with new.
QNDPColumn FullColumn() {
  QNDPColumn c;
  c.SetDataProviderName("Sales");
  (void)c.SetPosition(3);
  (void)c.SetName("Revenue");
  (void)c.SetSecondName("Revenue (EUR)");
  (void)c.SetLocalName("C4");
  (void)c.SetTableName("DAC1#0");
  (void)c.SetSpareValue(11);
  (void)c.SetKindCode(2);
  (void)c.SetQualification(2);
  (void)c.SetTypeCode(8);
  c.SetObjectId(4711);
  (void)c.SetUniverseRef(QNUniverseRef("efashion", 1, 2));
  (void)c.SetNumber(6);
  (void)c.SetHiddenFlag(1);
  (void)c.SetLinks(new QNIntSet{5, -3, 12});
  (void)c.SetSortPosition(0);
  (void)c.SetDescending(1);
  (void)c.SetExtraValue(77);
  return c;
}

// Every stored member, for comparisons of whole columns.
struct Snapshot {
  QNString dp, name, second, local, table;
  int32_t position, spare, kind, qual, type, object, number, hidden, sort, desc, extra;
  QNUniverseRef ref;
  // Kept apart from the set itself, since a column without a set and one with an empty set both
  // give empty links here.
  bool hasLinks;
  QNIntSet links;
  // Compares member by member, so a member added to the column is covered only once it is added
  // both here and in Snap. The cube id cache is not among them.
  bool operator==(const Snapshot&) const = default;
};

Snapshot Snap(const QNDPColumn& c) {
  // Zeroed first because the getters' results are dropped: one that fails without writing leaves a
  // 0 here and not an indeterminate number.
  Snapshot s{};
  c.GetDataProviderName(s.dp);
  (void)c.GetName(s.name);
  (void)c.GetSecondName(s.second);
  (void)c.GetLocalName(s.local);
  (void)c.GetTableName(s.table);
  (void)c.GetPosition(s.position);
  (void)c.GetSpareValue(s.spare);
  (void)c.GetKindCode(s.kind);
  (void)c.GetQualification(s.qual);
  (void)c.GetTypeCode(s.type);
  s.object = c.GetObjectId();
  (void)c.GetNumber(s.number);
  (void)c.GetHiddenFlag(s.hidden);
  (void)c.GetSortPosition(s.sort);
  (void)c.GetDescending(s.desc);
  (void)c.GetExtraValue(s.extra);
  (void)c.GetUniverseRef(s.ref);
  s.hasLinks = c.GetLinks() != nullptr;
  if (s.hasLinks) s.links = *c.GetLinks();
  return s;
}

// Test-only writer of the older layout: everything up to the links, no extra value.
void WriteWithoutExtraValue(QNArchive& ar, const QNDPColumn& c) {
  QNMemoryStream full;
  QNArchive tmp(full, QNArchive::Direction::Store);
  // A failed ASSERT returns from this helper only; the calling test runs on with nothing written
  // to its archive.
  ASSERT_TRUE(c.Save(tmp));
  const auto& bytes = full.Bytes();
  // The extra value is the last field and takes 4 bytes, so cutting the tail gives the older
  // layout. This holds only while no field is stored after it.
  ar.WriteBytes(bytes.data(), bytes.size() - 4);
}


}  // namespace

TEST(DPColumnTest, DefaultsAreThoseOfANewColumn) {
  QNDPColumn c;
  Snapshot s = Snap(c);
  EXPECT_EQ(s.type, 5);
  EXPECT_EQ(s.object, -1);
  // The default number is -1, which equality treats as a plain number; wildcards start at -2.
  EXPECT_EQ(s.number, -1);
  EXPECT_EQ(s.sort, -1);
  EXPECT_EQ(s.qual, 0);
  EXPECT_EQ(s.hidden, 0);
  EXPECT_EQ(s.extra, 0);
  EXPECT_FALSE(s.hasLinks);
  // Snap drops the getter's result, so the failure has to be checked directly.
  QNUniverseRef ref;
  EXPECT_FALSE(c.GetUniverseRef(ref)) << "no reference: the getter fails";
}

// The wildcard makes equality non-transitive: 3 equals -2 and -2 equals 4, yet 3 and 4 differ.
// Columns with such numbers therefore do not fall into clear groups of equals.
TEST(DPColumnTest, EqualityByIdentitiesWithWildcardNumbers) {
  struct Case {
    const char* what;
    QNDPColumn a, b;
    bool equal;
  } cases[] = {
      {"same identities", MakeColumn("C1", "T", 3), MakeColumn("C1", "T", 3), true},
      {"number below -1 matches any", MakeColumn("C1", "T", 3), MakeColumn("C1", "T", -2), true},
      {"wildcard on the left", MakeColumn("C1", "T", -5), MakeColumn("C1", "T", 9), true},
      {"-1 is a number like any other", MakeColumn("C1", "T", 3), MakeColumn("C1", "T", -1), false},
      {"other number", MakeColumn("C1", "T", 3), MakeColumn("C1", "T", 4), false},
      {"other local name", MakeColumn("C1", "T", 3), MakeColumn("C2", "T", 3), false},
      {"other table", MakeColumn("C1", "T", 3), MakeColumn("C1", "U", 3), false},
      {"wildcard does not cover names", MakeColumn("C1", "T", -2), MakeColumn("C1", "U", -2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a == c.b, c.equal);
    // Both operators are asked for each row, so that one cannot change without the other.
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

TEST(DPColumnTest, DocumentManagerNamesReachTheSameMembers) {
  QNDPColumn c;
  (void)c.SetDefaultName("Name");
  (void)c.SetLabel("Label");
  (void)c.SetFieldName("Field");
  (void)c.SetResultName("Result");
  (void)c.SetType(1);
  (void)c.SetAggregation(8);
  (void)c.SetId(4);
  QNString s;
  // Reused for each number below. Neighbouring expected values differ (1, 8, 4, 2, 1), so a getter
  // that writes nothing is caught by the value left from the step before.
  int32_t v = 0;
  (void)c.GetName(s);
  EXPECT_EQ(s, "Name");
  (void)c.GetSecondName(s);
  EXPECT_EQ(s, "Label");
  (void)c.GetLocalName(s);
  EXPECT_EQ(s, "Field");
  (void)c.GetTableName(s);
  EXPECT_EQ(s, "Result");
  (void)c.GetKindCode(v);
  EXPECT_EQ(v, 1);
  (void)c.GetTypeCode(v);
  EXPECT_EQ(v, 8);
  (void)c.GetNumber(v);
  EXPECT_EQ(v, 4);
  (void)c.SetSortPosition(2);
  (void)c.SetDescending(1);
  (void)c.GetSortRank(v);
  // The last two go the other way round: set under the plain names and read under the document
  // manager's.
  EXPECT_EQ(v, 2);
  (void)c.IsSortDescending(v);
  EXPECT_EQ(v, 1);
}

TEST(DPColumnTest, AssignmentCopiesEveryMemberAndOwnsItsLinks) {
  QNDPColumn source = FullColumn();
  QNDPColumn target;
  target = source;
  EXPECT_EQ(Snap(target), Snap(source));
  ASSERT_NE(target.GetLinks(), nullptr);
  EXPECT_NE(target.GetLinks(), source.GetLinks()) << "each column has its own set";
  // Changing one set after the assignment shows that the two columns do not share their links.
  source.GetLinks()->Add(99);
  EXPECT_FALSE(target.GetLinks()->Contains(99));

  // Both have links: the target's own set stays and is refilled.
  QNIntSet* targetSet = target.GetLinks();
  QNDPColumn other = MakeColumn("X", "Y", 1);
  (void)other.SetLinks(new QNIntSet{1});
  target = other;
  // A pointer to the target's set stays valid through this assignment, but not through the next
  // one, which deletes the set.
  EXPECT_EQ(target.GetLinks(), targetSet);
  EXPECT_EQ(*target.GetLinks(), (QNIntSet{1}));

  // Assigning a column without links deletes the target's set.
  target = MakeColumn("X", "Y", 1);
  EXPECT_EQ(target.GetLinks(), nullptr);

  QNDPColumn copy(source);
  // The source holds 99 as well by now, so four links are compared.
  EXPECT_EQ(Snap(copy), Snap(source));
  // Through the reference, source and target of the assignment are one object; an operator that
  // dropped the target's links first would lose them.
  QNDPColumn& alias = copy;
  copy = alias;  // self-assignment keeps everything
  EXPECT_EQ(Snap(copy), Snap(source));
}

TEST(DPColumnTest, StoredFormHasItsLayout) {
  // Expected bytes spelled out field by field, independently of the writer.
  QNTestBytes expected;
  // The stored order is not the order of the setters: the local name comes before the name, and
  // the position right after the provider name.
  expected
      .Text("Sales")          // data-provider name
      .I32(3)                 // position
      .Text("C4")             // local column name
      .Text("Revenue")        // name
      .Text("Revenue (EUR)")  // second name
      .Text("DAC1#0")         // table name
      .I32(11)                // spare value
      .I32(2)                 // kind code
      .I32(2)                 // qualification
      .I32(8)                 // type code
      .I32(4711)              // universe object id
      .I32(6)                 // number
      .I32(1)                 // hidden flag
      .Text("efashion")       // universe reference: text and its two numbers
      .I32(1)
      .I32(2)
      .I32(0)                 // sort position
      .I32(1)                 // descending flag
      .I32(3)                 // link count, then the keys
      .I32(-3)
      .I32(5)
      .I32(12)
      .I32(77);               // extra value

  QNMemoryStream stream;
  QNArchive ar(stream, QNArchive::Direction::Store);
  ASSERT_TRUE(FullColumn().Save(ar));
  EXPECT_EQ(stream.Bytes(), expected.Bytes());
}

TEST(DPColumnTest, StoredFormRoundTripsByVersion) {
  struct Case {
    const char* what;
    double version;
    bool olderLayout;
    int32_t expectedExtra;
  } cases[] = {
      {"1.8 reads the extra value", 1.8, false, 77},
      {"1.9 reads the extra value", 1.9, false, 77},
      {"1.7 keeps the extra value at its default", 1.7, true, 0},
      {"no header counts as old", 0.0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QNDPColumn source = FullColumn();
    QNMemoryStream stream;
    {
      QNArchive out(stream, QNArchive::Direction::Store);
      if (c.olderLayout) {
        WriteWithoutExtraValue(out, source);
      } else {
        ASSERT_TRUE(source.Save(out));
      }
    }
    QNArchive in(stream, QNArchive::Direction::Load);
    // The column's own bytes carry no version. The archive's current header decides whether the
    // last 4 bytes are read, with 1.8 as the first version that has them.
    in.SetCurrentHeader(QNFormatHeader{"", "DPG", c.version});
    QNDPColumn read;
    ASSERT_TRUE(read.Restore(in));
    // Taking the newer layout for the older one would leave the 4 bytes of the extra value unread.
    EXPECT_EQ(stream.Remaining(), 0u) << "every byte of the layout is consumed";
    Snapshot expected = Snap(source);
    expected.extra = c.expectedExtra;
    EXPECT_EQ(Snap(read), expected);
  }
}

TEST(DPColumnTest, ZeroLinksReadBackAsNoSet) {
  QNDPColumn source = MakeColumn("C", "T", 1);
  (void)source.SetLinks(new QNIntSet());  // an empty set is stored as count 0
  QNMemoryStream stream;
  ASSERT_TRUE(QNWriteDPColumn(stream, source));
  QNDPColumn read;
  (void)read.SetLinks(new QNIntSet{4});
  ASSERT_TRUE(QNReadDPColumn(stream, read));
  // Count 0 removes the set {4} the column held before. An empty set and no set are therefore the
  // same once stored.
  EXPECT_EQ(read.GetLinks(), nullptr);
}

TEST(DPColumnTest, CorruptStreamFailsAndLeavesTheColumn) {
  QNMemoryStream good;
  ASSERT_TRUE(QNWriteDPColumn(good, FullColumn()));
  const auto bytes = good.Bytes();
  // Every truncation, and a link count far beyond the bytes left.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    QNMemoryStream in(bytes.data(), cut);
    // The target holds values of its own, so a read that fails halfway after changing members
    // would be noticed.
    QNDPColumn target = MakeColumn("Keep", "Me", 2);
    const Snapshot before = Snap(target);
    EXPECT_FALSE(QNReadDPColumn(in, target));
    EXPECT_EQ(Snap(target), before);
  }
  auto hostile = bytes;
  // Counted from the end, so that nothing before the links matters: 4 bytes of extra value, 3 keys
  // of 4 bytes and the count itself, 20 bytes in all.
  const size_t linkCountAt = hostile.size() - 4 - 3 * 4 - 4;
  // The last of the count's four bytes changes. In little-endian order 3 becomes 0x7F000003, with
  // only 16 bytes left to read.
  hostile[linkCountAt + 3] = 0x7F;
  QNMemoryStream in(hostile);
  QNDPColumn target;
  QNSuccess s = QNReadDPColumn(in, target);
  EXPECT_FALSE(s);
  EXPECT_EQ(s.Code(), kQNArchiveBadCount);
}

TEST(DPColumnTest, ReadByClassRecord) {
  QNMemoryStream stream;
  {
    QNArchive out(stream, QNArchive::Direction::Store);
    ASSERT_TRUE(QNWriteObject(out, FullColumn()));
  }
  QNArchive in(stream, QNArchive::Direction::Load);
  // Without a version of at least 1.8 the extra value would stay 0 and the comparison with 77
  // would fail.
  in.SetCurrentHeader(QNFormatHeader{"", "", 1.8});
  std::unique_ptr<QNDPColumn> read;
  ASSERT_TRUE(QNReadDPColumnObject(in, read));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Snap(*read), Snap(FullColumn()));
  EXPECT_STREQ(read->ClassName(), "QNDPColumn");
}

TEST(DPColumnTest, CubeNamesAndIds) {
  QNDPColumn a = MakeColumn("C1", "CubeTestTable", 2);
  QNString name;
  ASSERT_TRUE(a.GetCubeName(name));
  EXPECT_EQ(name, "CubeTestTable#Cube#2");
  // The number goes into the name as it is, even one that equality takes as a wildcard.
  QNDPColumn negative = MakeColumn("C1", "CubeTestTable", -3);
  ASSERT_TRUE(negative.GetCubeName(name));
  EXPECT_EQ(name, "CubeTestTable#Cube#-3");

  int32_t first = 0;
  ASSERT_TRUE(a.GetCubeId(first));
  // Only the sign is checked, because the number depends on how many cubes were asked for earlier
  // in the same process.
  EXPECT_GT(first, 0);

  // Same table and number: same id; the second column's cache stays 0, so
  // setting its cache is what changes its answer.
  QNDPColumn b = MakeColumn("C9", "CubeTestTable", 2);
  int32_t second = 0;
  ASSERT_TRUE(b.GetCubeId(second));
  EXPECT_EQ(second, first);
  (void)b.SetCubeIdCache(12345);
  ASSERT_TRUE(b.GetCubeId(second));
  EXPECT_EQ(second, 12345);
  // The first column answers from its cache even when its name changed.
  (void)a.SetTableName("Renamed");
  int32_t cached = 0;
  ASSERT_TRUE(a.GetCubeId(cached));
  // Asking the dictionary again would have looked up "Renamed#Cube#2" instead.
  EXPECT_EQ(cached, first);

  // A new cube gets the next number.
  QNDPColumn c = MakeColumn("C1", "CubeTestTable", 3);
  int32_t third = 0;
  ASSERT_TRUE(c.GetCubeId(third));
  // Holds only if nobody asked for cube 3 of this table before, so the table name must stay unique
  // to this test.
  EXPECT_EQ(third, first + 1);

  QNString known;
  // The dictionary still knows the name under which the id was given, although the column has been
  // renamed since.
  ASSERT_TRUE(QNDPColumn::IsKnownCubeId(first, known));
  EXPECT_EQ(known, "CubeTestTable#Cube#2");
  ASSERT_TRUE(QNDPColumn::IsKnownCubeId(third, known));
  EXPECT_EQ(known, "CubeTestTable#Cube#3");
  EXPECT_FALSE(QNDPColumn::IsKnownCubeId(third + 1000, known));
  EXPECT_FALSE(QNDPColumn::IsKnownCubeId(0, known));
}

TEST(DPColumnTest, CubeIdCacheIsCopiedButNotStored) {
  QNDPColumn a = MakeColumn("C", "CacheTable", 1);
  (void)a.SetCubeIdCache(42);
  QNDPColumn copy = a;
  int32_t id = 0;
  ASSERT_TRUE(copy.GetCubeId(id));
  EXPECT_EQ(id, 42);
  QNMemoryStream stream;
  ASSERT_TRUE(QNWriteDPColumn(stream, a));
  QNDPColumn read;
  ASSERT_TRUE(QNReadDPColumn(stream, read));
  ASSERT_TRUE(read.GetCubeId(id));
  // The cache is not in the stored bytes, so the 42 set above cannot come back with them.
  EXPECT_NE(id, 42) << "a restored column asks the dictionary";
}
