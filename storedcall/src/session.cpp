// The middleware session helpers of the catalogue reader, and the login and
// disconnection of QNStoredProc.
#include "session.h"

#include <vector>

#include "bus/codes.h"
#include "storedcall/storedproc.h"
#include "switchboard/message.h"

namespace storedcall {

QNSuccess GetService(QNSqnMiddleware*& out) {
  out = nullptr;
  QNNamedRequest request(nullptr, kQNServiceMiddleware);
  request.SetCode(kQNRequestGetWithArgument);
  QNSuccess s = request.Send();
  if (s.IsFailure()) return s;
  out = QNSqnMiddleware::FromObject(request.GetObject());
  // An answer without a service object is no service at all.
  return out ? s : QNSuccess::Fail();
}

QNSuccess ReleaseService(QNSqnMiddleware*& service) {
  if (!service) return QNSuccess::Ok();
  QNNamedRequest request(nullptr, kQNServiceMiddleware);
  request.SetRelease(service);
  service = nullptr;
  return request.Send();
}

QNSuccess FetchRow(QNSqnCursor& cursor) {
  int32_t rows = 0;
  QNSuccess s = cursor.Fetch(rows);
  while (s.IsFailure() && s.Code() == kQNSqnRunning) s = cursor.Fetch(rows);
  return s;
}

QNString ReadText(QNSqnCursor& cursor, int position, int maxChars) {
  std::vector<char> buffer(static_cast<size_t>(maxChars) + 1, '\0');
  int32_t length = 0;
  QNSuccess s = cursor.GetData(position, kQNBindText, buffer.data(), static_cast<int32_t>(buffer.size()), length);
  if (!Usable(s) || length == kQNSqnNull) return {};
  buffer.back() = '\0';
  return QNString(buffer.data()).CutUtf8(static_cast<size_t>(maxChars));
}

int16_t ReadShort(QNSqnCursor& cursor, int position) {
  int16_t value = 0;
  int32_t length = 0;
  QNSuccess s = cursor.GetData(position, kQNBindShort, &value, sizeof value, length);
  return Usable(s) && length != kQNSqnNull && length != kQNSqnUnavailable ? value : int16_t{0};
}

int32_t ReadLong(QNSqnCursor& cursor, int position) {
  int32_t value = 0;
  int32_t length = 0;
  QNSuccess s = cursor.GetData(position, kQNBindLong, &value, sizeof value, length);
  return Usable(s) && length != kQNSqnNull && length != kQNSqnUnavailable ? value : 0;
}

}  // namespace storedcall

QNSuccess QNStoredProc::Login() {
  using storedcall::Usable;
  QNSuccess s = storedcall::GetService(service_);
  if (s.IsFailure()) return s;
  s = service_->OpenNetwork(connection_[0].view(), network_);
  if (s.IsFailure()) return s;
  s = service_->OpenConnection(connectionObject_, connection_[2].view(), network_);
  if (s.IsFailure()) return s;
  s = connectionObject_->Connect();
  if (!Usable(s)) return s;
  // One row per fetch: the catalogue rows are read column by column with
  // GetData, which reads the last row fetched. The connection always takes
  // this option, and its answer is not what Login reports.
  (void)connectionObject_->SetOptionNumber(kQNSqnOptionOneRowPerFetch, 1);
  s = service_->OpenCursor(cursor_, connectionObject_);
  if (s.IsFailure()) return s;
  return cursor_->Start();
}

// Releases everything and always answers success: each object is given back
// and forgotten whatever the middleware answers, so that no later call uses
// one, and a failure here could not be acted on by the caller.
QNSuccess QNStoredProc::Disconnect() {
  if (cursor_) {
    (void)cursor_->Close();
    (void)service_->CloseCursor(cursor_);
    cursor_ = nullptr;
  }
  if (connectionObject_) {
    if (connectionObject_->IsConnected()) (void)connectionObject_->Disconnect();
    (void)service_->CloseConnection(connectionObject_);
    connectionObject_ = nullptr;
  }
  if (network_) {
    (void)service_->CloseNetwork(network_);
    network_ = nullptr;
  }
  // Giving the service object back also closes whatever it still holds.
  (void)storedcall::ReleaseService(service_);
  return QNSuccess::Ok();
}
