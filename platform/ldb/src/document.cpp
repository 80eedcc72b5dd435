// The local database's owner operations: naming, handles, results, variables,
// formula recomputation and stored items.
#include "ldb_store/document.h"

#include <algorithm>

#include "object.h"
#include "valuekit/names.h"
#include "valuekit/tableformulas.h"

// Keeps the document's objects in one owning list and finds them through a separate map of names.
// Bind and Unbind keep that map and each object's bound flag in step, and FreeIfUnused destroys an
// object that has neither a name nor a handle. Pointers that callers pass back go through Owned,
// which accepts both objects and handles. Tables computed from formulas or joined from numbered
// results are refilled by Recompute, which brings the tables they use up to date first.
QNLDBDocument::QNLDBDocument() = default;
QNLDBDocument::~QNLDBDocument() = default;

QNLDBObject* QNLDBDocument::Lookup(const QNString& name) {
  auto it = names_.find(name);
  return it == names_.end() ? nullptr : it->second;
}

// Compares addresses only and does not look into the given pointer, so null or an unknown pointer
// gives null. A handle resolves to the object it stands for.
QNLDBObject* QNLDBDocument::Owned(QNLDBTable* object) {
  for (auto& o : objects_)
    if (o.get() == object) return o.get();
  for (auto& h : handles_)
    if (h.get() == object) return &h->Target();
  return nullptr;
}

// The object starts without a name, so callers bind it right after. The returned pointer survives
// growth of the list because the list holds pointers, not the objects. The rising sequence number
// records creation order for RecomputeAll.
QNLDBObject* QNLDBDocument::Adopt(std::unique_ptr<QNLDBObject> object) {
  object->sequence = ++sequence_;
  objects_.push_back(std::move(object));
  return objects_.back().get();
}

void QNLDBDocument::Unbind(QNLDBObject& object) {
  if (!object.bound) return;
  auto it = names_.find(object.data->Name());
  // The entry is erased only if it still leads to this object. The data keeps its name, which lets
  // TakeBack restore it later from an empty argument.
  if (it != names_.end() && it->second == &object) names_.erase(it);
  object.bound = false;
}

// The object may be gone on return, so callers must not touch the reference afterwards.
void QNLDBDocument::FreeIfUnused(QNLDBObject& object) {
  if (object.bound || object.holds > 0) return;
  std::erase_if(objects_, [&](const std::unique_ptr<QNLDBObject>& o) { return o.get() == &object; });
}

void QNLDBDocument::Bind(QNLDBObject& object, const QNString& name) {
  // This has to come before SetName, because Unbind finds the old map entry by the name the data
  // still bears. A previous owner of the new name loses it, and is freed at once unless a handle
  // holds it.
  Unbind(object);
  if (QNLDBObject* old = Lookup(name); old && old != &object) {
    Unbind(*old);
    FreeIfUnused(*old);
  }
  object.data->SetName(name);
  names_[name] = &object;
  object.bound = true;
}

namespace {
QNSuccess CheckName(const QNString& name) {
  return QNVKCheckName(name.view()).IsSuccess() ? QNSuccess::Ok() : QNSuccess::Fail(kQNLDBBadName);
}
}  // namespace

QNSuccess QNLDBDocument::DefineResult(QNDAResultInfo& info) {
  info.result = nullptr;
  if (CheckName(info.resultName).IsFailure()) return QNSuccess::Fail(kQNLDBBadName);
  if (info.columnCount < 0 || (info.columnCount > 0 && !info.columns)) return QNSuccess::Fail(kQNLDBBadArgument);
  // The object is built apart from the document. A bad column returns before Adopt and Bind, so a
  // result that already has this name stays untouched and info.result stays null.
  auto object = std::make_unique<QNLDBObject>(*this, info.resultName);
  for (int32_t i = 0; i < info.columnCount; ++i) {
    const QNDAColumn& c = info.columns[i];
    if (CheckName(c.name).IsFailure()) return QNSuccess::Fail(kQNLDBBadName);
    QNLSColumn* col = nullptr;
    if (QNSuccess s = object->data->AddColumn(c.name, c.type, &col); s.IsFailure()) return s;
    col->kind = c.kind;
    col->number = c.number;
    col->documentDefined = c.documentDefined != 0;
  }
  QNLDBObject* o = Adopt(std::move(object));
  Bind(*o, info.resultName);
  info.result = o;
  return QNSuccess::Ok();
}

