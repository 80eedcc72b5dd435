// psql as a child process; see psql_process.h.
#include "psql_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Each object runs one psql: Start launches it with a pipe as input and temporary files as output,
// Write feeds the pipe, and Finish closes the pipe, waits for the exit and reads the files back.
// The destructor does the closing and waiting that Finish was not called for.
extern char** environ;

namespace {

std::string ReadAll(FILE* f) {
  std::string out;
  if (!f) return out;
  // The child writes through the same file offset, which therefore stands at the end of its
  // output; without the rewind nothing would be read.
  std::rewind(f);
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return out;
}

FILE* TemporaryFile() {
  FILE* f = std::tmpfile();
  // The child gets these files only as descriptors 1 and 2, since the copies made by dup2 do not
  // inherit the close-on-exec flag.
  if (f) fcntl(fileno(f), F_SETFD, FD_CLOEXEC);
  return f;
}

}  // namespace

PsqlProcess::PsqlProcess() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  // The mask belongs to the calling thread, so the object must be destroyed on the thread that
  // created it.
  pthread_sigmask(SIG_BLOCK, &pipe, &savedMask_);
}

PsqlProcess::~PsqlProcess() {
  // Closing comes before waiting: psql would otherwise keep reading its input and the wait would
  // not end.
  if (input_ >= 0) close(input_);
  if (pid_ > 0) {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (output_) std::fclose(output_);
  if (errors_) std::fclose(errors_);
  // A write to the dead child left a SIGPIPE pending: take it before the old
  // mask comes back, or it would kill the process now.
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE that the caller had already blocked is left pending for the caller.
  if (sigismember(&pending, SIGPIPE) && !sigismember(&savedMask_, SIGPIPE)) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec zero{0, 0};
    sigtimedwait(&pipe, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
}

QNSuccess PsqlProcess::Start(const std::vector<std::string>& args,
                             const std::vector<std::string>& environment, std::string& error) {
  output_ = TemporaryFile();
  errors_ = TemporaryFile();
  int pipeFds[2];
  if (!output_ || !errors_ || pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = std::string("cannot prepare psql's input and output: ") + std::strerror(errno);
    return QNSuccess::Fail();
  }
  input_ = pipeFds[1];

  std::vector<std::string> env = environment;
  // Names are compared whole, up to the "=", and an inherited entry is dropped when the caller
  // supplies one of the same name.
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& mine : environment)
      replaced = replaced || std::string_view(mine).substr(0, mine.find('=')) == name;
    if (!replaced) env.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv = {"psql"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fileno(output_), 1);
  posix_spawn_file_actions_adddup2(&actions, fileno(errors_), 2);
  // The child starts with the default signal mask, not our blocked SIGPIPE.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const int rc = posix_spawnp(&pid_, "psql", &actions, &attributes, argp.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // With this read end still open here, writing to an exited psql would not fail.
  close(pipeFds[0]);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    pid_ = -1;
    error = std::string("cannot start psql (postgresql-client): ") + std::strerror(rc);
    return QNSuccess::Fail();
  }
  return QNSuccess::Ok();
}

QNSuccess PsqlProcess::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(input_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return QNSuccess::Fail();
    }
    // A pipe may accept only part of the bytes; the loop sends the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return QNSuccess::Ok();
}

QNSuccess PsqlProcess::Finish(std::string& output, std::string& error) {
  if (input_ >= 0) {
    close(input_);
    input_ = -1;
  }
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  // The child has been reaped, so the destructor must not wait for this id again.
  pid_ = -1;
  output = ReadAll(output_);
  // Death by a signal counts as failure too, and output is filled in either case.
  if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = ReadAll(errors_);
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
    if (error.empty()) error = "psql failed";
    return QNSuccess::Fail();
  }
  return QNSuccess::Ok();
}
