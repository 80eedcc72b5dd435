// The working tree: node bookkeeping against the limits, name rules, sibling
// order, the two stream sides and the thread's last error message.
#include "vault_tree.h"

#include <algorithm>
#include <cstring>

namespace qn_vault_detail {

namespace {

// Keeps a document's nodes in step with two document-wide counters: AddChild and Kill move the
// entry count, Commit and Kill the byte total, and growth is tested against the limits before
// anything changes. A name passes CheckName before it enters the tree, and a child is inserted at
// its sorted place. Written bytes collect in OutputSide, and Commit swaps them in as a new vector,
// while InputSide goes on reading the vector it took at Start. Fail leaves its text in this
// per-thread variable, which a later success does not clear.
thread_local QNString lastError;

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Counts UTF-16 units of a UTF-8 text; -1 for invalid UTF-8.
long Utf16Units(std::string_view s) {
  long units = 0;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) { len = 1; cp = c; }
    else if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return -1;
    // A sequence cut short by the end of the text is refused before its missing bytes would be
    // read.
    if (i + len > s.size()) return -1;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return -1;
      // Each continuation byte adds six bits: C3 A9 starts with cp = 3 and ends with (3 << 6) |
      // 0x29 = 0xE9, one unit.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not text.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by sequence length. C0 AF decodes to 0x2F, a slash, but two bytes must give
    // at least 0x80, so it is refused and cannot slip past the character check in CheckName.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    units += cp >= 0x10000 ? 2 : 1;
    i += len;
  }
  return units;
}

