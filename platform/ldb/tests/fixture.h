// Helpers shared by the local database tests: defining a result the way the
// fetch engine does and filling it from packets.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ldb_store/document.h"
#include "testkit/rows.h"

// Defines a result from short column names and types, then fills it with literal texts through the
// packet interface; Define comes first, as StoreTexts needs the result it returns.
struct ColumnSpec {
  const char* name;
  int32_t type;
};

inline QNLDBResult* Define(QNLDBDocument& doc, const char* resultName, std::vector<ColumnSpec> cols) {
  std::vector<QNDAColumn> described(cols.size());
  for (size_t i = 0; i < cols.size(); ++i) {
    // Result "N" and column "city" give "N.city", the name the tests' formulas use.
    described[i].name = QNString(resultName) + "." + cols[i].name;
    described[i].type = cols[i].type;
    described[i].kind = cols[i].type == 6 ? 3 : 1;
  }
  QNDAResultInfo info;
  info.resultName = resultName;
  info.columnCount = static_cast<int32_t>(cols.size());
  // The description only borrows this array, which must stay alive through DefineResult.
  info.columns = described.data();
  EXPECT_TRUE(doc.DefineResult(info).IsSuccess());
  return info.result;
}

// Stores rows of texts ("~" null) as one packet of zero-terminated text cells.
inline void StoreTexts(QNLDBResult& r, const std::vector<std::vector<const char*>>& rows) {
  // The first row sets the width, so every other row needs at least as many cells.
  const size_t cols = rows.empty() ? 0 : rows[0].size();
  constexpr uint32_t kStride = 32;
  std::vector<std::vector<char>> buffers(cols, std::vector<char>(rows.size() * kStride, 0));
  std::vector<std::vector<int32_t>> indicators(cols, std::vector<int32_t>(rows.size(), 0));
  for (size_t row = 0; row < rows.size(); ++row)
    for (size_t c = 0; c < cols; ++c) {
      // A null cell is marked by its indicator alone. Other texts are cut at 31 characters, which
      // leaves the last of the 32 zero-filled bytes as terminator; row 2 starts at byte 64.
      if (std::strcmp(rows[row][c], "~") == 0) indicators[c][row] = kQNLSIndicatorNull;
      else std::strncpy(&buffers[c][row * kStride], rows[row][c], kStride - 1);
    }
  // The packet points into buffers and indicators, so both must outlive the StorePacket call.
  std::vector<QNLSPacketColumn> packet(cols);
  for (size_t c = 0; c < cols; ++c)
    packet[c] = {buffers[c].data(), indicators[c].data(), kStride, kQNLSBindChar, QNLSPacketForm::Binding};
  ASSERT_TRUE(r.StorePacket(packet, static_cast<uint32_t>(rows.size())).IsSuccess());
}
