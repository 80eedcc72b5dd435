// QNVaultDocument: creating, opening and saving a document, and holding its
// file for update.
#include "vaultlib/vault.h"

#include "vault_file.h"
#include "vault_gsf.h"
#include "vault_header.h"
#include "vault_temp_files.h"
#include "vault_tree.h"

using qn_vault_detail::Bytes;
using qn_vault_detail::Fail;
using qn_vault_detail::LockResult;
using qn_vault_detail::Tree;

namespace {

// The header check must come first, because LoadTree expects a file whose header has passed. A
// failure in LoadTree can leave the tree partly filled, so callers give up the tree instead of
// using it.
QNSuccess LoadFromBytes(std::span<const uint8_t> bytes, const std::shared_ptr<Tree>& tree) {
  if (QNSuccess s = qn_vault_detail::CheckCompoundHeader(bytes, tree->limits); !s) return s;
  return qn_vault_detail::LoadTree(bytes, *tree);
}

}  // namespace

// The root handle is bound to the root node here. LoadTree later fills that same node in place, so
// Open can build the document before it reads the file.
QNVaultDocument::QNVaultDocument(std::shared_ptr<Tree> tree)
    : tree_(std::move(tree)), root_(Tree::MakeStorageHandle(tree_, tree_->root)) {}

// Storage and stream handles share ownership of the tree and may outlive the document, so the tree
// is ended explicitly instead of waiting for its last owner to go.
QNVaultDocument::~QNVaultDocument() {
  tree_->KillAll();
  qn_vault_detail::Unlock(lockFd_);
}

QNSuccess QNVaultDocument::CreateNew(std::unique_ptr<QNVaultDocument>& out,
                                     const QNVaultOptions& options) {
  out.reset(new QNVaultDocument(std::make_shared<Tree>(options)));
  return QNSuccess::Ok();
}

QNSuccess QNVaultDocument::OpenBytes(std::span<const uint8_t> bytes,
                                     std::unique_ptr<QNVaultDocument>& out,
                                     const QNVaultOptions& options) {
  out.reset();
  auto tree = std::make_shared<Tree>(options);
  if (QNSuccess s = LoadFromBytes(bytes, tree); !s) {
    tree->KillAll();
    return s;
  }
  // The document is built after the load has succeeded, so a caller sees either a fully loaded
  // document or the null set at the start.
  out.reset(new QNVaultDocument(std::move(tree)));
  return QNSuccess::Ok();
}

QNSuccess QNVaultDocument::Open(std::string_view path, QNVaultOpenMode mode, QNVaultAccess access,
                                std::unique_ptr<QNVaultDocument>& out,
                                const QNVaultOptions& options) {
  out.reset();
  if (mode != kQNVaultModeRead && mode != kQNVaultModeUpdate)
    return Fail(kQNVaultBadArgument, "unknown open mode");
  if (access != kQNVaultAccessExclusive && access != kQNVaultAccessShared)
    return Fail(kQNVaultBadArgument, "unknown access");
  if (path.empty()) return Fail(kQNVaultNoPath, "no file name");
  const QNString filePath(path);
  qn_vault_detail::RemoveStaleTempFiles(filePath.str());

  auto tree = std::make_shared<Tree>(options);
  // From here on the document owns whatever lock it takes: an early return destroys it, and its
  // destructor releases the descriptor.
  std::unique_ptr<QNVaultDocument> doc(new QNVaultDocument(tree));
  doc->path_ = filePath;
  doc->state_ = kQNVaultStateRead;
  // Take the lock before reading, so that what was read is what is held.
  if (mode == kQNVaultModeUpdate) {
    if (QNSuccess s = doc->HoldForUpdate(filePath, access); !s) return s;
  }
  Bytes bytes;
  if (QNSuccess s = qn_vault_detail::ReadWholeFile(filePath, options.limits.maxFileBytes,
                                                   options.faults, bytes);
      !s)
    return s;
  if (QNSuccess s = LoadFromBytes(bytes, tree); !s) return s;
  out = std::move(doc);
  return QNSuccess::Ok();
}

