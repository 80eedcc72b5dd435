// The working tree behind a document: nodes for storages and streams, the
// document-wide counters the limits are checked against, name rules and the
// children's order, and the two sides of a stream.
//
// A node that leaves the tree (destroyed, or its document deleted) is marked
// dead together with its subtree; handles keep their node alive in memory and
// test the mark, which is what makes stale handles safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "groundlib/bytestream.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "vaultlib/vault.h"
#include "vaultlib/vaultoptions.h"

namespace qn_vault_detail {

using Bytes = std::vector<uint8_t>;

struct Node {
  QNString name;
  QNVaultKind kind = QNVaultKind::kStorage;
  uint32_t depth = 0;  // the root is 0, its children 1
  bool alive = true;
  std::vector<std::shared_ptr<Node>> children;  // storages only, kept in compound-file order
  std::shared_ptr<const Bytes> data;            // streams only; replaced whole on commit

  [[nodiscard]] uint64_t Length() const { return data ? data->size() : 0; }
  [[nodiscard]] std::shared_ptr<Node> Child(std::string_view childName) const;
};

struct Tree {
  QNVaultLimits limits;
  QNVaultFaults* faults = nullptr;
  std::shared_ptr<Node> root;
  uint64_t totalBytes = 0;  // sum of committed stream lengths
  uint32_t entries = 0;     // nodes below the root

  explicit Tree(const QNVaultOptions& options);
  // Inserts a new child at its ordered place; checks name, limits and clashes.
  QNSuccess AddChild(Node& parent, std::string_view childName, QNVaultKind kind,
                     std::shared_ptr<Node>& out);
  // Unlinks the child and marks its subtree dead, releasing its counts.
  void RemoveChild(Node& parent, const std::shared_ptr<Node>& child);
  // Gives the child a new name and moves it to its ordered place; checks the
  // name and clashes with its siblings (a change of case only is allowed).
  QNSuccess RenameChild(Node& parent, const std::shared_ptr<Node>& child, std::string_view newName);
  // Replaces a stream's contents, keeping the size count.
  QNSuccess Commit(Node& stream, Bytes bytes);
  // Marks every node dead; used when the document goes away.
  void KillAll();

  static std::shared_ptr<QNStorage> MakeStorageHandle(const std::shared_ptr<Tree>& tree,
                                                      const std::shared_ptr<Node>& node);

 private:
  void Kill(Node& node);
};

// Name rules of the compound-file format: 1 to 31 UTF-16 units of valid
// UTF-8, none of them NUL, '/', '\\', ':' or '!'.
QNSuccess CheckName(std::string_view name);
// The format's order of siblings: fewer UTF-16 units first, then by the
// ASCII-upper-cased name.
[[nodiscard]] bool OrderedBefore(std::string_view a, std::string_view b);
[[nodiscard]] bool SameName(std::string_view a, std::string_view b);

// The reading side of a stream: a snapshot of the contents when it was taken.
class InputSide final : public QNByteStream {
 public:
  explicit InputSide(std::shared_ptr<Node> node) : node_(std::move(node)) {}
  void Start();
  void Stop() { active_ = false; snapshot_.reset(); pos_ = 0; }
  [[nodiscard]] bool Active() const { return active_; }

  size_t Read(void* dst, size_t n) override;
  bool Write(const void*, size_t) override { return false; }
  [[nodiscard]] uint64_t Remaining() const override;

 private:
  [[nodiscard]] bool Live() const { return active_ && node_->alive && snapshot_; }
  std::shared_ptr<Node> node_;
  std::shared_ptr<const Bytes> snapshot_;
  size_t pos_ = 0;
  bool active_ = false;
};

// The writing side of a stream: collects bytes until it is given back.
class OutputSide final : public QNByteStream {
 public:
  OutputSide(std::shared_ptr<Tree> tree, std::shared_ptr<Node> node)
      : tree_(std::move(tree)), node_(std::move(node)) {}
  void Start() { active_ = true; pending_.clear(); }
  void Stop() { active_ = false; pending_.clear(); pending_.shrink_to_fit(); }
  [[nodiscard]] bool Active() const { return active_; }
  Bytes TakePending() { Bytes b = std::move(pending_); Stop(); return b; }

  size_t Read(void*, size_t) override { return 0; }
  bool Write(const void* src, size_t n) override;
  [[nodiscard]] uint64_t Remaining() const override { return 0; }

 private:
  std::shared_ptr<Tree> tree_;
  std::shared_ptr<Node> node_;
  Bytes pending_;
  bool active_ = false;
};

// Failure helpers: keep the message for QNVaultLastError() and answer the code.
QNSuccess Fail(QNVaultCode code, std::string_view message);
QNSuccess FailStale(std::string_view what);

}  // namespace qn_vault_detail
