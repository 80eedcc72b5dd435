// Packets of every binding code and stored form go into a table and come
// back as the values they carried; indicators mark null and unavailable cells.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "localstore/table.h"

namespace {
// Builds a two-row packet buffer whose first row holds `cell` and whose
// second row is marked by `secondIndicator`.
struct TwoRows {
  // The buffer is zero-filled and row r starts at r * stride. Row 1 keeps its zeros, so its
  // indicator alone says that it holds no value.
  std::vector<uint8_t> bytes;
  int32_t indicators[2] = {0, 0};
  // Copies `n` bytes without a check, so a caller keeps `n` within `stride`; a longer cell would
  // run into row 1.
  TwoRows(const void* cell, size_t n, uint32_t stride, int32_t firstIndicator, int32_t secondIndicator)
      : bytes(2 * stride, 0) {
    std::memcpy(bytes.data(), cell, n);
    indicators[0] = firstIndicator;
    indicators[1] = secondIndicator;
  }
};

// The packet reads this struct as raw bytes, so the order and width of the fields matter: six
// 16-bit fields take bytes 0 to 11 and `fraction` takes 12 to 15, which gives the stride of 16
// used below.
struct Ts {
  int16_t y;
  uint16_t mo, d, h, mi, s;
  uint32_t fraction;
};
}  // namespace

