// Running psql as a child process from an argument vector (posix_spawnp, no
// shell), feeding its standard input through a pipe and collecting its
// standard output and error in unlinked temporary files, so that the child
// can never block on a full pipe while we are still writing to it.
//
// Writes to a psql that has already exited (ON_ERROR_STOP after a failed
// statement) answer failure instead of raising SIGPIPE: SIGPIPE is blocked on
// the calling thread while the process object lives.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "groundlib/success.h"

class PsqlProcess {
 public:
  PsqlProcess();
  ~PsqlProcess();
  PsqlProcess(const PsqlProcess&) = delete;
  PsqlProcess& operator=(const PsqlProcess&) = delete;

  // Starts psql with args (after the program name) and, in its environment,
  // the caller's environment with the given NAME=value entries replacing
  // those of the same names.
  QNSuccess Start(const std::vector<std::string>& args,
                  const std::vector<std::string>& environment, std::string& error);

  // Writes to psql's standard input; fails once psql has gone away.
  QNSuccess Write(std::string_view bytes);

  // Closes standard input, waits for psql and answers success when it exited
  // with status 0. Fills output with its standard output; on failure error
  // holds its standard error.
  QNSuccess Finish(std::string& output, std::string& error);

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  FILE* output_ = nullptr;
  FILE* errors_ = nullptr;
  sigset_t savedMask_{};
};
