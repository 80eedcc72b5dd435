// Scratch files go with the process that made them: at a normal exit, and
// when SIGTERM or SIGINT ends it (the signal still ends it as a signal).
// Each case runs in a child process, which is what ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testkit/scratch_files.h"

namespace {

namespace fs = std::filesystem;

// How the child ends once its files are written.
enum class End { Exit, Terminate, Interrupt };

struct ChildEnd {
  fs::path folder;  // the child's scratch folder
  int status = 0;
};

ChildEnd RunChild(End end) {
  ChildEnd result;
  const pid_t child = fork();
  if (child == 0) {
    const fs::path database = QNScratchFile("testkit-scratch", "rows.db");
    std::ofstream(database) << "rows";
    std::ofstream(database.string() + "-journal") << "journal";
    std::ofstream(QNScratchFile("testkit-scratch", "odbc.ini")) << "[x]\n";
    if (end == End::Terminate) std::raise(SIGTERM);
    if (end == End::Interrupt) std::raise(SIGINT);
    std::exit(0);
  }
  result.folder = fs::temp_directory_path() / ("testkit-scratch-" + std::to_string(child));
  EXPECT_EQ(waitpid(child, &result.status, 0), child);
  return result;
}

}  // namespace

TEST(ScratchFiles, AreGoneHoweverTheProcessEnds) {
  struct Case {
    const char* what;
    End end;
    int signal;  // 0: a normal exit
  };
  for (const Case& c : {Case{"exit", End::Exit, 0}, Case{"SIGTERM", End::Terminate, SIGTERM},
                        Case{"SIGINT", End::Interrupt, SIGINT}}) {
    SCOPED_TRACE(c.what);
    const ChildEnd ended = RunChild(c.end);
    if (c.signal == 0) {
      ASSERT_TRUE(WIFEXITED(ended.status));
      EXPECT_EQ(WEXITSTATUS(ended.status), 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(ended.status));
      EXPECT_EQ(WTERMSIG(ended.status), c.signal);
    }
    EXPECT_FALSE(fs::exists(ended.folder)) << ended.folder;
  }
}

TEST(ScratchFiles, AFileIsNamedInTheProcessFolderAndStartsAbsent) {
  const fs::path first = QNScratchFile("testkit-scratch-here", "a.db");
  std::ofstream(first) << "old";
  const fs::path again = QNScratchFile("testkit-scratch-here", "a.db");
  EXPECT_EQ(first, again);
  EXPECT_FALSE(fs::exists(again));
  EXPECT_EQ(again.parent_path(), QNScratchFolder("testkit-scratch-here"));
  EXPECT_EQ(again.parent_path().filename().string(), "testkit-scratch-here-" + std::to_string(getpid()));
  EXPECT_TRUE(fs::is_directory(again.parent_path()));
}
