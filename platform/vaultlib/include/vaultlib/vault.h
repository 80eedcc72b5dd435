// The document container: a tree of storages and streams kept in memory and
// stored as an OLE2 compound file.
//
// A QNVaultDocument owns the working tree. Handles on its elements
// (QNStorage, QNStream) are shared pointers that stay safe to call after the
// element was destroyed, after the handle was closed, and after the document
// itself was deleted: such a stale handle answers kQNVaultStale and touches
// nothing. Names are matched as the compound-file format matches them,
// ignoring the case of ASCII letters; a name is 1 to 31 UTF-16 units and
// holds none of / \ : !.
//
// A stream's bytes are reached through its sides: TakeInput gives a
// QNByteStream that reads the stream from its start; TakeOutput gives a
// QNByteStream that collects new bytes, which replace the whole stream when
// the side is given back (GiveBackOutput or Close). A side pointer belongs to
// its stream handle; after it is given back its calls do nothing (Read answers
// 0, Write false) until it is taken again. Output not given back before the
// handle is released is dropped.
//
// Saving writes the whole tree to a temporary file in the target's folder,
// syncs it and renames it over the target, so that a failed save leaves the
// previous file as it was. The temporary file is locked while the save runs;
// opening or saving a document removes its temporary files that no save
// holds, the leftovers of a save that was killed. Opening checks the compound-file header itself
// before libgsf reads anything, and bounds size, depth and entry count by the
// limits given in QNVaultOptions.
//
// Error channel: see vaultoptions.h (QNSuccess with QNVaultCode values; the
// backing library's message through QNVaultLastError()).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "groundlib/bytestream.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "vaultlib/vaultoptions.h"

namespace qn_vault_detail {
struct Node;
struct Tree;
class InputSide;
class OutputSide;
}  // namespace qn_vault_detail

enum class QNVaultKind : uint8_t { kStorage = 1, kStream = 2 };

// One child of a storage, as Enumerate lists it.
struct QNVaultEntry {
  QNString name;
  QNVaultKind kind = QNVaultKind::kStream;
  uint64_t length = 0;  // stream length in bytes; 0 for a storage
};

class QNStream;

class QNStorage {
 public:
  ~QNStorage();
  QNStorage(const QNStorage&) = delete;
  QNStorage& operator=(const QNStorage&) = delete;

  // The element's name; "Root Entry" for the document's root.
  [[nodiscard]] const QNString& Name() const { return name_; }
  // False once the handle was closed or its storage destroyed.
  [[nodiscard]] bool IsValid() const;

  // Sub-storages. Open fails with kQNVaultNotFound (kQNVaultWrongKind for a
  // stream of that name); Create fails with kQNVaultExists when the name is
  // taken. OpenOrCreate opens, else creates, and tells which it did.
  QNSuccess OpenStorage(std::string_view name, std::shared_ptr<QNStorage>& out);
  QNSuccess CreateStorage(std::string_view name, std::shared_ptr<QNStorage>& out);
  QNSuccess OpenOrCreateStorage(std::string_view name, std::shared_ptr<QNStorage>& out,
                                bool* created = nullptr);

  // Streams, with the same rules as sub-storages. A new stream is empty.
  QNSuccess OpenStream(std::string_view name, std::shared_ptr<QNStream>& out);
  QNSuccess CreateStream(std::string_view name, std::shared_ptr<QNStream>& out);
  QNSuccess OpenOrCreateStream(std::string_view name, std::shared_ptr<QNStream>& out,
                               bool* created = nullptr);

  // Removes a child. A storage goes with its whole subtree, also while other
  // handles on it or below it are open; those handles become stale.
  QNSuccess DestroyStorage(std::string_view name);
  QNSuccess DestroyStream(std::string_view name);
  QNSuccess DestroyElement(std::string_view name);  // either kind
  // Gives a child (either kind, with its subtree) a new name: kQNVaultNotFound
  // without it, kQNVaultExists when another child has the new name. Open
  // handles on it stay usable; their Name() keeps the name they were opened by.
  QNSuccess RenameElement(std::string_view name, std::string_view newName);

  [[nodiscard]] bool Exists(std::string_view name) const;
  [[nodiscard]] bool Exists(std::string_view name, QNVaultKind kind) const;
  // The children in the compound file's order (shorter names first, then by
  // upper-cased name), so that the order survives a save and a reopen.
  QNSuccess Enumerate(std::vector<QNVaultEntry>& out) const;

  // Closes a child handle (for a stream: gives back its sides first, which
  // commits pending output) and empties the pointer. A null pointer succeeds.
  QNSuccess CloseStream(std::shared_ptr<QNStream>& stream);
  QNSuccess CloseStorage(std::shared_ptr<QNStorage>& storage);
  // Closes this handle; the storage itself stays in the document.
  QNSuccess Close();

 private:
  friend class QNVaultDocument;
  friend struct qn_vault_detail::Tree;
  QNStorage(std::shared_ptr<qn_vault_detail::Tree> tree,
            std::shared_ptr<qn_vault_detail::Node> node);
  QNSuccess Usable() const;
  QNSuccess OpenChild(std::string_view name, QNVaultKind kind,
                      std::shared_ptr<qn_vault_detail::Node>& out) const;
  QNSuccess CreateChild(std::string_view name, QNVaultKind kind,
                        std::shared_ptr<qn_vault_detail::Node>& out);
  QNSuccess Destroy(std::string_view name, const QNVaultKind* kind);

