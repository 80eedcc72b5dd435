// The prefetch's shadow buffers: rows copied into the caller's buffers hold
// what the layer wrote, whatever was in those buffers before, for every
// indicator a cell of each form can carry.
#include "packet_shadow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRows = 4;
constexpr int32_t kWidth = 8;
constexpr char kStale = '#';  // what the caller's buffers held before

struct Target {
  std::vector<char> values;
  std::vector<int32_t> indicators;
  Target(size_t stride, int32_t rows) : values(stride * static_cast<size_t>(rows), kStale),
                                        indicators(static_cast<size_t>(rows), 12345) {}
};

TEST(SqlqnPacketShadow, CopiedCellsHoldTheLayersBytesOfEachValue) {
  std::vector<char> textBuffer(kWidth * kRows), bytesBuffer(kWidth * kRows), longBuffer(4 * kRows);
  std::vector<int32_t> ind(kRows);
  const QNSqnBound forms[] = {
      {kQNBindText, textBuffer.data(), kWidth, ind.data()},
      {kQNBindBytes, bytesBuffer.data(), kWidth, ind.data()},
      {kQNBindLong, longBuffer.data(), 4, ind.data()},
  };
  QNSqnPacketShadow shadow;
  shadow.Mirror(forms, kRows);
  ASSERT_TRUE(shadow.SameForms(forms));
  const std::span<const QNSqnBound> bound = shadow.Bound();
  ASSERT_EQ(bound.size(), 3u);

  // Text: a short value, one cut to its cell (the indicator keeps its whole
  // length), a null, and one of a length the driver did not know.
  const char text[kRows][kWidth] = {{'a', 'b', 0}, {'0', '1', '2', '3', '4', '5', '6', 0}, {}, {'x', 'y', 'z', 'w', 'v', 'u', 't', 0}};
  const int32_t textInd[kRows] = {2, 20, kQNSqnNull, kQNSqnNoTotal};
  // Bytes end at their length: no terminator, zeros included; a cut value fills its cell.
  const char bytes[kRows][kWidth] = {{'\x01', 0, '\x02'}, {'1', '2', '3', '4', '5', '6', '7', '8'}, {}, {}};
  const int32_t bytesInd[kRows] = {3, 9, 0, kQNSqnUnavailable};
  for (int32_t r = 0; r < kRows; ++r) {
    std::memcpy(bound[0].buffer + r * kWidth, text[r], kWidth);
    bound[0].indicators[r] = textInd[r];
    std::memcpy(bound[1].buffer + r * kWidth, bytes[r], kWidth);
    bound[1].indicators[r] = bytesInd[r];
    const int32_t number = -100 - r;
    std::memcpy(bound[2].buffer + r * 4, &number, 4);
    bound[2].indicators[r] = r == 2 ? kQNSqnNull : 4;
  }

  // Rows 1..3 into rows 0..2 of the caller's buffers.
  Target t(kWidth, kRows), b(kWidth, kRows), l(4, kRows);
  const QNSqnBound targets[] = {
      {kQNBindText, t.values.data(), kWidth, t.indicators.data()},
      {kQNBindBytes, b.values.data(), kWidth, b.indicators.data()},
      {kQNBindLong, l.values.data(), 4, l.indicators.data()},
  };
  shadow.CopyTo(targets, 1, kRows - 1);
  for (int32_t r = 0; r < kRows - 1; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(t.indicators[static_cast<size_t>(r)], textInd[r + 1]);
    EXPECT_EQ(b.indicators[static_cast<size_t>(r)], bytesInd[r + 1]);
    int32_t number = 0;
    std::memcpy(&number, l.values.data() + r * 4, 4);
    EXPECT_EQ(number, -100 - (r + 1));  // fixed forms are copied whole, nulls too
  }
  const auto cell = [](const Target& x, int32_t r) {
    return std::string(x.values.data() + r * kWidth, kWidth);
  };
  // The cut text arrives with its terminator, the unknown length as the whole cell.
  EXPECT_STREQ(cell(t, 0).c_str(), "0123456");
  EXPECT_EQ(cell(t, 2), std::string(text[3], kWidth));
  EXPECT_EQ(cell(b, 0), "12345678");
  // A value's bytes and nothing of the cell beyond them.
  Target first(kWidth, kRows), firstBytes(kWidth, kRows), firstLong(4, kRows);
  const QNSqnBound firstTargets[] = {
      {kQNBindText, first.values.data(), kWidth, first.indicators.data()},
      {kQNBindBytes, firstBytes.values.data(), kWidth, firstBytes.indicators.data()},
      {kQNBindLong, firstLong.values.data(), 4, firstLong.indicators.data()},
  };
  shadow.CopyTo(firstTargets, 0, 1);
  EXPECT_EQ(cell(first, 0), std::string("ab\0#####", kWidth));
  EXPECT_EQ(cell(firstBytes, 0), std::string("\x01\0\x02#####", kWidth));
  // Rows past the packet are not copied at all.
  Target none(kWidth, kRows), noneBytes(kWidth, kRows), noneLong(4, kRows);
  const QNSqnBound noneTargets[] = {
      {kQNBindText, none.values.data(), kWidth, none.indicators.data()},
      {kQNBindBytes, noneBytes.values.data(), kWidth, noneBytes.indicators.data()},
      {kQNBindLong, noneLong.values.data(), 4, noneLong.indicators.data()},
  };
  shadow.CopyTo(noneTargets, 2, kRows);
  EXPECT_EQ(none.values, std::vector<char>(kWidth * kRows, kStale));
}

}  // namespace
