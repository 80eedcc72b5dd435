// The RDBMS data access's hold on the middleware: the service object from
// the "SQN" bus service, the network, the connection (with the in-memory
// login) and the cursor, from Connect and Open to Close; ExecuteCommand; the
// reconnection after a lost connection.
#include "rdblink/sqldataaccessimpl.h"

#include "bus/codes.h"
#include "errors.h"
#include "login.h"
#include "middleware_options.h"
#include "sqlqn/sqlqn.h"
#include "switchboard/message.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

QNBusClient* QNSQLDataAccessImpl::Sender() {
  void* sender = nullptr;
  GetSender(sender);
  return static_cast<QNBusClient*>(sender);
}

QNSuccess QNSQLDataAccessImpl::SendMiddlewareRequest(int32_t code, QNObject* object, QNObject*& answer) {
  QNNamedRequest request(Sender(), kQNServiceMiddleware);
  request.SetCode(code);
  request.SetObject(object);
  QNSuccess s = request.Send();
  answer = request.GetResult();
  return s;
}

void QNSQLDataAccessImpl::ForgetMiddleware() {
  cursor_ = nullptr;
  connection_ = nullptr;
  network_ = nullptr;
  service_ = nullptr;
}

QNSuccess QNSQLDataAccessImpl::Connect() {
  // A definition without a connect string cannot reach any database; no
  // sample string stands in for it.
  if (connectString_.IsEmpty()) {
    errorText_ = QNResourceFormat(rdblink::kQNRdbTextNoConnection);
    if (!QNBatchMode::IsOn()) rdblink::Inform(errorText_.view());
    return QNSuccess::Fail(kQNDAAlreadyReported);
  }
  // Objects left from a Close or Connect that failed half-way are no
  // connection: they are given back and obtained anew.
  if (HasMiddlewareObjects() && !(service_ && network_ && connection_)) {
    // Its failure is answered here: what could not be given back (the service
    // refused its object) is no connection either. It is dropped, or Connect
    // would answer success without one.
    (void)ReleaseMiddleware();
    ForgetMiddleware();
  }

  QNSuccess s = QNSuccess::Ok();
  if (!HasMiddlewareObjects()) {
    statementIndex_ = 0;
    promptsAnswered_ = false;
    QNObject* answer = nullptr;
    s = SendMiddlewareRequest(kQNRequestGetWithArgument, nullptr, answer);
    service_ = s.IsSuccess() ? QNSqnMiddleware::FromObject(answer) : nullptr;
    if (!service_) return QNSuccess::Fail();
    s = service_->OpenNetwork(networkLayer_.view(), network_);
    if (s.IsSuccess()) s = service_->OpenConnection(connection_, connectString_.view(), network_);
    if (s.IsSuccess()) {
      // A fresh connection knows no login: the one set up in memory goes first.
      if (HasLogin()) rdblink::HandLoginTo(*connection_, loginUser_, loginPassword_);
      // The middleware only keeps the text, for the layer to read at Connect.
      (void)connection_->SetExtraOptions(extraText_.view());
      const QNString describe = rdblink::ConnectionOptionOr(*connection_, kQNSqnOptionDescribeOnPrepare, "N");
      driverOption_ = describe == "Y" ? 1 : 0;
    }
  }
  s = FormatError(s);
  (void)ReportError(s, 0, 0);  // only shows s; its answer is always success
  return s;
}

QNSuccess QNSQLDataAccessImpl::OpenCursor() {
  if (cursor_) return QNSuccess::Ok();
  QNSuccess s = service_->OpenCursor(cursor_, connection_);
  if (s.IsSuccess()) s = cursor_->Start();
  return s;
}

