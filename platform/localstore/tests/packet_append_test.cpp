// Packets stored column by column keep exactly what appending their cells one
// by one keeps: for every binding code and stored form, into a column of
// every type (so every conversion a retyped column needs), with null,
// unavailable and undecodable cells, across packets.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "localstore/table.h"

namespace {

// A packet column of four rows and the cells it means, row by row.
struct PacketCase {
  const char* label;
  // Decides how the code is read, as stored and bound forms have separate codes.
  QNLSPacketForm form;
  int32_t code;
  uint32_t stride;
  // Must hold exactly stride bytes per row; the test checks this before storing.
  std::vector<uint8_t> bytes;
  std::vector<int32_t> indicators;  // empty: the packet has none
  // What the rows should decode to, written by hand. Its length also sets the number of rows
  // stored.
  std::vector<QNLSCell> cells;
};

// Copies the value in host byte order. Using memcpy lets a value stand at any offset, aligned or
// not; the caller must leave room for it in the buffer.
template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t offset, T v) {
  std::memcpy(bytes.data() + offset, &v, sizeof v);
}

// A default cell is the null cell, also expected where a packet value cannot be decoded.
QNLSCell Null() { return QNLSCell{}; }
QNLSCell Unavailable() {
  QNLSCell c;
  c.kind = QNLSCell::Kind::Unavailable;
  return c;
}
QNLSCell Integer(int64_t i) {
  QNLSCell c;
  c.kind = QNLSCell::Kind::Integer;
  c.i = i;
  return c;
}
QNLSCell Number(double d) {
  QNLSCell c;
  c.kind = QNLSCell::Kind::Number;
  c.d = d;
  return c;
}
QNLSCell Text(std::string_view s) {
  QNLSCell c;
  c.kind = QNLSCell::Kind::Text;
  c.s = s;
  return c;
}
// Days share the member i with integers, so only the kind tells a date from a number.
QNLSCell Date(int64_t days) {
  QNLSCell c;
  c.kind = QNLSCell::Kind::Date;
  c.i = days;
  return c;
}
// Seconds go in t rather than i, which lets a date-time carry days and seconds side by side.
QNLSCell Time(int32_t seconds) {
  QNLSCell c;
  c.kind = QNLSCell::Kind::Time;
  c.t = seconds;
  return c;
}
QNLSCell DateTime(int64_t days, int32_t seconds) {
  QNLSCell c;
  c.kind = QNLSCell::Kind::DateTime;
  c.i = days;
  c.t = seconds;
  return c;
}

constexpr int32_t kNull = kQNLSIndicatorNull;
constexpr int32_t kUnavailable = kQNLSIndicatorUnavailable;

// Writes `values` of type T one per row, `stride` bytes apart.
template <typename T>
std::vector<uint8_t> Rows(uint32_t stride, std::initializer_list<T> values) {
  // Zero filled, so the bytes between a value and the next row are known. Four int16 values at
  // stride 4 take 16 bytes and stand at offsets 0, 4, 8 and 12.
  std::vector<uint8_t> bytes(stride * values.size(), 0);
  size_t r = 0;
  for (T v : values) Put(bytes, r++ * stride, v);
  return bytes;
}

// Lays out one text per row. A text must not be longer than the stride, or the copy would run into
// the next row or past the buffer.
std::vector<uint8_t> TextRows(uint32_t stride, std::initializer_list<std::string_view> texts) {
  // Filled with 'z' so that a cell without its zero runs to the stride.
  std::vector<uint8_t> bytes(stride * texts.size(), 'z');
  size_t r = 0;
  for (std::string_view t : texts) {
    std::memcpy(bytes.data() + r * stride, t.data(), t.size());
    // A text as long as the stride gets no closing zero: "sixsix" at stride 6 fills its cell, so
    // the code under test must stop at the stride. The shorter "12.5" gets its zero at offset 4.
    if (t.size() < stride) bytes[r * stride + t.size()] = 0;
    ++r;
  }
  return bytes;
}

