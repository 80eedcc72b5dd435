// How the RDBMS data access keeps one long value: a sub-storage (named by
// rdblink/longvaluename.h) holding a stream "BLOB" of the value's length,
// its type and its bytes.
#pragma once

#include <string>
#include <string_view>

class QNStorage;

enum class QNHostLongValueRead {
  Absent,      // `parent` has no sub-storage of that name
  Unreadable,  // it has, but its stream is missing or does not read whole
  Read,
};

// Reads the long value kept in the sub-storage `name` of `parent`.
QNHostLongValueRead QNHostReadLongValue(QNStorage& parent, std::string_view name, std::string& out);
