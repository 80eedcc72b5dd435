// Scratch folders for tests.
#include "testkit/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

// Makes an empty folder for each name and process; a second call with the same name in one process
// wipes what the first left there.
std::filesystem::path QNTestTempDir(std::string_view name) {
  const char* bin = std::getenv("QN_BINARY_DIR");
  // An empty QN_BINARY_DIR counts as unset.
  const std::filesystem::path base =
      bin && *bin ? std::filesystem::path(bin) / "test-tmp" : std::filesystem::temp_directory_path();
  const std::filesystem::path dir = base / (std::string(name) + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
