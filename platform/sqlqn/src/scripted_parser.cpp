// The parser of the scripted layer's scripts: turns the text of a script
// (sqlqn/scripted.h) into a QNSqnScript, line by line, and names the first
// line it cannot read. It checks the script's own limits (one value per
// column, REPEAT no longer than 64 MiB) so that the replay can trust them.
#include "scripted_script.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// Turns script text into blocks of answers and result sets, stopping at the first line that fails.
// Connect and option lines apply to the whole script; answers and columns go to the newest
// statement block, and rows and fetch answers to that block's newest result set, so the order of
// lines carries meaning. A method that meets a bad line leaves its reason in a shared string and
// answers false, and the top loop adds the line number and the line itself.
std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

// A REPEAT cell longer than this is refused, so a typing slip in a script
// cannot exhaust the memory of a test run.
constexpr size_t kMaxRepeatBytes = size_t{64} << 20;

bool IsBinary(int16_t t) { return t == kQNSqlBinary || t == kQNSqlVarBinary || t == kQNSqlLongVarBinary; }

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool Parse(QNSqnScript& out, std::string& error) {
    std::istringstream in{std::string(text_)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      // Blank and comment lines are counted too, so the number in an error is the line's place in
      // the whole text.
      ++number;
      line = Trim(line);
      if (line.empty() || line[0] == '#') continue;
      if (!Line(out, line)) {
        error = "script line " + std::to_string(number) + ": " + error_ + ": " + line;
        return false;
      }
    }
    return true;
  }

 private:
  // The constant false lets a caller record the reason and leave in one return statement.
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  // "running N", "info NATIVE TEXT", "error NATIVE TEXT", "lost", "ok".
  bool ParseAnswer(std::istringstream& words, QNSqnScriptAnswer& a, bool allowLost) {
    std::string kind;
    words >> kind;
    if (kind == "running") {
      // Only the count is set here, so a second line can complete the same answer: "execute
      // running 2" followed by "execute error 7 text" leaves running = 2 and the error together.
      // Fetch lines do not combine this way, since each makes a fault of its own.
      if (!(words >> a.running) || a.running < 0) return Fail("expected a count");
      return true;
    }
    if (kind == "ok") { a.kind = QNSqnScriptAnswer::Kind::Ok; return true; }
    if (kind == "lost" && allowLost) {
      a.kind = QNSqnScriptAnswer::Kind::Lost;
      a.native = kQNSqnLostConnection;
      a.text = "the connection to the server was lost";
      return true;
    }
    if (kind != "info" && kind != "error") return Fail("unknown answer \"" + kind + "\"");
    a.kind = kind == "info" ? QNSqnScriptAnswer::Kind::Info : QNSqnScriptAnswer::Kind::Error;
    if (!(words >> a.native)) return Fail("expected a native code");
    std::string rest;
    std::getline(words, rest);
    a.text = Trim(rest);
    return true;
  }

  // The pointer holds only until the next statement line, because adding a block may move the
  // others.
  QNSqnScriptBlock* Current(QNSqnScript& s) { return s.blocks.empty() ? nullptr : &s.blocks.back(); }

  bool Line(QNSqnScript& s, const std::string& line) {
    std::istringstream words(line);
    std::string head;
    words >> head;
    if (head == "connect") return ParseAnswer(words, s.connect, false);
    if (head == "option") {
      int n;
      if (!(words >> n)) return Fail("expected an option number");
      std::string rest;
      std::getline(words, rest);
      s.options[n] = Trim(rest);
      return true;
    }
    if (head == "statement") {
      std::string rest;
      std::getline(words, rest);
      s.blocks.push_back(QNSqnScriptBlock{});
      s.blocks.back().pattern = QNSqnScriptUpper(Trim(rest));
      return true;
    }
    QNSqnScriptBlock* b = Current(s);
    if (!b) return Fail("a statement block must come first");
    if (head == "prepare") return ParseAnswer(words, b->prepare, false);
    if (head == "execute") return ParseAnswer(words, b->execute, true);
    if (head == "nextresult") return ParseAnswer(words, b->nextResult, false);
    // The line is already trimmed and begins with the directive, so find stops at the directive
    // itself even if a column has the same name.
    if (head == "columns") return Columns(*b, line.substr(line.find("columns") + 7));
    if (b->results.empty()) return Fail("rows and fetch answers need columns first");
    QNSqnScriptResultSet& r = b->results.back();
    if (head == "row") return Row(r, line.substr(line.find("row") + 3));
    if (head == "fetch") {
      QNSqnScriptFault f;
      // The rows read so far fix the place of the fault: after two row lines beforeRow is 2. That
      // count only grows, which keeps the faults in row order.
      f.beforeRow = r.rows.rows.size();
      if (!ParseAnswer(words, f.answer, true)) return false;
      r.faults.push_back(f);
      return true;
    }
    return Fail("unknown directive");
  }

  bool Columns(QNSqnScriptBlock& b, std::string_view spec) {
    QNSqnScriptResultSet r;
    std::string list(spec);
    std::istringstream parts(list);
    std::string part;
    while (std::getline(parts, part, ',')) {
      std::istringstream w(part);
      QNSqnColumnInfo c;
      std::string name;
      int type = 0, size = 0, scale = 0;
      if (!(w >> name >> type >> size >> scale)) return Fail("a column is NAME TYPE SIZE SCALE");
      c.name = name;
      c.type = static_cast<int16_t>(type);
      c.size = size;
      c.scale = static_cast<int16_t>(scale);
      r.rows.columns.push_back(c);
    }
    if (r.rows.columns.empty()) return Fail("no columns");
    // Each columns line opens a further result set of the block, and the row and fetch lines after
    // it go there.
    b.results.push_back(std::move(r));
    return true;
  }

  // Splits at each bar, with a backslash before a bar making it part of the value: a\|b|c gives
  // the cells "a|b" and "c". A backslash before anything else is kept as it is. Cells are trimmed
  // before they are tested for NULL, UNAVAILABLE or REPEAT.
  bool Row(QNSqnScriptResultSet& r, std::string_view spec) {
    std::vector<QNSqnCell> cells;
    std::string cell;
    auto finish = [&] {
      const std::string t = Trim(cell);
      cell.clear();
      QNSqnCell c;
      if (t == "NULL") {
        c.kind = QNSqnValue::Kind::Null;
      } else if (t == "UNAVAILABLE") {
        c.kind = QNSqnValue::Kind::Unavailable;
      } else if (t.rfind("REPEAT ", 0) == 0) {
        std::istringstream w(t.substr(7));
        size_t n = 0;
        std::string unit;
        w >> n;
        std::getline(w, unit);
        unit = Trim(unit);
        // Dividing the limit avoids an overflow in n times the unit's size, and the max avoids
        // dividing by zero for an empty unit. With the unit "ab" the largest n is 33554432.
        if (n > kMaxRepeatBytes / std::max<size_t>(unit.size(), 1)) return false;
        c.kind = QNSqnValue::Kind::Text;
        for (size_t i = 0; i < n; ++i) c.bytes += unit;
      } else {
        c.kind = QNSqnValue::Kind::Text;
        c.bytes = t;
      }
      const size_t col = cells.size();
      // The number of finished cells is the index of this one. It is checked against the columns
      // because a row with too many cells is refused only after all of them are split.
      if (col < r.rows.columns.size() && IsBinary(r.rows.columns[col].type) && c.kind == QNSqnValue::Kind::Text)
        c.kind = QNSqnValue::Kind::Blob;
      cells.push_back(std::move(c));
      return true;
    };
    for (size_t i = 0; i < spec.size(); ++i) {
      if (spec[i] == '\\' && i + 1 < spec.size() && spec[i + 1] == '|') {
        cell.push_back('|');
        ++i;
      } else if (spec[i] == '|') {
        if (!finish()) return Fail("REPEAT is too long");
      } else {
        cell.push_back(spec[i]);
      }
    }
    // No bar follows the last cell, so it is finished here; an empty row line therefore yields one
    // empty text cell.
    if (!finish()) return Fail("REPEAT is too long");
    if (cells.size() != r.rows.columns.size()) return Fail("the row does not have one value per column");
    r.rows.rows.push_back(std::move(cells));
    return true;
  }

  std::string_view text_;
  std::string error_;
};

}  // namespace

bool QNSqnParseScript(std::string_view text, QNSqnScript& out, std::string& error) {
  return Parser(text).Parse(out, error);
}

std::string QNSqnScriptUpper(std::string s) {
  // toupper is undefined for negative values other than EOF, which a plain char above 127 can be;
  // hence the unsigned cast.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