// Three uint16 (or int16 year first) fields per row, six bytes apart, or a
// timestamp's six fields sixteen bytes apart.
std::vector<uint8_t> Fields(uint32_t stride, std::initializer_list<std::initializer_list<int>> rows) {
  // Fields that are not given stay zero. This covers the empty lists used for null and unavailable
  // rows, and the last 4 of a timestamp's 16 bytes, as its six fields take only 12.
  std::vector<uint8_t> bytes(stride * rows.size(), 0);
  size_t r = 0;
  for (const auto& fields : rows) {
    size_t at = r++ * stride;
    for (int f : fields) {
      Put<uint16_t>(bytes, at, static_cast<uint16_t>(f));
      at += 2;
    }
  }
  return bytes;
}

// Builds one case or more for each code. Apart from the case without indicators, row 1 is null,
// row 2 is unavailable, and rows 0 and 3 hold data. Row 3 is often an edge: a text filling its
// stride, a negative zero, or a value that cannot be decoded, such as "twelve", month 13, hour 24
// or minute 60, which must become null.
std::vector<PacketCase> Cases() {
  using F = QNLSPacketForm;
  // A leap day, day number 45351, so the bound date and timestamp cases also need correct leap
  // year handling.
  const int32_t day = QNLSDaysFromCivil(2024, 2, 29);
  // 13 * 3600 + 14 * 60 + 15 = 47655 seconds.
  const int32_t clock = QNLSSecondsFromClock(13, 14, 15);
  // Some expectations follow from the layouts. A stored date-time packs seconds in the high 32
  // bits and days in the low 32, so the plain value 5 means day 5 at 0 seconds. For bytes, the
  // indicator 3 keeps the zero inside "a\0b", while the indicator 0 beside "77" lets the text end
  // at its zero. A bit of 2 counts as 1.
  return {
      {"stored text", F::Stored, kQNLSStoredText, 6, TextRows(6, {"12.5", "gone", "n/a", "sixsix"}),
       {0, kNull, kUnavailable, 0}, {Text("12.5"), Null(), Unavailable(), Text("sixsix")}},
      {"stored int32", F::Stored, kQNLSStoredInt32, 4, Rows<int32_t>(4, {-7, 1, 2, 0}),
       {0, kNull, kUnavailable, 0}, {Integer(-7), Null(), Unavailable(), Integer(0)}},
      {"stored int32 without indicators", F::Stored, kQNLSStoredInt32, 8, Rows<int32_t>(8, {5, 6, -1, 40000}), {},
       {Integer(5), Integer(6), Integer(-1), Integer(40000)}},
      {"stored double packed", F::Stored, kQNLSStoredDouble, 8, Rows<double>(8, {2.5, 9, 9, -0.0}),
       {0, kNull, kUnavailable, 0}, {Number(2.5), Null(), Unavailable(), Number(-0.0)}},
      {"stored double wide", F::Stored, kQNLSStoredDouble, 16, Rows<double>(16, {1e300, 9, 9, 45000.75}),
       {0, kNull, kUnavailable, 0}, {Number(1e300), Null(), Unavailable(), Number(45000.75)}},
      {"stored date", F::Stored, kQNLSStoredDate, 4, Rows<int32_t>(4, {day, 0, 0, -1}),
       {0, kNull, kUnavailable, 0}, {Date(day), Null(), Unavailable(), Date(-1)}},
      {"stored time", F::Stored, kQNLSStoredTime, 4, Rows<int32_t>(4, {clock, 0, 0, 86399}),
       {0, kNull, kUnavailable, 0}, {Time(clock), Null(), Unavailable(), Time(86399)}},
      {"stored date-time", F::Stored, kQNLSStoredDateTime, 8, Rows<int64_t>(8, {int64_t{clock} << 32 | day, 0, 0, 5}),
       {0, kNull, kUnavailable, 0}, {DateTime(day, clock), Null(), Unavailable(), DateTime(5, 0)}},
      {"char", F::Binding, kQNLSBindChar, 5, TextRows(5, {"", "x", "y", "-3"}),
       {0, kNull, kUnavailable, 2}, {Text(""), Null(), Unavailable(), Text("-3")}},
      {"numeric", F::Binding, kQNLSBindNumeric, 8, TextRows(8, {"12.75", "1", "1", "twelve"}),
       {0, kNull, kUnavailable, 0}, {Number(12.75), Null(), Unavailable(), Null()}},
      {"bytes", F::Binding, kQNLSBindBytes, 6, TextRows(6, {std::string_view("a\0b", 3), "", "", "77"}),
       {3, kNull, kUnavailable, 0}, {Text(std::string_view("a\0b", 3)), Null(), Unavailable(), Text("77")}},
      {"smallint", F::Binding, kQNLSBindSmallInt, 4, Rows<int16_t>(4, {-1234, 0, 0, 1}),
       {0, kNull, kUnavailable, 0}, {Integer(-1234), Null(), Unavailable(), Integer(1)}},
      {"tinyint", F::Binding, kQNLSBindTinyInt, 1, Rows<int8_t>(1, {-7, 0, 0, 100}),
       {0, kNull, kUnavailable, 0}, {Integer(-7), Null(), Unavailable(), Integer(100)}},
      {"bit", F::Binding, kQNLSBindBit, 4, Rows<uint8_t>(4, {2, 0, 0, 0}),
       {0, kNull, kUnavailable, 0}, {Integer(1), Null(), Unavailable(), Integer(0)}},
      {"integer", F::Binding, kQNLSBindInteger, 4, Rows<int32_t>(4, {2000000000, 0, 0, -5}),
       {0, kNull, kUnavailable, 0}, {Integer(2000000000), Null(), Unavailable(), Integer(-5)}},
      {"real", F::Binding, kQNLSBindReal, 8, Rows<float>(8, {1.5f, 0, 0, -0.25f}),
       {0, kNull, kUnavailable, 0}, {Number(1.5), Null(), Unavailable(), Number(-0.25)}},
      {"double", F::Binding, kQNLSBindDouble, 8, Rows<double>(8, {-2.25, 0, 0, 3.5}),
       {0, kNull, kUnavailable, 0}, {Number(-2.25), Null(), Unavailable(), Number(3.5)}},
      {"date", F::Binding, kQNLSBindDate, 6, Fields(6, {{2024, 2, 29}, {}, {}, {2024, 13, 1}}),
       {0, kNull, kUnavailable, 0}, {Date(day), Null(), Unavailable(), Null()}},
      {"time", F::Binding, kQNLSBindTime, 6, Fields(6, {{13, 14, 15}, {}, {}, {24, 0, 0}}),
       {0, kNull, kUnavailable, 0}, {Time(clock), Null(), Unavailable(), Null()}},
      {"timestamp", F::Binding, kQNLSBindTimestamp, 16,
       Fields(16, {{2024, 2, 29, 13, 14, 15}, {}, {}, {2024, 2, 29, 13, 60, 0}}),
       {0, kNull, kUnavailable, 0}, {DateTime(day, clock), Null(), Unavailable(), Null()}},
  };
}

