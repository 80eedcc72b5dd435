// QNSQLDataAccess: the SQL data access, a data access whose driver runs SQL
// through the SQL middleware. The query-technique data provider configures
// it through the operations below (SQL text and statements, connection,
// split mode, long text limit, two texts and an entry list it keeps for
// itself); the data-provider kernel runs it through QNDataAccessBase.
//
// rdblink implements it in QNSQLDataAccessImpl and creates, loads, saves and
// deletes such data accesses on "DA" messages of type "RDBLINK".
//
// Credentials: the connection's login comes from the connect string, from
// the environment the middleware reads, or from the in-memory login of
// QNDALogin that the data access's set-up fills from the universe; Connect
// hands the last to the middleware's connection. It is never saved.
//
// Error channel: QNSuccess with the data-access codes of dataaccess.h; an
// RDBMS message that came with a failure is read with GetRDBMSMessage.
#pragma once

#include <cstdint>
#include <vector>

#include "fetchcore/dataaccessbase.h"
#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "sqlaccess/entry.h"
#include "sqlaccess/login.h"

// The eight values of a connection, as SetConnection takes and GetConnection gives them.
struct QNSQLConnection {
  QNString name;           // user-visible name
  QNString rdbmsName;
  QNString networkLayer;   // the middleware's network layer ("SQLite", "ODBC", ...)
  QNString connectString;  // may hold a password: never shown nor logged
  QNString extraText;      // extra connection options
  int16_t id = 0;          // the connection's id in the process's connection store
  int32_t valueA = 0;      // kept and given back, not interpreted
  int32_t valueB = 0;      // kept in the connection definition
  friend bool operator==(const QNSQLConnection&, const QNSQLConnection&) = default;
};

class QNSQLDataAccess : public QNDataAccessBase, public QNDALogin {
 public:
  QNSQLDataAccess(void* context, void* storage) : QNDataAccessBase(context, storage) {}
  ~QNSQLDataAccess() override = default;

  // The resource protocol and the stream are the implementation's own.
  QNSuccess OpenResource(int32_t value) override = 0;
  [[nodiscard]] void* GetResourceObject(void* object) override = 0;
  QNSuccess CloseResource() override = 0;
  QNSuccess Save(QNStorage* storage) override = 0;
  QNSuccess Load(QNStorage* storage) override = 0;

  // Characters kept of a long text column (-1: all); marks the data access
  // as configured by its data provider.
  virtual void SetLongTextLimit(int32_t characters) = 0;
  // Runs one command on the connection, outside any run.
  virtual QNSuccess ExecuteCommand(const QNString& command) = 0;
  // Obtains the middleware objects (service object, network, connection).
  virtual QNSuccess Connect() = 0;
  virtual QNSuccess GetRDBMSMessage(QNString& text) = 0;
  // Turns the pending RDBMS message of a middleware status into the error text.
  virtual QNSuccess FormatError(QNSuccess status) = 0;
  // Checks the statements of an SQL text against the database before a run;
  // runFlag: check them (else only open and close), closeFlag: close after.
  virtual QNSuccess RunStatements(const QNString& sql, int32_t runFlag, int32_t closeFlag) = 0;
  // Sets the SQL text and, when the list is not empty, the statements.
  virtual QNSuccess SetSQLAndStatements(const QNString& sql, const QNStringList& statements) = 0;
  virtual QNSuccess SetSQL(const QNString& sql) = 0;
  virtual QNSuccess SetConnection(const QNSQLConnection& connection) = 0;
  virtual QNSuccess GetConnection(QNSQLConnection& connection) = 0;
  virtual void SetLongTextLimitOnly(int32_t characters) = 0;
  // Analyse the SQL text into statements (passes) before running.
  virtual void SetSplitMode(int32_t flag) = 0;
  virtual void GetEntries(std::vector<QNSQLEntry>*& entries) = 0;
  virtual void GetFirstText(QNString& text) = 0;
  virtual void SetFirstText(const QNString& text) = 0;
  virtual void GetSecondText(QNString& text) = 0;
  virtual void SetSecondText(const QNString& text) = 0;
  virtual void SetOption(int32_t value) = 0;
};
