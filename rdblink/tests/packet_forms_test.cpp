// The fixed forms the data access hands to the local database unconverted:
// the cells the store makes from the middleware's bound cells are the ones
// the data access's own conversion used to give, value for value, and the
// bound cells that hold no valid value are stored null.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "columns.h"
#include "localstore/packet.h"
#include "localstore/table.h"
#include "sqlqn/sqlqn.h"

namespace {

using rdblink::ColumnDesc;

#pragma pack(push, 1)
struct Ymd { int16_t y; uint16_t m, d; };
struct Hms { uint16_t h, mi, s; };
struct Stamp { int16_t y; uint16_t m, d, h, mi, s; uint32_t fraction; };
#pragma pack(pop)

// One packet column as fetchcore allocates it (bytes per row times rows) and
// the middleware fills it (cells at the binding form's own stride).
struct BoundColumn {
  ColumnDesc desc;
  uint32_t bytes = 0;
  std::vector<uint8_t> values;
  std::vector<int32_t> indicators;

  BoundColumn(int16_t type, size_t rows) : desc{"C", type, 10, 0} {
    int32_t limit = 0;
    bool converted = false;
    EXPECT_TRUE(rdblink::ColumnBufferSize(desc, false, limit, bytes, converted).IsSuccess());
    values.assign(bytes * rows, 0xAB);  // garbage where no cell is written
    indicators.assign(rows, 0);
  }
  template <typename T>
  void Put(size_t row, const T& cell) {
    const uint32_t stride = static_cast<uint32_t>(QNSqnFixedStride(rdblink::BindingCode(desc.type)));
    ASSERT_EQ(stride, sizeof cell);
    std::memcpy(values.data() + row * stride, &cell, sizeof cell);
    indicators[row] = static_cast<int32_t>(sizeof cell);
  }
  void Mark(size_t row, int32_t indicator) { indicators[row] = indicator; }
};

int32_t ValueType(const ColumnDesc& c) {
  int32_t type = -1;
  rdblink::ConvertType(c, 1, type);
  return type;
}

// The column stored the old way: converted in place, then appended in its
// stored form.
QNLSTable StoreConverted(BoundColumn column) {
  QNLSTable table;
  EXPECT_TRUE(table.AddColumn("C", ValueType(column.desc)).IsSuccess());
  const uint32_t rows = static_cast<uint32_t>(column.indicators.size());
  EXPECT_TRUE(rdblink::ConvertColumn(column.desc, column.bytes, column.values.data(), column.indicators.data(), rows)
                  .IsSuccess());
  int32_t code = -1;
  rdblink::ConvertType(column.desc, 0, code);
  const QNLSPacketColumn pc{column.values.data(), column.indicators.data(), column.bytes, code, QNLSPacketForm::Stored};
  EXPECT_TRUE(table.StorePacket({&pc, 1}, rows).IsSuccess());
  return table;
}

// The column stored as the fetch engine now hands it over.
QNLSTable StoreBound(const BoundColumn& column) {
  QNLSTable table;
  EXPECT_TRUE(table.AddColumn("C", ValueType(column.desc)).IsSuccess());
  int32_t code = -1;
  uint32_t stride = 0;
  EXPECT_TRUE(rdblink::KeepsBindingForm(column.desc, code, stride));
  EXPECT_EQ(code, rdblink::BindingCode(column.desc.type));
  EXPECT_LE(stride, column.bytes);
  const QNLSPacketColumn pc{column.values.data(), column.indicators.data(), stride, code, QNLSPacketForm::Binding};
  EXPECT_TRUE(table.StorePacket({&pc, 1}, column.indicators.size()).IsSuccess());
  return table;
}

void ExpectSameCells(const QNLSTable& a, const QNLSTable& b) {
  const QNLSColumn& x = *a.Column(0);
  const QNLSColumn& y = *b.Column(0);
  ASSERT_EQ(x.StorageKind(), y.StorageKind());
  EXPECT_EQ(x.RawStates(), y.RawStates());
  EXPECT_EQ(x.RawIntegers(), y.RawIntegers());
  ASSERT_EQ(x.RawNumbers().size(), y.RawNumbers().size());
  if (!x.RawNumbers().empty()) {  // bit for bit
    EXPECT_EQ(std::memcmp(x.RawNumbers().data(), y.RawNumbers().data(), x.RawNumbers().size() * sizeof(double)), 0);
  }
}

// The cells of row r: state and, for a value, its text in the local database.
std::string Shown(const QNLSTable& t, size_t r) {
  QNString text;
  const QNSuccess s = t.Column(0)->CellText(r, text);
  if (s.IsSuccess()) return text.str();
  return s.Code() == kQNLSCodeUnavailable ? "<unavailable>" : "<null>";
}

TEST(BindingForms, OnlyTheFixedFormsTheStoreReadsAreKept) {
  const int16_t kept[] = {kQNSqlSmallInt, kQNSqlTinyInt, kQNSqlBit, kQNSqlReal, kQNSqlDate, kQNSqlTime, kQNSqlTimestamp};
  for (int16_t type : kept) {
    int32_t code = -1;
    uint32_t stride = 0;
    EXPECT_TRUE(rdblink::KeepsBindingForm({"C", type, 10, 0}, code, stride)) << type;
    EXPECT_EQ(stride, static_cast<uint32_t>(QNSqnFixedStride(static_cast<int16_t>(code)))) << type;
  }
  // Texts are cut on a character boundary, numbers parsed, bytes turned to
  // hex by the data access: those stay converted; INTEGER and DOUBLE are
  // stored as they come either way.
  const int16_t converted[] = {kQNSqlChar,   kQNSqlVarChar, kQNSqlNumeric,       kQNSqlBigInt,  kQNSqlBinary,
                               kQNSqlVarBinary, kQNSqlLongVarChar, kQNSqlLongVarBinary, kQNSqlInteger, kQNSqlDouble};
  for (int16_t type : converted) {
    int32_t code = -1;
    uint32_t stride = 0;
    EXPECT_FALSE(rdblink::KeepsBindingForm({"C", type, 10, 0}, code, stride)) << type;
  }
}

TEST(BindingForms, IntegersAndRealsStoreAsTheirConversionDidWithNullsAndBounds) {
  {
    BoundColumn c(kQNSqlSmallInt, 5);
    c.Mark(0, kQNSqnNull);
    c.Put<int16_t>(1, INT16_MIN);
    c.Put<int16_t>(2, INT16_MAX);
    c.Put<int16_t>(3, 0);
    c.Mark(4, kQNSqnUnavailable);
    const QNLSTable bound = StoreBound(c);
    ExpectSameCells(StoreConverted(c), bound);
    EXPECT_EQ(Shown(bound, 0), "<null>");
    EXPECT_EQ(Shown(bound, 1), "-32768");
    EXPECT_EQ(Shown(bound, 2), "32767");
    EXPECT_EQ(Shown(bound, 4), "<unavailable>");
  }
  {
    BoundColumn c(kQNSqlTinyInt, 3);
    c.Mark(0, kQNSqnNull);
    c.Put<int8_t>(1, INT8_MIN);
    c.Put<int8_t>(2, INT8_MAX);
    const QNLSTable bound = StoreBound(c);
    ExpectSameCells(StoreConverted(c), bound);
    EXPECT_EQ(Shown(bound, 1), "-128");
    EXPECT_EQ(Shown(bound, 2), "127");
  }
  {
    BoundColumn c(kQNSqlBit, 4);
    c.Mark(0, kQNSqnNull);
    c.Put<uint8_t>(1, 0);
    c.Put<uint8_t>(2, 1);
    c.Put<uint8_t>(3, 2);  // any other byte is true
    const QNLSTable bound = StoreBound(c);
    ExpectSameCells(StoreConverted(c), bound);
    EXPECT_EQ(bound.Column(0)->RawIntegers()[3], 1);
  }
  {
    BoundColumn c(kQNSqlReal, 5);
    c.Mark(0, kQNSqnNull);
    c.Put<float>(1, -FLT_MAX);
    c.Put<float>(2, FLT_TRUE_MIN);
    c.Put<float>(3, 0.1f);
    c.Put<float>(4, -0.0f);
    const QNLSTable bound = StoreBound(c);
    ExpectSameCells(StoreConverted(c), bound);
    EXPECT_EQ(bound.Column(0)->RawNumbers()[1], static_cast<double>(-FLT_MAX));
    EXPECT_EQ(bound.Column(0)->RawNumbers()[3], static_cast<double>(0.1f));  // widened, not re-rounded
  }
}

TEST(BindingForms, DatesTimesAndTimestampsStoreAsTheirConversionDid) {
  {
    BoundColumn c(kQNSqlDate, 7);
    c.Mark(0, kQNSqnNull);
    c.Put(1, Ymd{1969, 7, 20});
    c.Put(2, Ymd{1899, 12, 30});  // day 0
    c.Put(3, Ymd{100, 1, 1});     // the first day
    c.Put(4, Ymd{9999, 12, 31});  // the last day
    c.Put(5, Ymd{1600, 2, 29});
    c.Mark(6, kQNSqnUnavailable);
    const QNLSTable bound = StoreBound(c);
    ExpectSameCells(StoreConverted(c), bound);
    const std::vector<int64_t>& days = bound.Column(0)->RawIntegers();
    EXPECT_EQ(days[1], 25404);
    EXPECT_EQ(days[2], 0);
    EXPECT_EQ(days[3], -657434);
    EXPECT_EQ(days[4], 2958465);
    EXPECT_EQ(days[5], -109512);
    EXPECT_EQ(Shown(bound, 0), "<null>");
    EXPECT_EQ(Shown(bound, 6), "<unavailable>");
  }
  {
    BoundColumn c(kQNSqlTime, 4);
    c.Mark(0, kQNSqnNull);
    c.Put(1, Hms{0, 0, 0});
    c.Put(2, Hms{23, 59, 59});
    c.Put(3, Hms{12, 34, 56});
    const QNLSTable bound = StoreBound(c);
    ExpectSameCells(StoreConverted(c), bound);
    EXPECT_EQ(bound.Column(0)->RawIntegers()[2], 86399);
    EXPECT_EQ(bound.Column(0)->RawIntegers()[3], 12 * 3600 + 34 * 60 + 56);
  }
  {
    BoundColumn c(kQNSqlTimestamp, 4);
    c.Mark(0, kQNSqnNull);
    c.Put(1, Stamp{1969, 12, 31, 23, 59, 59, 999999999});  // the fraction is dropped
    c.Put(2, Stamp{1970, 1, 1, 0, 0, 0, 500000000});
    c.Put(3, Stamp{1899, 12, 29, 12, 0, 0, 0});  // before day 0
    const QNLSTable bound = StoreBound(c);
    ExpectSameCells(StoreConverted(c), bound);
    EXPECT_EQ(Shown(bound, 0), "<null>");
    const std::vector<int64_t>& stamps = bound.Column(0)->RawIntegers();
    EXPECT_EQ(stamps[1], 25568LL * 86400 + 86399);
    EXPECT_EQ(stamps[2], 25569LL * 86400);
    EXPECT_EQ(stamps[3], -1LL * 86400 + 12 * 3600);
  }
}

TEST(BindingForms, BoundCellsWithoutAValidDateOrClockAreStoredNull) {
  // The old conversion stored the invalid-date marker as if it were a day.
  BoundColumn date(kQNSqlDate, 4);
  date.Put(0, Ymd{2023, 2, 29});
  date.Put(1, Ymd{2024, 4, 31});
  date.Put(2, Ymd{2024, 13, 1});
  date.Put(3, Ymd{2024, 2, 29});  // a leap day is a date
  const QNLSTable dates = StoreBound(date);
  EXPECT_EQ(Shown(dates, 0), "<null>");
  EXPECT_EQ(Shown(dates, 1), "<null>");
  EXPECT_EQ(Shown(dates, 2), "<null>");
  EXPECT_NE(Shown(dates, 3), "<null>");

  BoundColumn time(kQNSqlTime, 2);
  time.Put(0, Hms{24, 0, 0});
  time.Put(1, Hms{10, 60, 0});
  const QNLSTable times = StoreBound(time);
  EXPECT_EQ(Shown(times, 0), "<null>");
  EXPECT_EQ(Shown(times, 1), "<null>");

  BoundColumn stamp(kQNSqlTimestamp, 2);
  stamp.Put(0, Stamp{2023, 2, 30, 1, 2, 3, 0});
  stamp.Put(1, Stamp{2023, 2, 28, 25, 0, 0, 0});
  const QNLSTable stamps = StoreBound(stamp);
  EXPECT_EQ(Shown(stamps, 0), "<null>");
  EXPECT_EQ(Shown(stamps, 1), "<null>");
}

}  // namespace
