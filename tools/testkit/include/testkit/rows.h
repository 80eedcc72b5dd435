// A table's contents as text lines, for comparing with an expected table:
// one line per row, its cells joined by "|"; a null cell reads "~" and a
// cell whose value is not available reads "?".
#pragma once

#include <string>
#include <vector>

#include "ldb/interfaces.h"

inline std::vector<std::string> RowsOf(QNLDBTable& t) {
  std::vector<std::string> out;
  for (uint32_t r = 0; r < t.GetRowCount(); ++r) {
    std::string line;
    for (uint32_t c = 0; c < t.GetColumnCount(); ++c) {
      if (c) line += "|";
      QNString text;
      // GetCellText fails without a code for a null cell, with one for a
      // value that is not available.
      const QNSuccess s = t.GetColumn(c)->GetCellText(r, text);
      line += s.IsSuccess() ? text.str() : s.Code() ? std::string("?") : std::string("~");
    }
    out.push_back(line);
  }
  return out;
}
