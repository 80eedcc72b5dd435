// Universe SQL held structurally: a text cut into literal pieces and table
// references ("@T(name)"), parsed once when a universe is loaded and rendered
// through a table text map each time SQL is asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "universe/table_text_map.h"

namespace qn_universe {

struct SqlPiece {
  std::string literal;  // used when table is 0
  int32_t table = 0;    // a table reference
};

class SqlText {
 public:
  // Resolves a referenced name (or decimal id) to a table id, 0 when unknown.
  using Resolver = std::function<int32_t(std::string_view)>;
  // Names a table when it is rendered without a map entry.
  using Namer = std::function<std::string(int32_t)>;

  // Parses `raw`; on failure answers false with `error` naming the problem.
  bool Parse(std::string_view raw, const Resolver& resolve, std::string& error);

  [[nodiscard]] bool IsEmpty() const { return raw_.empty(); }
  [[nodiscard]] const std::string& Raw() const { return raw_; }
  // The referenced tables in order of appearance, each once.
  [[nodiscard]] const std::vector<int32_t>& Tables() const { return tables_; }
  [[nodiscard]] std::string Render(const QNTableTextMap& map, const Namer& name) const;

 private:
  std::string raw_;
  std::vector<SqlPiece> pieces_;
  std::vector<int32_t> tables_;
};

}  // namespace qn_universe
