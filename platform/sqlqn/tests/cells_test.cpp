// The binding forms: how one value lands in a cell of each form, and how a
// value is handed out in chunks.
#include "cells.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The three helpers fill the value in the order kind, integer, real, text, and leave the members
// that the kind does not use at zero or empty.
QNSqnValue Text(std::string_view t) { return {QNSqnValue::Kind::Text, 0, 0, t}; }
QNSqnValue Int(int64_t i) { return {QNSqnValue::Kind::Int, i, 0, {}}; }
QNSqnValue Real(double d) { return {QNSqnValue::Kind::Real, 0, d, {}}; }

// The indicator is the full length of the value, even where the cell holds less of it, or one of
// the markers for null and unavailable. Where `bytes` is empty, nothing is compared in the cell
// itself and the indicator alone decides.
struct CellCase {
  const char* what;
  QNSqnValue value;
  int16_t code;
  int32_t width;
  int32_t indicator;
  std::string bytes;  // the cell's expected first bytes
};

TEST(SqlqnCells, EachFormWritesTheValueAtItsStride) {
  // A date cell is three 16-bit numbers, year, month and day, and a time cell is hour, minute and
  // second. The expected bytes are copied from such arrays, so they follow the byte order of the
  // machine that runs the test.
  const int16_t d2024[3] = {2024, 2, 29};
  const uint16_t t1234[3] = {12, 34, 56};
  std::string date(reinterpret_cast<const char*>(d2024), 6);
  std::string time(reinterpret_cast<const char*>(t1234), 6);
  const int16_t s = -1234;
  const int32_t l = 123456789;
  const double dbl = 2.5;
  const float flt = 0.25f;
  // Texts with a zero inside are built with an explicit length, because a plain literal would end
  // at the first zero. In the first case a width of 4 leaves room for "abc" and the terminator,
  // while the indicator still says 6.
  const CellCase cases[] = {
      {.what = "text cut to width-1", .value = Text("abcdef"), .code = kQNBindText, .width = 4, .indicator = 6, .bytes = std::string("abc\0", 4)},
      {.what = "integer as text", .value = Int(-42), .code = kQNBindText, .width = 8, .indicator = 3, .bytes = std::string("-42\0", 4)},
      {.what = "short", .value = Int(-1234), .code = kQNBindShort, .width = 4, .indicator = 2, .bytes = std::string(reinterpret_cast<const char*>(&s), 2)},
      {.what = "short out of range", .value = Int(70000), .code = kQNBindShort, .width = 4, .indicator = kQNSqnUnavailable, .bytes = ""},
      {.what = "long from text", .value = Text("123456789"), .code = kQNBindLong, .width = 4, .indicator = 4, .bytes = std::string(reinterpret_cast<const char*>(&l), 4)},
      {.what = "long from non-number", .value = Text("abc"), .code = kQNBindLong, .width = 4, .indicator = kQNSqnUnavailable, .bytes = ""},
      {.what = "double", .value = Real(2.5), .code = kQNBindDouble, .width = 8, .indicator = 8, .bytes = std::string(reinterpret_cast<const char*>(&dbl), 8)},
      {.what = "float", .value = Real(0.25), .code = kQNBindFloat, .width = 8, .indicator = 4, .bytes = std::string(reinterpret_cast<const char*>(&flt), 4)},
      {.what = "float out of range", .value = Real(1e300), .code = kQNBindFloat, .width = 8, .indicator = kQNSqnUnavailable, .bytes = ""},
      {.what = "tiny", .value = Int(-7), .code = kQNBindTiny, .width = 4, .indicator = 1, .bytes = std::string(1, static_cast<char>(-7))},
      {.what = "bit", .value = Int(5), .code = kQNBindBit, .width = 4, .indicator = 1, .bytes = std::string(1, '\1')},
      {.what = "date", .value = Text("2024-02-29"), .code = kQNBindDate, .width = 6, .indicator = 6, .bytes = date},
      {.what = "time of a timestamp", .value = Text("2024-02-29 12:34:56.5"), .code = kQNBindTime, .width = 6, .indicator = 6, .bytes = time},
      {.what = "no date", .value = Text("yesterday"), .code = kQNBindDate, .width = 6, .indicator = kQNSqnUnavailable, .bytes = ""},
      {.what = "numeric text", .value = Real(12.25), .code = kQNBindNumeric, .width = 10, .indicator = 5, .bytes = std::string("12.25\0", 6)},
      {.what = "numeric from non-number", .value = Text("x1"), .code = kQNBindNumeric, .width = 10, .indicator = kQNSqnUnavailable, .bytes = ""},
      {.what = "bytes keep zeros", .value = {QNSqnValue::Kind::Blob, 0, 0, std::string_view("a\0b", 3)}, .code = kQNBindBytes, .width = 8, .indicator = 3, .bytes = std::string("a\0b", 3)},
      {.what = "blob as hex text", .value = {QNSqnValue::Kind::Blob, 0, 0, std::string_view("\x01\xff", 2)}, .code = kQNBindText, .width = 8, .indicator = 4, .bytes = std::string("01FF\0", 5)},
      {.what = "null", .value = {}, .code = kQNBindLong, .width = 4, .indicator = kQNSqnNull, .bytes = ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Row 1 of a two-row column: the stride decides where the value lands.
    std::string buffer(64, '\x55');
    // 99 is a marker that no case expects, so an indicator written for the wrong row shows up in
    // ind[0].
    int32_t ind[2] = {99, 99};
    const QNSqnBound b{c.code, buffer.data(), c.width, ind};
    QNSqnWriteCell(b, 1, c.value);
    EXPECT_EQ(ind[0], 99);
    EXPECT_EQ(ind[1], c.indicator);
    // A form with a fixed size steps by that size and not by the bound width, so a short bound
    // with width 4 is looked for at its own stride. A fixed stride of 0 means that the width
    // decides, as for text.
    const int32_t stride = QNSqnFixedStride(c.code) ? QNSqnFixedStride(c.code) : c.width;
    EXPECT_EQ(buffer.substr(static_cast<size_t>(stride), c.bytes.size()), c.bytes);
    // Row 0 must keep its filler: a writer that steps too little or starts too early would damage
    // it.
    EXPECT_EQ(buffer.substr(0, static_cast<size_t>(stride)), std::string(static_cast<size_t>(stride), '\x55'));
  }
}

// The 16 bytes are six 16-bit fields, year to second, followed by a 32-bit count of nanoseconds at
// byte 12. The fraction .123 is scaled to 123,000,000, and a "T" between date and time is accepted
// like a blank.
TEST(SqlqnCells, TimestampCarriesNanoseconds) {
  char cell[16];
  int32_t ind = 0;
  QNSqnWriteCell(QNSqnBound{kQNBindTimestamp, cell, 16, &ind}, 0, Text("1999-12-31T23:59:58.123"));
  uint16_t f[6];
  uint32_t nanos;
  // Copied out and not cast, because a char array need not be aligned for wider integers.
  std::memcpy(f, cell, 12);
  std::memcpy(&nanos, cell + 12, 4);
  EXPECT_EQ(ind, 16);
  EXPECT_EQ(f[0], 1999);
  EXPECT_EQ(f[5], 58);
  EXPECT_EQ(nanos, 123000000u);
}

// A chunk of 1024 bytes carries 1023 characters and a terminator. The 2500 characters therefore
// come as 1023, 1023 and 454, and the lengths reported are what was left before each call: 2500,
// 2500 - 1023 = 1477, and 1477 - 1023 = 454.
TEST(SqlqnCells, LongTextComesInChunksLikeOdbc) {
  const std::string value(2500, 'x');
  const QNSqnValue v = Text(value);
  // The read position belongs to the caller: QNSqnReadChunk moves it forward, and it has to be 0
  // when a new value is begun.
  size_t offset = 0;
  char chunk[1024];
  int32_t length = 0;
  std::string got;
  std::vector<int32_t> lengths;
  QNSuccess s;
  while ((s = QNSqnReadChunk(v, offset, kQNBindText, chunk, sizeof chunk, length)).IsSuccess()) {
    lengths.push_back(length);
    got += chunk;  // each chunk is zero-terminated
    // kQNSqnInfo is a success that says more is left. A plain success marks the last chunk, so the
    // loop stops there and leaves the "no data" answer to the separate call below.
    if (s.Code() != kQNSqnInfo) break;
  }
  EXPECT_EQ(got, value);
  // What was left before each call: the caller's length correction relies on it.
  EXPECT_EQ(lengths, (std::vector<int32_t>{2500, 1477, 454}));
  s = QNSqnReadChunk(v, offset, kQNBindText, chunk, sizeof chunk, length);
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnNoData));
}

