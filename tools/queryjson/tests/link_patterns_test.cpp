// Links and bracket levels of three conditions, every pattern a query file
// can write, generated into SQL: each condition appears once, and the WHERE
// clause means what the links and levels say. A link's level is the bracket
// level of the connective before its condition: a higher level binds first,
// and at the same level AND binds before OR.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "query/query.h"
#include "queryjson/query_reader.h"
#include "stmtforge/sql_generator.h"
#include "universe_json/builder.h"
#include "utilkit/batchmode.h"

namespace {

// Pattern::Expected and the test body are written out for exactly three conditions, so a different
// count needs changes there too.
constexpr int kConditions = 3;
constexpr int kLevels = 4;  // 0..3 for the second and third link
constexpr std::array<const char*, kConditions> kObjects = {"A", "B", "C"};

// One case of the test. Index k describes the link in front of condition k, so entries 1 and 2
// carry the connectives and levels, and entry 0 stays at its default.
struct Pattern {
  std::array<bool, kConditions> orLink{};  // [0] unused: the first condition links to nothing
  std::array<int, kConditions> level{};

  // With OR at level 2 and then AND at level 0 this gives "a OR(2) b AND(0) c", the trace text
  // that identifies a failing pattern.
  [[nodiscard]] std::string Describe() const {
    std::string s = "a";
    for (int k = 1; k < kConditions; ++k)
      s += std::string(orLink[k] ? " OR" : " AND") + "(" + std::to_string(level[k]) + ") " + static_cast<char>('a' + k);
    return s;
  }
  // The connective's precedence as the query model ranks it.
  [[nodiscard]] int Precedence(int k) const { return 2 * level[k] + (orLink[k] ? 0 : 1); }
  [[nodiscard]] bool Expected(const std::array<bool, kConditions>& v) const {
    auto apply = [&](int k, bool x, bool y) { return orLink[k] ? x || y : x && y; };
    // Doubling the level keeps the extra 1 for AND below the next level: OR at level 1 ranks 2,
    // AND at level 0 ranks 1, so a AND(0) b OR(1) c means a AND (b OR c). A tie needs the same
    // level and the same connective, and then either grouping gives the same value.
    if (Precedence(1) >= Precedence(2)) return apply(2, apply(1, v[0], v[1]), v[2]);
    return apply(1, v[0], apply(2, v[1], v[2]));
  }
};

// A boolean expression over the letters a, b, c with AND, OR and
// parentheses, read with SQL's precedence.
class Expression {
 public:
  explicit Expression(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}
  // Starts from the first token on each call, so one Expression serves all eight assignments. ok
  // also requires that every token was used: "a b" stops after a and does not read.
  bool Evaluate(const std::array<bool, kConditions>& v, bool& ok) {
    values_ = v;
    at_ = 0;
    ok_ = true;
    const bool r = Or();
    ok = ok_ && at_ == tokens_.size();
    return r;
  }

 private:
  // The right-hand side is parsed before it is combined with r. Written as r || And(), a true r
  // would skip the call and leave its tokens unread.
  bool Or() {
    bool r = And();
    while (Peek() == "OR") ++at_, r = And() || r;
    return r;
  }
  bool And() {
    bool r = Term();
    while (Peek() == "AND") ++at_, r = Term() && r;
    return r;
  }
  // Consumes a token even at the end of the input, which moves at_ past the size; ok_ is cleared
  // in that case, so the result is still reported as unreadable.
  bool Term() {
    const std::string t = Peek();
    ++at_;
    if (t == "(") {
      const bool r = Or();
      if (Peek() != ")") ok_ = false;
      ++at_;
      return r;
    }
    if (t.size() == 1 && t[0] >= 'a' && t[0] < 'a' + kConditions) return values_[static_cast<size_t>(t[0] - 'a')];
    ok_ = false;
    return false;
  }
  // The empty string marks the end. Tokens() drops empty words, so it cannot be mistaken for a
  // token, and the loops in Or and And stop on it.
  [[nodiscard]] std::string Peek() const { return at_ < tokens_.size() ? tokens_[at_] : std::string(); }

  std::vector<std::string> tokens_;
  std::array<bool, kConditions> values_{};
  size_t at_ = 0;
  bool ok_ = true;
};

class LinkPatterns : public testing::Test {
 protected:
  void SetUp() override {
    QNUniverseBuilder b("flat");
    b.Table(1, "T").Class(100, "Flat").StandardOperators();
    for (int k = 0; k < kConditions; ++k)
      b.Object({.id = 200 + k, .name = kObjects[static_cast<size_t>(k)], .classId = 100,
                .select = std::string("@T(T).") + kObjects[static_cast<size_t>(k)]});
    QNString error;
    ASSERT_TRUE(b.Build(universe_, error)) << error.str();
  }

