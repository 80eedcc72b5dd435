// The scanner of SQL texts and the three operations over it.
#include "statementtext.h"

#include <array>
#include <cctype>

namespace rdblink {
namespace {

// Gives each byte of a text a zone first, then lets the operations test characters against that
// array, so quotes and comments are judged in one place. The array is as long as its text and
// shares its indexes; CleanStatement can therefore blank characters one for one without scanning
// again. AnalyseStatements first looks for keywords that keep the text whole, and cuts at
// line-starting SELECTs only when it finds none.
enum class Zone : unsigned char { Code, Literal, Identifier, LineComment, BlockComment };

// The zone of every byte of the text. Quote and comment markers belong to
// the zone they open or close.
std::vector<Zone> Zones(std::string_view s) {
  std::vector<Zone> z(s.size(), Zone::Code);
  Zone zone = Zone::Code;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    switch (zone) {
      case Zone::Code:
        if (c == '\'') zone = Zone::Literal;
        else if (c == '"') zone = Zone::Identifier;
        else if (c == '-' && next == '-') zone = Zone::LineComment;
        else if (c == '/' && next == '*') {
          z[i] = z[i + 1] = Zone::BlockComment;
          ++i;
          zone = Zone::BlockComment;
          continue;
        }
        z[i] = zone;
        break;
      case Zone::Literal:
        z[i] = zone;
        if (c == '\'') {
          if (next == '\'') z[++i] = zone;  // a doubled quote stays inside
          else zone = Zone::Code;
        }
        break;
      case Zone::Identifier:
        z[i] = zone;
        if (c == '"') zone = Zone::Code;
        break;
      case Zone::LineComment:
        // The line break belongs to the code again.
        if (c == '\n' || c == '\r') zone = Zone::Code;
        z[i] = zone;
        break;
      case Zone::BlockComment:
        z[i] = zone;
        if (c == '*' && next == '/') {
          z[++i] = zone;
          zone = Zone::Code;
        }
        break;
    }
  }
  return z;
}

// Bytes from 0x80 up count as word characters, so a keyword touching a non-ASCII letter is part of
// a longer name.
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '#' || u >= 0x80;
}

// The word must be given in upper case, as only the text is raised. Checking the zone of the first
// byte is enough: a quote or comment marker further on would already fail the letter comparison.
bool WordAt(std::string_view s, const std::vector<Zone>& z, size_t i, std::string_view word) {
  if (i + word.size() > s.size() || z[i] != Zone::Code) return false;
  if (i > 0 && IsWordChar(s[i - 1])) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
  const size_t end = i + word.size();
  return end == s.size() || !IsWordChar(s[end]);
}

// The code word that ends right before position i (comments and blanks skipped).
QNString PreviousWord(std::string_view s, const std::vector<Zone>& z, size_t i) {
  size_t end = i;
  while (end > 0 && (z[end - 1] != Zone::Code || std::isspace(static_cast<unsigned char>(s[end - 1])))) --end;
  size_t begin = end;
  while (begin > 0 && z[begin - 1] == Zone::Code && IsWordChar(s[begin - 1])) --begin;
  return QNString(s.substr(begin, end - begin)).Upper();
}

bool HoldsSql(std::string_view piece) {
  const std::vector<Zone> z = Zones(piece);
  for (size_t i = 0; i < piece.size(); ++i)
    if (z[i] == Zone::Code && !std::isspace(static_cast<unsigned char>(piece[i])) &&
        !(piece[i] == '-' && i + 1 < piece.size() && piece[i + 1] == '-'))
      return true;
  return false;
}

}  // namespace

QNString CleanStatement(std::string_view sql) {
  const std::vector<Zone> z = Zones(sql);
  std::string out(sql);
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (z[i] != Zone::Code || (c != ';' && c != '\n' && c != '\r')) continue;
    // In "a -- x\r\nb" the \r at 6 follows a comment byte and stays; the \n at 7 follows that \r,
    // so the test looks two bytes back to 5 and keeps it too.
    const bool endsLineComment = i > 0 && z[i - 1] == Zone::LineComment;
    const bool secondOfPair = c == '\n' && i > 0 && out[i - 1] == '\r' && i > 1 && z[i - 2] == Zone::LineComment;
    if (endsLineComment || secondOfPair) continue;
    out[i] = ' ';
  }
  return QNString(std::move(out));
}

bool ContainsKeyword(std::string_view sql, std::string_view word) {
  const std::vector<Zone> z = Zones(sql);
  const QNString upper = QNString(word).Upper();
  for (size_t i = 0; i < sql.size(); ++i)
    if (WordAt(sql, z, i, upper.view())) return true;
  return false;
}

StatementPlan AnalyseStatements(std::string_view sql) {
  StatementPlan plan;
  // This test comes before EXEC, so a CREATE PROCEDURE whose body holds EXEC is still planned as a
  // procedure.
  if (ContainsKeyword(sql, "CREATE") || ContainsKeyword(sql, "PROCEDURE")) {
    plan.kind = StatementPlan::Kind::Procedure;
    return plan;
  }
  if (ContainsKeyword(sql, "EXEC")) {
    plan.kind = StatementPlan::Kind::Exec;
    return plan;
  }
  static constexpr std::array<std::string_view, 6> kContinuing = {"UNION", "INTERSECT", "MINUS",
                                                                  "EXCEPT", "ALL", "DISTINCT"};
  const std::vector<Zone> z = Zones(sql);
  std::vector<size_t> cuts;
  int depth = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    if (z[i] != Zone::Code) continue;
    // An unmatched ")" leaves the depth at 0; a negative depth would block all later cuts.
    if (sql[i] == '(') ++depth;
    else if (sql[i] == ')' && depth > 0) --depth;
    if (i == 0 || (sql[i - 1] != '\n' && sql[i - 1] != '\r') || depth != 0) continue;
    if (!WordAt(sql, z, i, "SELECT")) continue;
    const QNString before = PreviousWord(sql, z, i);
    bool continues = false;
    for (std::string_view w : kContinuing) continues = continues || before == w;
    if (!continues) cuts.push_back(i);
  }
  size_t from = 0;
  // The end of the text closes the last piece. "SELECT a FROM t\nSELECT b FROM u" gives cuts 16
  // and 31, hence pieces 0-15 and 16-30, the first keeping its line break.
  cuts.push_back(sql.size());
  for (size_t cut : cuts) {
    const std::string_view piece = sql.substr(from, cut - from);
    if (HoldsSql(piece)) plan.pieces.emplace_back(piece);
    from = cut;
  }
  return plan;
}

}  // namespace rdblink
