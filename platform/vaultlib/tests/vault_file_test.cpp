// Documents on disk: save and reopen, independent readers and writers, the
// atomic save under injected faults, and open modes with their states.
#include "vaultlib/vault.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "test_support.h"

namespace {

using vault_test::Bytes;
using vault_test::FixturePath;
using vault_test::Flatten;
using vault_test::Pattern;
using vault_test::PutStream;
using vault_test::ReadFile;
using vault_test::TempDir;

// Drives whole documents through files in a temporary folder and compares trees flattened before
// and after. SavedSample writes the common starting file, OpenOrDie reopens it, and ForEveryFault
// repeats an operation with the failure one step later each time. A document opened for update
// holds its file, so tests release the first document before they open the path again for
// exclusive update. Two tests cross-check the format with other programs: one has a Python script
// list a saved file, the other reads a fixture.
std::unique_ptr<QNVaultDocument> OpenOrDie(const std::string& path,
                                           QNVaultOpenMode mode = kQNVaultModeUpdate,
                                           QNVaultAccess access = kQNVaultAccessExclusive,
                                           const QNVaultOptions& options = {}) {
  std::unique_ptr<QNVaultDocument> doc;
  QNSuccess s = QNVaultDocument::Open(path, mode, access, doc, options);
  // ASSERT cannot be used in a function that returns a value, so a failed open is recorded and the
  // caller still gets whatever doc holds.
  EXPECT_TRUE(s.IsSuccess()) << QNVaultLastError().str();
  return doc;
}

std::unique_ptr<QNVaultDocument> SavedSample(const std::string& path) {
  std::unique_ptr<QNVaultDocument> doc;
  EXPECT_TRUE(QNVaultDocument::CreateNew(doc).IsSuccess());
  vault_test::BuildSampleTree(*doc->Root());
  // The returned document stays tied to this path; a caller that wants to open the file again for
  // exclusive update must let go of it first.
  EXPECT_TRUE(doc->SaveAs(path).IsSuccess()) << QNVaultLastError().str();
  return doc;
}

std::string RunOlefile(const std::string& path) {
  // The script's error output is merged into the result, so a failed comparison shows why it
  // failed. The quotes keep a path with spaces in one piece, but not one that holds a single
  // quote.
  const std::string cmd = "/usr/bin/python3 " + FixturePath("olefile_list.py") + " '" + path + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  // The extra line makes a failed script differ from the expected listing even if its output was
  // complete.
  if (rc != 0) out += "\nexit status " + std::to_string(rc);
  return out;
}

TEST(VaultFile, SavedTreeReopensByteForByte) {
  TempDir dir;
  const std::string path = dir.File("doc.qn");
  auto doc = SavedSample(path);
  EXPECT_EQ(doc->State(), kQNVaultStateUpdate);
  EXPECT_EQ(doc->Path().str(), path);
  const auto written = Flatten(*doc->Root());
  // Four storages and seven streams; the count guards against two trees that agree only because
  // both are incomplete.
  ASSERT_EQ(written.size(), 11u);
  // Without this the exclusive open below would be answered with kQNVaultLocked.
  doc.reset();

  auto reopened = OpenOrDie(path);
  EXPECT_EQ(Flatten(*reopened->Root()), written);
  // Saving the reopened tree gives the same file again.
  std::vector<uint8_t> again;
  ASSERT_TRUE(reopened->SaveToBytes(again).IsSuccess());
  // Holds only while the writer is deterministic: a save time or an order that varied between runs
  // would break it.
  EXPECT_EQ(again, ReadFile(path));
}

TEST(VaultFile, InMemoryBackendRoundTrip) {
  std::unique_ptr<QNVaultDocument> doc;
  ASSERT_TRUE(QNVaultDocument::CreateNew(doc).IsSuccess());
  vault_test::BuildSampleTree(*doc->Root());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(doc->SaveToBytes(bytes).IsSuccess());
  // Saving to bytes gives the document no path, so a plain Save still has no place to write to.
  EXPECT_EQ(doc->Save().Code(), kQNVaultNoPath);
  std::unique_ptr<QNVaultDocument> copy;
  ASSERT_TRUE(QNVaultDocument::OpenBytes(bytes, copy).IsSuccess()) << QNVaultLastError().str();
  EXPECT_EQ(Flatten(*copy->Root()), Flatten(*doc->Root()));
}

TEST(VaultFile, OlefileReadsOurFile) {
  TempDir dir;
  const std::string path = dir.File("doc.qn");
  // The returned document is dropped at the end of this statement, so nothing holds the file when
  // the script reads it.
  SavedSample(path);
  auto crc = [](const Bytes& b) {
    // Eight hex digits and the closing NUL.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", vault_test::Crc32(b));
    return std::string(hex);
  };
  auto line = [&](const std::string& p, const Bytes& b) {
    return "S " + p + " " + std::to_string(b.size()) + " " + crc(b) + "\n";
  };
  // Sorted by path, as the listing script prints them.
  const std::string want = line("#DP#1/DAC1/RDBLINK", Pattern(1, 1, 42, 256)) +
                           line("#DP#1/DPG", Pattern(300, 3, 1, 256)) +
                           line("#DP#1/Query", Pattern(4095, 5, 2, 251)) +
                           line("#DP#1/SQL_Tree", Pattern(4096, 7, 3, 241)) +
                           line("Big", Pattern(70000, 13, 9, 253)) +
                           line("DM/DMDict", {}) + line("DM/DPList", Pattern(513, 11, 5, 256)) +
                           "D #DP#1\nD #DP#1/DAC1\nD DM\nD LDB\n";
  // olefile lists storages and streams in one list; compare as sorted sets of lines.
  auto sorted = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_EQ(sorted(RunOlefile(path)), sorted(want));
}

TEST(VaultFile, ReadsAFileWrittenByAnotherTool) {
  auto doc = OpenOrDie(FixturePath("sample.bin"), kQNVaultModeRead, kQNVaultAccessShared);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->State(), kQNVaultStateRead);
  std::vector<QNVaultEntry> entries;
  ASSERT_TRUE(doc->Root()->Enumerate(entries).IsSuccess());
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name.str());
  // Enumerate answers in the format's order, shorter names first, so "BigData" with seven
  // characters comes last although it is first in the alphabet.
  EXPECT_EQ(names, (std::vector<std::string>{"DM", "LDB", "Query", "BigData"}));

  const std::string query = "SELECT name FROM customers WHERE region = 'North'.";
  // The streams lie on both sides of the 4096-byte cutoff: "DPList" with 100 bytes and the query
  // text belong in the mini stream, "BigData" with 5000 bytes in ordinary sectors.
  const std::map<std::string, std::string> want = {
      {"DM", "<storage>"},
      {"DM/DPList", [] { Bytes b = Pattern(100, 7, 0, 256); return std::string(b.begin(), b.end()); }()},
      {"LDB", "<storage>"},
      {"Query", query},
      {"BigData", [] { Bytes b = Pattern(5000, 31, 7, 251); return std::string(b.begin(), b.end()); }()},
  };
  EXPECT_EQ(Flatten(*doc->Root()), want);
  EXPECT_EQ(doc->Save().Code(), kQNVaultReadOnly) << "read mode never writes the file back";
}

