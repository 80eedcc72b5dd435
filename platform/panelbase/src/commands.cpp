// The command table.
#include "panelbase/commands.h"

// Keeps commands in the order they were added, each with a handler and an optional updater. Status
// and Execute find an entry by its id, and Execute asks Status first, so a disabled command does
// not run. Add refuses id 0 and an id already present.
bool QNCommandTable::Add(int id, Handler handler, Updater updater) {
  if (id == 0 || Find(id)) return false;
  entries_.push_back({id, std::move(handler), std::move(updater)});
  return true;
}

const QNCommandTable::Entry* QNCommandTable::Find(int id) const {
  for (const Entry& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

bool QNCommandTable::Has(int id) const { return Find(id) != nullptr; }

QNCommandStatus QNCommandTable::Status(int id) const {
  const Entry* e = Find(id);
  if (!e) return {false, false};
  // The updater's answer stands even for a command with no handler, so Execute tests the handler
  // separately.
  if (e->updater) return e->updater();
  return {static_cast<bool>(e->handler), false};
}

bool QNCommandTable::Execute(int id) const {
  const Entry* e = Find(id);
  if (!e || !e->handler || !Status(id).enabled) return false;
  e->handler();
  return true;
}

std::vector<int> QNCommandTable::Ids() const {
  std::vector<int> ids;
  ids.reserve(entries_.size());
  for (const Entry& e : entries_) ids.push_back(e.id);
  return ids;
}
