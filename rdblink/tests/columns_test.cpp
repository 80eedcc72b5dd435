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

// Checks how packets of fetched columns are sized and then rewritten, in the same buffer, into the
// form their owner stores. ColumnBufferSize gives the bytes per row, ConvertType the stored form
// and value type, and ConvertColumn rewrites the packet. The conversion tests fill a byte vector
// as the middleware would, convert it and read it back at the owner's stride, which can be wider
// than the one the cells arrived at. Indicators mark nulls and give the lengths of binary and
// BIGINT cells. The last test covers column names and the name sets kept in a flat list.
TEST(ColumnBuffers, BytesPerRowAndConversionByType) {
  // The expected limit is computed from the resource text, so a reworded placeholder does not
  // break the binary cases; their buffer is one byte longer than this limit.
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
  // VARCHAR takes four bytes per character and a terminator: 4*255+1 = 1021. The NUMERIC cases fit
  // precision plus unsigned scale plus 3: 10+2+3 = 15 and 2+3+3 = 8. VARBINARY takes two hex
  // digits per byte and a terminator: 2*16+1 = 33. DECIMAL and FLOAT succeed with 0 bytes, so a
  // caller cannot take success alone as a usable size.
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
    // The limit is an output that is written for the long and binary cases alone; -1 surviving the
    // call proves it was left as it was. The 99 below likewise proves that a size of 0 was really
    // written.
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
  // Type 0 must fail, unlike DECIMAL above, which succeeds with a size of 0.
  EXPECT_TRUE(rdblink::ColumnBufferSize({"C", 0, 1, 0}, false, limit, bytes, converted).IsFailure());
}

TEST(ColumnTypes, StoredFormAndValueTypeByType) {
  struct Case {
    int16_t type;
    int32_t size;
    int32_t stored;
    int32_t value;
  };
  // Precision decides the form of a NUMERIC: 12 digits give 3 and 2, the same pair as REAL and
  // DOUBLE, while 30 digits give 0 and 6, the pair of the texts. DECIMAL expects 77, the starting
  // value, so ConvertType must not write its output for that type.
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
    // The second argument picks the question: 0 asks for the stored form, 1 for the value type.
    rdblink::ConvertType({"C", c.type, c.size, 0}, 0, stored);
    rdblink::ConvertType({"C", c.type, c.size, 0}, 1, value);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(value, c.value);
  }
}

// Copies the bytes out because cells need not be aligned for T: the second NUMERIC(10,2) cell
// starts at offset 15. The offset is not checked, so offset plus sizeof(T) must stay within the
// buffer.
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
  // The null row still takes up a source cell: the third value is read at 2*2 = 4 and written at
  // 2*4 = 8. Closing up over nulls would shift each later row.
  const int32_t ind[] = {2, kQNSqnNull, 2};
  ASSERT_TRUE(rdblink::ConvertColumn({"S", kQNSqlSmallInt, 5, 0}, 4, buffer.data(), ind, 3).IsSuccess());
  EXPECT_EQ(At<int32_t>(buffer, 0), -7);
  EXPECT_EQ(At<int32_t>(buffer, 8), 12);

  // Three 16-bit fields give 6 bytes without padding, which is the stride passed below; the day
  // number then takes the first 4 bytes of the cell.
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

  // Six 16-bit fields end at offset 12, where the 32-bit fraction is aligned, so the struct is 16
  // bytes without padding.
  struct Stamp {
    int16_t y;
    uint16_t m, d, h, mi, s;
    uint32_t f;
  };
  std::vector<uint8_t> stamps(16);
  const Stamp st = {2023, 12, 31, 23, 59, 58, 250000000};
  std::memcpy(stamps.data(), &st, sizeof st);
  // Without an indicator array each row counts as present. The cell then holds the day number at
  // offset 0 and the seconds at offset 4.
  ASSERT_TRUE(rdblink::ConvertColumn({"T", kQNSqlTimestamp, 26, 0}, 16, stamps.data(), nullptr, 1).IsSuccess());
  EXPECT_EQ(At<int32_t>(stamps, 0), QNDate::FromYMD(2023, 12, 31).Days());
  EXPECT_EQ(At<int32_t>(stamps, 4), QNTime::FromHMS(23, 59, 58).Seconds());

  std::vector<uint8_t> reals(8 * 2);
  // Both values are exact in float and in double, so the results can be compared without a
  // tolerance. The second float lies at offset 4, under the first row's double, and has to be read
  // before that double is written.
  const float rs[] = {1.5f, -0.25f};
  std::memcpy(reals.data(), rs, sizeof rs);
  ASSERT_TRUE(rdblink::ConvertColumn({"R", kQNSqlReal, 7, 0}, 8, reals.data(), nullptr, 2).IsSuccess());
  EXPECT_EQ(At<double>(reals, 0), 1.5);
  EXPECT_EQ(At<double>(reals, 8), -0.25);

  std::vector<uint8_t> tiny(4 * 2);
  // The byte holds 251 and must be read as signed to widen to -5.
  tiny[0] = static_cast<uint8_t>(-5);
  tiny[1] = 100;
  ASSERT_TRUE(rdblink::ConvertColumn({"B", kQNSqlTinyInt, 3, 0}, 4, tiny.data(), nullptr, 2).IsSuccess());
  EXPECT_EQ(At<int32_t>(tiny, 0), -5);
  EXPECT_EQ(At<int32_t>(tiny, 4), 100);
}

