// The trace (off by default) and the log's named destinations.
#include "groundlib/trace.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace {
struct TraceState {
  std::mutex mutex;
  bool on = false;
  std::string file;  // empty: standard error
};
// Allocated once and never destroyed, so code that runs during exit can still trace.
TraceState& Trace() {
  static TraceState* t = new TraceState();
  return *t;
}

struct Destination {
  QNLog::Sink sink = QNLog::Sink::None;
  std::string path;
  std::vector<QNString> lines;
};
struct LogState {
  std::mutex mutex;
  std::map<std::string, Destination, std::less<>> destinations;
};
LogState& Log() {
  static LogState* l = new LogState();
  return *l;
}

// Callers hold the mutex of their own state. The file is opened and closed for each line, so a
// line is handed to the system at once; when it cannot be opened the line is dropped.
void AppendLine(const std::string& path, std::string_view line) {
  if (path.empty()) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    return;
  }
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fclose(f);
  }
}
}  // namespace

bool QNTrace::IsOn() {
  std::lock_guard lock(Trace().mutex);
  return Trace().on;
}

void QNTrace::Enable(bool on) {
  std::lock_guard lock(Trace().mutex);
  Trace().on = on;
}

// An empty path sends the trace back to standard error. Setting a file does not turn the trace on.
void QNTrace::SetFile(std::string_view path) {
  std::lock_guard lock(Trace().mutex);
  Trace().file = std::string(path);
}

void QNTrace::Write(std::string_view line) {
  std::lock_guard lock(Trace().mutex);
  if (Trace().on) AppendLine(Trace().file, line);
}

// Binding a known destination again replaces its sink and path and drops the lines it had
// gathered.
void QNLog::Bind(std::string_view destination, Sink sink, std::string_view path) {
  std::lock_guard lock(Log().mutex);
  Destination& d = Log().destinations[std::string(destination)];
  d.sink = sink;
  d.path = std::string(path);
  d.lines.clear();
}

// Uses find, not operator[], so that writing to an unbound name drops the line without creating an
// entry.
void QNLog::Write(std::string_view destination, std::string_view line) {
  std::lock_guard lock(Log().mutex);
  auto it = Log().destinations.find(destination);
  if (it == Log().destinations.end()) return;
  Destination& d = it->second;
  switch (d.sink) {
    case Sink::None: break;
    case Sink::StdErr: AppendLine({}, line); break;
    // AppendLine takes an empty path to mean standard error, so a file sink without a path must be
    // stopped here.
    case Sink::File: if (!d.path.empty()) AppendLine(d.path, line); break;
    case Sink::Memory: d.lines.emplace_back(line); break;
  }
}

// Returns a copy, which the caller can read after the lock is gone while other threads go on
// writing.
std::vector<QNString> QNLog::Lines(std::string_view destination) {
  std::lock_guard lock(Log().mutex);
  auto it = Log().destinations.find(destination);
  return it == Log().destinations.end() ? std::vector<QNString>{} : it->second.lines;
}

void QNLog::Clear(std::string_view destination) {
  std::lock_guard lock(Log().mutex);
  auto it = Log().destinations.find(destination);
  if (it != Log().destinations.end()) it->second.lines.clear();
}
