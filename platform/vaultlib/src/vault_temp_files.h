// The temporary files of a save: ".NAME.tmp-PID-N" beside the document NAME,
// created and locked (exclusive flock) in one step and kept locked until it
// was renamed over the document or removed. A file of that pattern that
// nobody holds locked was left by a save that died; it is removed when the
// document is next opened or saved.
#pragma once

#include <string>

#include "groundlib/success.h"
#include "vaultlib/vaultoptions.h"

namespace qn_vault_detail {

// A new temporary file beside target, open for writing and locked; its path
// goes to tempPath and its descriptor to fd. Asks the fault injector before
// each attempt to create one.
QNSuccess CreateLockedTempFile(const std::string& target, QNVaultFaults* faults,
                               std::string& tempPath, int& fd);

// Removes the temporary files of target that no save holds: regular files
// only, never through a link, each only once its lock is held. Best effort:
// a file that cannot be inspected, locked or removed stays.
void RemoveStaleTempFiles(const std::string& target);

// Whether name is one of target's temporary files (base name of the
// document, not a path): ".BASE.tmp-DIGITS-DIGITS".
[[nodiscard]] bool IsTempFileNameOf(const std::string& name, const std::string& base);

std::string FolderOf(const std::string& path);
std::string BaseOf(const std::string& path);

}  // namespace qn_vault_detail
