// SQLSTATEs for SQLite's result codes (the table is in sqlite_states.h).
#include "sqlite_states.h"

#include <sqlite3.h>

namespace {

// Maps a result code to a SQLSTATE in two steps: a few extended codes are matched whole, then the
// low byte, which holds the primary code, decides the rest. The message text is consulted only for
// the general SQL error.
constexpr int kPrimaryMask = 0xff;

std::string_view StateOfSqlTextError(std::string_view message) {
  if (message.starts_with("no such table")) return "42S02";
  if (message.starts_with("no such column")) return "42S22";
  // Both ends are tested, so "table t already exists" gives 42S01 while the same message about an
  // index falls through to 42000.
  if (message.starts_with("table ") && message.ends_with(" already exists")) return "42S01";
  return "42000";
}

}  // namespace

std::string_view QNSqnSqliteState(int extendedCode, std::string_view message) {
  // These must be matched before masking: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, plain
  // SQLITE_BUSY, which would give HYT00 instead of 40001.
  switch (extendedCode) {
    case SQLITE_ABORT_ROLLBACK: return "40000";
    case SQLITE_BUSY_SNAPSHOT: return "40001";
    case SQLITE_IOERR_NOMEM: return "HY001";
    default: break;
  }
  switch (extendedCode & kPrimaryMask) {
    case SQLITE_ERROR: return StateOfSqlTextError(message);
    case SQLITE_PERM: return "42000";
    case SQLITE_AUTH: return "28000";
    case SQLITE_CONSTRAINT: return "23000";
    case SQLITE_MISMATCH: return "22005";
    case SQLITE_TOOBIG: return "54000";
    case SQLITE_RANGE: return "07009";
    case SQLITE_MISUSE: return "HY010";
    case SQLITE_NOMEM: return "HY001";
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT: return "HY008";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "HYT00";
    case SQLITE_READONLY: return "25006";
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB: return "08001";
    case SQLITE_FULL: return "53100";
    case SQLITE_IOERR: return "58030";
    case SQLITE_CORRUPT: return "XX001";
    case SQLITE_WARNING:
    case SQLITE_NOTICE: return "01000";
    default: return "HY000";
  }
}
