// Recursive-descent parser of the engine texts.
#include "valuekit/parser.h"

#include <algorithm>

namespace {
// Turns a formula text into a tree of QNVKNode and lists the tables such a tree names. QNVKParse
// runs one Parser over the text: Expr looks at the first character, then at what follows a name,
// and recurses for call arguments and bracketed indexes. The position p_ only moves forward, and
// the first failure stops the parse with its offset. Collect walks the finished tree separately.
bool IsSyntax(char c) {
  return c == ',' || c == '(' || c == ')' || c == '/' || c == '[' || c == ']' || c == '\'' || c == '"';
}

bool WholeNumber(std::string_view s, double& out) {
  if (s.empty()) return false;
  size_t i = 0;
  if (s[i] == '-' || s[i] == '+') ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t exp = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; ++exp; }
    if (exp == 0) return false;
  }
  return i == s.size() && QNString(s).ToDouble(out);
}

class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  std::unique_ptr<QNVKNode> ParseAll() {
    auto e = Expr(0);
    if (!e) return nullptr;
    SkipBlanks();
    if (p_ != t_.size()) return Fail("unexpected text after the expression");
    return e;
  }
  QNString error;

 private:
  // Limits recursion, and so stack use, on deeply nested input. Each call argument or index adds
  // one level.
  static constexpr int kMaxDepth = 200;

  std::unique_ptr<QNVKNode> Fail(const char* why) {
    if (error.IsEmpty()) error = QNString::Format("%s at offset %u", why, static_cast<unsigned>(p_));
    return nullptr;
  }
  void SkipBlanks() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\r' || t_[p_] == '\n')) ++p_;
  }
  bool Peek(char c) {
    SkipBlanks();
    return p_ < t_.size() && t_[p_] == c;
  }

  // A name: characters up to the next syntax character, blanks trimmed.
  bool Name(QNString& out) {
    SkipBlanks();
    const size_t start = p_;
    while (p_ < t_.size() && !IsSyntax(t_[p_])) ++p_;
    std::string_view s = t_.substr(start, p_ - start);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
      s.remove_suffix(1);
    out = QNString(s);
    return !s.empty();
  }

  std::unique_ptr<QNVKNode> Expr(int depth) {
    if (depth > kMaxDepth) return Fail("expression nested too deeply");
    SkipBlanks();
    if (p_ >= t_.size()) return Fail("expression expected");
    auto node = std::make_unique<QNVKNode>();
    node->position = p_;
    const char c = t_[p_];
    if (c == '"' || c == '\'') {
      ++p_;
      node->kind = QNVKNode::Kind::String;
      for (;;) {
        if (p_ >= t_.size()) return Fail("unterminated string");
        if (t_[p_] == c) {
          // A doubled quote stands for one: 'it''s' reads as it's. The other kind of quote needs
          // no doubling.
          if (p_ + 1 < t_.size() && t_[p_ + 1] == c) { node->text += c; p_ += 2; continue; }
          ++p_;
          break;
        }
        node->text += t_[p_++];
      }
      return node;
    }
    if (c == '$') {
      const size_t end = t_.find('$', p_ + 1);
      if (end == std::string_view::npos) return Fail("unterminated placeholder");
      node->kind = QNVKNode::Kind::Placeholder;
      node->text = QNString(t_.substr(p_ + 1, end - p_ - 1));
      p_ = end + 1;
      return node;
    }
    if (IsSyntax(c)) return Fail("expression expected");
    QNString name;
    if (!Name(name)) return Fail("name expected");
    if (Peek('(')) {
      ++p_;
      node->kind = QNVKNode::Kind::Call;
      node->text = name;
      // An empty list is accepted only here, so f() parses but f(a,) fails: after a comma Expr
      // must find an argument.
      if (Peek(')')) { ++p_; return node; }
      for (;;) {
        auto arg = Expr(depth + 1);
        if (!arg) return nullptr;
        node->args.push_back(std::move(arg));
        if (Peek(',')) { ++p_; continue; }
        if (Peek(')')) { ++p_; return node; }
        return Fail("\",\" or \")\" expected");
      }
    }
    if (Peek('/')) {
      ++p_;
      node->kind = QNVKNode::Kind::Path;
      node->table = name;
      if (!Name(node->column)) return Fail("column name expected after \"/\"");
      if (Peek('[')) {
        ++p_;
        // T/c[] is marked Current and has no child; T/c[x] keeps x as its one argument.
        if (Peek(']')) {
          ++p_;
          node->index = QNVKNode::Index::Current;
        } else {
          auto idx = Expr(depth + 1);
          if (!idx) return nullptr;
          if (!Peek(']')) return Fail("\"]\" expected");
          ++p_;
          node->index = QNVKNode::Index::Expression;
          node->args.push_back(std::move(idx));
        }
      }
      return node;
    }
    double number = 0;
    // Tried last, so digits before "(" or "/" are a function or table name; the text as written is
    // kept beside the value.
    if (WholeNumber(name.view(), number)) {
      node->kind = QNVKNode::Kind::Number;
      node->number = number;
      node->text = name;
      return node;
    }
    node->kind = QNVKNode::Kind::Name;
    node->text = name;
    return node;
  }

  std::string_view t_;
  size_t p_ = 0;
};

// Adds each table name once, in order of first appearance. A bare name counts only in table
// position, which within a call means its first two arguments; a path counts by its table part.
// MINUS(A, B, A/a, B/b) gives A, B.
void Collect(const QNVKNode& n, std::vector<QNString>& out, bool tablePosition) {
  auto add = [&](const QNString& s) {
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  };
  switch (n.kind) {
    case QNVKNode::Kind::Name: if (tablePosition) add(n.text); break;
    case QNVKNode::Kind::Path: add(n.table); break;
    case QNVKNode::Kind::Call:
      for (size_t i = 0; i < n.args.size(); ++i) Collect(*n.args[i], out, i == 0 || i == 1);
      break;
    default: break;
  }
  // Call arguments were walked above; this reaches the index expression of a path.
  for (const auto& a : n.args)
    if (n.kind == QNVKNode::Kind::Path) Collect(*a, out, false);
}
}  // namespace

QNSuccess QNVKParse(std::string_view text, std::unique_ptr<QNVKNode>& out, QNString* error) {
  Parser p(text);
  out = p.ParseAll();
  if (!out) {
    if (error) *error = p.error;
    return QNSuccess::Fail(kQNVKSyntaxError);
  }
  return QNSuccess::Ok();
}

// The root itself counts as a table position, so a formula that is just T gives T. Names already
// in out stay and are not repeated.
void QNVKCollectTableNames(const QNVKNode& node, std::vector<QNString>& out) { Collect(node, out, true); }
