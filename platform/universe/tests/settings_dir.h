// Test helper: a temporary settings folder (QN_CONFIG_DIR) for the life of
// a test, removed with everything in it afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Points QN_CONFIG_DIR at a fresh folder on construction, and on destruction restores the variable
// before deleting the folder.
class TemporarySettingsDir {
 public:
  explicit TemporarySettingsDir(const std::string& name) {
    const char* bin = std::getenv("QN_BINARY_DIR");
    const std::filesystem::path base =
        bin ? std::filesystem::path(bin) / "test-tmp" : std::filesystem::temp_directory_path();
    dir_ = base / ("universe-settings-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // Copy the old value before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("QN_CONFIG_DIR")) previous_ = old, hadPrevious_ = true;
    setenv("QN_CONFIG_DIR", dir_.c_str(), 1);
  }
  ~TemporarySettingsDir() {
    if (hadPrevious_)
      setenv("QN_CONFIG_DIR", previous_.c_str(), 1);
    else
      unsetenv("QN_CONFIG_DIR");
    // The error_code overload reports failure without throwing, since an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TemporarySettingsDir(const TemporarySettingsDir&) = delete;
  TemporarySettingsDir& operator=(const TemporarySettingsDir&) = delete;

 private:
  std::filesystem::path dir_;
  std::string previous_;
  // Tells a variable that was set but empty from one that was not set.
  bool hadPrevious_ = false;
};
