// Column buffers, owner types and the in-place conversion of packets, with
// buffers laid out as the middleware fills them.
#include "columns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "localstore/packet.h"
#include "sqlqn/sqlqn.h"
#include "utilkit/datetime.h"
#include "utilkit/restext.h"

namespace {

using rdblink::ColumnDesc;

TEST(ColumnBuffers, BytesPerRowAndConversionByType) {
  const int32_t placeholder = static_cast<int32_t>(QNResourceString(rdblink::kQNRdbTextBinaryPlaceholder).size()) + 11;
  struct Case {
    int16_t type;
    int32_t size;
    int16_t scale;
    bool singleRow;
    uint32_t bytes;
    bool converted;
    int32_t longLimit;  // -1: unchanged
  };
  const Case cases[] = {
      {kQNSqlChar, 10, 0, false, 41, true, -1},
      {kQNSqlVarChar, 255, 0, false, 1021, true, -1},
      {kQNSqlNumeric, 10, 2, false, 15, true, -1},
      {kQNSqlNumeric, 2, -3, false, 8, true, -1},
      {kQNSqlInteger, 10, 0, false, 4, false, -1},
      {kQNSqlSmallInt, 5, 0, false, 4, true, -1},
      {kQNSqlReal, 7, 0, false, 8, true, -1},
      {kQNSqlDouble, 15, 0, false, 8, false, -1},
      {kQNSqlDate, 10, 0, false, 6, true, -1},
      {kQNSqlTime, 8, 0, false, 6, true, -1},
      {kQNSqlTimestamp, 26, 6, false, 16, true, -1},
      {kQNSqlBit, 1, 0, false, 4, true, -1},
      {kQNSqlTinyInt, 3, 0, false, 4, true, -1},
      {kQNSqlBigInt, 19, 0, false, 64, true, -1},
      {kQNSqlLongVarChar, 1000000, 0, true, 32768, false, 32767},
      {kQNSqlLongVarBinary, 1000000, 0, true, static_cast<uint32_t>(placeholder) + 1, false, placeholder},
      {kQNSqlBinary, 16, 0, true, static_cast<uint32_t>(placeholder) + 1, false, placeholder},
      {kQNSqlVarBinary, 16, 0, false, 33, true, -1},
      {kQNSqlDecimal, 10, 2, false, 0, false, -1},
      {kQNSqlFloat, 15, 0, false, 0, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    int32_t limit = -1;
    uint32_t bytes = 99;
    bool converted = false;
    ASSERT_TRUE(rdblink::ColumnBufferSize({"C", c.type, c.size, c.scale}, c.singleRow, limit, bytes, converted)
                    .IsSuccess());
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(converted, c.converted);
    EXPECT_EQ(limit, c.longLimit);
  }
  int32_t limit = 0;
  uint32_t bytes = 0;
  bool converted = false;
  EXPECT_TRUE(rdblink::ColumnBufferSize({"C", 0, 1, 0}, false, limit, bytes, converted).IsFailure());
}

TEST(ColumnTypes, StoredFormAndValueTypeByType) {
  struct Case {
    int16_t type;
    int32_t size;
    int32_t stored;
    int32_t value;
  };
  const Case cases[] = {
      {kQNSqlChar, 5, 0, 6},        {kQNSqlVarChar, 5, 0, 6},      {kQNSqlNumeric, 12, 3, 2},
      {kQNSqlNumeric, 30, 0, 6},    {kQNSqlInteger, 10, 1, 0},     {kQNSqlSmallInt, 5, 1, 0},
      {kQNSqlBit, 1, 1, 0},         {kQNSqlTinyInt, 3, 1, 0},      {kQNSqlReal, 7, 3, 2},
      {kQNSqlDouble, 15, 3, 2},     {kQNSqlDate, 10, 4, 4},        {kQNSqlTime, 8, 5, 3},
      {kQNSqlTimestamp, 26, 6, 5},  {kQNSqlBigInt, 19, 0, 6},      {kQNSqlBinary, 4, 0, 6},
      {kQNSqlVarBinary, 4, 0, 6},   {kQNSqlLongVarBinary, 4, 0, 6}, {kQNSqlLongVarChar, 4, 0, 6},
      {kQNSqlDecimal, 4, 77, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    int32_t stored = 77, value = 77;
    rdblink::ConvertType({"C", c.type, c.size, 0}, 0, stored);
    rdblink::ConvertType({"C", c.type, c.size, 0}, 1, value);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(value, c.value);
  }
}

template <typename T>
T At(const std::vector<uint8_t>& buffer, size_t offset) {
  T v;
  std::memcpy(&v, buffer.data() + offset, sizeof v);
  return v;
}

TEST(ConvertColumn, FixedFormsWidenFromTheMiddlewareStrideAndSkipNulls) {
  // SMALLINT: the middleware writes int16 cells two bytes apart in a
  // buffer of four bytes per row.
  std::vector<uint8_t> buffer(4 * 3, 0xEE);
  const int16_t smalls[] = {-7, 300, 12};
  std::memcpy(buffer.data(), smalls, sizeof smalls);
  const int32_t ind[] = {2, kQNSqnNull, 2};
  ASSERT_TRUE(rdblink::ConvertColumn({"S", kQNSqlSmallInt, 5, 0}, 4, buffer.data(), ind, 3).IsSuccess());
  EXPECT_EQ(At<int32_t>(buffer, 0), -7);
  EXPECT_EQ(At<int32_t>(buffer, 8), 12);

  struct Date {
    int16_t y;
    uint16_t m, d;
  };
  std::vector<uint8_t> dates(6 * 2);
  const Date ds[] = {{2024, 2, 29}, {0, 0, 0}};
  std::memcpy(dates.data(), ds, sizeof ds);
  const int32_t dateInd[] = {6, kQNSqnNull};
  ASSERT_TRUE(rdblink::ConvertColumn({"D", kQNSqlDate, 10, 0}, 6, dates.data(), dateInd, 2).IsSuccess());
  EXPECT_EQ(At<int32_t>(dates, 0), QNDate::FromYMD(2024, 2, 29).Days());
  // The null row keeps its bytes: the indicator tells the owner.
  EXPECT_EQ(At<int16_t>(dates, 6), 0);

  struct Stamp {
    int16_t y;
    uint16_t m, d, h, mi, s;
    uint32_t f;
  };
  std::vector<uint8_t> stamps(16);
  const Stamp st = {2023, 12, 31, 23, 59, 58, 250000000};
  std::memcpy(stamps.data(), &st, sizeof st);
  ASSERT_TRUE(rdblink::ConvertColumn({"T", kQNSqlTimestamp, 26, 0}, 16, stamps.data(), nullptr, 1).IsSuccess());
  EXPECT_EQ(At<int32_t>(stamps, 0), QNDate::FromYMD(2023, 12, 31).Days());
  EXPECT_EQ(At<int32_t>(stamps, 4), QNTime::FromHMS(23, 59, 58).Seconds());

  std::vector<uint8_t> reals(8 * 2);
  const float rs[] = {1.5f, -0.25f};
  std::memcpy(reals.data(), rs, sizeof rs);
  ASSERT_TRUE(rdblink::ConvertColumn({"R", kQNSqlReal, 7, 0}, 8, reals.data(), nullptr, 2).IsSuccess());
  EXPECT_EQ(At<double>(reals, 0), 1.5);
  EXPECT_EQ(At<double>(reals, 8), -0.25);

  std::vector<uint8_t> tiny(4 * 2);
  tiny[0] = static_cast<uint8_t>(-5);
  tiny[1] = 100;
  ASSERT_TRUE(rdblink::ConvertColumn({"B", kQNSqlTinyInt, 3, 0}, 4, tiny.data(), nullptr, 2).IsSuccess());
  EXPECT_EQ(At<int32_t>(tiny, 0), -5);
  EXPECT_EQ(At<int32_t>(tiny, 4), 100);
}

TEST(ConvertColumn, NumbersKeepTheirPrecision) {
  const uint32_t bytes = 15;
  std::vector<uint8_t> buffer(bytes * 2, 0);
  std::memcpy(buffer.data(), "1234.56", 8);
  std::memcpy(buffer.data() + bytes, "-0.5", 5);
  ASSERT_TRUE(rdblink::ConvertColumn({"N", kQNSqlNumeric, 10, 2}, bytes, buffer.data(), nullptr, 2).IsSuccess());
  EXPECT_EQ(At<double>(buffer, 0), 1234.56);
  EXPECT_EQ(At<double>(buffer, bytes), -0.5);

  // NUMERIC(30,10) keeps its text: a double would round it.
  const uint32_t wide = 43;
  std::vector<uint8_t> text(wide, 0);
  const char* value = "12345678901234567890.0123456789";
  std::memcpy(text.data(), value, std::strlen(value));
  ASSERT_TRUE(rdblink::ConvertColumn({"W", kQNSqlNumeric, 30, 10}, wide, text.data(), nullptr, 1).IsSuccess());
  EXPECT_STREQ(reinterpret_cast<const char*>(text.data()), value);

  std::vector<uint8_t> big(64 * 2, 'x');
  std::memcpy(big.data(), "9223372036854775807", 19);
  std::memcpy(big.data() + 64, "-42", 3);
  const int32_t bigInd[] = {19, 3};
  ASSERT_TRUE(rdblink::ConvertColumn({"G", kQNSqlBigInt, 19, 0}, 64, big.data(), bigInd, 2).IsSuccess());
  EXPECT_STREQ(reinterpret_cast<const char*>(big.data()), "9223372036854775807");
  EXPECT_STREQ(reinterpret_cast<const char*>(big.data() + 64), "-42");
}

TEST(ConvertColumn, TextsEndInTheirCellAndBytesBecomeHex) {
  const uint32_t bytes = 9;
  std::vector<uint8_t> buffer(bytes * 2, 'z');
  // "ééééé" is ten bytes: the cut keeps whole characters.
  std::memcpy(buffer.data(), "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3", 9);
  std::memcpy(buffer.data() + bytes, "ab\0", 3);
  ASSERT_TRUE(rdblink::ConvertColumn({"T", kQNSqlVarChar, 2, 0}, bytes, buffer.data(), nullptr, 2).IsSuccess());
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data()), "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data() + bytes), "ab");

  std::vector<uint8_t> bin(9, 0);
  const uint8_t raw[] = {0x00, 0xFF, 0x10, 0xAB};
  std::memcpy(bin.data(), raw, 4);
  const int32_t ind[] = {4};
  ASSERT_TRUE(rdblink::ConvertColumn({"B", kQNSqlVarBinary, 4, 0}, 9, bin.data(), ind, 1).IsSuccess());
  EXPECT_STREQ(reinterpret_cast<const char*>(bin.data()), "00FF10AB");

  EXPECT_TRUE(rdblink::ConvertColumn({"X", 0, 1, 0}, 4, buffer.data(), nullptr, 1).IsFailure());
}

TEST(ColumnNames, OwnerNamesAndStoredNameSets) {
  EXPECT_EQ(rdblink::OwnerColumnName("SUM(X)"), "SUM{X}");
  EXPECT_EQ(rdblink::OwnerColumnName("a[1]/b,c"), "a{1}:b;c");

  const QNStringList stored = {"A", "B", "", "C", ""};
  struct Case {
    int k;
    bool found;
    int begin;
    int end;
  };
  const Case cases[] = {{0, true, 0, 2}, {1, true, 3, 4}, {2, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    int begin = -1, end = -1;
    EXPECT_EQ(rdblink::FindStoredNames(stored, c.k, begin, end), c.found);
    if (c.found) {
      EXPECT_EQ(begin, c.begin);
      EXPECT_EQ(end, c.end);
    }
  }
  int begin = 0, end = 0;
  EXPECT_FALSE(rdblink::FindStoredNames({"A", "B"}, 0, begin, end));
}

}  // namespace