// Shared access turns an unwritable or already held file into a read-only open and records why in
// state_. Exclusive access fails in both cases.
QNSuccess QNVaultDocument::HoldForUpdate(const QNString& path, QNVaultAccess access) {
  if (!qn_vault_detail::CanReplace(path)) {
    if (access == kQNVaultAccessExclusive)
      return Fail(kQNVaultReadOnly, "\"" + path.str() + "\" cannot be written");
    state_ = kQNVaultStateFileReadOnly;
    return QNSuccess::Ok();
  }
  int fd = -1;
  switch (qn_vault_detail::LockForUpdate(path, fd)) {
    case LockResult::kHeld:
      // Any earlier hold is released before its descriptor is overwritten, otherwise that
      // descriptor and its lock would leak.
      qn_vault_detail::Unlock(lockFd_);
      lockFd_ = fd;
      state_ = kQNVaultStateUpdate;
      return QNSuccess::Ok();
    case LockResult::kInUse:
      if (access == kQNVaultAccessExclusive)
        return Fail(kQNVaultLocked, "\"" + path.str() + "\" is held by another document");
      qn_vault_detail::Unlock(lockFd_);
      state_ = kQNVaultStateInUse;
      return QNSuccess::Ok();
    case LockResult::kError:
      break;
  }
  // Reached for kError, which fails shared access too: the file could be neither locked nor shown
  // to be in use.
  return Fail(kQNVaultIoError, "cannot open \"" + path.str() + "\" for update");
}

QNSuccess QNVaultDocument::SaveToBytes(std::vector<uint8_t>& out) const {
  // Cleared first, so a failed save leaves the caller with no bytes instead of stale ones.
  out.clear();
  Bytes bytes;
  if (QNSuccess s = qn_vault_detail::StoreTree(*tree_, bytes); !s) return s;
  // A file this document could not open again is not written.
  if (bytes.size() > tree_->limits.maxFileBytes)
    return Fail(kQNVaultLimit, "compound file larger than the size limit");
  out = std::move(bytes);
  return QNSuccess::Ok();
}

// The path is taken by value because Save passes path_ itself, which is assigned near the end.
QNSuccess QNVaultDocument::WriteFile(QNString path) {
  Bytes bytes;
  if (QNSuccess s = SaveToBytes(bytes); !s) return s;
  // Leftovers of saves that died would otherwise pile up beside the file.
  qn_vault_detail::RemoveStaleTempFiles(path.str());
  int heldFd = -1;
  // On failure lockFd_, path_ and state_ are still untouched, so the document goes on holding its
  // former file and the save can be tried again.
  if (QNSuccess s = qn_vault_detail::WriteFileAtomically(path, bytes, tree_->faults, &heldFd); !s)
    return s;
  // The save's own lock moves on to the new file with no gap.
  qn_vault_detail::Unlock(lockFd_);
  lockFd_ = heldFd;
  path_ = std::move(path);
  state_ = kQNVaultStateUpdate;
  return QNSuccess::Ok();
}

QNSuccess QNVaultDocument::Save() {
  if (path_.IsEmpty()) return Fail(kQNVaultNoPath, "the document has no file yet");
  // A document opened for reading, or one that fell back under shared access, has a path but may
  // not replace its file. SaveAs is its way out, and moves it to the update state on success.
  if (state_ != kQNVaultStateUpdate)
    return Fail(kQNVaultReadOnly, "\"" + path_.str() + "\" is not held for update");
  return WriteFile(path_);
}

QNSuccess QNVaultDocument::SaveAs(std::string_view path) {
  if (path.empty()) return Fail(kQNVaultNoPath, "no file name");
  const QNString target(path);
  // A file this document holds must skip the probe below: flock conflicts between separate opens
  // even within one process, so the document would be refused by its own lock.
  const bool sameFile = state_ == kQNVaultStateUpdate && target == path_;
  if (sameFile) return Save();
  // Never replace a file that another document holds for update.
  int probe = -1;
  // Only kInUse stops the save. A target that does not exist yet gives kError, which is normal for
  // a new name, and WriteFile reports any real obstacle.
  if (qn_vault_detail::LockForUpdate(target, probe) == LockResult::kInUse)
    return Fail(kQNVaultLocked, "\"" + target.str() + "\" is held by another document");
  qn_vault_detail::Unlock(probe);
  return WriteFile(target);
}

// Affects later saves, since WriteFile passes the tree's injector on. The read in Open uses the
// one from its options.
void QNVaultDocument::SetFaults(QNVaultFaults* faults) { tree_->faults = faults; }
