// The script format of the "Scripted" network layer, which replays answers so
// that the system's fetch and error paths can be tested without a database.
//
// The connect string is the path of a script file, or "inline:" followed by
// the script itself. One directive per line; blank lines and lines starting
// with "#" are ignored; words are separated by blanks, and TEXT runs to the
// end of the line.
//
//   directive                      | effect
//   -------------------------------+------------------------------------------
//   connect ok                     | Connect succeeds (the default)
//   connect info NATIVE TEXT       | Connect succeeds with a message
//   connect error NATIVE TEXT      | Connect fails with a message
//   option N TEXT                  | the connection's option N (11-15, 36, 201, 301)
//   statement [PATTERN]            | starts the answers to the next statement the
//                                  | connection prepares (or runs directly, or a
//                                  | catalogue call, named "SQLProcedures" and
//                                  | "SQLProcedureColumns"); blocks are used in
//                                  | order; PATTERN, when given, must occur in the
//                                  | statement's text (ASCII case ignored)
//   prepare|execute|nextresult running N | that operation first answers "still
//                                  | running" N times
//   prepare|execute info NATIVE TEXT  | it succeeds with a message
//   prepare|execute error NATIVE TEXT | it fails with a message
//   execute lost                   | it fails as a lost connection
//   columns NAME TYPE SIZE SCALE[, NAME TYPE SIZE SCALE ...]
//                                  | starts a result set with these columns (ODBC
//                                  | type codes); a second "columns" starts the
//                                  | next result set of the same statement
//   row V | V | ...                | a row; "NULL" is a null, "UNAVAILABLE" a value
//                                  | with the indicator -2, "REPEAT N TEXT" the text
//                                  | N times, "\|" a "|"; cells are trimmed
//   fetch running N                | the fetch that reaches this point answers
//                                  | "still running" N times first
//   fetch info NATIVE TEXT         | the fetch that reaches this point succeeds
//                                  | with a message
//   fetch error NATIVE TEXT        | the fetch that reaches this point fails (rows
//   fetch lost                     | before it go out with the packet before);
//                                  | "lost": native 17, SQLSTATE 08S01, and the
//                                  | connection stays lost until reconnected
//
// A cancel while an operation answers "still running" makes its next call fail
// with SQLSTATE HY008. Running out of statement blocks, or a statement that
// does not match its block's pattern, fails the prepare with a message.
#pragma once
