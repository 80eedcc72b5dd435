// Reading and writing compound files with libgsf, over memory on both sides:
// the file code does its own reading and writing so that every file step can
// be checked and made to fail in tests.
#include "vault_gsf.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <mutex>
#include <string>

namespace qn_vault_detail {

namespace {

// Owns one GObject reference.
template <typename T>
struct GRef {
  T* p = nullptr;
  GRef() = default;
  // Takes over the caller's reference without adding one, so it must be given a reference that the
  // caller owns. Null is allowed and is what a failed libgsf constructor leaves here.
  explicit GRef(T* q) : p(q) {}
  // A copy would release the same reference twice.
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  ~GRef() { if (p) g_object_unref(p); }
};

// libgsf reports some damage only through GLib's log (and then skips the
// broken element): while a load runs on this thread, such messages are
// collected and turn the load into a failure instead of a silent loss.
thread_local std::string* loadComplaints = nullptr;

// Keeps the first complaint of a load, as later ones are often consequences of it. On a thread
// with no load running the message goes on to GLib's default handler.
void OnGsfLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (loadComplaints && (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))) {
    if (loadComplaints->empty()) *loadComplaints = message ? message : "libgsf complaint";
    return;
  }
  g_log_default_handler(domain, level, message, nullptr);
}

// The log handlers are installed once for the whole process, while the thread-local pointer
// decides per message whether a load is collecting. Both LoadTree and StoreTree call this before
// they touch libgsf.
void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
    for (const char* domain : {"libgsf", "libgsf:msole"})
      g_log_set_handler(domain, levels, OnGsfLog, nullptr);
  });
}

// Collects for the lifetime of one load. Instances must not be nested on a thread, because the
// destructor sets the pointer to null and does not restore an outer collector.
class CollectComplaints {
 public:
  CollectComplaints() { loadComplaints = &text_; }
  ~CollectComplaints() { loadComplaints = nullptr; }
  CollectComplaints(const CollectComplaints&) = delete;
  CollectComplaints& operator=(const CollectComplaints&) = delete;
  [[nodiscard]] const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Copies the message and leaves err with the caller, who still has to free it where it owns it. A
// null err gives the context alone.
QNSuccess FailGError(QNVaultCode code, const char* context, const GError* err) {
  std::string msg = context;
  if (err && err->message) msg += std::string(": ") + err->message;
  return Fail(code, msg);
}

QNSuccess ReadStream(GsfInput* in, uint64_t fileSize, Tree& tree, Node& node) {
  const gsf_off_t size = gsf_input_size(in);
  // A stream cannot hold more bytes than the file that carries it.
  if (size < 0 || static_cast<uint64_t>(size) > fileSize)
    return Fail(kQNVaultCorrupt, "stream \"" + node.name.str() + "\" longer than its file");
  const uint64_t len = static_cast<uint64_t>(size);
  // The first test keeps the subtraction in the second from wrapping. With a limit of 100 and 70
  // bytes already loaded, a stream of 30 passes (70 > 70 is false) and one of 40 fails (70 > 60).
  if (len > tree.limits.maxTotalBytes || tree.totalBytes > tree.limits.maxTotalBytes - len)
    return Fail(kQNVaultLimit, "document larger than the total-size limit");
  Bytes bytes(len);
  uint64_t done = 0;
  while (done < len) {
    // Reads at most 1 MiB at a time, so a stream of 2.5 MiB takes three reads. An empty stream
    // skips the loop and gets an empty buffer.
    const uint64_t chunk = std::min<uint64_t>(len - done, 1 << 20);
    if (!gsf_input_read(in, static_cast<size_t>(chunk), bytes.data() + done))
      return Fail(kQNVaultCorrupt, "stream \"" + node.name.str() + "\" cannot be read");
    done += chunk;
  }
  // Counted after the whole stream has been read, and carried in the tree so that the limit covers
  // the sum of all streams.
  tree.totalBytes += len;
  node.data = std::make_shared<const Bytes>(std::move(bytes));
  return QNSuccess::Ok();
}

// Walks the directory depth first, adding each element to the tree before reading its contents.
// The first failure ends the whole load.
QNSuccess ReadStorage(GsfInfile* dir, uint64_t fileSize, Tree& tree, Node& node) {
  const int n = gsf_infile_num_children(dir);
  if (n < 0) return Fail(kQNVaultCorrupt, "storage \"" + node.name.str() + "\" cannot be read");
  // Refuses a large child count before any child is opened. With 100 entries allowed and 90 used,
  // 11 children fail here.
  if (static_cast<uint64_t>(n) > tree.limits.maxEntries - tree.entries)
    return Fail(kQNVaultLimit, "too many elements in the document");
  for (int i = 0; i < n; ++i) {
    GRef<GsfInput> child(gsf_infile_child_by_index(dir, i));
    if (!child.p) return Fail(kQNVaultCorrupt, "an element of \"" + node.name.str() + "\" cannot be read");
    const char* name = gsf_input_name(child.p);
    // Only directories answer a child count; a stream answers -1.
    const bool isStorage = GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0;
    std::shared_ptr<Node> added;
    QNSuccess s = tree.AddChild(node, name ? name : "", isStorage ? QNVaultKind::kStorage : QNVaultKind::kStream, added);
    if (!s) {
      // A limit keeps its own code, so that callers can tell an oversized document from a damaged
      // one.
      if (s.Code() == kQNVaultLimit) return s;
      // Names the format forbids, or two that differ only in case.
      return Fail(kQNVaultCorrupt, "element name \"" + std::string(name ? name : "") +
                                       "\" in \"" + node.name.str() + "\": " + QNVaultLastError().str());
    }
    s = isStorage ? ReadStorage(GSF_INFILE(child.p), fileSize, tree, *added)
                  : ReadStream(child.p, fileSize, tree, *added);
    if (!s) return s;
  }
  return QNSuccess::Ok();
}

// Mirrors ReadStorage: one libgsf output per child, with storages written recursively and closed
// after their children.
bool WriteStorage(GsfOutfile* dir, const Node& node) {
  for (const auto& c : node.children) {
    const bool isStorage = c->kind == QNVaultKind::kStorage;
    GRef<GsfOutput> out(gsf_outfile_new_child(dir, c->name.c_str(), isStorage));
    if (!out.p) return false;
    bool ok = true;
    if (isStorage) {
      ok = WriteStorage(GSF_OUTFILE(out.p), *c);
    } else if (c->Length() != 0) {
      ok = gsf_output_write(out.p, c->data->size(), c->data->data());
    }
    // The close stands first in the expression so that it also runs after a failed write.
    ok = gsf_output_close(out.p) && ok;
    if (!ok) return false;
  }
  return true;
}

}  // namespace

