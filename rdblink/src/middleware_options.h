// Reading middleware options with the value the data access assumes when the
// connection has none. GetOption leaves the text as given when the option is
// not set (kQNSqnNoData), so a failure means the same as "not set".
#pragma once

#include <string_view>

#include "groundlib/qnstring.h"
#include "sqlqn/sqlqn.h"

namespace rdblink {

inline QNString ConnectionOptionOr(QNSqnConnection& connection, int option, std::string_view fallback) {
  QNString text{fallback};
  (void)connection.GetOption(option, text);  // the fallback stands when it fails
  return text;
}

}  // namespace rdblink
