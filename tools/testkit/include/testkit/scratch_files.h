// Scratch files that must not outlive the process that makes them, such as a
// benchmark's database of a hundred megabytes: they live in a folder
// "<name>-<process id>" under the system's temporary folder, which is
// removed with everything in it when the process exits normally; on SIGINT
// or SIGTERM the files made here (and SQLite's journals beside them) and the
// folder are removed before the signal ends the process as it would have.
#pragma once

#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qn_testkit_scratch {

// Paths the signal handler removes, written before the handler can need
// them: files first, then folders.
inline constexpr size_t kMaxPaths = 64;
inline constexpr size_t kMaxPathLength = 512;
struct SignalPaths {
  std::array<std::array<char, kMaxPathLength>, kMaxPaths> paths{};
  volatile std::sig_atomic_t count = 0;
};
inline SignalPaths& Paths() {
  static SignalPaths paths;
  return paths;
}
inline void RememberForSignals(const std::filesystem::path& path) {
  SignalPaths& p = Paths();
  const std::string text = path.string();
  if (static_cast<size_t>(p.count) >= kMaxPaths || text.size() >= kMaxPathLength) return;
  std::memcpy(p.paths[static_cast<size_t>(p.count)].data(), text.c_str(), text.size() + 1);
  p.count = p.count + 1;
}

// Only async-signal-safe calls: unlink, rmdir, signal, raise.
extern "C" inline void RemoveOnSignal(int signal) {
  SignalPaths& p = Paths();
  for (std::sig_atomic_t i = p.count; i > 0; --i) {
    const char* path = p.paths[static_cast<size_t>(i - 1)].data();
    if (::unlink(path) != 0) (void)::rmdir(path);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The folders made, removed at a normal exit.
struct Folders {
  std::mutex lock;
  std::vector<std::filesystem::path> made;
  ~Folders() {
    for (const std::filesystem::path& folder : made) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }
};
inline Folders& MadeFolders() {
  static Folders folders;
  return folders;
}

}  // namespace qn_testkit_scratch

// The process's scratch folder of that name, made on the first call.
inline std::filesystem::path QNScratchFolder(std::string_view name) {
  using namespace qn_testkit_scratch;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  Folders& folders = MadeFolders();
  const std::lock_guard<std::mutex> guard(folders.lock);
  for (const std::filesystem::path& made : folders.made)
    if (made == folder) return folder;
  std::filesystem::create_directories(folder);
  if (folders.made.empty()) {
    std::signal(SIGINT, RemoveOnSignal);
    std::signal(SIGTERM, RemoveOnSignal);
  }
  folders.made.push_back(folder);
  RememberForSignals(folder);
  return folder;
}

// A file of the scratch folder `folder` (a name QNScratchFolder gave): its
// path, with nothing there yet. SQLite's journals beside it are removed with it.
inline std::filesystem::path QNScratchFile(std::string_view folder, std::string_view file) {
  using namespace qn_testkit_scratch;
  const std::filesystem::path path = QNScratchFolder(folder) / std::string(file);
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  const std::lock_guard<std::mutex> guard(MadeFolders().lock);
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) RememberForSignals(path.string() + suffix);
  return path;
}
