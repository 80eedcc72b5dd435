// Storage and stream handles: opening, creating, destroying and listing
// children, and taking and giving back the sides of a stream.
#include "vaultlib/vault.h"

#include "vault_tree.h"

using qn_vault_detail::Fail;
using qn_vault_detail::FailStale;
using qn_vault_detail::InputSide;
using qn_vault_detail::Node;
using qn_vault_detail::OutputSide;
using qn_vault_detail::Tree;

// ---- QNStorage --------------------------------------------------------------

QNStorage::QNStorage(std::shared_ptr<Tree> tree, std::shared_ptr<Node> node)
    : tree_(std::move(tree)), node_(std::move(node)), name_(node_->name) {}

QNStorage::~QNStorage() = default;

// A handle goes stale in two ways: through its own Close, or because its node is no longer alive.
// The shared node_ keeps that flag readable after the element has left the tree.
bool QNStorage::IsValid() const { return !closed_ && node_->alive; }

QNSuccess QNStorage::Usable() const { return IsValid() ? QNSuccess::Ok() : FailStale("storage"); }

// Leaves out untouched on failure. Asking for a stream where a storage has the name gives
// kQNVaultWrongKind, not kQNVaultNotFound, and OpenOrCreateStorage and OpenOrCreateStream depend
// on that difference.
QNSuccess QNStorage::OpenChild(std::string_view name, QNVaultKind kind,
                               std::shared_ptr<Node>& out) const {
  if (QNSuccess s = Usable(); !s) return s;
  std::shared_ptr<Node> child = node_->Child(name);
  if (!child) return Fail(kQNVaultNotFound, "no element named \"" + std::string(name) + "\"");
  if (child->kind != kind)
    return Fail(kQNVaultWrongKind, "\"" + std::string(name) + "\" is " +
                                       (kind == QNVaultKind::kStream ? "a storage" : "a stream"));
  out = std::move(child);
  return QNSuccess::Ok();
}

// Uses the same AddChild as the load, so a new element goes through the same checks as one read
// from a file.
QNSuccess QNStorage::CreateChild(std::string_view name, QNVaultKind kind,
                                 std::shared_ptr<Node>& out) {
  if (QNSuccess s = Usable(); !s) return s;
  return tree_->AddChild(*node_, name, kind, out);
}

QNSuccess QNStorage::OpenStorage(std::string_view name, std::shared_ptr<QNStorage>& out) {
  std::shared_ptr<Node> child;
  if (QNSuccess s = OpenChild(name, QNVaultKind::kStorage, child); !s) return s;
  out = Tree::MakeStorageHandle(tree_, child);
  return QNSuccess::Ok();
}

QNSuccess QNStorage::CreateStorage(std::string_view name, std::shared_ptr<QNStorage>& out) {
  std::shared_ptr<Node> child;
  if (QNSuccess s = CreateChild(name, QNVaultKind::kStorage, child); !s) return s;
  out = Tree::MakeStorageHandle(tree_, child);
  return QNSuccess::Ok();
}

QNSuccess QNStorage::OpenOrCreateStorage(std::string_view name, std::shared_ptr<QNStorage>& out,
                                         bool* created) {
  if (created) *created = false;
  QNSuccess s = OpenStorage(name, out);
  // Only a missing element leads on to creation. If the name belongs to a stream, the wrong-kind
  // error is returned and nothing is created.
  if (s || s.Code() != kQNVaultNotFound) return s;
  s = CreateStorage(name, out);
  if (s && created) *created = true;
  return s;
}

QNSuccess QNStorage::OpenStream(std::string_view name, std::shared_ptr<QNStream>& out) {
  std::shared_ptr<Node> child;
  if (QNSuccess s = OpenChild(name, QNVaultKind::kStream, child); !s) return s;
  // Every call makes a new handle with its own input and output sides. Handles on one stream share
  // its bytes through the node, but a side taken on one does not count as taken on another.
  out = std::shared_ptr<QNStream>(new QNStream(tree_, child));
  return QNSuccess::Ok();
}

