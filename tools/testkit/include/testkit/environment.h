// Environment variables a test changes for its own process, given back as
// they were when the test is done.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

class QNTestEnvironment {
 public:
  QNTestEnvironment() = default;
  ~QNTestEnvironment() { Restore(); }
  QNTestEnvironment(const QNTestEnvironment&) = delete;
  QNTestEnvironment& operator=(const QNTestEnvironment&) = delete;

  // Sets the variable, or removes it when `value` is empty; the value from
  // before the first change is kept for Restore. False when the process
  // refuses the change.
  bool Set(const std::string& name, const std::optional<std::string>& value) {
    if (saved_.count(name) == 0) {
      const char* was = std::getenv(name.c_str());
      saved_[name] = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
    }
    return value ? setenv(name.c_str(), value->c_str(), 1) == 0 : unsetenv(name.c_str()) == 0;
  }

  // Gives every changed variable its earlier value (or removes it again).
  void Restore() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    saved_.clear();
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};
