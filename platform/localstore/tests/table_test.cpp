// Tables: adding, renaming and retyping columns, sort orders, and the binary
// form (round trip and refusal of damaged streams).
#include <gtest/gtest.h>

#include "localstore/tablestream.h"

namespace {
// Builds tables in memory, changes them, sorts them and sends them through the binary form. Most
// checks start from this fixture of four rows: Lyon 3, Paris 1, Lyon 2 and Nice 5, dated 40000 to
// 40003 except for Paris, whose date is unavailable. The round trip runs from Saved through
// QNLSReadTable to ExpectSameTable, and the damage test cuts or alters the bytes Saved returns.
// The expected row numbers and cell values below depend on this data and on the two sort keys set
// at the end.
QNLSTable Fixture() {
  QNLSTable t("R");
  EXPECT_TRUE(t.AddColumn("R.city", kQNLSColText).IsSuccess());
  EXPECT_TRUE(t.AddColumn("R.amount", kQNLSColNumber).IsSuccess());
  EXPECT_TRUE(t.AddColumn("R.when", kQNLSColDate).IsSuccess());
  const char* cities[] = {"Lyon", "Paris", "Lyon", "Nice"};
  const double amounts[] = {3, 1, 2, 5};
  // Each row is first built in a one-row table of its own and then copied across. The column names
  // differ between the two tables, so AppendRowFrom goes by the order of `src`.
  for (int r = 0; r < 4; ++r) {
    QNLSTable one("x");
    QNLSColumn *a = nullptr, *b = nullptr, *c = nullptr;
    EXPECT_TRUE(one.AddColumn("a", kQNLSColText, &a).IsSuccess());
    EXPECT_TRUE(one.AddColumn("b", kQNLSColNumber, &b).IsSuccess());
    EXPECT_TRUE(one.AddColumn("c", kQNLSColDate, &c).IsSuccess());
    a->AppendValue(QNLSValue::Text(cities[r]));
    b->AppendValue(QNLSValue::Number(amounts[r]));
    // One unavailable date lets the tests check that this state survives retyping, sorting and
    // saving.
    if (r == 1) c->AppendState(kQNLSCellUnavailable);
    else c->AppendValue(QNLSValue::Date(40000 + r));
    // The cells were appended to the columns directly, so the table has to take over the new row
    // count before the row is used.
    EXPECT_TRUE(one.SyncRowCount().IsSuccess());
    const QNLSColumn* src[] = {a, b, c};
    t.AppendRowFrom(src, 0);
  }
  t.AddSortKey('A', "R.city");
  t.AddSortKey('D', "R.amount");
  return t;
}

// The shape is checked with ASSERT because the loops index both tables by the counts of `a`. A
// failed ASSERT leaves only this helper; the calling test goes on.
void ExpectSameTable(const QNLSTable& a, const QNLSTable& b) {
  ASSERT_EQ(a.Name(), b.Name());
  ASSERT_EQ(a.RowCount(), b.RowCount());
  ASSERT_EQ(a.ColumnCount(), b.ColumnCount());
  EXPECT_EQ(a.SortKeys(), b.SortKeys());
  for (size_t c = 0; c < a.ColumnCount(); ++c) {
    const QNLSColumn& x = *a.Column(c);
    const QNLSColumn& y = *b.Column(c);
    EXPECT_EQ(x.Name(), y.Name());
    EXPECT_EQ(x.Type(), y.Type());
    EXPECT_EQ(x.hidden, y.hidden);
    EXPECT_EQ(x.formula, y.formula);
    for (size_t r = 0; r < a.RowCount(); ++r) {
      // The state is compared besides the value because it is what separates a null cell from an
      // unavailable one.
      EXPECT_EQ(x.State(r), y.State(r));
      EXPECT_EQ(x.Value(r), y.Value(r));
    }
  }
}

std::vector<uint8_t> Saved(const QNLSTable& t) {
  QNMemoryStream s;
  QNArchive ar(s, QNArchive::Direction::Store);
  QNLSWriteTable(ar, t);
  return s.TakeBytes();
}
}  // namespace