TEST(SqlqnCells, ChunksOfBytesNullsAndEmptyValues) {
  char chunk[4];
  int32_t length = 0;
  size_t offset = 0;
  const QNSqnValue blob{QNSqnValue::Kind::Blob, 0, 0, std::string_view("123456", 6)};
  // Bytes get no terminator, so all 4 bytes of the chunk carry data: "1234" with 6 left before the
  // call, then the remaining 2 as a plain success.
  EXPECT_EQ(QNSqnReadChunk(blob, offset, kQNBindBytes, chunk, 4, length), QNSuccess::Ok(kQNSqnInfo));
  EXPECT_EQ(length, 6);
  EXPECT_EQ(std::string(chunk, 4), "1234");
  EXPECT_EQ(QNSqnReadChunk(blob, offset, kQNBindBytes, chunk, 4, length), QNSuccess::Ok());
  EXPECT_EQ(length, 2);
  EXPECT_EQ(QNSqnReadChunk(blob, offset, kQNBindBytes, chunk, 4, length).Code(), kQNSqnNoData);

  offset = 0;
  // A null has no bytes to hand out, yet it must be answered once with the null length and after
  // that with "no data". The offset therefore has to record that the value was given, even though
  // nothing was copied.
  EXPECT_EQ(QNSqnReadChunk(QNSqnValue{}, offset, kQNBindText, chunk, 4, length), QNSuccess::Ok());
  EXPECT_EQ(length, kQNSqnNull);
  EXPECT_EQ(QNSqnReadChunk(QNSqnValue{}, offset, kQNBindText, chunk, 4, length).Code(), kQNSqnNoData);

  offset = 0;
  // An empty text follows the same rule with length 0, which keeps it apart from a null and from a
  // value that is already used up.
  EXPECT_EQ(QNSqnReadChunk(Text(""), offset, kQNBindText, chunk, 4, length), QNSuccess::Ok());
  EXPECT_EQ(length, 0);
  EXPECT_EQ(QNSqnReadChunk(Text(""), offset, kQNBindText, chunk, 4, length).Code(), kQNSqnNoData);

  offset = 0;
  EXPECT_EQ(QNSqnReadChunk(Int(7), offset, kQNBindLong, chunk, 4, length), QNSuccess::Ok());
  int32_t seven;
  std::memcpy(&seven, chunk, 4);
  EXPECT_EQ(seven, 7);
  offset = 0;
  // A fixed-size form is given whole or not at all: 2 bytes for a long is an error and not a first
  // chunk of it.
  EXPECT_EQ(QNSqnReadChunk(Int(7), offset, kQNBindLong, chunk, 2, length).Code(), kQNSqnError);
  offset = 0;
  // A form code that the reader does not know is an error too, even though the value and the
  // buffer would do.
  EXPECT_EQ(QNSqnReadChunk(Int(7), offset, 99, chunk, 4, length).Code(), kQNSqnError);
}

