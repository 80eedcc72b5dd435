// The type key of the personal-file data access.
#include "daagent/datypekey.h"

const std::string_view kQNDATypeKey = "PFLINK";