TEST(ConvertColumn, NumbersKeepTheirPrecision) {
  const uint32_t bytes = 15;
  std::vector<uint8_t> buffer(bytes * 2, 0);
  // The count of 8 takes in the terminator of the seven characters, which is where the number
  // ends.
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

  // The filler leaves no terminator behind the digits, so the end of each number can come from its
  // indicator alone, 19 and 3 here.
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
  // The cell has 4*2+1 = 9 bytes and the first text fills them all. One byte is needed for the
  // terminator, and it replaces the lone lead byte of the fifth character, leaving four whole
  // ones.
  ASSERT_TRUE(rdblink::ConvertColumn({"T", kQNSqlVarChar, 2, 0}, bytes, buffer.data(), nullptr, 2).IsSuccess());
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data()), "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data() + bytes), "ab");

  std::vector<uint8_t> bin(9, 0);
  const uint8_t raw[] = {0x00, 0xFF, 0x10, 0xAB};
  std::memcpy(bin.data(), raw, 4);
  // The length must come from the indicator: the first raw byte is zero and would end a text at
  // once. Four bytes become eight digits and a terminator, exactly the 9 bytes of the cell.
  const int32_t ind[] = {4};
  ASSERT_TRUE(rdblink::ConvertColumn({"B", kQNSqlVarBinary, 4, 0}, 9, bin.data(), ind, 1).IsSuccess());
  EXPECT_STREQ(reinterpret_cast<const char*>(bin.data()), "00FF10AB");

  EXPECT_TRUE(rdblink::ConvertColumn({"X", 0, 1, 0}, 4, buffer.data(), nullptr, 1).IsFailure());
}

