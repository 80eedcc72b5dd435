// Recovery after a crash: a save killed at any step leaves a temporary file
// that the next open or save removes, while the temporary file of a save that
// is still running, links, other file kinds and other documents' files stay.
#include "vaultlib/vault.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "testkit/wait.h"

namespace {

using vault_test::Bytes;
using vault_test::Flatten;
using vault_test::Pattern;
using vault_test::ReadFile;
using vault_test::TempDir;
using Tree = std::map<std::string, std::string>;

// Exit codes of the child processes.
constexpr int kChildSaved = 0;
constexpr int kChildSaveFailed = 1;
constexpr int kChildSetupFailed = 2;
// The child ends itself with _exit inside the step hook, so no destructor gets to tidy up, much as
// in a crash.
constexpr int kChildKilled = 3;
// An exit status lies between 0 and 255, so -1 cannot be mistaken for one.
constexpr int kChildLost = -1;  // not ended normally, or not within the bound

constexpr size_t kBigStreamBytes = 200000;  // several write steps per save
constexpr int kPollBoundMs = 60000;

// The temporary files beside the documents of dir.
std::vector<std::string> TempNames(const TempDir& dir) {
  // Matches the marker anywhere in a name, which is looser than the pattern the library cleans up,
  // so a leftover with an odd name is still counted.
  std::vector<std::string> out;
  for (const auto& name : dir.Names())
    if (name.find(".tmp-") != std::string::npos) out.push_back(name);
  return out;
}

Tree OpenedTree(const std::string& path) {
  std::unique_ptr<QNVaultDocument> doc;
  QNSuccess s = QNVaultDocument::Open(path, kQNVaultModeRead, kQNVaultAccessShared, doc);
  EXPECT_TRUE(s.IsSuccess()) << QNVaultLastError().str();
  // A failed open gives an empty tree, so the caller's comparison fails instead of a null document
  // being used.
  return doc ? Flatten(*doc->Root()) : Tree{};
}

// The marker stream makes one saved state differ from another, so a test can tell which save it is
// reading. A failed ASSERT here leaves just this helper; the caller runs on.
void SaveSample(const std::string& path, const std::string& marker) {
  std::unique_ptr<QNVaultDocument> doc;
  ASSERT_TRUE(QNVaultDocument::CreateNew(doc).IsSuccess());
  vault_test::BuildSampleTree(*doc->Root());
  vault_test::PutStream(*doc->Root(), "Marker", Bytes(marker.begin(), marker.end()));
  ASSERT_TRUE(doc->SaveAs(path).IsSuccess()) << QNVaultLastError().str();
}

// The change a child saves: the big stream replaced.
Bytes ChildBig() { return Pattern(kBigStreamBytes, 17, 1, 256); }

// Runs body in a child process; it ends with body's answer as exit code.
pid_t RunChild(const std::function<int()>& body) {
  // The child leaves through _exit, which skips the exit handlers and static destructors it
  // inherited from the test process. A failed fork returns a negative pid, which WaitForChild
  // turns into kChildLost.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

// The child's exit code, or kChildLost (it is killed when it overruns).
int WaitForChild(pid_t pid) {
  // This must come first: waitpid with -1 waits for any child, and kill with -1 signals every
  // process it may reach.
  if (pid < 0) return kChildLost;
  int status = 0;
  pid_t done = 0;
  // With WNOHANG, waitpid gives 0 while the child runs. Both the pid and an error of -1 end the
  // wait, and the return below tells them apart.
  const bool ended = QNTestWaitUntil(
      "the child process to end", [&] { return (done = ::waitpid(pid, &status, WNOHANG)) != 0; },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return kChildLost;
  }
  // A child ended by a signal fails WIFEXITED and counts as lost, so a real crash is not read as
  // one of the planned exit codes.
  return done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : kChildLost;
}

// Child side: opens path for update, replaces the big stream and saves,
// with hook watching every file step of the save.
int OpenChangeAndSave(const std::string& path, QNVaultFaults::StepHook hook) {
  std::unique_ptr<QNVaultDocument> doc;
  // A failure before the save has its own exit code, so that it does not pass for a failed or
  // killed save.
  if (!QNVaultDocument::Open(path, kQNVaultModeUpdate, kQNVaultAccessExclusive, doc)) return kChildSetupFailed;
  std::shared_ptr<QNStream> big;
  if (!doc->Root()->OpenStream("Big", big) || !big->ReplaceContents(ChildBig())) return kChildSetupFailed;
  QNVaultFaults faults;
  // The hook is set after the open and the change, so the steps it sees are those of the save.
  faults.SetStepHook(std::move(hook));
  doc->SetFaults(&faults);
  return doc->Save() ? kChildSaved : kChildSaveFailed;
}

// One byte from fd, waiting at most the poll bound.
bool ReadByte(int fd, uint8_t& out) {
  struct pollfd p {.fd = fd, .events = POLLIN, .revents = 0};
  // A timeout, an error and an end of file all give false. The process that reads also holds the
  // write end of its pipe, so the other side's death brings no end of file; the poll bound is what
  // ends the wait.
  return ::poll(&p, 1, kPollBoundMs) == 1 && ::read(fd, &out, 1) == 1;
}

// Owns both ends of a pipe. After a fork, parent and child each have their own copies of the
// descriptors, and closing them in one process leaves the other's open.
class Pipe {
 public:
  Pipe() {
    // Either both ends are open or both are -1, which is why ok() needs to look at just one.
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Pipe() {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  // A copy would close the same descriptors twice, and the second close could hit an unrelated
  // file that had reused the number.
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  [[nodiscard]] bool ok() const { return fds_[0] >= 0; }
  [[nodiscard]] int in() const { return fds_[0]; }
  [[nodiscard]] int out() const { return fds_[1]; }

 private:
  int fds_[2];
};

// What the parent does after a child was killed: each of these must clear
// the leftovers. A save of its own also becomes the last acknowledged state.
enum class Recovery { kOpenRead, kOpenUpdate, kSaveAs };

// Changes expected in the kSaveAs case alone; after a mere open the document must still be what it
// was. The document is closed on return, so the next child can open it exclusively.
void Recover(Recovery how, const std::string& path, uint32_t step, Tree& expected) {
  std::unique_ptr<QNVaultDocument> doc;
  switch (how) {
    case Recovery::kOpenRead:
      ASSERT_TRUE(QNVaultDocument::Open(path, kQNVaultModeRead, kQNVaultAccessExclusive, doc).IsSuccess())
          << QNVaultLastError().str();
      break;
    case Recovery::kOpenUpdate:
      ASSERT_TRUE(QNVaultDocument::Open(path, kQNVaultModeUpdate, kQNVaultAccessExclusive, doc).IsSuccess())
          << QNVaultLastError().str();
      // An update open can succeed and still report that the document is in use, so success alone
      // does not prove that the killed child's hold is gone.
      EXPECT_EQ(doc->State(), kQNVaultStateUpdate);
      break;
    case Recovery::kSaveAs: {
      SaveSample(path, "parent after step " + std::to_string(step));
      ASSERT_TRUE(QNVaultDocument::Open(path, kQNVaultModeRead, kQNVaultAccessExclusive, doc).IsSuccess());
      // Read back from the file, so the marker is part of it: after step 3 the tree holds "parent
      // after step 3", and the child killed at step 4 must not alter that.
      expected = Flatten(*doc->Root());
      break;
    }
  }
}

TEST(VaultRecovery, SaveKilledAtEachStepLeavesNothingAfterTheNextOpenOrSave) {
  const struct {
    const char* label;
    Recovery how;
  } recoveries[] = {{"open to read", Recovery::kOpenRead},
                    {"open for update", Recovery::kOpenUpdate},
                    {"save over it", Recovery::kSaveAs}};
  for (const auto& recovery : recoveries) {
    SCOPED_TRACE(recovery.label);
    TempDir dir;
    const std::string path = dir.File("doc.qn");
    SaveSample(path, "first");
    Tree expected = OpenedTree(path);
    uint32_t killedSaves = 0;
    // Each round kills a new child one step later than the last. Once step is past the end of the
    // save, the child finishes and the loop breaks; 1000 is just a stop for a save that does not
    // end.
    for (uint32_t step = 1; step < 1000; ++step) {
      SCOPED_TRACE("killed at step " + std::to_string(step));
      Pipe report;
      ASSERT_TRUE(report.ok());
      const int code = WaitForChild(RunChild([&] {
        // Sends the kind of the step through the pipe before exiting, since the exit code already
        // says that the child was killed and the parent needs to know where.
        return OpenChangeAndSave(path, [&](uint32_t n, QNVaultStep kind) {
          if (n != step) return;
          const auto byte = static_cast<uint8_t>(kind);
          (void)!::write(report.out(), &byte, 1);  // the parent sees a missing byte as a lost child
          ::_exit(kChildKilled);
        });
      }));
      if (code == kChildSaved) {
        // The save ran past its last step: its result is acknowledged.
        expected["Big"] = [] { Bytes b = ChildBig(); return std::string(b.begin(), b.end()); }();
        EXPECT_EQ(OpenedTree(path), expected);
        EXPECT_EQ(TempNames(dir), std::vector<std::string>{});
        break;
      }
      // A setup failure also stops the test here, for example when the document left by the
      // previous round no longer opens for update.
      ASSERT_EQ(code, kChildKilled);
      uint8_t kind = 0;
      ASSERT_TRUE(ReadByte(report.in(), kind));
      ++killedSaves;
      // Before the file exists nothing can be left; after, exactly it.
      const bool created = static_cast<QNVaultStep>(kind) != QNVaultStep::kCreate;
      // The hook runs ahead of the step it reports. At kCreate there is no file yet; at the rename
      // the temporary name is still there, so the count is one.
      EXPECT_EQ(TempNames(dir).size(), created ? 1u : 0u);

      Recover(recovery.how, path, step, expected);
      // Checked before OpenedTree, because that opens the document too and could clear a leftover
      // that Recover had missed.
      EXPECT_EQ(TempNames(dir), std::vector<std::string>{}) << "a killed save's file stays behind";
      EXPECT_EQ(OpenedTree(path), expected) << "the document must be the last acknowledged one";
    }
    // Without this the test would pass if the hook were not called: the first child would simply
    // save, and the loop would end with no kill at all.
    EXPECT_GE(killedSaves, 6u) << "create, four writes at the least, sync and rename";
  }
}

TEST(VaultRecovery, TemporaryFileOfASaveStillRunningStays) {
  TempDir dir;
  const std::string path = dir.File("doc.qn");
  SaveSample(path, "first");
  const Tree before = OpenedTree(path);
  // One pipe for each direction: the child reports on atWrite and then waits on resume.
  Pipe atWrite, resume;
  ASSERT_TRUE(atWrite.ok() && resume.ok());
  // The child stops inside its save, at its first write, until told to go on.
  const pid_t child = RunChild([&] {
    // The save makes several writes; this flag lets the later ones through without a stop.
    bool paused = false;
    return OpenChangeAndSave(path, [&](uint32_t, QNVaultStep kind) {
      if (kind != QNVaultStep::kWrite || paused) return;
      paused = true;
      const uint8_t byte = 1;
      uint8_t go = 0;
      // If the parent gives up early, the wait in ReadByte runs out after the poll bound and the
      // child exits by itself.
      if (::write(atWrite.out(), &byte, 1) != 1 || !ReadByte(resume.in(), go)) ::_exit(kChildSetupFailed);
    });
  });
  uint8_t byte = 0;
  // Once this byte arrives the child is held inside its save with the temporary file created, so
  // the checks below do not depend on timing.
  ASSERT_TRUE(ReadByte(atWrite.in(), byte)) << "the child never reached its first write";
  const auto live = TempNames(dir);
  ASSERT_EQ(live.size(), 1u);

  // The save goes to the temporary file until the rename, so a reader still gets the old tree in
  // full.
  EXPECT_EQ(OpenedTree(path), before);
  std::unique_ptr<QNVaultDocument> shared;
  ASSERT_TRUE(QNVaultDocument::Open(path, kQNVaultModeUpdate, kQNVaultAccessShared, shared).IsSuccess());
  // While the child holds the document, a second open for update succeeds but is marked as in use.
  EXPECT_EQ(shared->State(), kQNVaultStateInUse);
  EXPECT_EQ(TempNames(dir), live) << "an open removed the file of a save that is running";
  shared.reset();

  const uint8_t go = 1;
  ASSERT_EQ(::write(resume.out(), &go, 1), 1);
  // The child must also finish well: removing or replacing its file during the pause would show up
  // here or in the tree below.
  ASSERT_EQ(WaitForChild(child), kChildSaved);
  Tree after = before;
  const Bytes big = ChildBig();
  after["Big"] = std::string(big.begin(), big.end());
  EXPECT_EQ(OpenedTree(path), after);
  EXPECT_EQ(TempNames(dir), std::vector<std::string>{});
}

// What lies beside the document under a temporary file's name (or nearly).
enum class Plant { kFile, kLockedFile, kLinkToFile, kDanglingLink, kFolder, kFifo, kHardLink };

TEST(VaultRecovery, OnlyUnlockedRegularTemporaryFilesOfTheDocumentGo) {
  // A name qualifies when it is a dot, the document's name, ".tmp-" and two numbers joined by a
  // dash. The later rows each miss by one detail: another document, no numbers, one number, three
  // numbers, an empty first number, no leading dot.
  const struct {
    const char* name;
    Plant plant;
    bool removed;
  } plants[] = {
      {.name = ".doc.qn.tmp-123-4", .plant = Plant::kFile, .removed = true},
      {.name = ".doc.qn.tmp-1-0", .plant = Plant::kFile, .removed = true},
      {.name = ".doc.qn.tmp-7-7", .plant = Plant::kHardLink, .removed = true},  // only the name goes
      {.name = ".doc.qn.tmp-99-1", .plant = Plant::kLockedFile, .removed = false},
      {.name = ".doc.qn.tmp-1-1", .plant = Plant::kLinkToFile, .removed = false},
      {.name = ".doc.qn.tmp-1-2", .plant = Plant::kDanglingLink, .removed = false},
      {.name = ".doc.qn.tmp-2-2", .plant = Plant::kFolder, .removed = false},
      {.name = ".doc.qn.tmp-3-3", .plant = Plant::kFifo, .removed = false},
      {.name = ".other.qn.tmp-1-1", .plant = Plant::kFile, .removed = false},
      {.name = ".doc.qn.tmp-x.tmp-1-1", .plant = Plant::kFile, .removed = false},  // of "doc.qn.tmp-x"
      {.name = ".doc.qn.tmp-", .plant = Plant::kFile, .removed = false},
      {.name = ".doc.qn.tmp-12", .plant = Plant::kFile, .removed = false},
      {.name = ".doc.qn.tmp-1-2-3", .plant = Plant::kFile, .removed = false},
      {.name = ".doc.qn.tmp--1", .plant = Plant::kFile, .removed = false},
      {.name = "doc.qn.tmp-1-1", .plant = Plant::kFile, .removed = false},
      {.name = ".doc.tmp-1-1", .plant = Plant::kFile, .removed = false},
  };
  const struct {
    const char* label;
    // Gets the path and the document that is still open from the setup, and returns the result of
    // the open or save.
    std::function<QNSuccess(const std::string&, std::unique_ptr<QNVaultDocument>&)> run;
  } actions[] = {
      {"open to read",
       [](const std::string& path, std::unique_ptr<QNVaultDocument>&) {
         std::unique_ptr<QNVaultDocument> doc;
         return QNVaultDocument::Open(path, kQNVaultModeRead, kQNVaultAccessExclusive, doc);
       }},
      {"open for update",
       [](const std::string& path, std::unique_ptr<QNVaultDocument>& held) {
         // Closes the document from the setup, so that the exclusive open does not compete with
         // it.
         held.reset();
         std::unique_ptr<QNVaultDocument> doc;
         return QNVaultDocument::Open(path, kQNVaultModeUpdate, kQNVaultAccessExclusive, doc);
       }},
      {"save", [](const std::string&, std::unique_ptr<QNVaultDocument>& held) { return held->Save(); }},
      {"save as",
       [](const std::string& path, std::unique_ptr<QNVaultDocument>& held) {
         held.reset();
         std::unique_ptr<QNVaultDocument> doc;
         if (QNSuccess s = QNVaultDocument::CreateNew(doc); !s) return s;
         return doc->SaveAs(path);
       }},
  };
  const Bytes victimBytes{'k', 'e', 'e', 'p'};
  for (const auto& action : actions) {
    SCOPED_TRACE(action.label);
    // A new folder for each action, as the one before has already removed some of the plants.
    TempDir dir;
    const std::string path = dir.File("doc.qn");
    const std::string victim = dir.File("victim");
    vault_test::WriteFile(victim, victimBytes);
    std::unique_ptr<QNVaultDocument> held;
    ASSERT_TRUE(QNVaultDocument::CreateNew(held).IsSuccess());
    // The document is saved before anything is planted, since a save clears leftovers and would
    // remove plants ahead of the action under test.
    ASSERT_TRUE(held->SaveAs(path).IsSuccess());

    // A flock lasts as long as its open file, so these descriptors must stay open until the checks
    // are done. Closed earlier, the locked file would look abandoned and be removed.
    std::vector<int> lockedFds;
    for (const auto& p : plants) {
      const std::string at = dir.File(p.name);
      switch (p.plant) {
        case Plant::kFile: vault_test::WriteFile(at, Bytes{'x'}); break;
        case Plant::kLockedFile: {
          vault_test::WriteFile(at, Bytes{'x'});
          const int fd = ::open(at.c_str(), O_RDONLY | O_CLOEXEC);
          ASSERT_GE(fd, 0);
          ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
          lockedFds.push_back(fd);
          break;
        }
        case Plant::kLinkToFile: ASSERT_EQ(::symlink(victim.c_str(), at.c_str()), 0); break;
        // The target is not created by the test. If something wrote through the link, "nowhere"
        // would appear as an extra name in the folder.
        case Plant::kDanglingLink: ASSERT_EQ(::symlink(dir.File("nowhere").c_str(), at.c_str()), 0); break;
        case Plant::kFolder: ASSERT_EQ(::mkdir(at.c_str(), 0700), 0); break;
        // A blocking open of a FIFO that has no writer does not return, so this plant would also
        // hang a cleanup that opens whatever it finds.
        case Plant::kFifo: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
        // A hard link is a regular file, so its name is removed, but it shares its content with
        // victim: truncating it before the removal would damage the victim.
        case Plant::kHardLink: ASSERT_EQ(::link(victim.c_str(), at.c_str()), 0); break;
      }
    }
    std::vector<std::string> want = {"doc.qn", "victim"};
    for (const auto& p : plants)
      if (!p.removed) want.push_back(p.name);
    // The lists are compared element by element, so want has to be in sorted order like the names
    // of the folder.
    std::sort(want.begin(), want.end());

    // EXPECT rather than ASSERT lets the loop go on to close the locked descriptors after a
    // failure.
    EXPECT_TRUE(action.run(path, held).IsSuccess()) << QNVaultLastError().str();
    EXPECT_EQ(dir.Names(), want);
    EXPECT_EQ(ReadFile(victim), victimBytes) << "a link was followed";
    for (int fd : lockedFds) ::close(fd);
  }
}

}  // namespace