// Compares the raw arrays instead of cell values, so a difference in what lies under a null or
// unavailable cell also fails.
void ExpectSameCells(const QNLSColumn& stored, const QNLSColumn& expected) {
  EXPECT_EQ(stored.RawStates(), expected.RawStates());
  EXPECT_EQ(stored.RawIntegers(), expected.RawIntegers());
  // Bit for bit, so that -0 and +0 differ.
  auto bits = [](const std::vector<double>& numbers) {
    std::vector<uint64_t> out;
    // Comparing bit patterns also lets a NaN match an identical NaN, which comparing doubles would
    // not.
    for (double d : numbers) out.push_back(std::bit_cast<uint64_t>(d));
    return out;
  };
  EXPECT_EQ(bits(stored.RawNumbers()), bits(expected.RawNumbers()));
  EXPECT_EQ(stored.RawText(), expected.RawText());
  // The same characters divided differently between rows would pass the text check above but fail
  // here.
  EXPECT_EQ(stored.RawTextEnds(), expected.RawTextEnds());
  EXPECT_TRUE(stored.IsConsistent());
}

// Stores each case through StorePacket and, beside it, appends the hand-written cells one at a
// time to a lone column of the same type. Any conversion the type needs is thus done by Append on
// the expected side, and the test needs no table of converted results.
TEST(LocalstorePacketAppend, ColumnWiseStoresWhatCellWiseAppendStores) {
  for (const PacketCase& c : Cases()) {
    SCOPED_TRACE(c.label);
    const size_t rows = c.cells.size();
    // Guards the case data itself: too few bytes would make the store read past the buffer.
    ASSERT_EQ(c.bytes.size(), c.stride * rows);
    // An empty indicator list has to be passed as a null pointer, which means that no row is null
    // or unavailable.
    const QNLSPacketColumn pc{c.bytes.data(), c.indicators.empty() ? nullptr : c.indicators.data(), c.stride, c.code,
                              c.form};
    // Walks the column type codes as a number range, so it relies on kQNLSColInteger and
    // kQNLSColDecimal being the first and last; AddColumn fails the test on a code that is no
    // column type.
    for (int32_t type = kQNLSColInteger; type <= kQNLSColDecimal; ++type) {
      SCOPED_TRACE(type);
      QNLSTable table("T");
      ASSERT_TRUE(table.AddColumn("T.c", type).IsSuccess());
      QNLSColumn expected("T.c", type);
      // Two packets: the second continues the first's text offsets.
      for (int packet = 0; packet < 2; ++packet) {
        ASSERT_TRUE(table.StorePacket({&pc, 1}, rows).IsSuccess());
        for (const QNLSCell& cell : c.cells) expected.Append(cell);
      }
      // Four rows per packet, stored twice, make 8.
      ASSERT_EQ(table.RowCount(), 2 * rows);
      ExpectSameCells(*table.Column(0), expected);
    }
  }
}

