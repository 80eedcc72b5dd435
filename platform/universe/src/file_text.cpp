// Bounded reading of universe files.
#include "file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "settingslib/settings.h"
#include "universe_json/file_universe.h"

namespace qn_universe {
namespace {

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

QNSuccess FileError(std::string& error, std::string message) {
  error = std::move(message);
  return QNSuccess::Fail(kQNUniverseFileError);
}

std::string LimitText(uint64_t limit) {
  return "the limit of " + std::to_string(limit) + " bytes (setting \"" + kUniverseSettingsSection + "\", \"" +
         kMaxFileBytesKey + "\")";
}

std::string NotRegular(const std::string& path, mode_t mode) {
  return path + " is not a regular file (" + KindOf(mode) + ")";
}

// read(2) that retries when a signal interrupts it.
ssize_t ReadSome(int fd, char* into, size_t count) {
  for (;;) {
    ssize_t n = ::read(fd, into, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

uint64_t MaxUniverseFileBytes() {
  int32_t n = 0;
  if (QNRegisterySection(kUniverseSettingsSection).GetNumber(kMaxFileBytesKey, n).IsSuccess() && n > 0)
    return static_cast<uint64_t>(n);
  return kDefaultMaxUniverseFileBytes;
}

QNSuccess ReadUniverseFile(std::string_view pathView, uint64_t limit, std::string& text, std::string& error) {
  const std::string path(pathView);
  text.clear();
  // The type is looked at before opening: opening a pipe or a device can
  // block or act on the device. The descriptor's own type is checked again
  // below, in case the name was replaced in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileError(error, "cannot open " + path + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return FileError(error, NotRegular(path, st.st_mode));
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return FileError(error, "cannot open " + path + ": " + std::strerror(errno));
  if (::fstat(fd.get(), &st) != 0) return FileError(error, "cannot read " + path + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return FileError(error, NotRegular(path, st.st_mode));
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size > limit)
    return FileError(error, path + " holds " + std::to_string(size) + " bytes, more than " + LimitText(limit));

  std::string buffer(static_cast<size_t>(size), '\0');
  size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ReadSome(fd.get(), buffer.data() + got, buffer.size() - got);
    if (n < 0) return FileError(error, "cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;  // shorter than it was a moment ago
    got += static_cast<size_t>(n);
  }
  buffer.resize(got);
  // A file that grew since fstat is read on, still within the limit.
  constexpr size_t kChunkBytes = 16384;
  char chunk[kChunkBytes];
  for (;;) {
    const ssize_t n = ReadSome(fd.get(), chunk, sizeof chunk);
    if (n < 0) return FileError(error, "cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;
    if (buffer.size() + static_cast<size_t>(n) > limit)
      return FileError(error, path + " grew past " + LimitText(limit) + " while it was read");
    buffer.append(chunk, static_cast<size_t>(n));
  }
  text = std::move(buffer);
  return QNSuccess::Ok();
}

}  // namespace qn_universe
