// The log and trace of groundlib.
//
// The trace is off by default. When on, lines go to standard error or to a
// file. Logs are written to named destinations (for example "extfunct", the
// external-function log): each destination is bound to a file, to standard
// error, or to nothing (the default, lines dropped). Tests bind a destination
// to a memory sink and read what was written. Secrets are never passed here.
#pragma once

#include <string_view>
#include <vector>

#include "groundlib/qnstring.h"

class QNTrace {
 public:
  [[nodiscard]] static bool IsOn();
  static void Enable(bool on);
  // Empty path: standard error.
  static void SetFile(std::string_view path);
  static void Write(std::string_view line);
  template <typename... Args>
  static void Printf(std::string_view fmt, const Args&... args) {
    if (IsOn()) Write(QNString::Format(fmt, args...).view());
  }
};

class QNLog {
 public:
  enum class Sink { None, StdErr, File, Memory };
  static void Bind(std::string_view destination, Sink sink, std::string_view path = {});
  static void Write(std::string_view destination, std::string_view line);
  // The lines a Memory-bound destination has received.
  [[nodiscard]] static std::vector<QNString> Lines(std::string_view destination);
  static void Clear(std::string_view destination);
};
