// QNSQLDataAccessImpl: construction and its defaults, the configuration
// operations, the connection definition and the "RDBLINK" stream.
#include "rdblink/sqldataaccessimpl.h"

#include "columns.h"
#include "errors.h"
#include "pagekit/connection.h"
#include "rdblink/linkrecord.h"
#include "settingslib/settings.h"
#include "valuekit/variables.h"
#include "vaultlib/vault.h"

namespace {

// Defaults of a new data access; each is a setting first.
constexpr const char kDefaultRdbmsName[] = "Oracle 7";
constexpr const char kDefaultNetworkLayer[] = "SQL*Net";
constexpr const char kDefaultSqlText[] = "select * from tabs";

QNString Setting(std::string_view key, std::string_view fallback) {
  QNString value;
  QNRegisterySection section = QNPrf_GetApplSection().SubSection(kQNRdbLinkSettingsSection);
  if (section.GetString(key, value).IsFailure()) return QNString(fallback);
  return value;
}

}  // namespace

QNSQLDataAccessImpl::QNSQLDataAccessImpl(void* context, void* storage) : QNSQLDataAccess(context, storage) {
  SetStorage(storage);
  rdbmsName_ = Setting("RDBMSName", kDefaultRdbmsName);
  networkLayer_ = Setting("NetworkLayer", kDefaultNetworkLayer);
  // No built-in connect string: an unset one makes Connect fail with a clear message.
  connectString_ = Setting("ConnectString", "");
  sqlText_ = Setting("SQLText", kDefaultSqlText);
  (void)SetResultName(sqlText_, UINT32_MAX);  // always success
}

// Nobody is left to hear a failure; Close gives back what it can.
QNSQLDataAccessImpl::~QNSQLDataAccessImpl() {
  (void)Close();
  ClearLogin();
}

void QNSQLDataAccessImpl::SetVariables(void* variables) { variables_ = static_cast<QNVKVariables*>(variables); }

void QNSQLDataAccessImpl::SetLongTextLimit(int32_t characters) {
  longTextLimit_ = characters;
  SetConfigured(true);
}

QNSuccess QNSQLDataAccessImpl::GetRDBMSMessage(QNString& text) {
  text = errorText_;
  return QNSuccess::Ok();
}

QNSuccess QNSQLDataAccessImpl::SetSQLAndStatements(const QNString& sql, const QNStringList& statements) {
  // An empty list keeps the statements: callers hand the text and the list
  // they stored together, and an empty stored list means "as before".
  if (!statements.IsEmpty()) statements_ = statements;
  sqlText_ = sql;
  return QNSuccess::Ok();
}

QNSuccess QNSQLDataAccessImpl::SetSQL(const QNString& sql) {
  // Split mode keeps the pieces of the text it split; a new text must be
  // split again, or the next run would still run the old statements.
  if (sql != sqlText_) statements_.Clear();
  sqlText_ = sql;
  return QNSuccess::Ok();
}

QNSuccess QNSQLDataAccessImpl::SetConnection(const QNSQLConnection& c) {
  connectionName_ = c.name;
  rdbmsName_ = c.rdbmsName;
  networkLayer_ = c.networkLayer;
  connectString_ = c.connectString;
  extraText_ = c.extraText;
  connectionId_ = c.id;
  valueA_ = c.valueA;
  valueB_ = c.valueB;
  StoreConnection();
  return QNSuccess::Ok();
}

QNSuccess QNSQLDataAccessImpl::GetConnection(QNSQLConnection& c) {
  c.name = connectionName_;
  c.rdbmsName = rdbmsName_;
  c.networkLayer = networkLayer_;
  c.connectString = connectString_;
  c.extraText = extraText_;
  c.id = connectionId_;
  c.valueA = valueA_;
  c.valueB = valueB_;
  return QNSuccess::Ok();
}

void QNSQLDataAccessImpl::StoreConnection() {
  const QNConnectionDefinition definition(connectionName_.view(), networkLayer_.view(), connectString_.view(),
                                          rdbmsName_.view(), extraText_.view(), valueB_);
  QNConnectionStore::Process().Store(static_cast<uint16_t>(connectionId_), definition);
}

void QNSQLDataAccessImpl::LoadConnection() {
  QNConnectionDefinition definition;
  if (QNConnectionStore::Process().Load(static_cast<uint16_t>(connectionId_), definition).IsFailure()) return;
  connectionName_ = definition.GetName();
  networkLayer_ = definition.GetNetworkLayer();
  connectString_ = definition.GetConnectString();
  rdbmsName_ = definition.GetRDBMSName();
  extraText_ = definition.GetExtraText();
  valueB_ = definition.GetValue();
}

QNSuccess QNSQLDataAccessImpl::Save(QNStorage* storage) {
  if (!storage) return QNSuccess::Fail();
  QNRdbLinkRecord r;
  r.resultNames = *GetResultNames();
  r.name = Name();
  r.connectionId = connectionId_;
  r.sqlText = sqlText_;
  r.firstText = firstText_;
  r.secondText = secondText_;
  r.entries = entries_;
  r.splitMode = splitMode_ ? 1 : 0;
  r.statements = statements_;
  GetUniverseRef(r.universe);
  r.longTextLimit = longTextLimit_;
  r.configured = IsConfigured() ? 1 : 0;
  r.storedColumnNames = StoredColumnNames();
  r.driverOption = driverOption_;
  r.ignoreStoredNames = IgnoreStoredNames() ? 1 : 0;
  StoreConnection();
  return QNSaveRdbLink(*storage, r);
}

QNSuccess QNSQLDataAccessImpl::Load(QNStorage* storage) {
  if (!storage) return QNSuccess::Fail();
  QNRdbLinkRecord r;
  QNSuccess s = QNLoadRdbLink(*storage, r);
  if (s.IsFailure()) return s;
  // The record was read whole: only now does the data access take it over.
  *GetResultNames() = r.resultNames;
  SetResultCount(static_cast<uint32_t>(r.resultNames.Count()));
  (void)SetResultName(r.name, UINT32_MAX);  // always success
  connectionId_ = r.connectionId;
  sqlText_ = r.sqlText;
  firstText_ = r.firstText;
  secondText_ = r.secondText;
  entries_ = r.entries;
  splitMode_ = r.splitMode != 0;
  statements_ = r.statements;
  SetUniverseRef(r.universe);
  longTextLimit_ = r.longTextLimit;
  SetConfigured(r.configured != 0);
  StoredColumnNames() = r.storedColumnNames;
  driverOption_ = r.driverOption;
  SetIgnoreStoredNames(r.ignoreStoredNames != 0);
  LoadConnection();
  SetNoRowsMessageOff(false);
  // A document saved while a run was fetching may hold its staged long values.
  RemoveStagedLeftovers();
  return QNSuccess::Ok();
}

QNSuccess QNSQLDataAccessImpl::FormatError(QNSuccess status) {
  return rdblink::FormatError(status, {cursor_, connection_, service_}, networkLayer_.view(), errorText_);
}

QNSuccess QNSQLDataAccessImpl::ReportError(QNSuccess status, int32_t confirm, int32_t) {
  return rdblink::ReportError(status, confirm != 0, errorText_, connectionName_);
}

bool QNSQLDataAccessImpl::HasMiddlewareObjects() const {
  return service_ || network_ || connection_ || cursor_;
}
