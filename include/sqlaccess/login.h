// QNDALogin: the login of a data access that connects to a database, held
// in memory only. Whoever sets the data access up (its data provider, from
// the universe's connection) hands it the user and the password; the data
// access gives them to the middleware's connection when it connects.
//
// Contract for implementers: the login is never written into the data
// access's stream, never traced, shown or handed back, and its text is
// overwritten when it is replaced, cleared or destroyed. A data access read
// from a document therefore has no login until it is set again.
// Header-only.
#pragma once

#include <string_view>

#include "groundlib/success.h"

class QNDALogin {
 public:
  QNDALogin() = default;
  QNDALogin(const QNDALogin&) = delete;
  QNDALogin& operator=(const QNDALogin&) = delete;
  virtual ~QNDALogin() = default;

  // Replaces the login; an empty user clears it. Fails, keeping no login,
  // for a user holding '/' (the middleware's login form "user/password"
  // splits there) or either text holding a zero byte.
  virtual QNSuccess SetLogin(std::string_view user, std::string_view password) = 0;
  virtual void ClearLogin() = 0;
  [[nodiscard]] virtual bool HasLogin() const = 0;
};
