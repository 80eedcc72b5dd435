// Temporary files of a save and their removal after a crash (see
// vault_temp_files.h).
//
// A process id in the name proves nothing about the file's owner: ids are
// reused and processes of other namespaces share the folder. Only the lock
// tells: a save holds it from the moment the file exists until the file is
// renamed or removed, and the kernel drops it when the saving process dies.
#include "vault_temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "vault_tree.h"

namespace qn_vault_detail {

namespace {

constexpr std::string_view kTempMarker = ".tmp-";
constexpr int kMaxCreateAttempts = 100;

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Owns a descriptor; closing it also drops any flock taken through it.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes one stale temporary file of the folder, when it still is one once
// its lock is held.
void RemoveIfStale(int dirFd, const char* name) {
  // Look before opening: opening a device or a FIFO can block or act.
  struct stat seen {};
  if (::fstatat(dirFd, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) return;
  const Descriptor fd(::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return;
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || !SameFile(seen, opened)) return;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;  // a save is writing it
  // The save may have renamed it over its document, or removed it, between
  // the look and the lock: remove the name only while it still is this file.
  struct stat now {};
  if (::fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, opened)) return;
  (void)::unlinkat(dirFd, name, 0);  // best effort: a file that stays is found next time
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsTempFileNameOf(const std::string& name, const std::string& base) {
  const std::string prefix = "." + base + std::string(kTempMarker);
  if (base.empty() || name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  const std::string_view rest = std::string_view(name).substr(prefix.size());
  const size_t dash = rest.find('-');
  return dash != std::string_view::npos && IsDigits(rest.substr(0, dash)) &&
         IsDigits(rest.substr(dash + 1));
}

QNSuccess CreateLockedTempFile(const std::string& target, QNVaultFaults* faults,
                               std::string& tempPath, int& fd) {
  fd = -1;
  static std::atomic<unsigned> counter{0};
  const std::string stem = FolderOf(target) + "/." + BaseOf(target) + std::string(kTempMarker) +
                           std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < kMaxCreateAttempts; ++attempt) {
    tempPath = stem + std::to_string(counter++);
    if (faults && !faults->Allow(QNVaultStep::kCreate))
      return Fail(kQNVaultIoError, "cannot create a temporary file for \"" + target + "\": injected failure");
    const int created = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (created < 0) {
      if (errno == EEXIST) continue;
      return Fail(kQNVaultIoError,
                  "cannot create a temporary file for \"" + target + "\": " + std::strerror(errno));
    }
    // Between the creation and the lock the file looks stale: another
    // process may have locked it (it then removes it) or removed it already.
    // Either way this name is lost; the next one is tried.
    if (::flock(created, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(created);
      if (err == EWOULDBLOCK) continue;
      ::unlink(tempPath.c_str());
      return Fail(kQNVaultIoError,
                  "cannot lock the temporary file for \"" + target + "\": " + std::strerror(err));
    }
    struct stat st {};
    if (::fstat(created, &st) == 0 && st.st_nlink == 0) {
      ::close(created);
      continue;
    }
    fd = created;
    return QNSuccess::Ok();
  }
  tempPath.clear();
  return Fail(kQNVaultIoError, "no free temporary name beside \"" + target + "\"");
}

void RemoveStaleTempFiles(const std::string& target) {
  const std::string base = BaseOf(target);
  if (base.empty()) return;
  const int dirFd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);  // owns dirFd from here
  if (!dir) {
    ::close(dirFd);
    return;
  }
  // Unlinking entries already returned does not disturb the listing.
  while (const struct dirent* entry = ::readdir(dir)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    if (IsTempFileNameOf(entry->d_name, base)) RemoveIfStale(dirFd, entry->d_name);
  }
  ::closedir(dir);
}

}  // namespace qn_vault_detail
