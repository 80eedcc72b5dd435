// The process-wide class registry, the root object and reading objects by
// class record.
#include "groundlib/object.h"

#include <map>
#include <mutex>

namespace {
// The map holds plain pointers and owns no record, so a record must stay alive until it is
// unregistered. The mutex guards each access to the map. std::less<> lets Find search by
// string_view without building a std::string.
struct Registry {
  std::mutex mutex;
  std::map<std::string, const QNClassRecord*, std::less<>> byName;
};
Registry& TheRegistry() {
  static Registry* r = new Registry();  // never destroyed: records unregister during exit
  return *r;
}
}  // namespace

// Walks the base chain starting at this record, so a record counts as derived from itself. Records
// are compared by address, not by name.
bool QNClassRecord::IsDerivedFrom(const QNClassRecord* other) const {
  if (!other) return false;
  for (const QNClassRecord* r = this; r; r = r->base)
    if (r == other) return true;
  return false;
}

// The first record under a name wins: emplace leaves an existing entry alone and the call returns
// false.
bool QNClassRegistry::Register(const QNClassRecord* record) {
  if (!record || !record->name) return false;
  Registry& reg = TheRegistry();
  std::lock_guard lock(reg.mutex);
  return reg.byName.emplace(record->name, record).second;
}

void QNClassRegistry::Unregister(const QNClassRecord* record) {
  if (!record || !record->name) return;
  Registry& reg = TheRegistry();
  std::lock_guard lock(reg.mutex);
  auto it = reg.byName.find(record->name);
  // Only the record that holds the name may remove it. A duplicate that Register refused can be
  // unregistered without evicting the real one.
  if (it != reg.byName.end() && it->second == record) reg.byName.erase(it);
}

const QNClassRecord* QNClassRegistry::Find(std::string_view className) {
  Registry& reg = TheRegistry();
  std::lock_guard lock(reg.mutex);
  auto it = reg.byName.find(className);
  return it == reg.byName.end() ? nullptr : it->second;
}

// Find has released the mutex by the time the creator runs, so a creator may itself use the
// registry without deadlock.
std::unique_ptr<QNObject> QNClassRegistry::Create(std::string_view className) {
  const QNClassRecord* r = Find(className);
  if (!r || !r->create) return nullptr;
  return std::unique_ptr<QNObject>(r->create());
}

// The root record is registered like any other, so that lookups of
// "QNObject" behave uniformly.
const QNClassRecord QNObject::classQNObject{"QNObject", sizeof(QNObject), nullptr, nullptr};
static const qn_detail::QNClassRegistrar qn_registrar_QNObject(&QNObject::classQNObject);

bool QNObject::IsKindOf(const QNClassRecord* record) const {
  const QNClassRecord* mine = GetClassRecord();
  return mine && mine->IsDerivedFrom(record);
}

const char* QNObject::ClassName() const { return "QNObject"; }
const QNClassRecord* QNObject::GetClassRecord() const { return &classQNObject; }
QNSuccess QNObject::Read(QNArchive& ar) { return ar.Status(); }
QNSuccess QNObject::Write(QNArchive& ar) const { return ar.Status(); }
QNSuccess QNObject::Notify(int, void*) { return QNSuccess::Ok(); }

// Stores the class name first and the fields after it, the order in which QNReadObject takes them
// back.
QNSuccess QNWriteObject(QNArchive& ar, const QNObject& object) {
  const QNClassRecord* r = object.GetClassRecord();
  if (!r || !r->name) {
    ar.SetError(kQNArchiveUnknownClass);
    return ar.Status();
  }
  ar.WriteString(r->name);
  QNSuccess s = object.Write(ar);
  return s.IsFailure() ? s : ar.Status();
}

// The result is cleared first and set only after a complete read, so on failure the caller gets
// null, not a half-filled object.
QNSuccess QNReadObject(QNArchive& ar, const QNClassRecord& expected, std::unique_ptr<QNObject>& out) {
  out.reset();
  QNString name;
  if (!ar.ReadString(name)) return ar.Status();
  const QNClassRecord* r = QNClassRegistry::Find(name.view());
  // The class name comes from the stream, so the derivation is checked before anything is created.
  if (!r || !r->create || !r->IsDerivedFrom(&expected)) {
    ar.SetError(kQNArchiveUnknownClass);
    return ar.Status();
  }
  std::unique_ptr<QNObject> obj(r->create());
  QNSuccess s = obj->Read(ar);
  if (s.IsFailure() || ar.HasError()) {
    // A failure reported only by the object is put into the archive too, so that the returned
    // status is a failure. A failure without a code becomes kQNArchiveBadValue; an error already
    // in the archive is kept.
    if (!ar.HasError()) ar.SetError(s.Code() ? s.Code() : static_cast<uint16_t>(kQNArchiveBadValue));
    return ar.Status();
  }
  out = std::move(obj);
  return QNSuccess::Ok();
}
