// A test-only writer of the "RDBLINK" stream in its older versions 1.0 to
// 1.2, to build fixtures for the reader.
#pragma once

#include <cstdint>
#include <vector>

#include "rdblink/linkrecord.h"

// version: 1.0, 1.1 or 1.2 (1.3 is QNWriteRdbLink). Before 1.2 the SQL text
// goes plain into field 5 and the statements as a plain string list.
std::vector<uint8_t> QNTestWriteOldRdbLink(const QNRdbLinkRecord& record, double version);
