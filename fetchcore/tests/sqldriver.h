// A small test-only data access over the SQL middleware: each pass runs its
// statements in order on one cursor, every result set of a statement
// (NextResult) becomes a result set of the run. Columns are bound as 32-bit
// integers, doubles or zero-terminated text, and reach the owner in that
// bound form. Hooks let a test act before each packet (advance the clock,
// cancel) and count what the engine asked for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fetchcore/dataaccessbase.h"
#include "sqlqn/sqlqn.h"

class QNTestSqlAccess : public QNDataAccessBase {
 public:
  // passes: the statements of each pass (one pass: no passes for the engine).
  QNTestSqlAccess(std::string layer, std::string connect, std::vector<std::vector<std::string>> passes,
                  uint32_t rowsPerFetch = 100);
  ~QNTestSqlAccess() override;

  void SetName(const QNString& name) { (void)SetResultName(name, UINT32_MAX); }
  void SetPasses(std::vector<std::vector<std::string>> passes) { passes_ = std::move(passes); }
  void SetRowsPerFetch(uint32_t rows) { rowsPerFetch_ = rows; }
  // Leave the run open after Execute(..., keepOpen 1).
  void KeepOpenWhenAsked(bool on) { keepOpen_ = on; }
  // Fetch packets of the size the engine tells (as a real driver does)
  // instead of rowsPerFetch.
  void FollowToldPacketSize(bool on) { followToldPacketSize_ = on; }

  // Called before each packet with its number within the result set (from 1).
  std::function<void(uint32_t packet)> beforeFetch;

  // What the engine did.
  uint32_t toldPacketSize = UINT32_MAX;
  int fetches = 0;
  int executes = 0;
  int connects = 0;
  int closes = 0;
  std::vector<QNSuccess> reported;
  std::string lastError;

  QNSuccess Open() override;
  QNSuccess Close() override;
  void PreparePasses(int32_t& count) override;
  [[nodiscard]] int32_t GetPassCount() override { return static_cast<int32_t>(passes_.size()); }
  QNSuccess NextPass() override;
  QNSuccess GetStatement(QNDAResultInfo*& statement) override;
  QNSuccess ExecuteStatement(QNDAResultInfo* statement) override;
  QNSuccess GetColumnName(QNString& name, int column) override;
  QNSuccess ConvertType(int column, int32_t& type, int32_t flag) override;
  QNSuccess GetColumnBufferSize(int column, uint32_t& bytes) override;
  QNSuccess BindColumn(int column, void* buffer, int32_t* indicators) override;
  QNSuccess SetPacketSize(uint32_t rows) override;
  QNSuccess FetchPacket(const QNPtrList<void>& values, const QNPtrList<int32_t>& indicators) override;
  QNSuccess ReportError(QNSuccess status, int32_t, int32_t) override;
  void GetConnectionName(QNString& name) override { name = "test source"; }

 private:
  struct Column {
    QNString name;
    int16_t binding = 0;
    int32_t width = 0;
    int32_t ownerType = 0;
  };
  QNSuccess Failed(QNSqnCursor* cursor, uint16_t code);
  void CloseSession();

  std::string layer_;
  std::string connect_;
  std::vector<std::vector<std::string>> passes_;
  uint32_t rowsPerFetch_;
  bool keepOpen_ = false;
  bool followToldPacketSize_ = false;
  size_t pass_ = 0;
  size_t next_ = 0;          // the next statement of the pass
  bool onStatement_ = false; // a statement ran and may have further result sets
  bool pendingExecute_ = false;
  bool firstStatement_ = true;
  std::string sql_;
  std::vector<Column> columns_;
  uint32_t packetNumber_ = 0;

  QNSqnService service_;
  QNSqnNetwork* network_ = nullptr;
  QNSqnConnection* connection_ = nullptr;
  QNSqnCursor* cursor_ = nullptr;
};

// Runs one statement through the SQLite layer (fixtures).
bool QNTestSqliteExec(const std::string& file, const std::string& sql, std::string* error = nullptr);
// A fresh, empty SQLite database file under the build tree.
std::string QNTestSqlitePath(const std::string& name);
