// The clock: the machine's local time, or a time a test has set.
#include "utilkit/clock.h"

#include <ctime>
#include <mutex>
#include <optional>

namespace {

std::mutex g_clockMutex;
std::optional<QNDateTime> g_setTime;

QNDateTime MachineNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return QNDateTime();
  return QNDateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                               local.tm_hour, local.tm_min,
                               local.tm_sec > 59 ? 59 : local.tm_sec);  // leap second
}

}  // namespace

QNDateTime QNClock::Now() {
  std::lock_guard lock(g_clockMutex);
  return g_setTime ? *g_setTime : MachineNow();
}

bool QNClock::SetForTest(QNDateTime now) {
  if (!now.IsValid()) return false;
  std::lock_guard lock(g_clockMutex);
  g_setTime = now;
  return true;
}

void QNClock::Advance(int64_t seconds) {
  std::lock_guard lock(g_clockMutex);
  QNDateTime base = g_setTime ? *g_setTime : MachineNow();
  QNDateTime moved = base.AddSeconds(seconds);
  // Moving beyond the calendar's range keeps the clock where it was.
  if (moved.IsValid()) g_setTime = moved;
  else g_setTime = base;
}

void QNClock::Reset() {
  std::lock_guard lock(g_clockMutex);
  g_setTime.reset();
}

bool QNClock::IsSet() {
  std::lock_guard lock(g_clockMutex);
  return g_setTime.has_value();
}
