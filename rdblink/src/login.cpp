// The RDBMS data access's in-memory login: set, cleared and wiped, and
// handed to the middleware's connection by Connect. Nothing here is traced.
#include "login.h"

#include "rdblink/sqldataaccessimpl.h"
#include "sqlqn/sqlqn.h"

namespace rdblink {

void WipeText(std::string& text) {
  // Bytes between the size and the capacity may still hold an older, longer secret.
  text.resize(text.capacity());
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = '\0';
  text.clear();
}

void HandLoginTo(QNSqnConnection& connection, std::string_view user, std::string_view password) {
  std::string login;
  login.reserve(user.size() + 1 + password.size());
  login.append(user);
  if (!password.empty()) login.append(1, '/').append(password);
  connection.SetLogin(login);
  WipeText(login);
}

}  // namespace rdblink

QNSuccess QNSQLDataAccessImpl::SetLogin(std::string_view user, std::string_view password) {
  ClearLogin();
  // The middleware's form splits at the first '/': such a user would lose
  // part of its name to the password.
  if (user.find('/') != std::string_view::npos || user.find('\0') != std::string_view::npos ||
      password.find('\0') != std::string_view::npos)
    return QNSuccess::Fail();
  if (user.empty()) return QNSuccess::Ok();
  loginUser_.assign(user);
  loginPassword_.assign(password);
  return QNSuccess::Ok();
}

void QNSQLDataAccessImpl::ClearLogin() {
  rdblink::WipeText(loginUser_);
  rdblink::WipeText(loginPassword_);
}
