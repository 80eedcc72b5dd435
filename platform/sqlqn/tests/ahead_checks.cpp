// Checks of the rows a layer reads ahead.
#include "ahead_checks.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRowsBeforeTheError = 99;
constexpr int kLargeRows = 12;
constexpr size_t kLargeValueBytes = 700000;
// Must exceed the longest value, "12:" and 700,000 characters (700,003) with its terminator, so
// that one GetData call takes a whole value.
constexpr size_t kLargeBufferBytes = 800000;

QNSuccess OneRow(QNTestSession& db, bool on) {
  return db.cursor->SetOption(kQNSqnOptionOneRowPerFetch, on ? "1" : "0");
}
QNSuccess Fetch(QNTestSession& db, int32_t& rows) { return QNTestPoll([&] { return db.cursor->Fetch(rows); }); }

}  // namespace

void QNTestExpectRowsThenTheError(QNTestSession& db, const char* failing, const std::vector<std::string>& messageParts) {
  struct Case { bool oneRow; const char* packet; };
  // With packets of 40 the good rows come as 40, 40 and 19, the last packet cut short by the
  // failing row. With packets of 99 the good rows fill the first packet exactly, so the error has
  // to come on a fetch that delivers nothing.
  for (const Case c : {Case{true, "100"}, Case{false, "40"}, Case{false, "1"}, Case{false, "99"}}) {
    SCOPED_TRACE(std::string(c.oneRow ? "one row" : "packet ") + c.packet);
    ASSERT_TRUE(db.connection->SetOption(kQNSqnOptionRowsPerFetch, c.packet).IsSuccess());
    ASSERT_TRUE(db.Run(failing).IsSuccess()) << db.CursorErrors();
    ASSERT_TRUE(OneRow(db, c.oneRow).IsSuccess());
    // Sized for the largest packet, 100 rows, although 99 good rows are expected.
    std::vector<int32_t> values(kRowsBeforeTheError + 1), ind(kRowsBeforeTheError + 1);
    ASSERT_TRUE(db.cursor->BindColumn(1, kQNBindLong, values.data(), 4, ind.data()).IsSuccess());
    int delivered = 0;
    int32_t rows = 0;
    QNSuccess s;
    while ((s = Fetch(db, rows)).IsSuccess()) {
      for (int r = 0; r < rows; ++r) ASSERT_EQ(values[static_cast<size_t>(r)], delivered + r + 1);
      delivered += rows;
    }
    EXPECT_EQ(delivered, kRowsBeforeTheError);
    EXPECT_EQ(s, QNSuccess::Fail(kQNSqnError));
    // Read once and kept, because reading the errors also uses them up and each part is searched
    // for in the same text.
    const std::string errors = db.CursorErrors();
    for (const std::string& part : messageParts) EXPECT_NE(errors.find(part), std::string::npos) << errors;
    // The failure is answered once; then the result set has no more rows.
    EXPECT_EQ(Fetch(db, rows), QNSuccess::Fail(kQNSqnNoData));
  }
}

void QNTestExpectLargeRowsWhole(QNTestSession& db) {
  ASSERT_TRUE(OneRow(db, true).IsSuccess());
  int32_t rows = 0;
  std::vector<char> body(kLargeBufferBytes);
  for (int i = 1; i <= kLargeRows; ++i) {
    ASSERT_TRUE(Fetch(db, rows).IsSuccess()) << db.CursorErrors();
    ASSERT_EQ(rows, 1);
    int32_t length = 0;
    ASSERT_TRUE(db.cursor->GetData(2, kQNBindText, body.data(), static_cast<int32_t>(body.size()), length).IsSuccess());
    // Each row has its own letter, 'A' for row 1 up to 'L' for row 12, so a value left over from
    // another row is noticed.
    const std::string expected = std::to_string(i) + ":" + std::string(kLargeValueBytes, static_cast<char>(64 + i));
    ASSERT_EQ(length, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::string(body.data()), expected) << i;
  }
  EXPECT_EQ(Fetch(db, rows), QNSuccess::Fail(kQNSqnNoData));
}
