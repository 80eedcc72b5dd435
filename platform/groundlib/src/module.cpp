// Module loading by name with dlopen: alias table, search path, refusals.
#include "groundlib/module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <mutex>

namespace {
// Turns a module name into a shared library and opens it. Load checks the name, resolves it
// through the aliases, checks the result again, then tries the folders of the search path in
// order. The aliases and the path are process-wide and guarded by one mutex, which each accessor
// takes for itself; it isn't recursive, so none of them may be called with it held.
struct ModuleState {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> aliases;
  std::string searchPath;  // empty: the default
};
// The names the system asks for that are not the names of their libraries.
// "da" is the data-access kernel every data-access type builds on. A set
// alias (settings "Modules"/<name>) takes precedence; ClearAliases keeps these.
struct BuiltInAlias {
  std::string_view name;
  std::string_view libraryBase;
};
constexpr BuiltInAlias kBuiltInAliases[] = {
    {"da", "fetchcore"},
};

ModuleState& State() {
  // Allocated once and never freed, so it stays usable while static objects are being destroyed at
  // exit.
  static ModuleState* s = new ModuleState();
  return *s;
}

// Keeps the name a single file name component. A NUL is refused too, because it would cut the path
// short when passed on as a C string.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

QNModule::QNModule(QNString name, QNString path, void* handle)
    : name_(std::move(name)), path_(std::move(path)), handle_(handle) {}

QNModule::~QNModule() {
  // Pointers obtained through Symbol must not be used after this, as the library may be unmapped.
  if (handle_) ::dlclose(handle_);
}

void QNModule::SetAlias(std::string_view name, std::string_view libraryBase) {
  std::lock_guard lock(State().mutex);
  State().aliases[std::string(name)] = std::string(libraryBase);
}

void QNModule::ClearAliases() {
  std::lock_guard lock(State().mutex);
  State().aliases.clear();
}

QNString QNModule::ResolveLibraryBase(std::string_view name) {
  std::lock_guard lock(State().mutex);
  // Set aliases are searched before the built-in ones, and an unknown name stands for itself. The
  // result isn't looked up again, so aliases don't chain.
  auto it = State().aliases.find(name);
  if (it != State().aliases.end()) return QNString(it->second);
  for (const BuiltInAlias& alias : kBuiltInAliases)
    if (alias.name == name) return QNString(alias.libraryBase);
  return QNString(name);
}

void QNModule::SetSearchPath(std::string_view colonList) {
  std::lock_guard lock(State().mutex);
  State().searchPath = std::string(colonList);
}

QNString QNModule::DefaultSearchPath() {
  Dl_info info{};
  // Asks the loader which file holds this very function; the folder part of that file name is the
  // default.
  if (::dladdr(reinterpret_cast<void*>(&QNModule::DefaultSearchPath), &info) && info.dli_fname) {
    std::string p = info.dli_fname;
    size_t slash = p.rfind('/');
    if (slash != std::string::npos) return QNString(p.substr(0, slash));
  }
  return QNString(".");
}

QNString QNModule::SearchPath() {
  {
    std::lock_guard lock(State().mutex);
    if (!State().searchPath.empty()) return QNString(State().searchPath);
  }
  return DefaultSearchPath();
}

std::unique_ptr<QNModule> QNModule::Load(std::string_view name, QNString* error) {
  auto fail = [&](QNString why) -> std::unique_ptr<QNModule> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!IsPlainName(name)) return fail(QNString::Format("module name '%b' refused: not a plain name", QNString(name)));
  QNString base = ResolveLibraryBase(name);
  // An alias can hold any text, so its target must pass the same test as the name.
  if (!IsPlainName(base.view()))
    return fail(QNString::Format("module alias '%b' for '%b' refused: not a plain name", base, QNString(name)));
  std::string file = "lib" + base.str() + ".so";
  std::string path = SearchPath().str();
  size_t start = 0;
  while (start <= path.size()) {
    size_t colon = path.find(':', start);
    std::string dir = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // Going one past the end stops the loop. For "/a:/b" start goes 0, 3, 6, and 6 exceeds the
    // size of 5. Empty entries, as in "/a::/b", are skipped.
    start = colon == std::string::npos ? path.size() + 1 : colon + 1;
    if (dir.empty()) continue;
    std::string full = dir + "/" + file;
    if (!FileExists(full)) continue;
    ::dlerror();
    // RTLD_NOW makes unresolved functions fail here and not at a later call; RTLD_LOCAL keeps the
    // module's symbols from resolving references in libraries loaded afterwards.
    void* h = ::dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* e = ::dlerror();
      // The first folder holding the file decides: if it fails to load, later folders aren't
      // tried.
      return fail(QNString::Format("module '%b' (%b) failed to load: %b", QNString(name), QNString(full),
                                   QNString(e ? e : "unknown error")));
    }
    return std::unique_ptr<QNModule>(new QNModule(QNString(name), QNString(full), h));
  }
  return fail(QNString::Format("module '%b' not found (%b in %b)", QNString(name), QNString(file), QNString(path)));
}

void* QNModule::Symbol(std::string_view symbol) const {
  if (!handle_) return nullptr;
  // dlsym needs a terminated string, which a string_view doesn't promise.
  std::string s(symbol);
  return ::dlsym(handle_, s.c_str());
}