int CompareUpper(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, because bytes from 0x80 up would sort before ASCII where char is
    // signed. Only a to z are folded, so names that differ in the case of an accented letter stay
    // distinct.
    const auto ca = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto cb = static_cast<unsigned char>(UpperAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

QNSuccess Fail(QNVaultCode code, std::string_view message) {
  lastError = QNString(message);
  return QNSuccess::Fail(code);
}

QNSuccess FailStale(std::string_view what) {
  return Fail(kQNVaultStale, std::string(what) + " handle is closed or its element was destroyed");
}

QNSuccess CheckName(std::string_view name) {
  if (name.empty()) return Fail(kQNVaultBadName, "empty element name");
  const long units = Utf16Units(name);
  if (units < 0) return Fail(kQNVaultBadName, "element name is not valid UTF-8");
  // Counted in units, not characters: 16 characters from beyond U+FFFF make 32 units and are
  // refused.
  if (units > 31) return Fail(kQNVaultBadName, "element name longer than 31 characters");
  for (char c : name) {
    // Looking at single bytes is enough, since every byte of a multi-byte UTF-8 character is 0x80
    // or higher.
    if (c == '\0' || c == '/' || c == '\\' || c == ':' || c == '!')
      return Fail(kQNVaultBadName, "element name holds a character the format forbids");
  }
  return QNSuccess::Ok();
}

bool OrderedBefore(std::string_view a, std::string_view b) {
  const long ua = Utf16Units(a), ub = Utf16Units(b);
  // Length decides before spelling, so "DM" comes before "Big".
  if (ua != ub) return ua < ub;
  return CompareUpper(a, b) < 0;
}

bool SameName(std::string_view a, std::string_view b) { return CompareUpper(a, b) == 0; }

std::shared_ptr<Node> Node::Child(std::string_view childName) const {
  for (const auto& c : children)
    if (SameName(c->name.view(), childName)) return c;
  return nullptr;
}

Tree::Tree(const QNVaultOptions& options)
    : limits(options.limits), faults(options.faults), root(std::make_shared<Node>()) {
  // The root is built here and not by AddChild, so it is not counted in entries; Kill makes the
  // matching exception.
  root->name = "Root Entry";
  root->kind = QNVaultKind::kStorage;
}

QNSuccess Tree::AddChild(Node& parent, std::string_view childName, QNVaultKind kind,
                         std::shared_ptr<Node>& out) {
  if (QNSuccess s = CheckName(childName); !s) return s;
  if (parent.Child(childName))
    return Fail(kQNVaultExists, "an element named \"" + std::string(childName) + "\" exists");
  if (entries >= limits.maxEntries) return Fail(kQNVaultLimit, "too many elements in the document");
  // With maxDepth 2 a storage may be added to a parent at depth 1 but not at depth 2. Streams are
  // not tested, so they can sit one level below the deepest storage.
  if (kind == QNVaultKind::kStorage && parent.depth + 1 > limits.maxDepth)
    return Fail(kQNVaultLimit, "storages nested too deep");
  auto node = std::make_shared<Node>();
  node->name = QNString(childName);
  node->kind = kind;
  node->depth = parent.depth + 1;
  // An empty vector and not null, because InputSide treats a missing snapshot as a stream that is
  // not live.
  if (kind == QNVaultKind::kStream) node->data = std::make_shared<const Bytes>();
  auto at = std::find_if(parent.children.begin(), parent.children.end(),
                         [&](const auto& c) { return OrderedBefore(childName, c->name.view()); });
  parent.children.insert(at, node);
  ++entries;
  out = std::move(node);
  return QNSuccess::Ok();
}

void Tree::Kill(Node& node) {
  // A second call must do nothing, or the counts would be released twice and wrap below zero.
  if (!node.alive) return;
  node.alive = false;
  if (&node != root.get()) --entries;
  totalBytes -= node.Length();
  // Depth is bounded by the limits, so this recursion is too.
  for (auto& c : node.children) Kill(*c);
  node.children.clear();
}

void Tree::RemoveChild(Node& parent, const std::shared_ptr<Node>& child) {
  auto it = std::find(parent.children.begin(), parent.children.end(), child);
  if (it == parent.children.end()) return;
  // The caller's child must be its own pointer, not a reference into parent.children, because the
  // erase shifts or destroys the elements there and Kill still needs the node.
  parent.children.erase(it);
  Kill(*child);
}

QNSuccess Tree::RenameChild(Node& parent, const std::shared_ptr<Node>& child, std::string_view newName) {
  if (QNSuccess s = CheckName(newName); !s) return s;
  // Finding the child itself is no clash, which lets "Query" become "QUERY".
  if (std::shared_ptr<Node> other = parent.Child(newName); other && other != child)
    return Fail(kQNVaultExists, "an element named \"" + std::string(newName) + "\" exists");
  auto it = std::find(parent.children.begin(), parent.children.end(), child);
  if (it == parent.children.end()) return FailStale("element");
  // All checks are done by now, so a refused rename leaves the tree as it was. The child is taken
  // out first so that its new place is sought among its siblings alone.
  parent.children.erase(it);
  child->name = QNString(newName);
  auto at = std::find_if(parent.children.begin(), parent.children.end(),
                         [&](const auto& c) { return OrderedBefore(newName, c->name.view()); });
  parent.children.insert(at, child);
  return QNSuccess::Ok();
}

QNSuccess Tree::Commit(Node& stream, Bytes bytes) {
  // The old contents give way to the new, so they do not count: with a limit of 100 and a total of
  // 90, 30 of them in this stream, others is 60 and up to 40 new bytes fit.
  const uint64_t others = totalBytes - stream.Length();
  if (bytes.size() > limits.maxTotalBytes || others > limits.maxTotalBytes - bytes.size())
    return Fail(kQNVaultLimit, "document larger than the total-size limit");
  totalBytes = others + bytes.size();
  // The old vector is left untouched, so a reader that holds it as a snapshot sees no change.
  stream.data = std::make_shared<const Bytes>(std::move(bytes));
  return QNSuccess::Ok();
}

void Tree::KillAll() { Kill(*root); }

std::shared_ptr<QNStorage> Tree::MakeStorageHandle(const std::shared_ptr<Tree>& tree,
                                                   const std::shared_ptr<Node>& node) {
  return std::shared_ptr<QNStorage>(new QNStorage(tree, node));
}

void InputSide::Start() {
  active_ = true;
  snapshot_ = node_->data;
  pos_ = 0;
}

size_t InputSide::Read(void* dst, size_t n) {
  // A stream destroyed while being read looks like one at its end: zero bytes and no error.
  if (!Live()) return 0;
  const size_t k = std::min(n, snapshot_->size() - pos_);
  // An empty vector may answer a null pointer, which memcpy must not be given even for zero bytes.
  if (k) std::memcpy(dst, snapshot_->data() + pos_, k);
  pos_ += k;
  return k;
}

uint64_t InputSide::Remaining() const { return Live() ? snapshot_->size() - pos_ : 0; }

bool OutputSide::Write(const void* src, size_t n) {
  if (!active_ || !node_->alive) return false;
  // Checked here as well as at commit, so that a runaway writer stops early.
  const uint64_t others = tree_->totalBytes - node_->Length();
  const uint64_t max = tree_->limits.maxTotalBytes;
  // Written as subtractions so that no sum can overflow; each test keeps the next subtraction from
  // going below zero. With max 100, 60 pending and 20 in others, a write of 30 leaves 10 and is
  // refused, with the pending bytes unchanged.
  if (pending_.size() > max || n > max - pending_.size() ||
      others > max - pending_.size() - n)
    return false;
  const auto* p = static_cast<const uint8_t*>(src);
  pending_.insert(pending_.end(), p, p + n);
  return true;
}

}  // namespace qn_vault_detail

QNString QNVaultLastError() { return qn_vault_detail::lastError; }