QNSuccess QNStorage::CreateStream(std::string_view name, std::shared_ptr<QNStream>& out) {
  std::shared_ptr<Node> child;
  if (QNSuccess s = CreateChild(name, QNVaultKind::kStream, child); !s) return s;
  out = std::shared_ptr<QNStream>(new QNStream(tree_, child));
  return QNSuccess::Ok();
}

QNSuccess QNStorage::OpenOrCreateStream(std::string_view name, std::shared_ptr<QNStream>& out,
                                        bool* created) {
  if (created) *created = false;
  QNSuccess s = OpenStream(name, out);
  // As with storages, a stale handle or an element of the other kind is returned as it is, and
  // created stays false.
  if (s || s.Code() != kQNVaultNotFound) return s;
  s = CreateStream(name, out);
  if (s && created) *created = true;
  return s;
}

// A null kind accepts either kind; otherwise a mismatch fails before anything is removed. The
// local child pointer keeps the node in existence while it is taken out of its parent.
QNSuccess QNStorage::Destroy(std::string_view name, const QNVaultKind* kind) {
  if (QNSuccess s = Usable(); !s) return s;
  std::shared_ptr<Node> child = node_->Child(name);
  if (!child) return Fail(kQNVaultNotFound, "no element named \"" + std::string(name) + "\"");
  if (kind && child->kind != *kind)
    return Fail(kQNVaultWrongKind, "\"" + std::string(name) + "\" is of the other kind");
  tree_->RemoveChild(*node_, child);
  return QNSuccess::Ok();
}

QNSuccess QNStorage::DestroyStorage(std::string_view name) {
  const QNVaultKind kind = QNVaultKind::kStorage;
  return Destroy(name, &kind);
}

QNSuccess QNStorage::DestroyStream(std::string_view name) {
  const QNVaultKind kind = QNVaultKind::kStream;
  return Destroy(name, &kind);
}

QNSuccess QNStorage::DestroyElement(std::string_view name) { return Destroy(name, nullptr); }

QNSuccess QNStorage::RenameElement(std::string_view name, std::string_view newName) {
  if (QNSuccess s = Usable(); !s) return s;
  std::shared_ptr<Node> child = node_->Child(name);
  if (!child) return Fail(kQNVaultNotFound, "no element named \"" + std::string(name) + "\"");
  return tree_->RenameChild(*node_, child, newName);
}

// A stale handle answers false too, so false alone does not prove that the name is free.
bool QNStorage::Exists(std::string_view name) const {
  return IsValid() && node_->Child(name) != nullptr;
}

bool QNStorage::Exists(std::string_view name, QNVaultKind kind) const {
  if (!IsValid()) return false;
  std::shared_ptr<Node> child = node_->Child(name);
  return child && child->kind == kind;
}

QNSuccess QNStorage::Enumerate(std::vector<QNVaultEntry>& out) const {
  // Cleared before the check, so a stale handle yields an empty list. The result covers direct
  // children and is a snapshot that later changes do not touch.
  out.clear();
  if (QNSuccess s = Usable(); !s) return s;
  out.reserve(node_->children.size());
  for (const auto& c : node_->children) out.push_back({c->name, c->kind, c->Length()});
  return QNSuccess::Ok();
}

// The caller's pointer is reset even when Close fails, for instance because pending output could
// not be committed, so the returned result is the only sign of lost bytes. A null pointer counts
// as closed.
QNSuccess QNStorage::CloseStream(std::shared_ptr<QNStream>& stream) {
  if (!stream) return QNSuccess::Ok();
  QNSuccess s = stream->Close();
  stream.reset();
  return s;
}

QNSuccess QNStorage::CloseStorage(std::shared_ptr<QNStorage>& storage) {
  if (!storage) return QNSuccess::Ok();
  QNSuccess s = storage->Close();
  storage.reset();
  return s;
}