// Runs op with a fault at step 1, 2, ... until a run passes without one; after
// every failing run the target must hold exactly `before` and the folder no
// stray files. Answers the number of faulty steps seen.
template <typename Op>
uint32_t ForEveryFault(QNVaultFaults& faults, TempDir& dir, const std::string& target,
                       const Bytes& before, Op op) {
  // Taken before the first run, so the target must already exist; otherwise a file left by a
  // failing run could not be told from one that belongs there.
  const auto names = dir.Names();
  // The bound ends the loop with a test failure if the fault should fire on every run.
  for (uint32_t n = 1; n < 1000; ++n) {
    SCOPED_TRACE("fault at step " + std::to_string(n));
    faults.FailAt(n);
    QNSuccess s = op();
    // An unused fault means the operation has fewer than n steps. With seven steps, runs 1 to 7
    // fail, run 8 passes and the answer is 7. The passing run is a real one, and its effects stay
    // for the caller to check.
    if (!faults.Triggered()) {
      EXPECT_TRUE(s.IsSuccess()) << QNVaultLastError().str();
      faults.Disarm();
      return n - 1;
    }
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), kQNVaultIoError);
    // A genuine disk error would carry the same code; the text shows that the failure is the
    // injected one.
    EXPECT_NE(QNVaultLastError().Find("injected"), QNString::npos);
    EXPECT_EQ(ReadFile(target), before) << "the previous file must stay intact";
    EXPECT_EQ(dir.Names(), names) << "no temporary file may stay behind";
  }
  ADD_FAILURE() << "the operation never ran without a fault";
  return 0;
}

