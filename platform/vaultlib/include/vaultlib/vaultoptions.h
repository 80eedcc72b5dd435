// Result codes, limits and fault injection of the document container.
//
// Error channel of vaultlib: every operation answers a QNSuccess; a failure
// carries one of the QNVaultCode values below in its upper 16 bits. Errors of
// the backing libraries (GLib's GError from libgsf, errno from the file
// system) become kQNVaultLibraryError or kQNVaultIoError at the layer's edge;
// their message is kept and can be read with QNVaultLastError() on the same
// thread until the next failing vaultlib call.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "groundlib/qnstring.h"

enum QNVaultCode : uint16_t {
  kQNVaultNotFound = 0x0301,      // no child of that name (or not of the asked kind)
  kQNVaultExists = 0x0302,        // a child of that name exists already
  kQNVaultBadName = 0x0303,       // empty, longer than 31 UTF-16 units, or holds / \ : !
  kQNVaultWrongKind = 0x0304,     // the name is a stream where a storage was asked, or the reverse
  kQNVaultStale = 0x0305,         // the handle was closed, or its element destroyed
  kQNVaultSideTaken = 0x0306,     // the stream's input or output side is already taken
  kQNVaultSideNotTaken = 0x0307,  // giving back a side that was not taken
  kQNVaultNotCompound = 0x0308,   // the bytes are not a compound file (header refused)
  kQNVaultCorrupt = 0x0309,       // a compound file whose structure cannot be read
  kQNVaultLimit = 0x030A,         // size, depth or entry count beyond the limits
  kQNVaultIoError = 0x030B,       // open, read, write, sync or rename failed
  kQNVaultLibraryError = 0x030C,  // libgsf reported an error
  kQNVaultReadOnly = 0x030D,      // the document was opened read-only, or the file is not writable
  kQNVaultLocked = 0x030E,        // another open document holds the file for update
  kQNVaultNoPath = 0x030F,        // Save on a document that has no file yet
  kQNVaultBadArgument = 0x0310,   // an unknown mode or access value
};

// The message of the last failure on this thread (empty when none was kept).
[[nodiscard]] QNString QNVaultLastError();

// Bounds against hostile or runaway documents; checked while a file is read
// and while the tree is built or written in memory.
struct QNVaultLimits {
  uint64_t maxFileBytes = uint64_t{1} << 30;   // size of a compound file to open
  uint64_t maxTotalBytes = uint64_t{1} << 30;  // sum of all stream lengths in a document
  uint32_t maxDepth = 32;                      // storages nested below the root
  uint32_t maxEntries = 65536;                 // storages and streams in a document

  // The bounds in force: the defaults above, each replaced by its setting
  // when one is set to a positive number (section "Documents": "MaxFileMB",
  // "MaxTotalMB", "MaxDepth", "MaxEntries"). Without settingslib in the
  // build, the defaults.
  [[nodiscard]] static QNVaultLimits FromSettings();
};

// The steps of file access that a test can make fail.
enum class QNVaultStep : uint8_t {
  kOpen,    // opening an existing file for reading
  kRead,    // one read call on such a file
  kCreate,  // creating the temporary file of a save
  kWrite,   // one write call on the temporary file
  kSync,    // flushing the temporary file or its folder to disk
  kRename,  // renaming the temporary file over the target
};

// Counts file-access steps and makes the Nth one fail, for fault-injection
// tests: run an operation with FailAt(1), FailAt(2), ... until Triggered()
// stays false, checking after each run that the failure was clean.
class QNVaultFaults {
 public:
  // Called at every step, before it is allowed, with the step's number and
  // kind: a crash test ends the process there, leaving the files as they are.
  using StepHook = std::function<void(uint32_t step, QNVaultStep kind)>;

  void FailAt(uint32_t step) { failAt_ = step; steps_ = 0; triggered_ = false; }
  void SetStepHook(StepHook hook) { hook_ = std::move(hook); }
  void Disarm() { failAt_ = 0; }
  [[nodiscard]] uint32_t Steps() const { return steps_; }
  [[nodiscard]] bool Triggered() const { return triggered_; }
  [[nodiscard]] QNVaultStep LastFailedStep() const { return lastFailed_; }

  // Called by the file code before each step; false: the step must fail.
  [[nodiscard]] bool Allow(QNVaultStep step) {
    ++steps_;
    if (hook_) hook_(steps_, step);
    if (failAt_ != 0 && steps_ == failAt_) {
      triggered_ = true;
      lastFailed_ = step;
      return false;
    }
    return true;
  }

 private:
  StepHook hook_;
  uint32_t failAt_ = 0;
  uint32_t steps_ = 0;
  bool triggered_ = false;
  QNVaultStep lastFailed_ = QNVaultStep::kOpen;
};

// What Open and CreateNew are given besides the path; the fault injector is
// not owned and must outlive the document.
struct QNVaultOptions {
  QNVaultLimits limits = QNVaultLimits::FromSettings();
  QNVaultFaults* faults = nullptr;
};