QNSuccess QNSQLDataAccessImpl::Open() {
  if (!GetRetrieveData()) return QNSuccess::Ok();
  (void)QNDataAccessBase::Open();  // starts the clock and the reporter; always success
  QNSuccess s = Connect();
  // A run left open keeps its connection.
  if (s.IsSuccess() && !connection_->IsConnected()) s = connection_->Connect();
  if (s.IsSuccess()) {
    if (StatusReporter()) StatusReporter()->SetCurrentTime(static_cast<int32_t>(UpdateElapsedTime()));
    const QNSuccess connected = s;
    const QNSuccess cursor = OpenCursor();
    // A connection that answered with a message keeps that answer when the cursor opened.
    s = cursor.IsFailure() ? cursor : connected;
  }
  if (StatusReporter()) {
    StatusReporter()->SetCurrentTime(static_cast<int32_t>(UpdateElapsedTime()));
  }
  if (s.IsFailure()) {
    s = FormatError(s);
    // Best effort: the failure answered is the open's, not the clean-up's.
    if (s.Code() != kQNSqnInfo) (void)Close();
  }
  if (StatusReporter()) StatusReporter()->SetCurrentState(kQNDAStateIdle);
  return s;
}

QNSuccess QNSQLDataAccessImpl::ReleaseMiddleware() {
  QNSuccess last = QNSuccess::Ok();
  if (!service_) {
    // Objects without their service object cannot be given back to anyone.
    ForgetMiddleware();
    return last;
  }
  if (cursor_) {
    last = service_->CloseCursor(cursor_);
    if (last.IsSuccess()) cursor_ = nullptr;
  }
  if (connection_ && connection_->IsConnected()) last = connection_->Disconnect();
  if (connection_) {
    last = service_->CloseConnection(connection_);
    if (last.IsSuccess()) connection_ = nullptr;
  }
  if (network_) {
    last = service_->CloseNetwork(network_);
    if (last.IsSuccess()) network_ = nullptr;
  }
  QNObject* answer = nullptr;
  if (SendMiddlewareRequest(kQNRequestRelease, service_, answer).IsSuccess()) {
    // Whatever could not be closed went with the service object: nothing of
    // it may be used again, or Connect would answer success on a dead link.
    ForgetMiddleware();
  }
  return last;
}

QNSuccess QNSQLDataAccessImpl::Close() {
  QNSuccess last = QNSuccess::Ok();
  if (service_) {
    if (cursor_) {
      (void)QNDataAccessBase::Close();  // final rows and time to the reporter; always success
      last = cursor_->Close();
    }
    const QNSuccess released = ReleaseMiddleware();
    if (released.IsFailure() || !cursor_) last = released;
    if (StatusReporter()) StatusReporter()->SetCurrentState(kQNDAStateIdle);
  } else if (HasMiddlewareObjects()) {
    ForgetMiddleware();
  }
  if (IsOpen()) (void)QNDataAccessBase::Close();  // always success
  singleRow_ = false;
  indicators_.clear();
  longResult_ = nullptr;
  return last;
}

QNSuccess QNSQLDataAccessImpl::ExecuteCommand(const QNString& command) {
  (void)QNDataAccessBase::Open();  // always success
  QNSuccess s = Connect();
  if (s.IsSuccess()) {
    // The middleware runs commands on a connected connection only.
    if (!connection_->IsConnected()) s = connection_->Connect();
    if (s.IsSuccess()) s = connection_->ExecuteDirect(command.view(), 1);
    if (s.IsFailure()) {
      s = FormatError(s);
      (void)ReportError(s, 0, 0);  // only shows s
    }
    // The answer is the command's; a failed clean-up leaves objects that the
    // next Connect gives back or drops.
    (void)Close();
  }
  if (StatusReporter()) StatusReporter()->SetCurrentState(kQNDAStateIdle);
  return s;
}

QNSuccess QNSQLDataAccessImpl::Reconnect() {
  ++reconnects_;
  if (cursor_) {
    // The cursor of a dead link may refuse to close; CloseCursor gives it back all the same.
    (void)cursor_->Close();
    if (service_->CloseCursor(cursor_).IsSuccess()) cursor_ = nullptr;
  }
  // The middleware never reconnects by itself: the dead link is dropped
  // (its disconnect may fail; the connection is closed all the same) and a
  // new one made.
  if (connection_->IsConnected()) (void)connection_->Disconnect();
  QNSuccess s = connection_->Connect();
  if (s.IsSuccess()) s = OpenCursor();
  return s;
}
