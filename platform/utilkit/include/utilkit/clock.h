// QNClock: the clock every "now" and "today" of the system reads.
//
// It reads the local time of the machine unless a test has set it; a set
// clock stands still until set again or advanced, so that tests of refresh
// schedules and history stamps are exact. Thread-safe.
#pragma once

#include <cstdint>

#include "utilkit/datetime.h"

class QNClock {
 public:
  [[nodiscard]] static QNDateTime Now();
  // Fixes the clock at `now` (an invalid value is refused: false).
  static bool SetForTest(QNDateTime now);
  // Moves the clock by `seconds` (negative goes back); a clock that was not
  // set is first fixed at the machine's present time.
  static void Advance(int64_t seconds);
  // Back to the machine's clock.
  static void Reset();
  [[nodiscard]] static bool IsSet();
};