QNLDBObject* QNLDBDocument::CombinedResult(const QNString& name) {
  // "<stem>#0" without an object of its own stands for the result sets
  // "<stem>#1", "<stem>#2", ... of one data access: the only one, or all of
  // them appended.
  if (!name.EndsWith("#0")) return nullptr;
  // Only the last character goes: "SALES#0" gives the stem "SALES#", and the parts are then
  // "SALES#1", "SALES#2" and so on.
  const QNString stem = name.Left(name.Length() - 1);
  QNLDBObject* first = Lookup(stem + "1");
  if (!first) return nullptr;
  // With a single result set its own object is returned and nothing is bound under the "#0" name,
  // so a second set that arrives later is still noticed.
  if (!Lookup(stem + "2")) return first;
  auto object = std::make_unique<QNLDBObject>(*this, name);
  object->combinedStem = stem;
  QNLDBObject* o = Adopt(std::move(object));
  // Once bound, the combined object is found by Lookup directly. Its rows then change only when
  // Recompute runs on it again.
  Bind(*o, name);
  std::set<QNLDBObject*> visiting;
  // Cannot fail: appending the parts of a combined result evaluates no formula.
  (void)Recompute(*o, visiting);
  return o;
}

QNSuccess QNLDBDocument::GetResult(const QNString& name, QNLDBResult*& out, int32_t create) {
  out = nullptr;
  QNLDBObject* o = Lookup(name);
  if (!o) o = CombinedResult(name);
  if (!o) {
    if (!create) return QNSuccess::Fail(kQNLDBNotFound);
    if (CheckName(name).IsFailure()) return QNSuccess::Fail(kQNLDBBadName);
    o = Adopt(std::make_unique<QNLDBObject>(*this, name));
    Bind(*o, name);
  }
  // A nonzero create also hands out a handle for an object that already existed. Two such calls on
  // one name give two handles and a hold count of 2, and each handle needs its own Release.
  // Without create the caller gets the object itself, with no hold to keep it alive.
  if (create) {
    ++o->holds;
    handles_.push_back(std::make_unique<QNLDBHandle>(*o));
    out = handles_.back().get();
  } else {
    out = o;
  }
  return QNSuccess::Ok();
}

QNSuccess QNLDBDocument::GetTable(const QNString& name, QNLDBTable*& out) {
  // A QNLDBTable pointer cannot be passed where a reference to a QNLDBResult pointer is wanted,
  // hence the local. It is null after a failure, and so is out.
  QNLDBResult* r = nullptr;
  QNSuccess s = GetResult(name, r, 0);
  out = r;
  return s;
}

QNSuccess QNLDBDocument::Find(const QNString& name, int32_t kind, QNLDBTable*& out) {
  out = nullptr;
  if (kind != kQNLDBKindTable && kind != kQNLDBKindAny) return QNSuccess::Fail(kQNLDBWrongKind);
  QNLDBObject* o = Lookup(name);
  if (!o) o = CombinedResult(name);
  if (!o) return QNSuccess::Fail(kQNLDBNotFound);
  // A variable whose formula was never computed holds no table yet.
  if (kind == kQNLDBKindTable && o->isVariable && !o->FormulaAttribute()) return QNSuccess::Fail(kQNLDBWrongKind);
  out = o;
  return QNSuccess::Ok();
}

// Takes away the name and its registration, but an object that a handle still holds lives on
// unnamed. FreeIfUnused comes last because it may destroy the object.
QNSuccess QNLDBDocument::DropResult(const QNString& name) {
  QNLDBObject* o = Lookup(name);
  if (!o) return QNSuccess::Fail(kQNLDBNotFound);
  Unbind(*o);
  registered_.erase(name);
  FreeIfUnused(*o);
  return QNSuccess::Ok();
}

QNSuccess QNLDBDocument::RemoveTable(const QNString& name) { return DropResult(name); }

QNSuccess QNLDBDocument::Release(QNLDBTable* object) {
  auto handle = std::find_if(handles_.begin(), handles_.end(), [&](auto& h) { return h.get() == object; });
  if (handle != handles_.end()) {
    // The target is read before the erase, which destroys the handle. The count drops before
    // FreeIfUnused, which would otherwise still see the hold.
    QNLDBObject& o = (*handle)->Target();
    handles_.erase(handle);
    --o.holds;
    FreeIfUnused(o);
    return QNSuccess::Ok();
  }
  QNLDBObject* o = Owned(object);
  if (!o) return QNSuccess::Fail(kQNLDBBadArgument);
  if (o->isVariable && !o->spec.persistent && o->bound) {
    // A temporary variable goes when its user lets go of it.
    Unbind(*o);
  }
  // An object that is still bound stays, so releasing a named result obtained without a handle
  // changes nothing and still succeeds.
  FreeIfUnused(*o);
  return QNSuccess::Ok();
}

