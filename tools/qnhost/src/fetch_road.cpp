// The fetch road of qnhost (fetch_road.h).
#include "fetch_road.h"

#include <algorithm>
#include <limits>

#include "dataaccess/dataaccess.h"
#include "long_value_blob.h"
#include "rdblink/linkrecord.h"
#include "rdblink/longvaluename.h"
#include "rdblink/sqldataaccessimpl.h"
#include "sqlqn/service.h"
#include "sqlqn/sqlqn.h"
#include "utilkit/batchmode.h"
#include "vaultlib/vault.h"

namespace {

// "No limit" for the engine: a row limit of 0 would store nothing for a
// data access that no data provider configured.
constexpr uint32_t kNoRowLimit = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());

// The engine asks a factory for its reporter; the factory has no argument,
// so the reporter of the run in progress is held here.
QNAppDAStatus* g_runReporter = nullptr;
QNAppDAStatus* RunReporter() { return g_runReporter; }

struct ReporterScope {
  explicit ReporterScope(QNAppDAStatus* reporter) { g_runReporter = reporter; }
  ~ReporterScope() { g_runReporter = nullptr; }
  ReporterScope(const ReporterScope&) = delete;
  ReporterScope& operator=(const ReporterScope&) = delete;
};

std::string DescribeFailure(QNSQLDataAccessImpl& access, QNSuccess status) {
  QNString message;
  if (access.GetRDBMSMessage(message).IsSuccess() && !message.IsEmpty()) return message.str();
  switch (status.Code()) {
    case kQNDANotStored: return "the fetched rows could not be kept in the local database";
    case kQNDAPromptsRefused: return "the statement holds prompts without answers";
    case kQNDALostConnection: return "the connection to the database was lost";
    default: return "the fetch failed with code " + std::to_string(status.Code());
  }
}

// Gives the data access stored column names C1, C2, ... per result set, as
// a loaded document gives its own, through the data access's saved record.
QNSuccess SetShortColumnNames(QNSQLDataAccessImpl& access, QNStorage& root, const std::vector<int>& counts) {
  constexpr std::string_view kScratch = "qnhost-link";
  std::shared_ptr<QNStorage> scratch;
  QNSuccess s = root.OpenOrCreateStorage(kScratch, scratch);
  QNRdbLinkRecord record;
  if (s.IsSuccess()) s = access.Save(scratch.get());
  if (s.IsSuccess()) s = QNLoadRdbLink(*scratch, record);
  if (s.IsSuccess()) {
    record.storedColumnNames = QNStringList();
    for (int count : counts) {
      for (int c = 1; c <= count; ++c) record.storedColumnNames.Append("C" + QNString::FromLong(c));
      record.storedColumnNames.Append(QNString());  // ends the names of one result set
    }
    s = QNSaveRdbLink(*scratch, record);
  }
  if (s.IsSuccess()) s = access.Load(scratch.get());
  if (scratch) (void)root.CloseStorage(scratch);  // only read and written: nothing pending
  (void)root.DestroyStorage(kScratch);            // a scratch storage; one left behind costs nothing
  return s;
}

}  // namespace

QNHostFetchRoad::QNHostFetchRoad() {
  // Long values go into sub-storages of a document that lives in memory only.
  if (QNVaultDocument::CreateNew(document_).IsSuccess()) database_.SetStorage(document_->Root().get());
  // The data access reaches the middleware through the "SQN" service; it
  // fails only when the service is there already, and then it serves us.
  registeredService_ = QNRegisterSqnService().IsSuccess();
}

QNHostFetchRoad::~QNHostFetchRoad() {
  if (registeredService_) QNUnregisterSqnService();
}

bool QNHostFetchRoad::Run(const QNHostFetchRequest& request, QNHostFetchOutcome& outcome) {
  outcome = {};
  if (!document_) {
    outcome.message = "the local database cannot be made";
    return false;
  }
  if (request.statements.empty()) {
    outcome.message = "there is no statement to run";
    return false;
  }
  // Nobody is asked anything: failures come back as statuses and messages.
  QNBatchModeScope batch(true);
  ReporterScope reporterScope(request.reporter);
  QNSQLDataAccessImpl access(nullptr, document_->Root().get());
  (void)access.SetConnection(request.connection);  // keeps the values; it cannot fail
  QNString sql;
  QNStringList statements;
  for (const QNString& statement : request.statements) {
    if (!sql.IsEmpty()) sql += "\n";
    sql += statement.view();
    statements.Append(statement);
  }
  // Split mode with the statements given: each is run on its own, and none
  // is read on to its end once a limit is reached.
  (void)access.SetSQLAndStatements(sql, statements);  // keeps the texts; it cannot fail
  access.SetSplitMode(1);
  (void)access.SetResultName(kResultName, 0);  // a fixed valid name; it cannot fail
  (void)access.SetOwner(&database_);           // it cannot fail
  if (!request.columnCounts.empty() &&
      SetShortColumnNames(access, *document_->Root(), request.columnCounts).IsFailure()) {
    outcome.message = "the data access cannot be prepared";
    return false;
  }
  if (request.reporter) (void)access.CreateStatusReporter(&RunReporter);  // answers the reporter set above

  const uint32_t passes = static_cast<uint32_t>(request.statements.size());
  // The engine shares the time limit out among the statements; given per
  // statement, it is multiplied back (and kept at least one second each).
  const uint64_t maxTime = static_cast<uint64_t>(request.maxSeconds) * passes;
  (void)access.SetMaxTime(static_cast<uint32_t>(std::min<uint64_t>(maxTime, kNoRowLimit)));
  const uint32_t maxRows = request.maxRows == 0 ? kNoRowLimit : request.maxRows;

  // The login is set on the middleware's connection before it connects.
  QNSuccess s = access.Connect();
  if (s.IsSuccess() && !request.login.IsEmpty() && access.MiddlewareConnection())
    access.MiddlewareConnection()->SetLogin(request.login.view());
  if (s.IsSuccess()) s = access.Execute(maxRows, 0);
  if (s.IsFailure()) {
    outcome.message = DescribeFailure(access, s);
    (void)access.Close();  // the run's failure is the one reported
    return false;
  }
  outcome.resultSets = access.GetResultCount();
  access.GetRowCount(outcome.rows);
  outcome.partial = access.IsPartial() != 0;
  return true;
}

bool QNHostFetchRoad::LongValue(const QNString& columnName, uint32_t row, std::string& out) const {
  if (!document_) return false;
  // The data access keeps row n (from 1) of a long column in the
  // sub-storage it names (long_value_blob.h).
  const QNString name = rdblink::LongValueStorageName(columnName.view(), row + 1);
  return QNHostReadLongValue(*document_->Root(), name.view(), out) == QNHostLongValueRead::Read;
}
