// SQLSTATEs for SQLite's result codes, so that callers read the same kind of
// state from every network layer. SQLite gives one code to every error of
// the SQL text itself (SQLITE_ERROR); its message tells a missing table or
// column from the rest.
//
//   result code                              SQLSTATE
//   ERROR: "no such table"                   42S02 base table or view not found
//   ERROR: "no such column"                  42S22 column not found
//   ERROR: "... already exists"              42S01 base table or view already exists
//   ERROR (syntax, names, functions, ...)    42000 syntax error or access rule violation
//   PERM                                     42000
//   AUTH                                     28000 authorization refused
//   CONSTRAINT (every kind)                  23000 integrity constraint violation
//   MISMATCH                                 22005 error in assignment
//   TOOBIG                                   54000 program limit exceeded
//   RANGE                                    07009 invalid descriptor index
//   MISUSE                                   HY010 function sequence error
//   NOMEM, IOERR_NOMEM                       HY001 memory allocation error
//   INTERRUPT, ABORT                         HY008 operation canceled
//   ABORT_ROLLBACK                           40000 transaction rollback
//   BUSY, LOCKED                             HYT00 timeout expired (the lock wait ran out)
//   BUSY_SNAPSHOT                            40001 serialization failure
//   READONLY (every kind)                    25006 read-only SQL transaction
//   CANTOPEN, NOTADB                         08001 unable to establish connection
//   FULL                                     53100 disk full
//   IOERR                                    58030 input/output error
//   CORRUPT                                  XX001 data corrupted
//   WARNING, NOTICE                          01000 warning
//   anything else                            HY000 general error
//
// The extended result code stays the native code of the error.
#pragma once

#include <string_view>

[[nodiscard]] std::string_view QNSqnSqliteState(int extendedCode, std::string_view message);