  std::shared_ptr<qn_vault_detail::Tree> tree_;
  std::shared_ptr<qn_vault_detail::Node> node_;
  QNString name_;
  bool closed_ = false;
};

class QNStream {
 public:
  ~QNStream();
  QNStream(const QNStream&) = delete;
  QNStream& operator=(const QNStream&) = delete;

  [[nodiscard]] const QNString& Name() const { return name_; }
  [[nodiscard]] bool IsValid() const;
  // Length of the stored contents (pending output not counted); 0 when stale.
  [[nodiscard]] uint64_t Length() const;

  // The reading side, positioned at the start of the current contents.
  QNSuccess TakeInput(QNByteStream*& in);
  QNSuccess GiveBackInput();
  // The writing side, empty; its bytes replace the contents on give back.
  // Writes beyond the document's total-size limit answer false.
  QNSuccess TakeOutput(QNByteStream*& out);
  QNSuccess GiveBackOutput();

  // Whole-stream conveniences over the two sides.
  QNSuccess ReadAll(std::vector<uint8_t>& out);
  QNSuccess ReplaceContents(std::span<const uint8_t> bytes);

  // Gives back taken sides (committing output) and closes the handle.
  QNSuccess Close();

 private:
  friend class QNStorage;
  QNStream(std::shared_ptr<qn_vault_detail::Tree> tree,
           std::shared_ptr<qn_vault_detail::Node> node);
  QNSuccess Usable() const;

  std::shared_ptr<qn_vault_detail::Tree> tree_;
  std::shared_ptr<qn_vault_detail::Node> node_;
  QNString name_;
  bool closed_ = false;
  std::unique_ptr<qn_vault_detail::InputSide> input_;
  std::unique_ptr<qn_vault_detail::OutputSide> output_;
};

// How a container file is opened.
enum QNVaultOpenMode : int {
  kQNVaultModeRead = 1,    // read the file; the document cannot be saved back to it
  kQNVaultModeUpdate = 2,  // read the file and hold it for saving back
};
// What the caller accepts when the file cannot be held for update.
enum QNVaultAccess : int {
  kQNVaultAccessExclusive = 1,  // fail (kQNVaultReadOnly, kQNVaultLocked)
  kQNVaultAccessShared = 2,     // open read-only and report it in State()
};
// What State() reports about the open document.
enum QNVaultState : int {
  kQNVaultStateNew = 0,           // created in memory, no file yet
  kQNVaultStateUpdate = 1,        // held for update; Save writes the file
  kQNVaultStateFileReadOnly = 2,  // update asked, but the file or its folder is not writable
  kQNVaultStateInUse = 3,         // update asked, but another document holds the file
  kQNVaultStateRead = 4,          // opened in read mode
};

class QNVaultDocument {
 public:
  ~QNVaultDocument();  // every handle on the tree becomes stale
  QNVaultDocument(const QNVaultDocument&) = delete;
  QNVaultDocument& operator=(const QNVaultDocument&) = delete;

  // A new, empty document in memory (the in-memory backend until SaveAs).
  static QNSuccess CreateNew(std::unique_ptr<QNVaultDocument>& out,
                             const QNVaultOptions& options = {});
  // Reads a compound file. Fails with kQNVaultNotCompound for anything whose
  // header is not a compound file's, kQNVaultCorrupt or kQNVaultLibraryError
  // for a structure that cannot be read, kQNVaultLimit beyond the limits,
  // kQNVaultIoError when the file cannot be read.
  static QNSuccess Open(std::string_view path, QNVaultOpenMode mode, QNVaultAccess access,
                        std::unique_ptr<QNVaultDocument>& out,
                        const QNVaultOptions& options = {});
  // Reads a compound file from bytes (no file behind the document).
  static QNSuccess OpenBytes(std::span<const uint8_t> bytes,
                             std::unique_ptr<QNVaultDocument>& out,
                             const QNVaultOptions& options = {});

  [[nodiscard]] std::shared_ptr<QNStorage> Root() const { return root_; }
  [[nodiscard]] QNVaultState State() const { return state_; }
  [[nodiscard]] const QNString& Path() const { return path_; }

  // Writes the tree back to the file it was opened from or last saved as.
  // Fails with kQNVaultNoPath without a file and kQNVaultReadOnly when the
  // document is not held for update.
  QNSuccess Save();
  // Writes the tree to path; on success the document is held for update there.
  QNSuccess SaveAs(std::string_view path);
  // The compound-file bytes of the tree, for the in-memory backend.
  QNSuccess SaveToBytes(std::vector<uint8_t>& out) const;

  // Test hook: the fault injector used by later file access (not owned).
  void SetFaults(QNVaultFaults* faults);

 private:
  QNVaultDocument(std::shared_ptr<qn_vault_detail::Tree> tree);
  // Saves to path and, on success, holds the new file for update there.
  QNSuccess WriteFile(QNString path);
  QNSuccess HoldForUpdate(const QNString& path, QNVaultAccess access);

  std::shared_ptr<qn_vault_detail::Tree> tree_;
  std::shared_ptr<QNStorage> root_;
  QNString path_;
  QNVaultState state_ = kQNVaultStateNew;
  int lockFd_ = -1;
};
