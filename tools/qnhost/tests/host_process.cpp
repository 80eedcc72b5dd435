/*
 * Runs a program in a child process and collects what it printed, with helpers that read and write
 * whole files as bytes. Start writes the input to a file, forks, and in the child puts files on
 * descriptors 0, 1 and 2, applies the folder and environment changes and calls execv. The parent
 * reads the output files only after the child has ended.
 */
#include "host_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "testkit/temp_dir.h"

namespace qnhost_tests {

namespace fs = std::filesystem;

namespace {

// Exit codes of the child when it cannot become the program (as shells use them).
constexpr int kCannotPrepare = 126;
constexpr int kCannotExecute = 127;

}  // namespace

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

HostRun Start(const std::vector<std::string>& argv, const Launch& launch) {
  // Each call takes the next number as its folder, so two runs in one process never share output
  // files.
  static std::atomic<int> counter{0};
  const fs::path dir = QNTestTempDir("qnhost-io") / std::to_string(counter++);
  fs::create_directories(dir);
  const fs::path in = dir / "in", out = dir / "out", err = dir / "err";
  WriteFile(in, launch.input);
  // The pointers refer to argv's own strings, and execv needs the null at the end.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int inFd = open(in.c_str(), O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0)
      _exit(kCannotPrepare);
    if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0) _exit(kCannotPrepare);
    for (const auto& [name, value] : launch.environment) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    execv(args[0], args.data());
    _exit(kCannotExecute);
  }
  HostRun r;
  if (pid < 0) return r;
  int status = 0;
  // A signal can interrupt the wait, which is then started again.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  // A child killed by a signal has no exit code and gives -1.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace qnhost_tests
