// The "Scripted" network layer: parses the script of sqlqn/scripted.h and
// answers each call from it, on the caller's thread, so that tests see the
// same sequence of codes on every run.
#include <atomic>
#include <fstream>
#include <map>
#include <sstream>

#include "cells.h"
#include "rowset.h"
#include "sqlqn/scripted.h"

namespace {

struct Answer {
  enum class Kind { Ok, Info, Error, Lost } kind = Kind::Ok;
  int32_t native = 0;
  std::string text;
  int running = 0;
};

// A fault placed between rows of a result set.
struct Fault {
  size_t beforeRow = 0;
  Answer answer;
};

struct ResultSet {
  QNSqnRowSet rows;
  std::vector<Fault> faults;
};

struct Block {
  std::string pattern;
  Answer prepare, execute, nextResult;
  std::vector<ResultSet> results;
};

struct Script {
  Answer connect;
  std::map<int, std::string> options;
  std::vector<Block> blocks;
};

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsBinary(int16_t t) { return t == kQNSqlBinary || t == kQNSqlVarBinary || t == kQNSqlLongVarBinary; }

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool Parse(Script& out, std::string& error) {
    std::istringstream in{std::string(text_)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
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
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  // "running N", "info NATIVE TEXT", "error NATIVE TEXT", "lost", "ok".
  bool ParseAnswer(std::istringstream& words, Answer& a, bool allowLost) {
    std::string kind;
    words >> kind;
    if (kind == "running") {
      if (!(words >> a.running) || a.running < 0) return Fail("expected a count");
      return true;
    }
    if (kind == "ok") { a.kind = Answer::Kind::Ok; return true; }
    if (kind == "lost" && allowLost) {
      a.kind = Answer::Kind::Lost;
      a.native = kQNSqnLostConnection;
      a.text = "the connection to the server was lost";
      return true;
    }
    if (kind != "info" && kind != "error") return Fail("unknown answer \"" + kind + "\"");
    a.kind = kind == "info" ? Answer::Kind::Info : Answer::Kind::Error;
    if (!(words >> a.native)) return Fail("expected a native code");
    std::string rest;
    std::getline(words, rest);
    a.text = Trim(rest);
    return true;
  }

  Block* Current(Script& s) { return s.blocks.empty() ? nullptr : &s.blocks.back(); }

  bool Line(Script& s, const std::string& line) {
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
      s.blocks.push_back(Block{});
      s.blocks.back().pattern = Upper(Trim(rest));
      return true;
    }
    Block* b = Current(s);
    if (!b) return Fail("a statement block must come first");
    if (head == "prepare") return ParseAnswer(words, b->prepare, false);
    if (head == "execute") return ParseAnswer(words, b->execute, true);
    if (head == "nextresult") return ParseAnswer(words, b->nextResult, false);
    if (head == "columns") return Columns(*b, line.substr(line.find("columns") + 7));
    if (b->results.empty()) return Fail("rows and fetch answers need columns first");
    ResultSet& r = b->results.back();
    if (head == "row") return Row(r, line.substr(line.find("row") + 3));
    if (head == "fetch") {
      Fault f;
      f.beforeRow = r.rows.rows.size();
      if (!ParseAnswer(words, f.answer, true)) return false;
      r.faults.push_back(f);
      return true;
    }
    return Fail("unknown directive");
  }

  bool Columns(Block& b, std::string_view spec) {
    ResultSet r;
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
    b.results.push_back(std::move(r));
    return true;
  }

  bool Row(ResultSet& r, std::string_view spec) {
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
        if (n > (64u << 20) / std::max<size_t>(unit.size(), 1)) return false;
        c.kind = QNSqnValue::Kind::Text;
        for (size_t i = 0; i < n; ++i) c.bytes += unit;
      } else {
        c.kind = QNSqnValue::Kind::Text;
        c.bytes = t;
      }
      const size_t col = cells.size();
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
    if (!finish()) return Fail("REPEAT is too long");
    if (cells.size() != r.rows.columns.size()) return Fail("the row does not have one value per column");
    r.rows.rows.push_back(std::move(cells));
    return true;
  }

  std::string_view text_;
  std::string error_;
};

struct Shared {
  Script script;
  size_t nextBlock = 0;
  bool lost = false;
};

QNSuccess Give(QNSqnDiagnostics& d, const Answer& a, Shared& shared) {
  switch (a.kind) {
    case Answer::Kind::Ok: return QNSuccess::Ok();
    case Answer::Kind::Info: d.Post(a.text, "01000", a.native); return QNSuccess::Ok(kQNSqnInfo);
    case Answer::Kind::Error: d.Post(a.text, "HY000", a.native); return QNSuccess::Fail(kQNSqnError);
    case Answer::Kind::Lost:
      shared.lost = true;
      d.Post(a.text, "08S01", kQNSqnLostConnection);
      return QNSuccess::Fail(kQNSqnError);
  }
  return QNSuccess::Fail(kQNSqnError);
}