// One bad part refuses the whole text: an hour of 25 after a good date fails, and so does a single
// character left over at the end. The two flags tell a date, a time and a timestamp apart and are
// looked at after a successful parse.
TEST(SqlqnCells, DateTimeTexts) {
  struct Case { const char* text; bool ok; bool date; bool time; };
  const Case cases[] = {
      {"2024-01-31", true, true, false},         {"2024-01-31 10:11:12", true, true, true},
      {"10:11:12", true, false, true},           {"2024-13-01", false, false, false},
      {"2024-01-31 25:00:00", false, false, false}, {"2024-01-31x", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QNSqnDateTime dt;
    EXPECT_EQ(QNSqnParseDateTime(c.text, dt), c.ok);
    if (c.ok) {
      EXPECT_EQ(dt.hasDate, c.date);
      EXPECT_EQ(dt.hasTime, c.time);
    }
  }
}

// No expected values are listed here, because the general writer's result is the expectation. Both
// writers get the same value and equal buffers, and must then agree in return value, indicator and
// every byte. A change to what a cell holds has to be made in both.
TEST(SqlqnCells, TheInlineWriterWritesWhatTheGeneralOneWrites) {
  const QNSqnValue null{};
  const QNSqnValue unavailable{QNSqnValue::Kind::Unavailable, 0, 0, {}};
  const QNSqnValue blob{QNSqnValue::Kind::Blob, 0, 0, std::string_view("\x01\xff", 2)};
  struct Case {
    const char* what;
    QNSqnValue value;
    int16_t code;
    int32_t width;
  };
  // The cases sit on both sides of the limits where the writers could part ways. A text of 15
  // characters fits a 16-byte cell with its terminator and one of 16 does not. The longest double
  // text, -2.2250738585072014e-308, has 24 characters, so 25 bytes just hold it and 24 cut it.
  const Case cases[] = {
      {"int", Int(-7), kQNBindLong, 4},
      {"int at the bounds", Int(INT32_MIN), kQNBindLong, 4},
      {"int past the bounds", Int(int64_t{INT32_MAX} + 1), kQNBindLong, 4},
      {"real into long", Real(2.5), kQNBindLong, 4},
      {"text into long", Text("42"), kQNBindLong, 4},
      {"null into long", null, kQNBindLong, 4},
      {"unavailable into long", unavailable, kQNBindLong, 4},
      {"real", Real(-0.1), kQNBindDouble, 8},
      {"int into double", Int(int64_t{1} << 60), kQNBindDouble, 8},
      {"text into double", Text("1e3"), kQNBindDouble, 8},
      {"text", Text("item 12"), kQNBindText, 16},
      {"text filling its cell", Text("0123456789abcdef"), kQNBindText, 16},
      {"text one short of its cell", Text("0123456789abcde"), kQNBindText, 16},
      {"empty text", Text(""), kQNBindText, 16},
      {"text into a one-byte cell", Text("x"), kQNBindText, 1},
      {"text into no cell", Text("x"), kQNBindText, 0},
      {"int into text", Int(-12), kQNBindText, 16},
      // Numbers into cells that hold their longest text are written inline.
      {"int into a wide text cell", Int(-12), kQNBindText, 256},
      {"the least int64 into the number room", Int(INT64_MIN), kQNBindText, 25},
      {"the greatest int64 into text", Int(INT64_MAX), kQNBindText, 32},
      {"the longest double into the number room", Real(-2.2250738585072014e-308), kQNBindText, 25},
      {"the greatest double into text", Real(-1.7976931348623157e308), kQNBindText, 32},
      {"a double of few digits into text", Real(0.5), kQNBindText, 32},
      {"a whole double into text", Real(1e21), kQNBindText, 32},
      {"negative zero into text", Real(-0.0), kQNBindText, 32},
      {"infinity into text", Real(HUGE_VAL), kQNBindText, 32},
      {"the least denormal into text", Real(4.9406564584124654e-324), kQNBindText, 32},
      // Below the number room, the general writer cuts as it does for texts.
      {"the longest double into a cell one short", Real(-2.2250738585072014e-308), kQNBindText, 24},
      {"an int64 cut in a narrow cell", Int(INT64_MIN), kQNBindText, 8},
      {"blob into text", blob, kQNBindText, 16},
      {"null text", null, kQNBindText, 16},
      {"plain date", Text("2024-02-29"), kQNBindDate, 6},
      {"date before 1970", Text("1899-12-30"), kQNBindDate, 6},
      {"date with a time", Text("2024-02-29 10:11:12"), kQNBindDate, 6},
      {"month 13", Text("2024-13-01"), kQNBindDate, 6},
      {"day 0", Text("2024-01-00"), kQNBindDate, 6},
      {"signs in the digits", Text("20-4-01-01"), kQNBindDate, 6},
      {"a time as a date", Text("10:11:12.5"), kQNBindDate, 6},
      {"no date", Text("yesterday!"), kQNBindDate, 6},
      {"int as a date", Int(20240229), kQNBindDate, 6},
      {"null date", null, kQNBindDate, 6},
      {"short into its form", Int(-3), kQNBindShort, 2},
  };
  constexpr int32_t kRow = 2;  // a row past the first, so that the stride counts
  for (const Case& c : cases) {
    // A width of 0 still gets one byte per row, so that the buffers are not empty and a byte
    // written into a cell of no size is seen.
    const size_t stride = c.width > 0 ? static_cast<size_t>(c.width) : 1;
    // `inlined` is copied from `general` after its filling, so both start out the same and a later
    // difference comes from a writer.
    std::string general(stride * (kRow + 1), '\x5a'), inlined = general;
    int32_t generalInd[kRow + 1] = {}, inlinedInd[kRow + 1] = {};
    const QNSqnBound g{c.code, general.data(), c.width, generalInd};
    const QNSqnBound f{c.code, inlined.data(), c.width, inlinedInd};
    EXPECT_EQ(QNSqnWriteCellFast(f, kRow, c.value), QNSqnWriteCell(g, kRow, c.value)) << c.what;
    EXPECT_EQ(inlinedInd[kRow], generalInd[kRow]) << c.what;
    // The whole buffers are compared, the two rows before the target and the bytes behind a short
    // text included, so a stray write counts as a difference even when the text itself is right.
    EXPECT_EQ(inlined, general) << c.what;
  }
}

}  // namespace
