// The universe model's tables, items, versions, joins, contexts and
// hierarchies: the answers of the universe interfaces for one loaded model.
#include "model.h"

#include <algorithm>
#include <charconv>

namespace qn_universe {

// Only the letters A to Z change; every other byte, including those of multi-byte UTF-8
// characters, passes through as it is. "Sales" and "SALES" fold to the same key, while an accented
// capital and its small form stay different.
std::string FoldName(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Answers an empty string for an unknown id, so rendering through this fallback leaves nothing
// where the table name would stand.
std::string UniverseModel::TableSqlName(int32_t id) const {
  const TableImpl* t = Table(id);
  return t ? t->name : std::string();
}

int32_t UniverseModel::ResolveTable(std::string_view nameOrId) const {
  int32_t id = 0;
  auto [p, ec] = std::from_chars(nameOrId.data(), nameOrId.data() + nameOrId.size(), id);
  // The number must take up the whole text: "12" is an id, while "12ab" goes on to the name
  // lookup. Digits that form no known id answer 0 at once, without a try by name. Digits too large
  // for int32_t give an error code and so are looked up as a name.
  if (ec == std::errc() && p == nameOrId.data() + nameOrId.size())
    return tableById.count(id) ? id : 0;
  auto it = tableByName.find(FoldName(nameOrId));
  return it == tableByName.end() ? 0 : it->second->id;
}

// ---- tables

QNString TableImpl::GetSqlName(int32_t form) const {
  // The back quote marks a derived table for the SQL generator.
  if (derived && form != 0) return QNString("`" + name);
  return QNString(name);
}

QNSuccess TableImpl::GetAliasedTableName(QNString& out) const {
  // An id of 0 means the table is no alias. That case and an alias whose target is not in the
  // model both fail, and `out` is then left untouched.
  const TableImpl* t = aliasOf ? model->Table(aliasOf) : nullptr;
  if (!t) return QNSuccess::Fail();
  out = QNString(t->name);
  return QNSuccess::Ok();
}

QNString TableImpl::GetDefinition() const {
  if (!derived) return QNString();
  const UniverseModel* m = model;
  // The empty map sends every reference to the fallback, so the definition shows the tables' own
  // SQL names whatever texts the model's map holds. With a table named Sales, "SELECT a FROM
  // @T(Sales)" becomes "(SELECT a FROM Sales)".
  return QNString("(" + definition.Render(QNTableTextMap(), [m](int32_t t) { return m->TableSqlName(t); }) +
                  ")");
}

// ---- versions

QNBool VersionImpl::Matches(const QNUniverseVersion& other) const {
  return QNToBool(other.GetKey().EqualsNoCase(key));
}

// ---- items

QNString ItemImpl::GetName(int32_t form) const {
  // Form 2 puts the class name in front, as in "Sales\Revenue". Only the direct class is added,
  // not its parents; an item whose class is not found gets its plain name.
  if (form == 2 && type != kQNItemClass) {
    const ItemImpl* cls = model ? model->Item(classId) : nullptr;
    if (cls) return QNString(cls->name + "\\" + name);
  }
  return QNString(name);
}

QNBool ItemImpl::HasProperty(int32_t property) const {
  switch (property) {
    case kQNPropertyListOfValues: return HasListOfValues();
    case kQNPropertyAggregate: return IsAggregate();
    case kQNPropertyVersions: return HasVersions();
    case kQNPropertyCorrelatable: return IsCorrelatable();
    case kQNPropertyDate: return QNToBool(type == kQNItemObject && dataType == kQNDataDate);
    default: return QNFalse;
  }
}

QNBool ItemImpl::HasDerivedObject(int32_t index) const {
  // The bound 4 is the size of `derivedObjects` and must change with it. The name and id getters
  // index the array only after this check, and a slot with object 0 counts as empty.
  return QNToBool(index >= 0 && index < 4 && derivedObjects[static_cast<size_t>(index)].object != 0);
}

QNString ItemImpl::GetDerivedObjectName(int32_t index) const {
  return HasDerivedObject(index) ? QNString(derivedObjects[static_cast<size_t>(index)].name) : QNString();
}

int32_t ItemImpl::GetDerivedObjectId(int32_t index) const {
  return HasDerivedObject(index) ? derivedObjects[static_cast<size_t>(index)].object : 0;
}

void ItemImpl::ComputeTables() {
  tables.clear();
  // Keeps the order of first appearance, which GetFirstTable and GetTable expose. A select on 3
  // and 5, a where on 5 and 7 and an extra table 3 give 3, 5, 7.
  auto add = [this](int32_t t) {
    if (std::find(tables.begin(), tables.end(), t) == tables.end()) tables.push_back(t);
  };
  for (int32_t t : CurrentSelect().Tables()) add(t);
  for (int32_t t : CurrentWhere().Tables()) add(t);
  // A selected version's extra tables replace the object's own instead of adding to them, as its
  // select and where do.
  for (int32_t t : selected ? selected->extraTables : extraTables) add(t);
}

void ItemImpl::Reset() {
  dimension = dimensionDefault;
  for (auto& v : versions) v->usable = true;
  // `tables` follows the definition alone, so it is rebuilt only when a selection is really
  // dropped.
  if (selected) {
    selected = nullptr;
    ComputeTables();
  }
}

QNSuccess ItemImpl::PrepareTables() {
  ComputeTables();
  return QNSuccess::Ok();
}

int32_t ItemImpl::GetTable(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < tables.size() ? tables[static_cast<size_t>(index)] : 0;
}

QNSuccess QNRenderSqlText(const UniverseModel& model, const SqlText& sql, QNString& out,
                          const QNTableTextMap& map, int32_t flags) {
  // Structural text goes out with its "@T(...)" references intact, so `map` plays no part in this
  // branch.
  if (flags == kQNSqlStructural) {
    out = QNString(sql.Raw());
  } else {
    const UniverseModel* m = &model;
    out = QNString(sql.Render(map, [m](int32_t t) { return m->TableSqlName(t); }));
  }
  return QNSuccess::Ok();
}

QNSuccess ItemImpl::GetSelectSql(QNString& out, const QNTableTextMap& map, int32_t flags) const {
  if (type != kQNItemObject || CurrentSelect().IsEmpty()) return QNSuccess::Fail();
  return QNRenderSqlText(*model, CurrentSelect(), out, map, flags);
}

QNSuccess ItemImpl::GetWhereSql(QNString& out, const QNTableTextMap& map, int32_t flags) const {
  // Unlike the select, an empty where is no failure: an object without one succeeds with empty
  // text.
  if (type != kQNItemObject) return QNSuccess::Fail();
  return QNRenderSqlText(*model, CurrentWhere(), out, map, flags);
}

QNSuccess ItemImpl::GetConditionSql(QNString& out, const QNTableTextMap& map, int32_t flags) const {
  // Reads `where` directly, since the version switch of CurrentWhere serves objects, not
  // conditions.
  if (type != kQNItemCondition || where.IsEmpty()) return QNSuccess::Fail();
  return QNRenderSqlText(*model, where, out, map, flags);
}

QNSuccess ItemImpl::PrepareVersions(const QNIntList& objectIds, const QNIntList& conditionIds) {
  for (auto& v : versions) {
    // Each call starts afresh, so the marks reflect only the ids passed now. One incompatible id
    // in either list is enough to make the version unusable.
    v->usable = true;
    for (int32_t id : objectIds)
      if (v->incompatible.count(id)) v->usable = false;
    for (int32_t id : conditionIds)
      if (v->incompatible.count(id)) v->usable = false;
  }
  return QNSuccess::Ok();
}

QNUniverseVersion* ItemImpl::GetVersion(int32_t index) const {
  return index >= 0 && index < GetVersionCount() ? versions[static_cast<size_t>(index)].get() : nullptr;
}

QNSuccess ItemImpl::SelectVersion(const QNUniverseVersion* version) {
  if (!version) {
    selected = nullptr;
  } else {
    // Compares addresses, not keys, and yields the item's own non-const pointer to keep in
    // `selected`. A failure leaves the earlier selection and its tables in place.
    auto it = std::find_if(versions.begin(), versions.end(),
                           [version](const auto& v) { return v.get() == version; });
    // Only a version of this very object can be selected.
    if (it == versions.end()) return QNSuccess::Fail();
    selected = it->get();
  }
  // Needed on both paths, since `tables` would otherwise still describe the previous definition.
  ComputeTables();
  return QNSuccess::Ok();
}

// ---- joins, contexts, hierarchies

QNString JoinImpl::GetTableName(int32_t side) const {
  int32_t t = GetTable(side);
  return t ? QNString(model->TableSqlName(t)) : QNString();
}

QNSuccess JoinImpl::GetSql(QNString& out, const QNTableTextMap& map, int32_t flags) const {
  if (sql.IsEmpty()) return QNSuccess::Fail();
  return QNRenderSqlText(*model, sql, out, map, flags);
}

QNBool ContextImpl::HasJoin(int32_t joinId) const {
  return QNToBool(std::find(joins.begin(), joins.end(), joinId) != joins.end());
}

int32_t HierarchyImpl::GetObjectLevel(int32_t objectId) const {
  auto it = std::find(levels.begin(), levels.end(), objectId);
  // Levels count from 0 for the first entry, so absence needs -1 and not the 0 that stands for
  // "none" with ids.
  return it == levels.end() ? -1 : static_cast<int32_t>(it - levels.begin());
}

}  // namespace qn_universe