class ScriptedCursor final : public QNSqnLayerCursor {
 public:
  ScriptedCursor(Shared& shared, QNSqnDiagnostics& d) : shared_(shared), d_(d) {}

  QNSuccess Prepare(std::string_view sql) override {
    if (!stepping_) {
      Reset();
      QNSuccess s = Take(sql);
      if (s.IsFailure()) return s;
      running_ = block_.prepare.running;
      stepping_ = true;
    }
    QNSuccess r = Poll();
    if (r.IsFailure() && r.Code() == kQNSqnRunning) return r;
    stepping_ = false;
    if (r.IsFailure()) return r;
    return Give(d_, block_.prepare, shared_);
  }

  QNSuccess Execute() override {
    if (!prepared_) return d_.Error("no statement is prepared", "HY010");
    if (!stepping_) {
      if (shared_.lost) return Lost();
      running_ = block_.execute.running;
      stepping_ = true;
    }
    QNSuccess r = Poll();
    if (r.IsFailure() && r.Code() == kQNSqnRunning) return r;
    stepping_ = false;
    if (r.IsFailure()) return r;
    QNSuccess s = Give(d_, block_.execute, shared_);
    if (s.IsSuccess()) {
      executed_ = true;
      result_ = 0;
      next_ = 0;
      fault_ = 0;
    }
    return s;
  }

  QNSuccess Describe(std::vector<QNSqnColumnInfo>& cols) override {
    if (!prepared_) return d_.Error("no statement is prepared", "HY010");
    cols.clear();
    if (result_ < block_.results.size()) cols = block_.results[result_].rows.columns;
    return QNSuccess::Ok();
  }

  QNSuccess Fetch(std::span<const QNSqnBound> bound, int32_t maxRows, int32_t& rows) override {
    rows = 0;
    if (!executed_ || result_ >= block_.results.size()) return d_.Error("no result set to fetch from", "24000");
    if (shared_.lost) return Lost();
    ResultSet& set = block_.results[result_];
    offsets_.assign(bound.size(), 0);
    // A fault at the current position answers now; one further on limits the packet.
    while (fault_ < set.faults.size() && set.faults[fault_].beforeRow == next_) {
      Answer& a = set.faults[fault_].answer;
      if (a.running > 0) {
        if (cancelled_) {
          cancelled_ = false;
          a.running = 0;
          return d_.Error("the operation was cancelled", "HY008");
        }
        --a.running;
        return QNSuccess::Fail(kQNSqnRunning);
      }
      ++fault_;
      if (a.kind == Answer::Kind::Info) {
        info_ = a;
        continue;
      }
      if (a.kind != Answer::Kind::Ok) {
        haveRow_ = false;
        return Give(d_, a, shared_);
      }
    }
    cancelled_ = false;
    const size_t limit = fault_ < set.faults.size() ? set.faults[fault_].beforeRow : set.rows.rows.size();
    const int32_t room = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(maxRows), limit - next_));
    bool truncated = false;
    QNSqnWriteRows(set.rows, next_, bound, room, rows, truncated);
    haveRow_ = rows > 0;
    if (!rows) return QNSuccess::Fail(kQNSqnNoData);
    if (info_.kind == Answer::Kind::Info) {
      Answer a = info_;
      info_ = Answer{};
      return Give(d_, a, shared_);
    }
    if (truncated) {
      d_.Post("string data, right truncated", "01004", 0);
      return QNSuccess::Ok(kQNSqnInfo);
    }
    return QNSuccess::Ok();
  }

  QNSuccess GetData(int position, int16_t code, char* buffer, int32_t size, int32_t& length) override {
    if (!haveRow_ || result_ >= block_.results.size()) return d_.Error("no current row", "24000");
    const auto& set = block_.results[result_].rows;
    const size_t i = static_cast<size_t>(position - 1);
    if (i >= set.columns.size()) return d_.Error("column position out of range", "07009");
    if (offsets_.size() <= i) offsets_.resize(i + 1, 0);
    QNSuccess s = QNSqnReadChunk(set.rows[next_ - 1][i].View(), offsets_[i], code, buffer, size, length);
    if (s.IsFailure() && s.Code() == kQNSqnError) return d_.Error("the value cannot be read in this form", "07006");
    return s;
  }

  QNSuccess NextResult() override {
    if (!executed_) return QNSuccess::Fail(kQNSqnNoData);
    if (!stepping_) {
      running_ = block_.nextResult.running;
      stepping_ = true;
    }
    QNSuccess r = Poll();
    if (r.IsFailure() && r.Code() == kQNSqnRunning) return r;
    stepping_ = false;
    if (r.IsFailure()) return r;
    if (result_ + 1 >= block_.results.size()) {
      result_ = block_.results.size();
      return QNSuccess::Fail(kQNSqnNoData);
    }
    ++result_;
    next_ = 0;
    fault_ = 0;
    haveRow_ = false;
    return QNSuccess::Ok();
  }

  QNSuccess Procedures(const char*, const char*, const char* name) override {
    return Catalogue(std::string("SQLProcedures ") + (name ? name : ""));
  }
  QNSuccess ProcedureColumns(const char*, const char*, const char* name, const char*) override {
    return Catalogue(std::string("SQLProcedureColumns ") + (name ? name : ""));
  }

  void Interrupt() override { cancelled_ = true; }

  void Reset() override {
    prepared_ = executed_ = stepping_ = haveRow_ = cancelled_ = false;
    block_ = Block{};
    running_ = 0;
    result_ = next_ = fault_ = 0;
    info_ = Answer{};
    sql_.clear();
  }

  [[nodiscard]] QNString StatementText() const override { return QNString(sql_); }
  [[nodiscard]] bool Threaded() const override { return false; }

 private:
  QNSuccess Lost() {
    d_.Post("the connection to the server was lost", "08S01", kQNSqnLostConnection);
    return QNSuccess::Fail(kQNSqnError);
  }

  QNSuccess Take(std::string_view sql) {
    if (shared_.lost) return Lost();
    if (shared_.nextBlock >= shared_.script.blocks.size())
      return d_.Error("the script has no answer for this statement", "HY000");
    const Block& b = shared_.script.blocks[shared_.nextBlock];
    if (!b.pattern.empty() && Upper(std::string(sql)).find(b.pattern) == std::string::npos)
      return d_.Error("the statement does not match the script's \"" + b.pattern + "\"", "HY000");
    ++shared_.nextBlock;
    block_ = b;
    sql_.assign(sql);
    prepared_ = true;
    return QNSuccess::Ok();
  }

  // One call of an operation that may be scripted as still running.
  QNSuccess Poll() {
    if (cancelled_) {
      cancelled_ = false;
      running_ = 0;
      return d_.Error("the operation was cancelled", "HY008");
    }
    if (running_ > 0) {
      --running_;
      return QNSuccess::Fail(kQNSqnRunning);
    }
    return QNSuccess::Ok();
  }

  QNSuccess Catalogue(const std::string& text) {
    Reset();
    QNSuccess s = Take(text);
    if (s.IsFailure()) return s;
    executed_ = true;
    return QNSuccess::Ok();
  }

  Shared& shared_;
  QNSqnDiagnostics& d_;
  Block block_;
  std::string sql_;
  Answer info_;
  std::vector<size_t> offsets_;
  size_t result_ = 0, next_ = 0, fault_ = 0;
  int running_ = 0;
  bool prepared_ = false, executed_ = false, stepping_ = false, haveRow_ = false;
  std::atomic<bool> cancelled_{false};
};

