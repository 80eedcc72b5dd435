// QNQpanDataProvider: construction, destruction, the overridden operations
// of the interface and the accessors.
#include <climits>
#include <utility>
#include <vector>

#include "dataaccess/dataaccess.h"
#include "dataprovider/dptypemessage.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "universe_access.h"
#include "query/query.h"
#include "rdblink/sqldataaccess.h"
#include "sqlaccess/damessage.h"
#include "sqlaccess/login.h"
#include "stmtforge/sql_generator.h"
#include "universe/parameters.h"
#include "universe/universe.h"
#include "universe/universe_repository.h"
#include "valuekit/variables.h"

namespace {

// Writes over a secret's bytes before its memory is given back.
void Wipe(QNString& text) {
  volatile char* bytes = text.str().data();
  for (size_t i = 0; i < text.str().size(); ++i) bytes[i] = '\0';
  text.Empty();
}

// Hands an SQL data access the login of the universe's connection. The login
// lives in memory only: it is never stored, logged or shown.
void SetLoginFrom(const QNParameters& parameters, QNDataAccess& access) {
  auto* login = dynamic_cast<QNDALogin*>(&access);
  if (login == nullptr) return;
  QNString user = parameters.GetUserName();
  QNString password = parameters.GetPassword();
  // A login the data access refuses leaves it without one: the connection
  // then fails with the database's own message.
  (void)login->SetLogin(user.view(), password.view());
  Wipe(password);
  Wipe(user);
}

}  // namespace

QNQpanDataProvider::QNQpanDataProvider(QNBusClient* owner) : QNDataProviderImpl(owner) {}

QNQpanDataProvider::~QNQpanDataProvider() {
  (void)DeleteAllDAs();
  // The query and the generator refer to the universe: they go first.
  generator_.reset();
  query_.reset();
  if (ownsUniverse_ != 0 && universe_ != nullptr) QNQpanGiveBackUniverse(*this, universe_);
  universe_ = nullptr;
  ownsUniverse_ = 0;
  if (qpanResource_ != nullptr) {
    ClearPromptUseMarks();
    DeleteResource();
  }
  oldDataFile_.Empty();
}

void QNQpanDataProvider::ClearPromptUseMarks() {
  QNVKVariables* variables = qpanResource_->GetVariables();
  if (variables == nullptr) return;
  // Listing adds the prompts it does not know yet: the snapshot takes them out again.
  std::vector<QNVKPrompt> snapshot = variables->Snapshot();
  std::vector<QNString> names;
  const QNSuccess listed = variables->ListPrompts(qpanResource_->GetQpanSQLText(), &names);
  variables->Restore(std::move(snapshot));
  if (listed.IsSuccess()) variables->ClearUseMarks(names);
}

void QNQpanDataProvider::DeleteResource() {
  (void)qpanResource_->ClearDAs();
  QNDPTypeMessage message(this, kQNQpanResourceKey);
  message.SetDelete(qpanResource_);
  if (message.Send().IsSuccess()) {
    SetResource(nullptr);
  }
  // Otherwise the base destructor gives the resource back through "DP", or
  // deletes it itself, so that it is never lost.
  qpanResource_ = nullptr;
}

// Overridden operations.

QNSuccess QNQpanDataProvider::GetUniverseRef(QNUniverseRef& out) {
  out = qpanResource_ != nullptr ? qpanResource_->UniverseRef() : QNUniverseRef();
  return QNSuccess::Ok();
}

QNSuccess QNQpanDataProvider::AttachResource(QNStorage* storage, int32_t, int32_t) {
  return RequestResource(storage, 0);
}

QNQuery* QNQpanDataProvider::GetQuery() { return query_.get(); }

QNSuccess QNQpanDataProvider::GetUniverseName(QNString& out) {
  if (qpanResource_ == nullptr) return QNSuccess::Fail();
  QNUniverseRepository* repository = QNQpanReadyRepository(*this);
  if (repository == nullptr) return QNSuccess::Fail();
  QNUniverseDescriptor descriptor;
  const QNSuccess status = repository->Describe(qpanResource_->UniverseRef().GetText().view(), descriptor);
  if (status.IsSuccess()) out = descriptor.displayName;
  return status;
}

QNSuccess QNQpanDataProvider::GetLimit(int32_t kind, int32_t& value) {
  if (universe_ == nullptr) return QNSuccess::Fail();
  if (kind == kQNQpanLimitRows) {
    value = INT_MAX;
    return QNSuccess::Ok();
  }
  if (kind == kQNQpanLimitDuration) {
    const QNParameters* parameters = universe_->GetParameters();
    if (parameters == nullptr) return QNSuccess::Fail();
    value = parameters->GetTimeLimit();
    return QNSuccess::Ok();
  }
  return QNSuccess::Fail();
}

QNSuccess QNQpanDataProvider::GetDataAccessName(QNDAMessage& message) {
  message.SetTypeKey(kQNQpanDataAccessType);
  return QNSuccess::Ok();
}

QNSuccess QNQpanDataProvider::SetUpDataAccess(QNDataAccess* access) {
  if (qpanResource_ == nullptr) return QNSuccess::Fail();
  auto* sql = dynamic_cast<QNSQLDataAccess*>(access);
  if (sql == nullptr) return QNSuccess::Fail();
  QNSuccess status = sql->SetSQLAndStatements(qpanResource_->GetQpanSQLText(), qpanResource_->Statements());
  if (status.IsFailure()) return status;
  status = sql->SetConnection(qpanResource_->GetConnection());
  if (universe_ != nullptr) {
    if (const QNParameters* parameters = universe_->GetParameters()) SetLoginFrom(*parameters, *sql);
  }
  sql->SetSplitMode(1);
  sql->SetLongTextLimit(longValueLimit_);
  return status;
}

// The panel's commit and the accessors.

void QNQpanDataProvider::SetQuery(std::unique_ptr<_QNQuery> query) {
  if (query) query_ = std::move(query);
}

QNUniverseRef* QNQpanDataProvider::GetUniverseRefAddress() const {
  return qpanResource_ != nullptr ? &qpanResource_->UniverseRef() : nullptr;
}

void QNQpanDataProvider::SetGenerator(std::unique_ptr<_QNSqlGenerator> generator) {
  generator_ = std::move(generator);
}

std::unique_ptr<_QNSqlGenerator> QNQpanDataProvider::TakeGenerator() { return std::move(generator_); }