TEST(ConvertColumn, WholePacketsWidenInPlaceWithoutLosingARow) {
  // A packet as the middleware fills it: fixed forms packed at their own
  // size at the start of a buffer of `bytes` per row. Converting in place
  // must read every row before a wider value covers it.
  constexpr uint32_t kRows = 37;
  struct Case {
    int16_t type;
    uint32_t bytes;
    uint32_t sourceStride;
  };
  const Case cases[] = {
      {kQNSqlSmallInt, 4, 2}, {kQNSqlTinyInt, 4, 1}, {kQNSqlBit, 4, 1}, {kQNSqlReal, 8, 4},
      {kQNSqlDate, 6, 6},     {kQNSqlTime, 6, 6},    {kQNSqlTimestamp, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // For SMALLINT the 37 packed values fill 74 of 148 bytes. Row 1 is written at offset 4, where
    // row 2 still waits as a source, so going from the first row to the last would destroy values.
    std::vector<uint8_t> buffer(c.bytes * kRows, 0xEE);
    // An indicator of 0 still means a present value for these fixed forms, as the checks below
    // expect such rows converted.
    std::vector<int32_t> ind(kRows, 0);
    for (uint32_t r = 0; r < kRows; ++r) {
      uint8_t* in = buffer.data() + r * c.sourceStride;
      const int v = static_cast<int>(r);
      switch (c.type) {
        case kQNSqlSmallInt: { const int16_t x = static_cast<int16_t>(-300 * v); std::memcpy(in, &x, 2); break; }
        case kQNSqlTinyInt: *in = static_cast<uint8_t>(static_cast<int8_t>(v - 18)); break;
        // Gives 0, 1 and 2 in turn; the 2 must come out as 1, as the result is a truth value.
        case kQNSqlBit: *in = static_cast<uint8_t>(v % 3); break;
        case kQNSqlReal: { const float x = 0.5f * static_cast<float>(v); std::memcpy(in, &x, 4); break; }
        case kQNSqlDate: { const uint16_t ymd[3] = {static_cast<uint16_t>(1990 + v), 3, 1}; std::memcpy(in, ymd, 6); break; }
        case kQNSqlTime: { const uint16_t hms[3] = {static_cast<uint16_t>(v % 24), static_cast<uint16_t>(v), 7}; std::memcpy(in, hms, 6); break; }
        case kQNSqlTimestamp: {
          // Only 12 of the 16 bytes are set. The fraction keeps its 0xEE filler, and the day and
          // the seconds must come out right all the same.
          const uint16_t f[6] = {static_cast<uint16_t>(2000 + v), 12, 31, 23, static_cast<uint16_t>(v), 1};
          std::memcpy(in, f, sizeof f);
          break;
        }
        default: break;
      }
    }
    // One marked row lies in the middle and one at the very end, so skipping a row must not
    // disturb the offsets of the others.
    ind[5] = kQNSqnNull;
    ind[kRows - 1] = kQNSqnUnavailable;
    ASSERT_TRUE(rdblink::ConvertColumn({"C", c.type, 10, 0}, c.bytes, buffer.data(), ind.data(), kRows).IsSuccess());
    for (uint32_t r = 0; r < kRows; ++r) {
      SCOPED_TRACE(r);
      if (r == 5 || r == kRows - 1) continue;
      // Results are found at the full cell size, no longer at the source stride used for filling.
      const size_t at = static_cast<size_t>(r) * c.bytes;
      const int v = static_cast<int>(r);
      switch (c.type) {
        case kQNSqlSmallInt: EXPECT_EQ(At<int32_t>(buffer, at), -300 * v); break;
        case kQNSqlTinyInt: EXPECT_EQ(At<int32_t>(buffer, at), v - 18); break;
        case kQNSqlBit: EXPECT_EQ(At<int32_t>(buffer, at), v % 3 ? 1 : 0); break;
        case kQNSqlReal: EXPECT_EQ(At<double>(buffer, at), 0.5 * v); break;
        case kQNSqlDate: EXPECT_EQ(At<int32_t>(buffer, at), QNDate::FromYMD(1990 + v, 3, 1).Days()); break;
        case kQNSqlTime: EXPECT_EQ(At<int32_t>(buffer, at), QNTime::FromHMS(v % 24, v, 7).Seconds()); break;
        case kQNSqlTimestamp:
          EXPECT_EQ(At<int32_t>(buffer, at), QNDate::FromYMD(2000 + v, 12, 31).Days());
          EXPECT_EQ(At<int32_t>(buffer, at + 4), QNTime::FromHMS(23, v, 1).Seconds());
          break;
        default: break;
      }
    }
  }
}

TEST(ConvertColumn, StoredFormsPassThroughAndNarrowCellsAreRefused) {
  // INTEGER, DOUBLE and texts that end in their cell are what the store
  // takes: not one byte changes, not even after a text's end.
  struct Case {
    int16_t type;
    int32_t size;
    uint32_t bytes;
  };
  const Case cases[] = {{kQNSqlInteger, 10, 4}, {kQNSqlDouble, 15, 8}, {kQNSqlVarChar, 2, 9}, {kQNSqlNumeric, 30, 43}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<uint8_t> buffer(c.bytes * 3);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7 + 1);
    // Row r gets its terminator at offset r, giving texts of 0, 1 and 2 bytes. The bytes behind it
    // stay nonzero filler, so clearing a tail would show in the comparison.
    if (c.type == kQNSqlVarChar || c.type == kQNSqlNumeric)
      for (uint32_t r = 0; r < 3; ++r) buffer[r * c.bytes + r] = 0;  // each text ends in its cell
    const std::vector<uint8_t> before = buffer;
    ASSERT_TRUE(rdblink::ConvertColumn({"C", c.type, c.size, 0}, c.bytes, buffer.data(), nullptr, 3).IsSuccess());
    EXPECT_EQ(buffer, before);
  }

  // A cell narrower than the middleware's form is refused untouched.
  std::vector<uint8_t> narrow(2 * 4, 0x11);
  const std::vector<uint8_t> before = narrow;
  // A REAL arrives in 4 bytes but becomes an 8-byte double. Two rows would need 16 bytes and the
  // buffer has 8, so the size must be checked before anything is written.
  EXPECT_TRUE(rdblink::ConvertColumn({"S", kQNSqlReal, 7, 0}, 4, narrow.data(), nullptr, 2).IsFailure());
  EXPECT_EQ(narrow, before);
}