TEST(VaultFile, FailedSaveAtAnyStepLeavesThePreviousFile) {
  TempDir dir;
  const std::string path = dir.File("doc.qn");
  auto doc = SavedSample(path);
  // Read before the changes below, so that a failed save which let any new content through would
  // show up as a difference.
  const Bytes before = ReadFile(path);
  PutStream(*doc->Root(), "Big", Pattern(200000, 17, 1, 256));  // several write steps
  std::shared_ptr<QNStorage> dm;
  ASSERT_TRUE(doc->Root()->OpenStorage("DM", dm).IsSuccess());
  PutStream(*dm, "DPList", Bytes(10, 1));
  const auto changed = Flatten(*doc->Root());

  QNVaultFaults faults;
  doc->SetFaults(&faults);
  // op is the same Save each time, so a document whose save failed must also remain able to save
  // again.
  const uint32_t steps = ForEveryFault(faults, dir, path, before, [&] { return doc->Save(); });
  EXPECT_GE(steps, 6u) << "create, four writes at the least, sync and rename";
  doc->SetFaults(nullptr);
  doc.reset();
  auto reopened = OpenOrDie(path);
  // The last run inside ForEveryFault was the successful save, so the file must now hold the
  // changed tree.
  EXPECT_EQ(Flatten(*reopened->Root()), changed);
}

TEST(VaultFile, FailedSaveAsOverAnotherFileLeavesIt) {
  TempDir dir;
  const std::string other = dir.File("other.qn");
  // Four bytes that are no compound file: SaveAs must replace or keep the target without needing
  // to understand it.
  vault_test::WriteFile(other, Bytes{'k', 'e', 'e', 'p'});
  auto doc = SavedSample(dir.File("doc.qn"));
  QNVaultFaults faults;
  doc->SetFaults(&faults);
  // The folder also holds doc.qn, so the comparison of names covers the document's first file as
  // well.
  ForEveryFault(faults, dir, other, Bytes{'k', 'e', 'e', 'p'}, [&] { return doc->SaveAs(other); });
  // The path has moved to the new file after the one run that succeeded.
  EXPECT_EQ(doc->Path().str(), other);
}

TEST(VaultFile, FailedOpenAtAnyStepIsClean) {
  TempDir dir;
  const std::string path = dir.File("doc.qn");
  SavedSample(path);
  const Bytes before = ReadFile(path);
  QNVaultFaults faults;
  QNVaultOptions options;
  // Open needs the injector in its options, as there is no document yet on which SetFaults could
  // be called.
  options.faults = &faults;
  std::unique_ptr<QNVaultDocument> doc;
  // doc is captured by reference and outlives the loop, so the document from the run without a
  // fault can be checked below.
  const uint32_t steps = ForEveryFault(faults, dir, path, before, [&] {
    return QNVaultDocument::Open(path, kQNVaultModeUpdate, kQNVaultAccessExclusive, doc, options);
  });
  EXPECT_GE(steps, 2u) << "open and one read at the least";
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Root()->Exists("DM"), true);
}