TEST(LocalstoreTable, ColumnsAreAddedRenamedAndRetyped) {
  QNLSTable t = Fixture();
  QNLSColumn* added = nullptr;
  ASSERT_TRUE(t.AddColumn("R.extra", kQNLSColInteger, &added).IsSuccess());
  // A column added to a filled table is padded with nulls to the four rows already there.
  EXPECT_EQ(added->RowCount(), 4u);
  EXPECT_EQ(added->State(3), kQNLSCellNull);
  EXPECT_EQ(t.AddColumn("R.city", kQNLSColText).Code(), kQNLSDuplicateColumn);
  EXPECT_EQ(t.AddColumn("R.bad", 42).Code(), kQNLSBadType);
  EXPECT_EQ(t.RenameColumn(0, "R.amount").Code(), kQNLSDuplicateColumn);
  ASSERT_TRUE(t.RenameColumn(0, "R.town").IsSuccess());
  // A renamed column keeps its position and is found under the new name.
  EXPECT_EQ(t.FindColumn("R.town"), 0);
  EXPECT_EQ(t.FindColumn("r.town"), -1);  // names are case-sensitive

  // Number to text and back; text that is no number becomes null.
  ASSERT_TRUE(t.RetypeColumn(1, kQNLSColText).IsSuccess());
  EXPECT_EQ(t.Column(1)->Value(3), QNLSValue::Text("5"));
  // Starts from the text "5" left by the step before, not from the original number, so the order
  // of these retypings matters.
  ASSERT_TRUE(t.RetypeColumn(1, kQNLSColInteger).IsSuccess());
  EXPECT_EQ(t.Column(1)->Value(3), QNLSValue::Integer(5));
  ASSERT_TRUE(t.RetypeColumn(0, kQNLSColNumber).IsSuccess());
  EXPECT_EQ(t.Column(0)->State(0), kQNLSCellNull);
  // A date column retyped as integer keeps its day count; unavailable stays.
  ASSERT_TRUE(t.RetypeColumn(2, kQNLSColInteger).IsSuccess());
  // Row 2 was given the date 40000 + 2.
  EXPECT_EQ(t.Column(2)->Value(2), QNLSValue::Integer(40002));
  EXPECT_EQ(t.Column(2)->State(1), kQNLSCellUnavailable);
}

TEST(LocalstoreTable, SortKeysOrderRows) {
  const QNLSTable t = Fixture();
  // city ascending, then amount descending: Lyon 3, Lyon 2, Nice 5, Paris 1.
  EXPECT_EQ(t.SortedRows(), (std::vector<uint32_t>{0, 2, 3, 1}));
  QNLSTable u = Fixture();
  // Sort keys add up and earlier ones rank first, so the fixture's city and amount keys have to go
  // before the date can decide.
  u.SortKeys().clear();
  u.AddSortKey('D', "R.when");  // unavailable sorts before values, descending puts it last
  // The dates by row are 40000, unavailable, 40002 and 40003.
  EXPECT_EQ(u.SortedRows(), (std::vector<uint32_t>{3, 2, 0, 1}));
}

TEST(LocalstoreTable, BinaryFormRoundTrips) {
  QNLSTable t = Fixture();
  // The two properties are set on different columns, so a reader that dropped them or gave them to
  // the wrong column would be noticed.
  t.Column(0)->hidden = true;
  t.Column(1)->formula = "=x";
  const std::vector<uint8_t> bytes = Saved(t);
  QNMemoryStream in(bytes);
  QNArchive ar(in, QNArchive::Direction::Load);
  std::unique_ptr<QNLSTable> back;
  ASSERT_TRUE(QNLSReadTable(ar, back).IsSuccess());
  ExpectSameTable(t, *back);
  // The reader must use up exactly what the writer wrote; bytes left over would mean the two
  // disagree on the layout.
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST(LocalstoreTable, DamagedBinaryFormsAreRefused) {
  const std::vector<uint8_t> good = Saved(Fixture());
  // Every truncation fails cleanly.
  for (size_t n = 0; n < good.size(); n += 7) {
    SCOPED_TRACE(n);
    QNMemoryStream in(good.data(), n);
    QNArchive ar(in, QNArchive::Direction::Load);
    std::unique_ptr<QNLSTable> back;
    EXPECT_TRUE(QNLSReadTable(ar, back).IsFailure());
    // A refused stream hands out no half-filled table.
    EXPECT_EQ(back, nullptr);
  }
  // A row count far beyond the bytes left is refused before allocating.
  std::vector<uint8_t> huge = good;
  // The name is stored as a 4-byte length and one character, so the row count starts at byte 5.
  const size_t rowCountAt = 4 + 1;  // after the name "R"
  // Sets the highest byte of the count, which is stored lowest byte first: 4 rows become
  // 0x7f000004, about 2.1 billion.
  huge[rowCountAt + 3] = 0x7f;
  QNMemoryStream in(huge);
  QNArchive ar(in, QNArchive::Direction::Load);
  std::unique_ptr<QNLSTable> back;
  EXPECT_TRUE(QNLSReadTable(ar, back).IsFailure());
  // The code shows that the count itself was refused, rather than the reader running off the end
  // of the data.
  EXPECT_EQ(ar.ErrorCode(), kQNArchiveBadCount);
}