TEST(ConvertColumn, EveryRowOfAPacketBecomesHexOrEndsInItsCell) {
  // Hex digits are twice as long as their bytes: each row is expanded in its
  // own cell, and its tail zeroed.
  const uint32_t bytes = 9;
  std::vector<uint8_t> bin(bytes * 3, 0x5A);
  const uint8_t raw[3][4] = {{0x00, 0xFF, 0x10, 0xAB}, {0x01, 0x02}, {0xC3, 0xA9, 0x7F, 0x80}};
  for (uint32_t r = 0; r < 3; ++r) std::memcpy(bin.data() + r * bytes, raw[r], 4);
  // A 9-byte cell holds the digits of (9-1)/2 = 4 bytes, so the stated length of 6 is cut to 4.
  // The length of 2 gives "0102" and five zeros.
  const int32_t ind[] = {4, 2, 6};  // the last is longer than the cell holds as hex
  ASSERT_TRUE(rdblink::ConvertColumn({"B", kQNSqlVarBinary, 4, 0}, bytes, bin.data(), ind, 3).IsSuccess());
  // Strings built with an explicit count compare the zeroed tail too, which a C string comparison
  // would not see.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bin.data()), bytes), std::string("00FF10AB\0", 9));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bin.data() + bytes), bytes), std::string("0102\0\0\0\0\0", 9));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bin.data() + 2 * bytes), bytes), std::string("C3A97F80\0", 9));

  // A text that fills its cell is cut before the character that would not
  // fit and the rest zeroed; a BIGINT text ends at its length.
  std::vector<uint8_t> text(5 * 2, 'q');
  // The last character takes two bytes. Dropping one byte for the terminator would split it, so
  // both go and "abc" is followed by two zeros.
  std::memcpy(text.data(), "abc\xC3\xA9", 5);
  ASSERT_TRUE(rdblink::ConvertColumn({"T", kQNSqlChar, 1, 0}, 5, text.data(), nullptr, 2).IsSuccess());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), 5), std::string("abc\0\0", 5));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data() + 5), 5), std::string("qqqq\0", 5));

  std::vector<uint8_t> big(64, 'x');
  std::memcpy(big.data(), "12345", 5);
  // The indicator wins over the digits present: "12345" with length 3 becomes "123", and the other
  // 64-3 = 61 bytes are zeroed.
  const int32_t bigInd[] = {3};
  ASSERT_TRUE(rdblink::ConvertColumn({"G", kQNSqlBigInt, 19, 0}, 64, big.data(), bigInd, 1).IsSuccess());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(big.data()), 64), "123" + std::string(61, '\0'));
}

TEST(ColumnNames, OwnerNamesAndStoredNameSets) {
  EXPECT_EQ(rdblink::OwnerColumnName("SUM(X)"), "SUM{X}");
  // Round and square brackets both become braces, so the original name cannot be recovered and two
  // different names can end up equal.
  EXPECT_EQ(rdblink::OwnerColumnName("a[1]/b,c"), "a{1}:b;c");

  // Each set ends with an empty string, and `end` is the index of that string. Set 0 is therefore
  // [0, 2) and set 1 is [3, 4); nothing follows the last mark, so set 2 is not found.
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
  // Names without a closing empty string do not count as a set, even for index 0.
  EXPECT_FALSE(rdblink::FindStoredNames({"A", "B"}, 0, begin, end));
}

}  // namespace
