// Splitting a libpq key=value connection string into the part that may be
// shown on a command line and the password, which must not be.
#pragma once

#include <string>
#include <string_view>

#include "groundlib/success.h"

struct PgConnectionParts {
  std::string withoutPassword;  // every other key, re-quoted
  std::string password;         // empty when the string had none
  bool hasPassword = false;
};

// Parses "key=value key='quoted value' ..." (libpq's rules: blanks around
// "=", single quotes, backslash escapes). URIs are refused: they would need
// their own parser to keep the password off the command line.
QNSuccess SplitPgConnection(std::string_view connection, PgConnectionParts& parts,
                            std::string& error);
