// QNSQLDataAccessImpl: the RDBMS data access ("RDBLINK"), an SQL data access
// whose driver operations run SQL through the middleware's objects, which it
// obtains from the "SQN" bus service for the length of a run.
//
// A run (QNDataAccessBase::Execute or Refresh): Open obtains the service
// object, network, connection and a cursor and connects; PreparePasses
// analyses the SQL into statements in split mode; each statement is
// prepared and executed with its prompts answered (into a copy: the stored
// statements keep their prompts), polling while the middleware answers
// "still running"; further result sets of one statement come from
// NextResult; packets are fetched into the engine's buffers and converted
// into the owner's stored forms; long values go row by row into
// "<column>#<row>" sub-storages holding a "BLOB" stream, named as
// rdblink/longvaluename.h says; Close gives the middleware objects back.
//
// Login: a login set through QNDALogin goes to the middleware's connection
// each time Connect obtains one; the environment's is used only when none is
// set, and credentials written in the connect string itself are the layer's
// to weigh.
//
// Lost connections: a statement whose execution fails with a lost ODBC
// connection (code 1700) is run once more, after the connection has been
// disconnected and connected again, with the prompt answers of the first try.
//
// Error channel: QNSuccess with the codes of dataaccess/dataaccess.h; the
// RDBMS message of the last failure is kept (GetRDBMSMessage).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "rdblink/sqldataaccess.h"

class QNSqnMiddleware;
class QNSqnNetwork;
class QNSqnConnection;
class QNSqnCursor;
class QNVKVariables;
class QNBusClient;
class QNObject;
class QNLDBResult;
namespace rdblink {
struct ColumnDesc;
}

// The settings section (below the application section) holding the
// defaults of new data accesses: "RDBMSName", "NetworkLayer",
// "ConnectString" and "SQLText".
inline constexpr const char kQNRdbLinkSettingsSection[] = "RDBLINK";
// The registry value naming the logging procedure of Sybase connections.
inline constexpr const char kQNRdbLinkProcedureKey[] = "CustomizedSP";

class QNSQLDataAccessImpl : public QNSQLDataAccess {
 public:
  // context and storage: the resource values (bus context, the container
  // storage the data access lives in).
  QNSQLDataAccessImpl(void* context, void* storage);
  ~QNSQLDataAccessImpl() override;

  // QNDataAccess / QNDataAccessBase.
  QNSuccess OpenResource(int32_t) override { return QNSuccess::Ok(); }
  [[nodiscard]] void* GetResourceObject(void* object) override { return object; }
  QNSuccess CloseResource() override { return QNSuccess::Ok(); }
  QNSuccess Save(QNStorage* storage) override;
  QNSuccess Load(QNStorage* storage) override;
  void GetSQL(QNString& sql) override { sql = sqlText_; }
  void GetConnectString(QNString& text) override { text = connectString_; }
  void GetDriverOption(int32_t& option) override { option = driverOption_; }
  void SetVariables(void* variables) override;
  void GetConnectionName(QNString& name) override { name = connectionName_; }
  // The engine's runs, after which the long values the run staged take their
  // names or go, as the owner kept the run's results or the old ones
  // (longvalues.cpp).
  QNSuccess Execute(uint32_t maxRows, int32_t keepOpen) override;
  QNSuccess Refresh() override;

  // Driver operations.
  QNSuccess ReportError(QNSuccess status, int32_t confirm, int32_t unused) override;
  QNSuccess GetColumnBufferSize(int column, uint32_t& bytes) override;
  QNSuccess BindColumn(int column, void* buffer, int32_t* indicators) override;
  QNSuccess ConvertType(int column, int32_t& type, int32_t flag) override;
  QNSuccess GetColumnName(QNString& name, int column) override;
  QNSuccess SetPacketSize(uint32_t rows) override;
  QNSuccess GetStatement(QNDAResultInfo*& statement) override;
  QNSuccess ExecuteStatement(QNDAResultInfo* statement) override;
  QNSuccess FetchPacket(const QNPtrList<void>& values, const QNPtrList<int32_t>& indicators) override;
  QNSuccess ConvertColumn(int column, void* buffer) override;
  bool KeepsBindingForm(int column, int32_t& code, uint32_t& stride) override;
  void PreparePasses(int32_t& count) override;
  QNSuccess NextPass() override;
  [[nodiscard]] int32_t GetPassCount() override { return statementCount_; }
  QNSuccess Open() override;
  QNSuccess Close() override;

  // QNSQLDataAccess.
  void SetLongTextLimit(int32_t characters) override;
  QNSuccess ExecuteCommand(const QNString& command) override;
  QNSuccess Connect() override;
  QNSuccess GetRDBMSMessage(QNString& text) override;
  QNSuccess FormatError(QNSuccess status) override;
  QNSuccess RunStatements(const QNString& sql, int32_t runFlag, int32_t closeFlag) override;
  QNSuccess SetSQLAndStatements(const QNString& sql, const QNStringList& statements) override;
  QNSuccess SetSQL(const QNString& sql) override;
  QNSuccess SetConnection(const QNSQLConnection& connection) override;
  QNSuccess GetConnection(QNSQLConnection& connection) override;
  void SetLongTextLimitOnly(int32_t characters) override { longTextLimit_ = characters; }
  void SetSplitMode(int32_t flag) override { splitMode_ = flag != 0; }
  void GetEntries(std::vector<QNSQLEntry>*& entries) override { entries = &entries_; }
  void GetFirstText(QNString& text) override { text = firstText_; }
  void SetFirstText(const QNString& text) override { firstText_ = text; }
  void GetSecondText(QNString& text) override { text = secondText_; }
  void SetSecondText(const QNString& text) override { secondText_ = text; }
  void SetOption(int32_t value) override { option_ = value; }

