// The "Scripted" network layer: answers each call from a parsed script
// (scripted_script.h), on the caller's thread, so that tests see the same
// sequence of codes on every run. The script is read at Connect; the
// connection holds the replay state its cursors share.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "cells.h"
#include "layer.h"
#include "scripted_script.h"

namespace {

// The connection owns this and its cursors hold references to it, so it must outlive them.
// Statements take their blocks in order whichever cursor runs them, and a loss met by one cursor
// also fails the statements and fetches of the others.
struct Shared {
  QNSqnScript script;
  size_t nextBlock = 0;
  bool lost = false;
};

// Turns a scripted answer into a posted diagnostic and a code; the answer's running count has no
// effect here. Lost also marks the shared state, so that later statements and fetches fail without
// consulting the script.
QNSuccess Give(QNSqnDiagnostics& d, const QNSqnScriptAnswer& a, Shared& shared) {
  switch (a.kind) {
    case QNSqnScriptAnswer::Kind::Ok: return QNSuccess::Ok();
    case QNSqnScriptAnswer::Kind::Info: d.Post(a.text, "01000", a.native); return QNSuccess::Ok(kQNSqnInfo);
    case QNSqnScriptAnswer::Kind::Error: d.Post(a.text, "HY000", a.native); return QNSuccess::Fail(kQNSqnError);
    case QNSqnScriptAnswer::Kind::Lost:
      shared.lost = true;
      d.Post(a.text, "08S01", kQNSqnLostConnection);
      return QNSuccess::Fail(kQNSqnError);
  }
  return QNSuccess::Fail(kQNSqnError);
}

class ScriptedCursor final : public QNSqnLayerCursor {
 public:
  ScriptedCursor(Shared& shared, QNSqnDiagnostics& d) : shared_(shared), d_(d) {}

  // The caller repeats the call while it answers kQNSqnRunning. stepping_ marks the repeats, so
  // that only the first call resets the cursor and takes a block. With a running count of 2, two
  // calls answer running and the third gives the scripted answer.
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
    // Only a success rewinds to the first result set, row and fault, so a prepared statement can
    // be executed again from the same block.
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
    QNSqnScriptResultSet& set = block_.results[result_];
    offsets_.assign(bound.size(), 0);
    // A fault at the current position answers now; one further on limits the packet.
    while (fault_ < set.faults.size() && set.faults[fault_].beforeRow == next_) {
      // A reference, because the count goes down in the cursor's own copy of the block from one
      // call to the next.
      QNSqnScriptAnswer& a = set.faults[fault_].answer;
      if (a.running > 0) {
        if (cancelled_) {
          cancelled_ = false;
          // A cancel ends the wait, and since fault_ has not moved, the next fetch gets the
          // fault's own answer.
          a.running = 0;
          return d_.Error("the operation was cancelled", "HY008");
        }
        --a.running;
        return QNSuccess::Fail(kQNSqnRunning);
      }
      // Moves on before answering, so the fault is given once and a later fetch does not meet it
      // again.
      ++fault_;
      if (a.kind == QNSqnScriptAnswer::Kind::Info) {
        // An Info answer does not stop the fetch: it is kept and posted with the rows that follow.
        info_ = a;
        continue;
      }
      if (a.kind != QNSqnScriptAnswer::Kind::Ok) {
        haveRow_ = false;
        return Give(d_, a, shared_);
      }
    }
    cancelled_ = false;
    // With ten rows and a fault before row 4, a fetch of 100 from row 0 gets 4 rows, and the next
    // fetch meets the fault. The faults must be in ascending order of beforeRow, as only the next
    // one is looked at.
    const size_t limit = fault_ < set.faults.size() ? set.faults[fault_].beforeRow : set.rows.rows.size();
    const int32_t room = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(maxRows), limit - next_));
    bool truncated = false;
    QNSqnWriteRows(set.rows, next_, bound, room, rows, truncated);
    haveRow_ = rows > 0;
    if (!rows) return QNSuccess::Fail(kQNSqnNoData);
    if (info_.kind == QNSqnScriptAnswer::Kind::Info) {
      QNSqnScriptAnswer a = info_;
      info_ = QNSqnScriptAnswer{};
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
    // Positions count from 1. A position of 0 wraps to a huge index, which the range check
    // refuses.
    const size_t i = static_cast<size_t>(position - 1);
    if (i >= set.columns.size()) return d_.Error("column position out of range", "07009");
    if (offsets_.size() <= i) offsets_.resize(i + 1, 0);
    // next_ is already past the delivered rows, so the current one is next_ - 1, the last of the
    // packet. The offset is kept per column, so that repeated calls continue the value.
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
      // Leaves the index past the end, so that Describe finds no columns and Fetch no result set.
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
    // A catalogue call is matched against the script as if it were a statement made of
    // "SQLProcedures " and the name; the other arguments are ignored.
    return Catalogue(std::string("SQLProcedures ") + (name ? name : ""));
  }
  QNSuccess ProcedureColumns(const char*, const char*, const char* name, const char*) override {
    return Catalogue(std::string("SQLProcedureColumns ") + (name ? name : ""));
  }

  // Only sets a flag, atomic so that another thread may set it; the next Poll, or a fetch waiting
  // on a fault, takes it.
  void Interrupt() override { cancelled_ = true; }

  void Reset() override {
    prepared_ = executed_ = stepping_ = haveRow_ = cancelled_ = false;
    block_ = QNSqnScriptBlock{};
    running_ = 0;
    result_ = next_ = fault_ = 0;
    info_ = QNSqnScriptAnswer{};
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
    const QNSqnScriptBlock& b = shared_.script.blocks[shared_.nextBlock];
    // The statement is put in upper case but the pattern is used as it stands, so it must be in
    // upper case already. A mismatch leaves the block for the next statement.
    if (!b.pattern.empty() && QNSqnScriptUpper(std::string(sql)).find(b.pattern) == std::string::npos)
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

  // Skips the prepare and execute answers of the block: its result sets can be fetched at once,
  // without Execute.
  QNSuccess Catalogue(const std::string& text) {
    Reset();
    QNSuccess s = Take(text);
    if (s.IsFailure()) return s;
    executed_ = true;
    return QNSuccess::Ok();
  }

  Shared& shared_;
  QNSqnDiagnostics& d_;
  QNSqnScriptBlock block_;
  std::string sql_;
  QNSqnScriptAnswer info_;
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
    QNSqnScript script;
    std::string error;
    if (!QNSqnParseScript(text, script, error)) return d_.Error(error, "08001");
    // Replaced in place, so the references that cursors hold stay valid; the replay starts again
    // at the first block.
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
    // Each repeat lowers the running count by one, so the loop ends. The temporary cursor takes
    // the script's next block, as a statement on a lasting cursor does.
    do s = c.Prepare(sql); while (s.Code() == kQNSqnRunning && s.IsFailure());
    if (s.IsFailure()) return s;
    do s = c.Execute(); while (s.Code() == kQNSqnRunning && s.IsFailure());
    return s;
  }

  QNSuccess Transact(int) override { return QNSuccess::Ok(); }

  bool Option(int option, const QNSqnConnectParams&, QNString& text) override {
    // An option set in the script wins over the built-in answers below.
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
