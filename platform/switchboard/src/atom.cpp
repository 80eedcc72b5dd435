// The process-wide atom table: names to numbers and back.
#include "switchboard/atom.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// names is indexed by atom and byName is its inverse. Both grow together under mutex and no entry
// is removed, so an atom keeps its name.
struct AtomTable {
  std::mutex mutex;
  std::unordered_map<std::string, QNAtom> byName;
  std::vector<std::string> names{std::string()};  // index 0: no atom
};

AtomTable& Table() {
  static AtomTable* table = new AtomTable();  // never destroyed: atoms outlive static destructors
  return *table;
}

}  // namespace

QNAtom QNAtomOf(std::string_view name) {
  if (name.empty()) return kQNNoAtom;
  AtomTable& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = t.byName.find(std::string(name));
  if (it != t.byName.end()) return it->second;
  // The table starts with one placeholder, so the first name gets 1 and the next 2.
  QNAtom atom = static_cast<QNAtom>(t.names.size());
  t.names.emplace_back(name);
  t.byName.emplace(std::string(name), atom);
  return atom;
}

QNAtom QNFindAtom(std::string_view name) {
  if (name.empty()) return kQNNoAtom;
  AtomTable& t = Table();
  std::lock_guard lock(t.mutex);
  auto it = t.byName.find(std::string(name));
  return it == t.byName.end() ? kQNNoAtom : it->second;
}

QNString QNAtomName(QNAtom atom) {
  AtomTable& t = Table();
  // Reading needs the lock too, because an insertion may move the strings to new storage.
  std::lock_guard lock(t.mutex);
  return atom < t.names.size() ? QNString(t.names[atom]) : QNString();
}
