// QNSqnUniverseConnection: one middleware connection and cursor opened from
// a universe's RDBMS parameters (network layer, connect string, extra
// options, user and password), for the services that read the universe's
// database outside any data access: the statement check and the lists of
// values.
//
// Error channel: QNSuccess; the reason of a failure (the database's
// messages, oldest first) is read with LastError. The connect string and
// the login are never part of a message.
#pragma once

#include <memory>
#include <string_view>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "sqlqn/sqlqn.h"

class QNParameters;

class QNSqnUniverseConnection {
 public:
  QNSqnUniverseConnection();
  ~QNSqnUniverseConnection();
  QNSqnUniverseConnection(const QNSqnUniverseConnection&) = delete;
  QNSqnUniverseConnection& operator=(const QNSqnUniverseConnection&) = delete;

  // Connects and opens a cursor; a connection open already is closed
  // first. Fails for parameters without a network layer.
  QNSuccess Open(const QNParameters& parameters);
  [[nodiscard]] bool IsOpen() const { return cursor_ != nullptr; }
  // A failure reported the connection lost: it must be opened again.
  [[nodiscard]] bool IsLost() const { return lost_; }
  // Closes the cursor and the connection (nothing when not open).
  void Close();

  // The open cursor; null when not open.
  [[nodiscard]] QNSqnCursor* Cursor() const { return cursor_; }
  // Runs a cursor operation until it stops answering "still running"; a
  // failure takes the cursor's messages into LastError.
  template <typename Op>
  QNSuccess Wait(Op op) {
    QNSuccess s = op();
    while (s.IsFailure() && s.Code() == kQNSqnRunning) s = op();
    if (s.IsFailure() && s.Code() != kQNSqnNoData) TakeCursorErrors();
    return s;
  }

  [[nodiscard]] const QNString& LastError() const { return lastError_; }
  void SetLastError(std::string_view text) { lastError_ = QNString(text); }

 private:
  void TakeCursorErrors();
  void TakeConnectionErrors(std::string_view context);

  std::unique_ptr<QNSqnService> service_;
  QNSqnNetwork* network_ = nullptr;
  QNSqnConnection* connection_ = nullptr;
  QNSqnCursor* cursor_ = nullptr;
  QNString lastError_;
  bool lost_ = false;
};
