// The type key of the RDBMS data access.
#include "daagent/datypekey.h"

const std::string_view kQNDATypeKey = "RDBLINK";
