// Looking up the credentials of a universe's connection. They are read when
// asked for, never kept in the model, so that a changed setting or variable
// is seen and a secret lives no longer than its caller needs it.
#pragma once

#include <string>

#include "model.h"

namespace qn_universe {

// The environment variable when it is set and not empty, else the setting
// when it reads and is not empty, else the value written in the file.
[[nodiscard]] std::string LookUpCredential(const CredentialSource& source);

}  // namespace qn_universe
