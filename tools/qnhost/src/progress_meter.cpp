// The terminal progress line of a fetch (progress_meter.h).
#include "progress_meter.h"

#include <unistd.h>

namespace {

// A fetch shorter than this shows nothing; the line is rewritten at most
// once per refresh interval, so that printing does not slow the fetch.
constexpr std::chrono::milliseconds kQuietStart{1000};
constexpr std::chrono::milliseconds kRefreshInterval{250};

}  // namespace

QNHostProgressMeter::QNHostProgressMeter(std::FILE* out, bool terminal, Clock clock)
    : out_(out), terminal_(terminal), clock_(std::move(clock)), start_(clock_()), lastShown_(start_) {}

QNHostProgressMeter QNHostProgressMeter::ForStandardError() {
  return QNHostProgressMeter(stderr, isatty(fileno(stderr)) == 1);
}

void QNHostProgressMeter::SetCurrentRow(int32_t rows) {
  if (!terminal_) return;
  const auto now = clock_();
  if (now - start_ < kQuietStart || (shown_ && now - lastShown_ < kRefreshInterval)) return;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::fprintf(out_, "\r%d rows fetched, %.0f rows/s, %.1f s elapsed", rows, rows / seconds, seconds);
  std::fflush(out_);
  lastShown_ = now;
  shown_ = true;
}

void QNHostProgressMeter::Finish() {
  if (!shown_ || finished_) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  finished_ = true;
}
