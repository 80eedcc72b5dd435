// POSIX file access for the document container (see vault_file.h).
#include "vault_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "vault_temp_files.h"

namespace qn_vault_detail {

namespace {

bool Allow(QNVaultFaults* faults, QNVaultStep step) { return !faults || faults->Allow(step); }

QNSuccess FailErrno(const std::string& what, const QNString& path, int err) {
  return Fail(kQNVaultIoError, what + " \"" + path.str() + "\": " + std::strerror(err));
}

QNSuccess FailInjected(const std::string& what, const QNString& path) {
  return Fail(kQNVaultIoError, what + " \"" + path.str() + "\": injected failure");
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

}  // namespace

QNSuccess ReadWholeFile(const QNString& path, uint64_t maxBytes, QNVaultFaults* faults, Bytes& out) {
  out.clear();
  if (!Allow(faults, QNVaultStep::kOpen)) return FailInjected("cannot open", path);
  // Not blocking: a FIFO or a device in place of the file must not hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return FailErrno("cannot open", path, errno);
  struct stat st {};
  QNSuccess result = QNSuccess::Ok();
  if (::fstat(fd, &st) != 0) {
    result = FailErrno("cannot inspect", path, errno);
  } else if (!S_ISREG(st.st_mode)) {
    result = Fail(kQNVaultIoError, "\"" + path.str() + "\" is not a regular file");
  } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    result = Fail(kQNVaultLimit, "\"" + path.str() + "\" is larger than the size limit");
  } else {
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (result && done < out.size()) {
      if (!Allow(faults, QNVaultStep::kRead)) {
        result = FailInjected("cannot read", path);
        break;
      }
      const ssize_t k = ::read(fd, out.data() + done, std::min<size_t>(out.size() - done, 1 << 20));
      if (k < 0 && errno == EINTR) continue;
      if (k < 0) result = FailErrno("cannot read", path, errno);
      else if (k == 0) result = Fail(kQNVaultIoError, "\"" + path.str() + "\" shrank while read");
      else done += static_cast<size_t>(k);
    }
  }
  ::close(fd);
  if (!result) out.clear();
  return result;
}

QNSuccess WriteFileAtomically(const QNString& path, std::span<const uint8_t> bytes,
                              QNVaultFaults* faults, int* heldFd) {
  if (heldFd) *heldFd = -1;
  const std::string target = path.str();
  const std::string folder = FolderOf(target);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode))
    return Fail(kQNVaultIoError, "\"" + target + "\" is not a regular file");

  // The temporary file sits beside the target: rename is atomic only within
  // one file system. Its lock, held until the end, tells a later open that
  // this file is not a crash's leftover.
  std::string temp;
  int fd = -1;
  if (QNSuccess s = CreateLockedTempFile(target, faults, temp, fd); !s) return s;

  auto abandon = [&](QNSuccess failure) {
    // Removed while still locked, so that nobody takes the name in between.
    ::unlink(temp.c_str());
    ::close(fd);
    return failure;
  };
  // A replaced file keeps its permissions.
  if (exists && ::fchmod(fd, st.st_mode & 07777) != 0)
    return abandon(FailErrno("cannot set permissions of the temporary file for", path, errno));
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t n = std::min<size_t>(bytes.size() - done, 64 * 1024);
    if (!Allow(faults, QNVaultStep::kWrite)) return abandon(FailInjected("cannot write", path));
    if (!WriteAll(fd, bytes.data() + done, n)) return abandon(FailErrno("cannot write", path, errno));
    done += n;
  }
  if (!Allow(faults, QNVaultStep::kSync)) return abandon(FailInjected("cannot flush", path));
  if (::fsync(fd) != 0) return abandon(FailErrno("cannot flush", path, errno));
  // Closing a duplicate reports what close would (delayed write errors)
  // while the descriptor keeps the lock.
  const int probe = ::dup(fd);
  if (probe < 0) return abandon(FailErrno("cannot close", path, errno));
  if (::close(probe) != 0) return abandon(FailErrno("cannot close", path, errno));
  if (!Allow(faults, QNVaultStep::kRename)) return abandon(FailInjected("cannot replace", path));
  if (::rename(temp.c_str(), target.c_str()) != 0) return abandon(FailErrno("cannot replace", path, errno));

  // Make the rename itself durable; the new contents are in place already, so
  // a folder that cannot be synced does not turn the save into a failure.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    (void)::fsync(dirFd);  // see above: the save has succeeded either way
    ::close(dirFd);
  }
  // The lock now sits on the target itself: handing it on leaves no moment
  // in which another document could take the new file.
  if (heldFd) *heldFd = fd;
  else ::close(fd);
  return QNSuccess::Ok();
}

bool CanReplace(const QNString& path) {
  return ::access(path.c_str(), W_OK) == 0 && ::access(FolderOf(path.str()).c_str(), W_OK | X_OK) == 0;
}

LockResult LockForUpdate(const QNString& path, int& fd) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return LockResult::kError;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::kHeld;
  const int err = errno;
  ::close(fd);
  fd = -1;
  return err == EWOULDBLOCK ? LockResult::kInUse : LockResult::kError;
}

void Unlock(int& fd) {
  if (fd >= 0) ::close(fd);  // closing the descriptor releases the flock
  fd = -1;
}

}  // namespace qn_vault_detail
