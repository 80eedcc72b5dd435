// Parsing and rendering of structural universe SQL.
#include "sql_text.h"

#include <algorithm>

namespace qn_universe {

bool SqlText::Parse(std::string_view raw, const Resolver& resolve, std::string& error) {
  raw_.assign(raw);
  // Lets one object be parsed again without mixing in pieces or tables of the earlier text.
  pieces_.clear();
  tables_.clear();
  std::string literal;
  size_t i = 0;
  while (i < raw.size()) {
    char c = raw[i];
    if (c != '@') {
      literal.push_back(c);
      ++i;
      continue;
    }
    // Must come before the reference test: "@@T(x)" then yields the literal text "@T(x)" and no
    // reference.
    if (i + 1 < raw.size() && raw[i + 1] == '@') {  // "@@" writes one "@"
      literal.push_back('@');
      i += 2;
      continue;
    }
    // A lone "@" is ordinary text.
    if (raw.substr(i, 3) != "@T(") {
      literal.push_back(c);
      ++i;
      continue;
    }
    size_t close = raw.find(')', i + 3);
    if (close == std::string_view::npos) {
      error = "unterminated table reference \"" + std::string(raw.substr(i, 20)) + "\"";
      return false;
    }
    // The 3 skips "@T(". For "@T(Sales)" at 0, `close` is 8 and the name has 8 - 0 - 3 = 5
    // characters. A name cannot hold ")", since the first one ends it.
    std::string_view name = raw.substr(i + 3, close - i - 3);
    int32_t table = resolve(name);
    if (table == 0) {
      error = "unknown table \"" + std::string(name) + "\" in SQL";
      return false;
    }
    if (!literal.empty()) pieces_.push_back({std::move(literal), 0});
    // A moved-from string has no guaranteed content, so it is emptied before reuse.
    literal.clear();
    pieces_.push_back({std::string(), table});
    // `pieces_` keeps repeated references for rendering; this list takes each table once.
    if (std::find(tables_.begin(), tables_.end(), table) == tables_.end()) tables_.push_back(table);
    i = close + 1;
  }
  if (!literal.empty()) pieces_.push_back({std::move(literal), 0});
  return true;
}

std::string SqlText::Render(const QNTableTextMap& map, const Namer& name) const {
  std::string out;
  out.reserve(raw_.size() + 16);
  for (const SqlPiece& p : pieces_) {
    if (p.table == 0) {
      out += p.literal;
    } else if (const QNString* text = map.Find(p.table)) {
      out += text->view();
    } else {
      out += name(p.table);
    }
  }
  return out;
}

}  // namespace qn_universe