TEST(LocalstorePacket, EveryBindingCodeReadsBackAsItsValue) {
  const int16_t small = -1234;
  const int8_t tiny = -7;
  const int32_t integer = 2000000000;
  const uint8_t bit = 1;
  const int16_t date[3] = {2023, 7, 14};
  const uint16_t time[3] = {23, 59, 58};
  // The fraction 999 has no counterpart in the expected value, which is built from days and whole
  // seconds only.
  const Ts ts{2001, 2, 3, 4, 5, 6, 999};
  const float real = 1.5f;
  const double dbl = -2.25;
  // `sizeof chars` is 6 with the terminator, while the indicator passed is 5, the length of the
  // text itself.
  const char chars[] = "hello";
  // Goes in with its terminator and indicator 0, yet must come back as 12.75, so here the
  // indicator is not a text length.
  const char numeric[] = "12.75";
  // The zero in the middle shows that the length comes from the indicator 3: reading up to a
  // terminator would give just "a".
  const char bytes[] = {'a', 0, 'b'};
  struct Case {
    const char* label;
    int32_t code;
    int32_t columnType;
    const void* cell;
    size_t n;
    uint32_t stride;
    int32_t indicator;
    QNLSValue expected;
  } cases[] = {
      {"char", kQNLSBindChar, kQNLSColText, chars, sizeof chars, 8, 5, QNLSValue::Text("hello")},
      {"smallint", kQNLSBindSmallInt, kQNLSColInteger, &small, 2, 4, 0, QNLSValue::Integer(-1234)},
      {"tinyint", kQNLSBindTinyInt, kQNLSColInteger, &tiny, 1, 4, 0, QNLSValue::Integer(-7)},
      {"integer", kQNLSBindInteger, kQNLSColInteger, &integer, 4, 4, 0, QNLSValue::Integer(2000000000)},
      {"bytes", kQNLSBindBytes, kQNLSColBytes, bytes, 3, 64, 3, QNLSValue::LongValue(std::string_view(bytes, 3))},
      {"bit", kQNLSBindBit, kQNLSColInteger, &bit, 1, 4, 0, QNLSValue::Integer(1)},
      {"date", kQNLSBindDate, kQNLSColDate, date, 6, 6, 0, QNLSValue::Date(QNLSDaysFromCivil(2023, 7, 14))},
      {"time", kQNLSBindTime, kQNLSColTime, time, 6, 6, 0, QNLSValue::Time(QNLSSecondsFromClock(23, 59, 58))},
      {"timestamp", kQNLSBindTimestamp, kQNLSColDateTime, &ts, sizeof ts, 16, 0,
       QNLSValue::DateTime(QNLSDaysFromCivil(2001, 2, 3), QNLSSecondsFromClock(4, 5, 6))},
      {"real", kQNLSBindReal, kQNLSColNumber, &real, 4, 8, 0, QNLSValue::Number(1.5)},
      {"double", kQNLSBindDouble, kQNLSColNumber, &dbl, 8, 8, 0, QNLSValue::Number(-2.25)},
      {"numeric", kQNLSBindNumeric, kQNLSColNumber, numeric, sizeof numeric, 16, 0, QNLSValue::Number(12.75)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case runs twice on a fresh table, because row 1 can be marked in two ways and a table
    // keeps the rows it was given.
    for (int32_t second : {kQNLSIndicatorNull, kQNLSIndicatorUnavailable}) {
      QNLSTable t("T");
      ASSERT_TRUE(t.AddColumn("T.c", c.columnType).IsSuccess());
      TwoRows buf(c.cell, c.n, c.stride, c.indicator, second);
      // The packet column only points into `buf`, so `buf` has to stay alive until StorePacket
      // returns.
      const QNLSPacketColumn pc{buf.bytes.data(), buf.indicators, c.stride, c.code, QNLSPacketForm::Binding};
      ASSERT_TRUE(t.StorePacket({&pc, 1}, 2).IsSuccess());
      ASSERT_EQ(t.RowCount(), 2u);
      EXPECT_EQ(t.Column(0)->Value(0), c.expected);
      EXPECT_EQ(t.Column(0)->State(1), second == kQNLSIndicatorNull ? kQNLSCellNull : kQNLSCellUnavailable);
      QNString text;
      // Neither kind of empty cell has a text, so CellText fails for both. Only the code tells
      // them apart: 0 for a null, kQNLSCodeUnavailable for an unavailable cell.
      const QNSuccess s = t.Column(0)->CellText(1, text);
      EXPECT_TRUE(s.IsFailure());
      EXPECT_EQ(s.Code(), second == kQNLSIndicatorNull ? 0 : kQNLSCodeUnavailable);
    }
  }
}

TEST(LocalstorePacket, StoredFormsOfConvertedBuffersReadBack) {
  // One packet of three rows and five columns, as the fetch engine converts them.
  const int32_t ints[3] = {1, -2, 3};
  // 1e300 fits no integer and no float, so it comes back equal only if the full double is kept.
  const double dbls[3] = {0.5, 1e300, -0.0};
  const int32_t dates[3] = {100, 200, 300};
  const int32_t times[3] = {0, 1, 86399};
  // Each row is a pair of day and second, hence the stride of 8 for two 4-byte integers; row 2 is
  // the pair 12, 22.
  const int32_t stamps[6] = {10, 20, 11, 21, 12, 22};
  // Each text has 4 bytes, so "xyz" just fits with its terminator. The empty text in row 1 is a
  // value and must not turn into a null.
  char texts[3][4] = {"ab", "", "xyz"};
  // Shared by the date and text columns. It marks row 2 null there, so 300 and "xyz" lie in the
  // buffers but must not be read back.
  const int32_t ind[3] = {0, 0, kQNLSIndicatorNull};
  QNLSTable t("R");
  ASSERT_TRUE(t.AddColumn("R.i", kQNLSColInteger).IsSuccess());
  ASSERT_TRUE(t.AddColumn("R.d", kQNLSColNumber).IsSuccess());
  ASSERT_TRUE(t.AddColumn("R.day", kQNLSColDate).IsSuccess());
  ASSERT_TRUE(t.AddColumn("R.tm", kQNLSColTime).IsSuccess());
  ASSERT_TRUE(t.AddColumn("R.ts", kQNLSColDateTime).IsSuccess());
  ASSERT_TRUE(t.AddColumn("R.txt", kQNLSColText).IsSuccess());
  // Packet columns go to table columns by position. A null indicator pointer is given for columns
  // whose cells all hold values.
  const QNLSPacketColumn packet[] = {
      {ints, nullptr, 4, kQNLSStoredInt32, QNLSPacketForm::Stored},
      {dbls, nullptr, 8, kQNLSStoredDouble, QNLSPacketForm::Stored},
      {dates, ind, 4, kQNLSStoredDate, QNLSPacketForm::Stored},
      {times, nullptr, 4, kQNLSStoredTime, QNLSPacketForm::Stored},
      {stamps, nullptr, 8, kQNLSStoredDateTime, QNLSPacketForm::Stored},
      {texts, ind, 4, kQNLSStoredText, QNLSPacketForm::Stored},
  };
  ASSERT_TRUE(t.StorePacket(packet, 3).IsSuccess());
  ASSERT_TRUE(t.StorePacket(packet, 3).IsSuccess());  // a second packet appends
  ASSERT_EQ(t.RowCount(), 6u);
  // The first packet fills rows 0 to 2 and the second rows 3 to 5, so the same checks hold at both
  // bases; the null date, for example, is at rows 2 and 5.
  for (size_t base : {size_t{0}, size_t{3}}) {
    EXPECT_EQ(t.Column(0)->Value(base + 1), QNLSValue::Integer(-2));
    EXPECT_EQ(t.Column(1)->Value(base + 1), QNLSValue::Number(1e300));
    EXPECT_EQ(t.Column(2)->Value(base + 0), QNLSValue::Date(100));
    EXPECT_FALSE(t.Column(2)->HasValue(base + 2));
    EXPECT_EQ(t.Column(3)->Value(base + 2), QNLSValue::Time(86399));
    EXPECT_EQ(t.Column(4)->Value(base + 2), QNLSValue::DateTime(12, 22));
    EXPECT_EQ(t.Column(5)->Value(base + 0), QNLSValue::Text("ab"));
    EXPECT_EQ(t.Column(5)->Value(base + 1), QNLSValue::Text(""));
    EXPECT_FALSE(t.Column(5)->HasValue(base + 2));
  }
}

// A packet is stored whole or not at all: a refused one must leave every column as long as it was.
TEST(LocalstorePacket, UnreadableBuffersStoreNothing) {
  const int32_t v[2] = {1, 2};
  QNLSTable t("T");
  ASSERT_TRUE(t.AddColumn("a", kQNLSColInteger).IsSuccess());
  ASSERT_TRUE(t.AddColumn("b", kQNLSColInteger).IsSuccess());
  const QNLSPacketColumn good{v, nullptr, 4, kQNLSStoredInt32, QNLSPacketForm::Stored};
  // The code 2 is not accepted as a stored form, though pointer and stride are in order.
  const QNLSPacketColumn unknown{v, nullptr, 4, 2, QNLSPacketForm::Stored};
  // A stride of 2 cannot hold an 8-byte double, so reading row by row would overlap cells and run
  // past the buffer.
  const QNLSPacketColumn narrow{v, nullptr, 2, kQNLSBindDouble, QNLSPacketForm::Binding};
  for (const QNLSPacketColumn* bad : {&unknown, &narrow}) {
    // The bad column comes second on purpose. A table that appended column by column would already
    // have stored the good one when it met the fault.
    const QNLSPacketColumn packet[] = {good, *bad};
    const QNSuccess s = t.StorePacket(packet, 2);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), kQNLSBadPacket);
    EXPECT_EQ(t.RowCount(), 0u);
    // The table's own count could stay 0 while a column had grown, so the first column is checked
    // as well.
    EXPECT_EQ(t.Column(0)->RowCount(), 0u);
  }
  // A packet for fewer columns than the table has leaves the rest null.
  ASSERT_TRUE(t.StorePacket({&good, 1}, 2).IsSuccess());
  // Column "b" got no data from the packet but still has two cells, which keeps all columns at the
  // same length.
  EXPECT_EQ(t.Column(1)->State(1), kQNLSCellNull);
  // More packet columns than table columns is refused.
  const QNLSPacketColumn three[] = {good, good, good};
  EXPECT_TRUE(t.StorePacket(three, 2).IsFailure());
  // The two rows come from the accepted packet before; the refused one added none.
  EXPECT_EQ(t.RowCount(), 2u);
}