class ScriptedConnection final : public QNSqnLayerConnection {
 public:
  explicit ScriptedConnection(QNSqnDiagnostics& d) : d_(d) {}

  QNSuccess Connect(const QNSqnConnectParams& p) override {
    std::string text;
    if (p.connect.rfind("inline:", 0) == 0) {
      text = p.connect.substr(7);
    } else {
      std::ifstream f(p.connect, std::ios::binary);
      if (!f) return d_.Error("cannot read the script \"" + p.connect + "\"", "08001");
      std::ostringstream all;
      all << f.rdbuf();
      text = all.str();
    }
    Script script;
    std::string error;
    if (!Parser(text).Parse(script, error)) return d_.Error(error, "08001");
    shared_ = Shared{};
    shared_.script = std::move(script);
    return Give(d_, shared_.script.connect, shared_);
  }

  QNSuccess Disconnect() override {
    shared_.lost = false;
    return QNSuccess::Ok();
  }

  QNSuccess ExecuteDirect(std::string_view sql) override {
    ScriptedCursor c(shared_, d_);
    QNSuccess s;
    do s = c.Prepare(sql); while (s.Code() == kQNSqnRunning && s.IsFailure());
    if (s.IsFailure()) return s;
    do s = c.Execute(); while (s.Code() == kQNSqnRunning && s.IsFailure());
    return s;
  }

  QNSuccess Transact(int) override { return QNSuccess::Ok(); }

  bool Option(int option, const QNSqnConnectParams&, QNString& text) override {
    if (auto it = shared_.script.options.find(option); it != shared_.script.options.end()) {
      text = it->second;
      return true;
    }
    switch (option) {
      case kQNSqnOptionDbmsName: text = "Scripted"; return true;
      case kQNSqnOptionDrainResults: text = "Y"; return true;
      case kQNSqnOptionDriverName: text = "scripted"; return true;
      case kQNSqnOptionDescribeOnPrepare: text = "Y"; return true;
      default: return false;
    }
  }

  std::unique_ptr<QNSqnLayerCursor> NewCursor(QNSqnDiagnostics& d) override {
    return std::make_unique<ScriptedCursor>(shared_, d);
  }

 private:
  QNSqnDiagnostics& d_;
  Shared shared_;
};

}  // namespace

std::unique_ptr<QNSqnLayerConnection> QNSqnMakeScriptedConnection(QNSqnDiagnostics& d) {
  return std::make_unique<ScriptedConnection>(d);
}