// Covers the two ways a column can lack data: the packet entry has no values (T.b), or the packet
// has fewer columns than the table (T.c). T.a has real values, which shows that its neighbours'
// nulls do not disturb it.
TEST(LocalstorePacketAppend, MissingBuffersAndColumnsStoreNullCells) {
  const int32_t values[2] = {1, 2};
  const int32_t unavailable[2] = {kUnavailable, kUnavailable};
  for (int32_t type = kQNLSColInteger; type <= kQNLSColDecimal; ++type) {
    SCOPED_TRACE(type);
    QNLSTable table("T");
    ASSERT_TRUE(table.AddColumn("T.a", type).IsSuccess());
    ASSERT_TRUE(table.AddColumn("T.b", type).IsSuccess());
    ASSERT_TRUE(table.AddColumn("T.c", type).IsSuccess());
    // A column without values is null even where its indicator says unavailable.
    const QNLSPacketColumn packet[] = {
        {values, nullptr, 4, kQNLSStoredInt32, QNLSPacketForm::Stored},
        {nullptr, unavailable, 4, kQNLSStoredInt32, QNLSPacketForm::Stored},
    };
    ASSERT_TRUE(table.StorePacket(packet, 2).IsSuccess());
    ASSERT_TRUE(table.StorePacket(packet, 0).IsSuccess());  // an empty packet changes nothing
    // Built with AppendState, the call for a single null cell, so the bulk null path must leave
    // the same storage in every column type.
    QNLSColumn nulls("T.n", type);
    nulls.AppendState(kQNLSCellNull);
    nulls.AppendState(kQNLSCellNull);
    QNLSColumn filled("T.a", type);
    // Goes through Append, so the integers are converted to the column type just as in the
    // cell-wise path.
    filled.Append(Integer(1));
    filled.Append(Integer(2));
    ExpectSameCells(*table.Column(0), filled);
    ExpectSameCells(*table.Column(1), nulls);
    ExpectSameCells(*table.Column(2), nulls);
    // Succeeds only if the three columns have equal lengths and consistent storage, including
    // after the packet of 0 rows.
    EXPECT_TRUE(table.SyncRowCount().IsSuccess());
  }
}

}  // namespace