  // The WHERE clause generated for the pattern, each condition written as
  // its letter; empty (with the failure added) when no SQL comes out.
  std::string Where(const Pattern& p, int& occurrences) {
    std::string conditions;
    for (int k = 0; k < kConditions; ++k) {
      if (k > 0) conditions += ", ";
      conditions += R"({"class": "Flat", "object": ")" + std::string(kObjects[static_cast<size_t>(k)]) +
                    R"(", "values": [")" + static_cast<char>('a' + k) + R"("])";
      // The first condition gets neither key, because it has no condition before it to link to.
      if (k > 0)
        conditions += std::string(R"(, "link": ")") + (p.orLink[static_cast<size_t>(k)] ? "or" : "and") +
                      R"(", "level": )" + std::to_string(p.level[static_cast<size_t>(k)]);
      conditions += "}";
    }
    const std::string text = R"({"requests": [{"results": [{"class": "Flat", "object": "A"}], "conditions": [)" +
                             conditions + "]}]}";
    // Declared before the generator, which receives only a raw pointer, so the query is destroyed
    // after it.
    std::unique_ptr<_QNQuery> query;
    std::string error;
    if (!QNReadQueryJson(text, *universe_, query, error)) {
      ADD_FAILURE() << error;
      return {};
    }
    _QNSqlGenerator generator(query.get());
    QNBatchModeScope batch(true);
    if (!generator.Generate(nullptr, nullptr) || generator.GetSelectTree() == nullptr) {
      ADD_FAILURE() << "generation failed with " << generator.GetLastError();
      return {};
    }
    std::string sql = generator.GetSelectTree()->GetSQL().str();
    const size_t where = sql.find("WHERE");
    if (where == std::string::npos) {
      ADD_FAILURE() << "no WHERE in " << sql;
      return {};
    }
    sql = sql.substr(where + std::string("WHERE").size());
    occurrences = 0;
    for (int k = 0; k < kConditions; ++k) {
      // Has to match the generated text to the character, including the two blanks on each side of
      // the equals sign; otherwise nothing is replaced and the count stays too low.
      const std::string atom = std::string("T.") + kObjects[static_cast<size_t>(k)] + "  =  '" +
                               static_cast<char>('a' + k) + "'";
      // The replacement is one letter long, so at + 1 is the first character after it.
      for (size_t at = sql.find(atom); at != std::string::npos; at = sql.find(atom, at + 1)) {
        sql.replace(at, atom.size(), std::string(1, static_cast<char>('a' + k)));
        ++occurrences;
      }
    }
    return sql;
  }

  std::unique_ptr<QNFileUniverse> universe_;
};

// Parentheses are tokens even without blanks around them: "(a AND b)" becomes "(", "a", "AND",
// "b", ")".
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) out.push_back(word);
    word.clear();
  };
  for (char c : text) {
    if (c == '(' || c == ')') {
      flush();
      out.emplace_back(1, c);
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      flush();
    } else {
      word += c;
    }
  }
  flush();
  return out;
}

TEST_F(LinkPatterns, EveryConditionIsWrittenOnceWithItsConnectiveAndGrouping) {
  int failing = 0;
  int patterns = 0;
  for (int links = 0; links < 4; ++links) {
    for (int levels = 0; levels < kLevels * kLevels; ++levels) {
      Pattern p;
      p.orLink = {false, (links & 1) != 0, (links & 2) != 0};
      // The two levels are the base-4 digits of the counter: 7 gives level 3 to the second
      // condition and level 1 to the third.
      p.level = {0, levels % kLevels, levels / kLevels};
      SCOPED_TRACE(p.Describe());
      ++patterns;
      int occurrences = 0;
      const std::string where = Where(p, occurrences);
      if (where.empty()) {
        ++failing;
        continue;
      }
      // The truth table cannot see a repeated condition, since a AND a equals a; the count can. A
      // condition left out changes the truth table.
      EXPECT_EQ(occurrences, kConditions) << where;
      Expression expression(Tokens(where));
      bool same = true;
      for (int bits = 0; bits < (1 << kConditions); ++bits) {
        // Bit 0 is a, bit 1 is b and bit 2 is c, so 5 means a and c hold and b does not.
        const std::array<bool, kConditions> v = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        bool ok = true;
        const bool got = expression.Evaluate(v, ok);
        // Ends the whole test at the first clause that does not parse; the other checks let the
        // remaining patterns run.
        ASSERT_TRUE(ok) << "the WHERE clause does not read: " << where;
        same = same && got == p.Expected(v);
      }
      EXPECT_TRUE(same) << "the WHERE clause means something else: " << where;
      if (!same || occurrences != kConditions) ++failing;
    }
  }
  EXPECT_EQ(patterns, 4 * kLevels * kLevels);
  EXPECT_EQ(failing, 0) << failing << " of " << patterns << " patterns";
}

}  // namespace
