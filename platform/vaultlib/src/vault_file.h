// File access of the document container: reading a whole file, the atomic
// save (locked temporary file in the same folder, sync, rename over the
// target) and the advisory lock that holds a file for update. Every step asks
// the fault injector first, so that tests can make any single step fail.
#pragma once

#include <span>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "vault_tree.h"

namespace qn_vault_detail {

QNSuccess ReadWholeFile(const QNString& path, uint64_t maxBytes, QNVaultFaults* faults, Bytes& out);

// Writes bytes to path so that path holds either its old contents or all of
// the new ones, never a mix; on failure no temporary file is left behind.
// With heldFd, a success hands over the descriptor of the new file, which
// holds its exclusive lock (see LockForUpdate) from before the rename.
QNSuccess WriteFileAtomically(const QNString& path, std::span<const uint8_t> bytes,
                              QNVaultFaults* faults, int* heldFd = nullptr);

// Whether the file and its folder allow the file to be replaced.
[[nodiscard]] bool CanReplace(const QNString& path);

enum class LockResult { kHeld, kInUse, kError };
// Takes an exclusive advisory lock (flock) on path; fd receives the open
// descriptor that keeps it while kHeld.
LockResult LockForUpdate(const QNString& path, int& fd);
void Unlock(int& fd);

}  // namespace qn_vault_detail
