// The middleware session of one catalogue call: the "SQN" requests that
// obtain and give back a service object, the polling of operations that
// answer "still running", and the readers of one column of a fetched row.
#pragma once

#include <cstdint>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "sqlqn/sqlqn.h"

namespace storedcall {

// Asks the bus's "SQN" service for a service object (request code 5).
QNSuccess GetService(QNSqnMiddleware*& out);
// Gives it back (request code 2) and nulls the pointer.
QNSuccess ReleaseService(QNSqnMiddleware*& service);

// Success, or the middleware's "success with a message".
[[nodiscard]] inline bool Usable(QNSuccess s) { return s.IsSuccess() || s.Code() == kQNSqnInfo; }

// Fetches the next row, calling again while the middleware answers "still running".
QNSuccess FetchRow(QNSqnCursor& cursor);

// Column readers of the row just fetched: a null or an unreadable value
// reads as an empty text or 0. Texts are cut to maxChars bytes without
// splitting a UTF-8 sequence.
QNString ReadText(QNSqnCursor& cursor, int position, int maxChars);
int16_t ReadShort(QNSqnCursor& cursor, int position);
int32_t ReadLong(QNSqnCursor& cursor, int position);

}  // namespace storedcall