QNSuccess QNLDBDocument::TakeBack(QNLDBTable* previous, const QNString& name) {
  QNLDBObject* o = Owned(previous);
  if (!o) return QNSuccess::Fail(kQNLDBBadArgument);
  // The name is copied because Bind changes the data's name. An empty argument means the name the
  // object last bore, even if another object has taken it since. That other object then loses it.
  const QNString target = name.IsEmpty() ? o->data->Name() : name;
  if (CheckName(target).IsFailure()) return QNSuccess::Fail(kQNLDBBadName);
  Bind(*o, target);
  return QNSuccess::Ok();
}

QNSuccess QNLDBDocument::CreateVariable(const QNDPVariableSpec& spec, QNLDBTable*& out) {
  out = nullptr;
  if (CheckName(spec.name).IsFailure()) return QNSuccess::Fail(kQNLDBBadName);
  auto object = std::make_unique<QNLDBObject>(*this, spec.name);
  object->isVariable = true;
  // The spec is copied field by field, and its persistent flag later decides in Release whether
  // the variable goes with its user.
  object->spec.name = spec.name;
  object->spec.firstValue = spec.firstValue;
  object->spec.secondValue = spec.secondValue;
  object->spec.persistent = spec.persistent;
  object->spec.fourthValue = spec.fourthValue;
  QNLDBObject* o = Adopt(std::move(object));
  Bind(*o, spec.name);
  out = o;
  return QNSuccess::Ok();
}

QNSuccess QNLDBDocument::CreateTable(const QNDPVariableSpec& spec, QNLDBTable*& out) {
  return CreateVariable(spec, out);
}

QNSuccess QNLDBDocument::RegisterName(const QNString& name) {
  if (CheckName(name).IsFailure()) return QNSuccess::Fail(kQNLDBBadName);
  // Only the name is noted and no object is made. Registering it twice has no further effect.
  registered_.insert(name);
  return QNSuccess::Ok();
}

QNSuccess QNLDBDocument::Rename(QNLDBTable* object, const QNString& newName) {
  QNLDBObject* o = Owned(object);
  if (!o) return QNSuccess::Fail(kQNLDBBadArgument);
  // Only one step is remembered: after A to B to C, an empty name gives back B. That also clears
  // previousName, so a second empty rename does nothing.
  const QNString target = newName.IsEmpty() ? o->previousName : newName;
  if (target.IsEmpty()) return QNSuccess::Ok();  // never renamed: nothing to give back
  if (CheckName(target).IsFailure()) return QNSuccess::Fail(kQNLDBBadName);
  const QNString old = o->data->Name();
  Bind(*o, target);
  o->previousName = newName.IsEmpty() ? QNString() : old;
  return QNSuccess::Ok();
}

// Not const, because asking for a "#0" name may build and bind the combined table on the spot.
const QNLSTable* QNLDBDocument::ResolveTable(std::string_view name) {
  QNLDBObject* o = Lookup(QNString(name));
  if (!o) o = CombinedResult(QNString(name));
  return o ? o->data.get() : nullptr;
}

const QNLSTable* QNLDBDocument::TableData(const QNString& name) { return ResolveTable(name.view()); }

namespace {
struct DocumentSource : QNVKTableSource {
  QNLDBDocument& doc;
  explicit DocumentSource(QNLDBDocument& d) : doc(d) {}
  const QNLSTable* FindTable(std::string_view name) override { return doc.ResolveTable(name); }
};
}  // namespace

