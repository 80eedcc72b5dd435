// RDBMS errors and messages of the RDBMS data access: one error text from
// the middleware's pending messages, the boxes that report a failure, and
// the trace of messages that came with a success.
//
// Status codes that decide the reporting (upper half of a QNSuccess):
//   | code | meaning                                  | ReportError shows              |
//   |------|------------------------------------------|--------------------------------|
//   | 1, 2 | middleware error / success with message  | the RDBMS text (24411)         |
//   | 101  | statement failed or preparation cancelled| nothing                        |
//   | 1000 | prompts refused or not answerable        | nothing                        |
//   | 1001 | already shown, or cancelled by the user  | the RDBMS text only, if any    |
//   | 1700 | lost connection (native code 17)         | (the statement is retried)     |
// Nothing is shown in batch mode.
#pragma once

#include <string_view>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "sqlqn/sqlqn.h"

namespace rdblink {

// An information box: its one button closes it, so its answer tells nothing.
void Inform(std::string_view text, std::string_view title = {});

// Resource texts of the boxes.
inline constexpr int32_t kQNRdbTextShowStatement = 24405;
inline constexpr int32_t kQNRdbTextRunOn = 24406;
inline constexpr int32_t kQNRdbTextExecutionFailed = 24408;
inline constexpr int32_t kQNRdbTextChecked = 24409;
inline constexpr int32_t kQNRdbTextNoAnswer = 24410;
inline constexpr int32_t kQNRdbTextRdbmsError = 24411;
inline constexpr int32_t kQNRdbTextConfirmCancel = 24432;
inline constexpr int32_t kQNRdbTextColumnMismatch = 24436;
inline constexpr int32_t kQNRdbTextNoConnection = 24437;

// Where the pending message is read from, first to last: the cursor, the
// connection, the service object. Any of them may be missing.
struct ErrorSources {
  QNSqnCursor* cursor = nullptr;
  QNSqnConnection* connection = nullptr;
  QNSqnMiddleware* service = nullptr;
};

// Replaces errorText by the pending RDBMS message when `status` carries
// code 1 or 2: the message with each line feed as " :", a blank and the
// native code. The rest of the pending messages are dropped, so that none
// is taken for the next failure's. Answers the changed status: code 2
// becomes plain success, and a native code 17 on the "ODBC" or
// "PostgreSQL" layer makes the status carry code 1700.
QNSuccess FormatError(QNSuccess status, const ErrorSources& sources, std::string_view networkLayer,
                      QNString& errorText);

// Shows the failure (or, with `confirm`, the success) of a run; empties
// the error text once a failure was reported. Answers success.
QNSuccess ReportError(QNSuccess status, bool confirm, QNString& errorText, const QNString& connectionName);

// After a polling loop: a status with code 2 has its message traced ("From
// RDBMS:") when the trace is on, and becomes plain success.
QNSuccess TraceInfo(QNSuccess status, const ErrorSources& sources, std::string_view networkLayer,
                    QNString& errorText);

}  // namespace rdblink
