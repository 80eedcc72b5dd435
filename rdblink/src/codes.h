// The result codes this library sets in the upper half of a QNSuccess,
// beside the middleware's own (sqlqn/sqlqn.h). They are the data-access
// codes the fetch engine reads.
#pragma once

#include <cstdint>

namespace rdblink {
inline constexpr uint16_t kCodeEndOfData = 100;
inline constexpr uint16_t kCodeStatementFailed = 101;  // also: preparation cancelled
inline constexpr uint16_t kCodeNoMoreResults = 103;
inline constexpr uint16_t kCodePromptsRefused = 1000;
inline constexpr uint16_t kCodeAlreadyReported = 1001;  // shown already, or cancelled by the user
inline constexpr uint16_t kCodeLostConnection = 1700;
}  // namespace rdblink