QNSuccess QNLDBDocument::Recompute(QNLDBObject& object, std::set<QNLDBObject*>& visiting) {
  // The set holds the objects on the current chain of dependencies. Every later exit takes the
  // object out again, so a table used by two branches is computed twice and not mistaken for a
  // cycle.
  if (!visiting.insert(&object).second) return QNSuccess::Fail(kQNLDBBadFormula);  // a formula that uses itself
  if (!object.combinedStem.IsEmpty()) {
    // Append the parts "#1", "#2", ... column by column, by position.
    std::vector<QNLDBObject*> parts;
    // Counting stops at the first gap: with parts 1, 2 and 4, only 1 and 2 are joined.
    for (int n = 1;; ++n) {
      QNLDBObject* p = Lookup(object.combinedStem + QNString::FromLong(n));
      if (!p) break;
      parts.push_back(p);
    }
    auto combined = std::make_unique<QNLSTable>();
    if (!parts.empty()) {
      const QNLSTable& first = *parts.front()->data;
      // Cannot fail: the names and types are those of an existing table, so valid and unique.
      for (size_t c = 0; c < first.ColumnCount(); ++c)
        (void)combined->AddColumn(first.Column(c)->Name(), first.Column(c)->Type());
      for (QNLDBObject* p : parts) {
        std::vector<const QNLSColumn*> cols;
        for (size_t c = 0; c < combined->ColumnCount(); ++c) cols.push_back(p->data->Column(c));
        for (size_t r = 0; r < p->data->RowCount(); ++r) combined->AppendRowFrom(cols, r);
      }
    }
    object.ReplaceData(std::move(combined));
    visiting.erase(&object);
    return QNSuccess::Ok();
  }
  const QNLDBAttributeImpl* f = object.FormulaAttribute();
  if (!f) {
    visiting.erase(&object);
    return QNSuccess::Ok();
  }
  std::unique_ptr<QNVKNode> tree;
  if (QNVKParse(f->text.view(), tree).IsFailure()) {
    visiting.erase(&object);
    return QNSuccess::Fail(kQNLDBBadFormula);
  }
  // Tables computed from formulas are brought up to date first.
  std::vector<QNString> refs;
  QNVKCollectTableNames(*tree, refs);
  for (const QNString& r : refs) {
    // A name without an object is passed over here and left to the evaluation, where ResolveTable
    // may still build a "#0" table for it.
    QNLDBObject* dep = Lookup(r);
    const bool computed = dep && (dep->FormulaAttribute() || !dep->combinedStem.IsEmpty());
    if (dep == &object || (computed && visiting.count(dep))) {
      visiting.erase(&object);
      return QNSuccess::Fail(kQNLDBBadFormula);  // a formula that depends on itself
    }
    if (computed) {
      if (QNSuccess s = Recompute(*dep, visiting); s.IsFailure()) {
        visiting.erase(&object);
        return s;
      }
    }
  }
  DocumentSource source(*this);
  // The result goes into a separate table, so a failed evaluation leaves the object's present rows
  // in place.
  std::unique_ptr<QNLSTable> computed;
  const QNSuccess s = QNVKEvaluateTable(*tree, source, computed);
  visiting.erase(&object);
  if (s.IsFailure()) return QNSuccess::Fail(kQNLDBBadFormula);
  object.ReplaceData(std::move(computed));
  return QNSuccess::Ok();
}

void QNLDBDocument::RecomputeAll() {
  // The pointers are collected first because evaluating a formula can adopt a new combined object,
  // which would disturb a loop over objects_.
  std::vector<QNLDBObject*> order;
  for (auto& o : objects_)
    if (o->FormulaAttribute() || !o->combinedStem.IsEmpty()) order.push_back(o.get());
  std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->sequence < b->sequence; });
  // A formula that no longer evaluates keeps its last rows, as after a failed
  // commit; its error is answered when it is committed again.
  for (QNLDBObject* o : order) {
    std::set<QNLDBObject*> visiting;
    (void)Recompute(*o, visiting);
  }
}

QNSuccess QNLDBDocument::Purge(const QNString& tableName) {
  QNLDBObject* o = Lookup(tableName);
  if (!o) return QNSuccess::Fail(kQNLDBNotFound);
  // The raw table a projection renamed away holds the rows too.
  for (QNLDBObject* t : {o, Lookup("__" + tableName)})
    if (t && !t->FormulaAttribute() && t->combinedStem.IsEmpty()) t->data->ClearRows();
  RecomputeAll();
  return QNSuccess::Ok();
}

QNSuccess QNLDBDocument::AddItem(const QNLDBItem& item) {
  items_.push_back(item);
  return QNSuccess::Ok();
}

QNSuccess QNLDBDocument::EnumerateItems(QNLDBItemCallback callback, void* context, int32_t kind) {
  if (!callback) return QNSuccess::Fail(kQNLDBBadArgument);
  QNSuccess status = QNSuccess::Ok();
  // The callback must not add items, because growing items_ would invalidate this loop. A kind of
  // -1 passes all items, and a failure the callback leaves in status ends the walk.
  for (const QNLDBItem& item : items_) {
    if (kind != -1 && item.kind != kind) continue;
    callback(status, &item, context);
    if (status.IsFailure()) return status;
  }
  return status;
}

std::vector<QNString> QNLDBDocument::Names() const {
  std::vector<QNString> out;
  // Names come out in the map's sort order, and objects that lost their name are not listed.
  for (const auto& [n, o] : names_) out.push_back(n);
  return out;
}