  // QNDALogin: kept in memory only, handed to the connection by Connect.
  QNSuccess SetLogin(std::string_view user, std::string_view password) override;
  void ClearLogin() override;
  [[nodiscard]] bool HasLogin() const override { return !loginUser_.empty(); }

  // The connection definition, in the process's connection store under the connection id.
  void StoreConnection();
  void LoadConnection();

  // Inspection.
  [[nodiscard]] const QNString& SQLText() const { return sqlText_; }
  [[nodiscard]] const QNStringList& Statements() const { return statements_; }
  [[nodiscard]] bool SplitMode() const { return splitMode_; }
  [[nodiscard]] bool ProcedureText() const { return procedureText_; }
  [[nodiscard]] bool DrainFlagDecided() const { return drainDecided_; }
  [[nodiscard]] int32_t LongTextLimit() const { return longTextLimit_; }
  [[nodiscard]] int32_t Option() const { return option_; }
  [[nodiscard]] bool HasMiddlewareObjects() const;
  // The middleware connection between Connect and Close (null otherwise).
  [[nodiscard]] QNSqnConnection* MiddlewareConnection() const { return connection_; }
  [[nodiscard]] bool PromptsAnswered() const { return promptsAnswered_; }
  // How often the connection was connected again for a retried statement.
  [[nodiscard]] int Reconnects() const { return reconnects_; }

 private:
  // Polling loops (polling.cpp).
  enum class Loop { Prepare, Execute, Fetch, NextResult };
  template <typename Op>
  QNSuccess Poll(Loop loop, Op op, bool& cancelled, const int32_t* rowsSoFar = nullptr);
  bool AskCancel();

  // Connection (connect.cpp).
  QNSuccess SendMiddlewareRequest(int32_t code, QNObject* object, QNObject*& answer);
  void ForgetMiddleware();
  QNSuccess ReleaseMiddleware();
  QNSuccess OpenCursor();
  QNSuccess Reconnect();

  // Statements (execute.cpp).
  QNSuccess SubstitutePrompts(QNString& sql);
  QNSuccess ExecuteFirst(const QNString& text);
  QNSuccess RunAttempt(const QNString& cleaned, bool lastAttempt);
  QNSuccess NextResultSet();
  QNSuccess PrepareForChecking(const QNString& text, bool show);
  void RunProcedureHook(const QNString& cleaned);
  void ShowStatementBeforeRun(bool asQuestion, QNSuccess& status);
  [[nodiscard]] bool IsSybase() const;

  // Columns (describe.cpp, longvalues.cpp).
  QNSuccess DescribeColumns();
  QNSuccess DescribeStoredOnly();
  QNSuccess ReadLongColumns(const QNPtrList<void>& values, const QNPtrList<int32_t>& indicators);
  QNSuccess ReadLongValue(int column, void* cell, uint32_t cellBytes, int32_t* indicator);
  [[nodiscard]] bool RowWillBeStored(uint32_t rowInSet);
  QNString ResultColumnName(int column);
  void RemoveReplacedLongValues(const QNString& resultName);
  [[nodiscard]] QNStorage* LongValueStorage() const;
  // Long values staged by the run (longvalues.cpp).
  void RemoveStagedLeftovers();
  QNString StageLongValue(const QNString& realName);
  void UnstageLongValue(const QNString& stagedName);
  QNSuccess SettleLongValues(QNSuccess runStatus);
  [[nodiscard]] QNBusClient* Sender();

  bool promptsAnswered_ = false;
  QNVKVariables* variables_ = nullptr;
  QNSqnNetwork* network_ = nullptr;
  QNSqnConnection* connection_ = nullptr;
  QNSqnCursor* cursor_ = nullptr;
  QNSqnMiddleware* service_ = nullptr;
  QNString connectionName_;
  QNString rdbmsName_;
  QNString networkLayer_;
  QNString connectString_;
  QNString extraText_;
  int16_t connectionId_ = 0;
  int32_t valueA_ = 0;
  int32_t valueB_ = 0;
  QNString sqlText_;
  QNString errorText_;
  QNString firstText_;
  QNString secondText_;
  std::vector<QNSQLEntry> entries_;
  int32_t option_ = 1;
  QNStringList statements_;
  int32_t statementCount_ = 0;
  int32_t statementIndex_ = 0;
  bool procedureText_ = false;
  bool splitMode_ = false;
  std::vector<rdblink::ColumnDesc> columns_;
  int32_t longBufferLimit_ = 32767;
  int32_t longTextLimit_ = -1;
  int32_t driverOption_ = 1;

  // Beyond the stored fields: the run's working state.
  bool drainDecided_ = true;    // the drain flag PreparePasses decided; SetPacketSize applies it
  bool singleRow_ = false;      // mirror of the base's single-row flag
  std::vector<int32_t*> indicators_;  // per column, the indicator buffer bound or recorded
  uint32_t rowInSet_ = 0;       // rows fetched of the current result set
  QNLDBResult* longResult_ = nullptr;  // the owner's result the long values of this set belong to
  // A long value written under a staging name and the name it takes once the
  // owner keeps result set `resultIndex` of the run with its row `row`.
  struct StagedLongValue {
    uint32_t resultIndex = 0;
    uint32_t row = 0;
    QNString staged;
    QNString real;
  };
  std::vector<StagedLongValue> staged_;
  uint32_t stagedSequence_ = 0;
  int reconnects_ = 0;

  // The in-memory login (never stored, wiped when replaced or destroyed).
  std::string loginUser_;
  std::string loginPassword_;
};
