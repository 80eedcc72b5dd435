// Float columns through the ODBC layer, on both drivers: a packet of floats
// stays inside a buffer of exactly its rows (the SQLite driver steps
// SQL_C_FLOAT arrays by a double's size), values a float cannot hold are
// unavailable rather than garbage, and GetData refuses a buffer smaller than
// the value it would write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support.h"
#include "testkit/layers.h"

namespace {

constexpr int kRows = 50;
constexpr int kPacket = 20;
constexpr unsigned char kGuardByte = 0xEE;
constexpr size_t kGuardFloats = kPacket;  // as much again as the packet: a double's stride stays inside it

std::vector<QNTestLayer> OdbcLayers() {
  std::vector<QNTestLayer> odbc;
  for (const QNTestLayer& l : QNTestLayers())
    if (l.odbc) odbc.push_back(l);
  return odbc;
}

class OdbcFloat : public QNTestLayerSession {
 protected:
  void SetUp() override {
    QNTestLayerSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // r: i / 4 (exact in a float), null every fifth row; huge: beyond a float.
    Exec("CREATE TEMPORARY TABLE qn_floats(id INTEGER, r REAL, huge DOUBLE PRECISION)");
    std::string rows = "INSERT INTO qn_floats VALUES ";
    for (int i = 1; i <= kRows; ++i)
      rows += (i > 1 ? ", (" : "(") + std::to_string(i) + ", " + (i % 5 == 0 ? "NULL" : std::to_string(i / 4.0)) +
              ", 1e300)";
    Exec(rows);
  }
};

TEST_P(OdbcFloat, APacketOfFloatsStaysInsideItsBuffer) {
  ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, std::to_string(kPacket)).IsSuccess());
  ASSERT_TRUE(db.Run("SELECT id, r, huge FROM qn_floats ORDER BY id").IsSuccess()) << db.CursorErrors();
  std::vector<int32_t> ids(kPacket), idInd(kPacket), rInd(kPacket), hugeInd(kPacket);
  // One allocation per float column: the packet, then guard bytes the layer must not touch.
  std::vector<unsigned char> real((kPacket + kGuardFloats) * sizeof(float), kGuardByte);
  std::vector<unsigned char> huge((kPacket + kGuardFloats) * sizeof(float), kGuardByte);
  auto& c = *db.cursor;
  ASSERT_TRUE(c.BindColumn(1, kQNBindLong, ids.data(), 4, idInd.data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(2, kQNBindFloat, real.data(), 4, rInd.data()).IsSuccess());
  ASSERT_TRUE(c.BindColumn(3, kQNBindFloat, huge.data(), 4, hugeInd.data()).IsSuccess());
  int seen = 0;
  int32_t rows = 0;
  QNSuccess s;
  while ((s = QNTestPoll([&] { return c.Fetch(rows); })).IsSuccess()) {
    for (size_t b = kPacket * sizeof(float); b < real.size(); ++b) {
      ASSERT_EQ(real[b], kGuardByte) << "written past the packet at byte " << b;
      ASSERT_EQ(huge[b], kGuardByte) << "written past the packet at byte " << b;
    }
    for (int r = 0; r < rows; ++r) {
      const int i = ids[static_cast<size_t>(r)];
      SCOPED_TRACE(i);
      EXPECT_EQ(i, seen + r + 1);
      if (i % 5 == 0) {
        EXPECT_EQ(rInd[static_cast<size_t>(r)], kQNSqnNull);
      } else {
        float f = 0;
        std::memcpy(&f, &real[static_cast<size_t>(r) * sizeof f], sizeof f);
        EXPECT_EQ(f, static_cast<float>(i / 4.0));
        EXPECT_EQ(rInd[static_cast<size_t>(r)], 4);
      }
      EXPECT_EQ(hugeInd[static_cast<size_t>(r)], kQNSqnUnavailable);
    }
    seen += rows;
  }
  EXPECT_EQ(s, QNSuccess::Fail(kQNSqnNoData)) << db.CursorErrors();
  EXPECT_EQ(seen, kRows);
}

TEST_P(OdbcFloat, GetDataReadsAFloatAndRefusesASmallerBuffer) {
  ASSERT_TRUE(db.Run("SELECT r, huge, id FROM qn_floats WHERE id IN (5, 6) ORDER BY id").IsSuccess())
      << db.CursorErrors();
  ASSERT_TRUE(db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, "1").IsSuccess());
  auto& c = *db.cursor;
  int32_t rows = 0, length = 0;
  ASSERT_TRUE(QNTestPoll([&] { return c.Fetch(rows); }).IsSuccess()) << db.CursorErrors();
  ASSERT_EQ(rows, 1);
  float value[2] = {-1, -1};
  ASSERT_TRUE(c.GetData(1, kQNBindFloat, value, sizeof(float), length).IsSuccess()) << db.CursorErrors();
  EXPECT_EQ(length, kQNSqnNull);

  ASSERT_TRUE(QNTestPoll([&] { return c.Fetch(rows); }).IsSuccess()) << db.CursorErrors();
  // A buffer narrower than a float: refused before the driver writes into it.
  char narrow[2] = {'a', 'b'};
  EXPECT_EQ(c.GetData(1, kQNBindFloat, narrow, sizeof narrow, length), QNSuccess::Fail(kQNSqnError));
  EXPECT_EQ(narrow[0], 'a');
  EXPECT_EQ(narrow[1], 'b');
  QNString message, state;
  int32_t native = 0;
  ASSERT_TRUE(c.GetError(message, state, native).IsSuccess());
  EXPECT_EQ(state, "HY090");

  ASSERT_TRUE(c.GetData(1, kQNBindFloat, value, sizeof(float), length).IsSuccess()) << db.CursorErrors();
  EXPECT_EQ(value[0], 1.5f);
  EXPECT_EQ(value[1], -1.0f);
  EXPECT_EQ(length, 4);
  ASSERT_TRUE(c.GetData(2, kQNBindFloat, value, sizeof(float), length).IsSuccess()) << db.CursorErrors();
  EXPECT_EQ(length, kQNSqnUnavailable);
  EXPECT_EQ(value[1], -1.0f);
}

INSTANTIATE_TEST_SUITE_P(Odbc, OdbcFloat, ::testing::ValuesIn(OdbcLayers()), QNTestLayerName);

}  // namespace