QNSuccess LoadTreeQuietly(std::span<const uint8_t> file, Tree& tree);

QNSuccess LoadTree(std::span<const uint8_t> file, Tree& tree) {
  InitOnce();
  CollectComplaints complaints;
  QNSuccess s = LoadTreeQuietly(file, tree);
  // A load that failed by itself keeps its own, more precise error. The complaints matter when
  // libgsf claims success although it dropped something.
  if (s && !complaints.Text().empty())
    return Fail(kQNVaultCorrupt, "compound file damaged: " + complaints.Text());
  return s;
}

QNSuccess LoadTreeQuietly(std::span<const uint8_t> file, Tree& tree) {
  // FALSE leaves the bytes with the caller, so the span must stay valid throughout the load.
  // Afterwards it is no longer needed, since ReadStream copies the contents into the nodes.
  GRef<GsfInput> mem(gsf_input_memory_new(file.data(), static_cast<gsf_off_t>(file.size()), FALSE));
  if (!mem.p) return Fail(kQNVaultLibraryError, "libgsf could not read the bytes");
  GError* err = nullptr;
  GRef<GsfInfile> ole(gsf_infile_msole_new(mem.p, &err));
  if (!ole.p) {
    QNSuccess s = FailGError(kQNVaultCorrupt, "compound file cannot be read", err);
    if (err) g_error_free(err);
    return s;
  }
  return ReadStorage(ole.p, file.size(), tree, *tree.root);
}

QNSuccess StoreTree(const Tree& tree, Bytes& out) {
  InitOnce();
  GRef<GsfOutput> mem(gsf_output_memory_new());
  GRef<GsfOutfile> ole(gsf_outfile_msole_new(mem.p));
  if (!ole.p) return Fail(kQNVaultLibraryError, "libgsf could not start a compound file");
  bool ok = WriteStorage(ole.p, *tree.root);
  // Closing the root makes libgsf write the directory and allocation tables, so the size and bytes
  // below are complete only after it.
  ok = gsf_output_close(GSF_OUTPUT(ole.p)) && ok;
  if (!ok) {
    QNSuccess s = FailGError(kQNVaultLibraryError, "libgsf could not write the compound file",
                             gsf_output_error(GSF_OUTPUT(ole.p)));
    // The sink is closed only if still open, because libgsf treats a second close as an error.
    if (!gsf_output_is_closed(mem.p)) gsf_output_close(mem.p);
    return s;
  }
  const gsf_off_t size = gsf_output_size(mem.p);
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(mem.p));
  if (size < 0 || (size > 0 && !bytes))
    return Fail(kQNVaultLibraryError, "libgsf produced no bytes");
  // Copied out because the buffer belongs to mem and is freed with it on return.
  out.assign(bytes, bytes + size);
  if (!gsf_output_is_closed(mem.p)) gsf_output_close(mem.p);
  return QNSuccess::Ok();
}

}  // namespace qn_vault_detail