TEST(VaultFile, SaveKeepsPermissionsOfTheReplacedFile) {
  TempDir dir;
  const std::string path = dir.File("doc.qn");
  auto doc = SavedSample(path);
  // Set to 0640 because a new file created with 0666 under the common umask 022 would get 0644, so
  // the bits must come from the file being replaced.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(doc->Save().IsSuccess());
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type, which st_mode holds beside the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(VaultFile, ModesAccessAndStates) {
  TempDir dir;
  const std::string path = dir.File("doc.qn");
  SavedSample(path).reset();

  auto holder = OpenOrDie(path, kQNVaultModeUpdate, kQNVaultAccessExclusive);
  EXPECT_EQ(holder->State(), kQNVaultStateUpdate);

  std::unique_ptr<QNVaultDocument> second;
  // The hold also works between two documents of the same process, not just between processes.
  EXPECT_EQ(QNVaultDocument::Open(path, kQNVaultModeUpdate, kQNVaultAccessExclusive, second).Code(),
            kQNVaultLocked);
  EXPECT_EQ(second, nullptr);
  // Shared access accepts a file that another document holds, at the price of a document that
  // cannot save.
  second = OpenOrDie(path, kQNVaultModeUpdate, kQNVaultAccessShared);
  EXPECT_EQ(second->State(), kQNVaultStateInUse);
  EXPECT_EQ(second->Save().Code(), kQNVaultReadOnly);
  // Save is refused because of this document's own state, but SaveAs because the target is held,
  // hence the different codes.
  EXPECT_EQ(second->SaveAs(path).Code(), kQNVaultLocked);
  // A read-only open does not compete for the hold, so it succeeds even with exclusive access.
  auto reader = OpenOrDie(path, kQNVaultModeRead, kQNVaultAccessExclusive);
  EXPECT_EQ(reader->State(), kQNVaultStateRead);

  // The hold moves to the new file after each save.
  ASSERT_TRUE(holder->Save().IsSuccess());
  EXPECT_EQ(holder->State(), kQNVaultStateUpdate);
  // A hold left behind on the replaced file would let this open succeed, and two documents could
  // then update the same path.
  EXPECT_EQ(QNVaultDocument::Open(path, kQNVaultModeUpdate, kQNVaultAccessExclusive, second).Code(),
            kQNVaultLocked);
  holder.reset();
  // Destroying the holder is enough to free the file, and the reader that is still open does not
  // stand in the way.
  EXPECT_EQ(OpenOrDie(path)->State(), kQNVaultStateUpdate);

  // A FIFO in place of the file must fail, not wait for a writer.
  const std::string fifo = dir.File("fifo.qn");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // mode and access are plain integers so that the table can carry values outside the accepted
  // ones, such as mode 3 and access 0; the casts at the call turn them into the enum types.
  struct BadCall {
    const char* label;
    std::string path;
    int mode;
    int access;
    uint16_t code;
  } bad[] = {
      {.label = "missing file", .path = dir.File("missing.qn"), .mode = 1, .access = 1, .code = kQNVaultIoError},
      {.label = "folder", .path = dir.Path(), .mode = 1, .access = 1, .code = kQNVaultIoError},
      {.label = "FIFO to read", .path = fifo, .mode = 1, .access = 1, .code = kQNVaultIoError},
      {.label = "FIFO for update", .path = fifo, .mode = 2, .access = 1, .code = kQNVaultIoError},
      {.label = "no name", .path = "", .mode = 1, .access = 1, .code = kQNVaultNoPath},
      {.label = "mode 3", .path = path, .mode = 3, .access = 1, .code = kQNVaultBadArgument},
      {.label = "access 0", .path = path, .mode = 1, .access = 0, .code = kQNVaultBadArgument},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.label);
    // A fresh pointer for each case, so the null check below cannot be upset by an earlier one.
    std::unique_ptr<QNVaultDocument> d;
    QNSuccess s = QNVaultDocument::Open(c.path, static_cast<QNVaultOpenMode>(c.mode),
                                        static_cast<QNVaultAccess>(c.access), d);
    EXPECT_EQ(s.Code(), c.code);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(d, nullptr);
  }
}

TEST(VaultFile, UnwritableFileOpensReadOnlyWhenShared) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  const std::string path = dir.File("doc.qn");
  SavedSample(path).reset();
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  std::unique_ptr<QNVaultDocument> doc;
  // Exclusive update insists on a writable file and fails; shared access below settles for a
  // document that can be read but not saved.
  EXPECT_EQ(QNVaultDocument::Open(path, kQNVaultModeUpdate, kQNVaultAccessExclusive, doc).Code(),
            kQNVaultReadOnly);
  doc = OpenOrDie(path, kQNVaultModeUpdate, kQNVaultAccessShared);
  // This state differs from kQNVaultStateInUse, so a caller can tell missing permission from
  // another holder although Save answers kQNVaultReadOnly in both cases.
  EXPECT_EQ(doc->State(), kQNVaultStateFileReadOnly);
  EXPECT_EQ(doc->Save().Code(), kQNVaultReadOnly);
}

}  // namespace