QNSuccess QNStorage::Close() {
  // Tests closed_ and not IsValid, so closing a handle whose element was destroyed succeeds once.
  // Other handles on the same storage are unaffected.
  if (closed_) return FailStale("storage");
  closed_ = true;
  return QNSuccess::Ok();
}

// ---- QNStream ---------------------------------------------------------------

QNStream::QNStream(std::shared_ptr<Tree> tree, std::shared_ptr<Node> node)
    : tree_(std::move(tree)), node_(std::move(node)), name_(node_->name) {}

QNStream::~QNStream() = default;

bool QNStream::IsValid() const { return !closed_ && node_->alive; }

QNSuccess QNStream::Usable() const { return IsValid() ? QNSuccess::Ok() : FailStale("stream"); }

// Zero can mean an empty stream or a stale handle; callers that must tell them apart use IsValid.
uint64_t QNStream::Length() const { return IsValid() ? node_->Length() : 0; }

QNSuccess QNStream::TakeInput(QNByteStream*& in) {
  in = nullptr;
  if (QNSuccess s = Usable(); !s) return s;
  // The side is created on first use, kept for later takes and owned by this handle. The caller's
  // pointer is borrowed and must not be used after the handle is gone.
  if (!input_) input_ = std::make_unique<InputSide>(node_);
  if (input_->Active()) return Fail(kQNVaultSideTaken, "the stream's input side is taken");
  input_->Start();
  in = input_.get();
  return QNSuccess::Ok();
}

QNSuccess QNStream::GiveBackInput() {
  if (!input_ || !input_->Active())
    return Fail(kQNVaultSideNotTaken, "the stream's input side was not taken");
  // The side is stopped before the handle is checked, so it is given back even when the stream was
  // destroyed meanwhile. The caller then still gets the stale error.
  input_->Stop();
  return Usable();
}

QNSuccess QNStream::TakeOutput(QNByteStream*& out) {
  out = nullptr;
  if (QNSuccess s = Usable(); !s) return s;
  if (!output_) output_ = std::make_unique<OutputSide>(tree_, node_);
  if (output_->Active()) return Fail(kQNVaultSideTaken, "the stream's output side is taken");
  output_->Start();
  out = output_.get();
  return QNSuccess::Ok();
}

// Written bytes reach the node here, in a single Commit. Until then ReadAll and Length answer from
// the node's earlier contents, and a failed Commit is reported by this call, not by the writes.
QNSuccess QNStream::GiveBackOutput() {
  if (!output_ || !output_->Active())
    return Fail(kQNVaultSideNotTaken, "the stream's output side was not taken");
  qn_vault_detail::Bytes bytes = output_->TakePending();
  if (QNSuccess s = Usable(); !s) return s;  // destroyed meanwhile: the bytes go nowhere
  return tree_->Commit(*node_, std::move(bytes));
}

QNSuccess QNStream::ReadAll(std::vector<uint8_t>& out) {
  out.clear();
  if (QNSuccess s = Usable(); !s) return s;
  // Read the node directly: a taken input side keeps its own position.
  if (node_->data) out = *node_->data;
  return QNSuccess::Ok();
}

QNSuccess QNStream::ReplaceContents(std::span<const uint8_t> bytes) {
  if (QNSuccess s = Usable(); !s) return s;
  // Refused while this handle's output is taken, since giving that back would commit its own bytes
  // over these.
  if (output_ && output_->Active()) return Fail(kQNVaultSideTaken, "the stream's output side is taken");
  return tree_->Commit(*node_, qn_vault_detail::Bytes(bytes.begin(), bytes.end()));
}

QNSuccess QNStream::Close() {
  if (closed_) return FailStale("stream");
  QNSuccess s = QNSuccess::Ok();
  if (input_ && input_->Active()) input_->Stop();
  // Output still taken is committed as if given back. This must come before closed_ is set:
  // GiveBackOutput checks Usable, and on a closed handle it would drop the bytes.
  if (output_ && output_->Active()) s = GiveBackOutput();
  // Set even when the commit failed, so a second Close returns the stale error and does not retry.
  closed_ = true;
  return s;
}
