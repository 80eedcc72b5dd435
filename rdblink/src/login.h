// The in-memory login of the RDBMS data access: overwriting secret text
// before its memory is given back, and handing the login to a middleware
// connection in the middleware's "user/password" form.
#pragma once

#include <string>
#include <string_view>

class QNSqnConnection;

namespace rdblink {

// Overwrites every byte the string holds, up to its capacity, then empties
// it. The writes go through a volatile pointer, so that they are not left
// out as stores to memory about to die.
void WipeText(std::string& text);

// Gives the connection the login "user/password"; the joined text is wiped
// once the connection has its own copy.
void HandLoginTo(QNSqnConnection& connection, std::string_view user, std::string_view password);

}  // namespace rdblink
